#pragma once

#include "CommandLine.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

// The command line of r101-report: one of --check or --pdf OUT.
struct ReportOptions {
    ConnectionOptions connection;
    bool check = false;
    QString pdf;                        // --pdf: write R101 to this file
    std::optional<double> line;         // with --pdf; else the first line of the list
    QDate date = QDate::currentDate();  // with --pdf
    bool help = false;

    // Throws std::invalid_argument with a one-line reason.
    static ReportOptions parse(const QStringList& arguments);
    static QString helpText();
};
