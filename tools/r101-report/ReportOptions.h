#pragma once

#include "CommandLine.h"
#include "reports/r101/R101FileExport.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

// The command line of r101-report: --check; or R101's outputs (--pdf,
// --archive, --xlsx, --csv, --explain, any together); or --view FILE, a report archive
// shown in the preview window or, with --pdf OUT, written as PDF.
struct ReportOptions {
    ConnectionOptions connection; // not with --view
    bool check = false;
    r101::R101Outputs outputs;
    QString view;                      // --view: the archive
    std::optional<double> line;        // with an output; else the first line of the list
    QDate date = QDate::currentDate(); // with an output
    bool help = false;

    bool opensWindow() const { return !help && !view.isEmpty() && outputs.pdf.isEmpty(); }

    // Throws std::invalid_argument with a one-line reason.
    static ReportOptions parse(const QStringList& arguments);
    static QString helpText();
};
