#pragma once

#include <QString>

namespace db {
class Connection;
}
#include <QStringList>

namespace session {

// The host's connection data: lines "name=value" ending at CR LF, lone CR or
// lone LF. The name is the text before the first "=", taken exactly (no
// trimming) and compared without regard to case; the value is the rest of
// the line. The first line of a key counts; a missing key has the empty value.
class ConnectionDataText {
public:
    explicit ConnectionDataText(const QString& text);
    // The lines hold the password: wiped, not just freed.
    ~ConnectionDataText();
    ConnectionDataText(const ConnectionDataText&) = default;
    ConnectionDataText& operator=(const ConnectionDataText&) = default;
    // Zero-terminated 8-bit text in the system's encoding; nullptr = empty text.
    static ConnectionDataText fromLocal8Bit(const char* text);

    QString value(const QString& key) const;
    // Sets Database, User_Name, Password and "DEFAULT COMPANY" from "SERVER
    // NAME", "USER NAME", "PASSWORD" and "DEFAULT COMPANY", in this order (an
    // empty value removes the parameter).
    void applyTo(db::Connection& connection) const;

private:
    QStringList lines_;
};

} // namespace session
