#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

// The command line of r101-host. Connection data is read from a file only,
// so no password ever shows in a process list.
struct HostOptions {
    QString connectionFile;
    QString configFile;             // sets R101_CONFIG for the module
    std::optional<double> company;  // else the text's "DEFAULT COMPANY"
    bool modeless = false;
    bool check = false;
    QString pdf;                        // --pdf: write R101 to this file, no window
    std::optional<double> line;         // with --pdf; else the first line of the list
    QDate date = QDate::currentDate();  // with --pdf
    bool help = false;

    // Throws std::invalid_argument with a one-line reason.
    static HostOptions parse(const QStringList& arguments);
    static QString helpText();
};
