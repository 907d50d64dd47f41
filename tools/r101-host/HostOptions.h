#pragma once

#include "CommandLine.h"

#include <QString>
#include <QStringList>

// The command line of r101-host.
struct HostOptions {
    ConnectionOptions connection;
    bool modeless = false;
    bool check = false;
    bool help = false;

    // Throws std::invalid_argument with a one-line reason.
    static HostOptions parse(const QStringList& arguments);
    static QString helpText();
};
