#include "mapping/TZAbstractObject.h"

#include "mapping/NotImplmentedFeature.h"

TZAbstractObject* TZAbstractObject::Clone() const
{
    throw NotImplmentedFeature(QStringLiteral("Rotina Não Implementada"));
}
