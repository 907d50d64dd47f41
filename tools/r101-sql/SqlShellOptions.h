#pragma once

#include "CommandLine.h"

#include <QString>
#include <optional>

// r101-sql's command line: where statements run (the suite's log-on through
// a connection-data file, or any SQLite file read-only), and what to do.
struct SqlShellOptions {
    bool help = false;
    std::optional<ConnectionOptions> connection; // --connection [--config] [--company]
    QString database;                            // --database FILE
    std::optional<QString> statement;            // -e SQL; else standard input
    bool translate = false;                      // print the SQLite text instead of running
    int timeLimitSeconds = 60;                   // --time-limit, per statement
    int memoryLimitMiB = 512;                    // --memory-limit: SQLite's heap and the rows held

    // Throws std::invalid_argument with a one-line reason.
    static SqlShellOptions parse(const QStringList& arguments);
    static QString helpText();
};
