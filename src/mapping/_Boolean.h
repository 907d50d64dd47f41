#pragma once

#include "mapping/TZAbstractObject.h"

namespace mapping {

// The shared JSON true and false objects, alive while the module is loaded.
class _Boolean : public TZAbstractObject {
public:
    explicit _Boolean(bool value) : fvalue(value) {}
    QString toString() const override;

    static _Boolean* _FALSE();
    static _Boolean* _TRUE();
    static _Boolean* valueOf(bool value);

    static void createShared();
    static void releaseShared();

    bool fvalue;
};

} // namespace mapping
