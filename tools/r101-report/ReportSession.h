#pragma once

#include "session/TGlobal_Library.h"

#include <QByteArray>
#include <optional>

// This program's own session on the host's connection data: a Global_Library
// of its own (never the module's), connected, with the company set when one
// is given. Throws what the session throws (db::DbError).
class ReportSession {
public:
    // The text is wiped once applied.
    ReportSession(QByteArray connectionData, std::optional<double> company);

    session::TGlobal_Library library;
};
