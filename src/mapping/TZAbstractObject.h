#pragma once

#include <QString>

namespace mapping {

// Base of the shared JSON value objects: equal only to itself, not cloneable.
class TZAbstractObject {
public:
    virtual ~TZAbstractObject() = default;
    virtual QString toString() const = 0;
    bool equals(const TZAbstractObject* other) const { return this == other; }
    // Always throws NotImplmentedFeature("Rotina Não Implementada").
    [[noreturn]] TZAbstractObject* Clone() const;
};

} // namespace mapping
