/*
 * Keeps the message twice: as UTF-8 for what(), unconverted for message().
 */
#include "db/DbError.h"

namespace db {

DbError::DbError(const QString& message) : std::runtime_error(message.toStdString()), message_(message)
{
}

} // namespace db
