#pragma once

#include <QByteArray>

struct HostOptions;

// --pdf: report R101 written straight to a PDF by this program, with its own
// Global_Library on the host's connection data (the module exports only its
// four functions), running the request the report window runs.
class HeadlessPdf {
public:
    // Throws what the session or the report throws (db::DbError).
    static void write(const HostOptions& options, const QByteArray& connectionData);
};
