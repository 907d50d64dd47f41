#pragma once

#include "mapping/TZAbstractObject.h"

namespace mapping {

// The shared JSON null object, alive while the module is loaded. (The
// natural name NULL is the standard library's macro.)
class Null : public TZAbstractObject {
public:
    QString toString() const override;

    static Null* instance();
    static void createShared();
    static void releaseShared();
};

} // namespace mapping
