/*
 * Hands the message to std::runtime_error as UTF-8, which what() returns.
 */
#include "session/InOutError.h"

namespace session {

InOutError::InOutError(const QString& message) : std::runtime_error(message.toStdString())
{
}

} // namespace session
