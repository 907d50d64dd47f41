#pragma once

#include <QString>
#include <stdexcept>

namespace mapping {

// An operation the JSON object model does not offer.
class NotImplmentedFeature : public std::runtime_error {
public:
    explicit NotImplmentedFeature(const QString& message);
};

} // namespace mapping
