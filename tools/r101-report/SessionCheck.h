#pragma once

#include <QString>

namespace session {
class TGlobal_Library;
}

// What --check prints: the server time, user and company of the session.
class SessionCheck {
public:
    // Throws what the session throws (db::DbError).
    static QString describe(session::TGlobal_Library& library);
};
