#pragma once

#include <QString>
#include <stdexcept>

// An operation the JSON object model does not offer.
class NotImplmentedFeature : public std::runtime_error {
public:
    explicit NotImplmentedFeature(const QString& message);
};
