#pragma once

#include <QString>
#include <stdexcept>

namespace report {

// A failure of our own code that the user is told about: its message is
// Portuguese and ready to show (the database's errors are db::DbError).
class UserError : public std::runtime_error {
public:
    explicit UserError(const QString& message)
        : std::runtime_error(message.toStdString())
        , message_(message)
    {
    }
    QString message() const { return message_; }

private:
    QString message_;
};

// An action the user ended (a stopped request, a search left with two or
// more rows): the windows' guard ends it without a message.
class StoppedByUser {
public:
    virtual ~StoppedByUser() = default;
};

} // namespace report
