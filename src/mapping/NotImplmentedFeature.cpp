/*
 * Stores the message as UTF-8, which is what what() returns.
 */
#include "mapping/NotImplmentedFeature.h"

namespace mapping {

NotImplmentedFeature::NotImplmentedFeature(const QString& message) : std::runtime_error(message.toStdString())
{
}

} // namespace mapping
