/*
 * Makes Clone throw for every derived type, since it is not virtual.
 */
#include "mapping/TZAbstractObject.h"

#include "mapping/NotImplmentedFeature.h"

namespace mapping {

TZAbstractObject* TZAbstractObject::Clone() const
{
    throw NotImplmentedFeature(QStringLiteral("Rotina Não Implementada"));
}

} // namespace mapping
