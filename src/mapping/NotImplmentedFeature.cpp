#include "mapping/NotImplmentedFeature.h"

NotImplmentedFeature::NotImplmentedFeature(const QString& message)
    : std::runtime_error(message.toStdString())
{
}
