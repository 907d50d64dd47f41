#pragma once

#include <QString>
#include <stdexcept>

namespace session {

// A file of ours could not be opened, created, written or closed.
class InOutError : public std::runtime_error {
public:
    explicit InOutError(const QString& message);
};

} // namespace session
