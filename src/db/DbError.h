#pragma once

#include <QString>
#include <stdexcept>

namespace db {

// Every failure of the database layer: the message is the database's own
// (or, for the embedded engine, worded like Oracle's), ready to show a user.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message);
    QString message() const { return message_; }

private:
    QString message_;
};

} // namespace db
