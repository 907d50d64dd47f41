#pragma once

#include <QByteArray>
#include <QString>

// What --check prints: the server time, user and company of a session opened
// by this program's own Global_Library on the host's connection data (the
// module cannot be asked for them: it exports only its four functions).
class SessionCheck {
public:
    // Throws what the session throws (db::DbError).
    static QString describe(const QByteArray& connectionData, double company);
};
