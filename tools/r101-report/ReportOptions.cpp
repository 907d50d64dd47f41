/*
 * Turns the command line into checked ReportOptions for three modes: the connection check, report
 * outputs, or an archive view. Parsing and the help text each build a fresh Parser, so both work
 * from the same option definitions. The checks run in a fixed order: help returns first, then the
 * archive view, and only the remaining modes read the connection options. A combination that makes
 * no sense ends in std::invalid_argument, so the caller gets either a usable set of options or a
 * one-line reason.
 */
#include "ReportOptions.h"

#include <stdexcept>

namespace {

// Members are initialised in the order they are declared, so parser must stay first: connection is
// handed it during its own construction.
struct Parser {
    QCommandLineParser parser;
    ConnectionOptionSet connection{parser, QStringLiteral("Company set in the session after connecting; without it "
                                                          "the session keeps the text's DEFAULT COMPANY.")};
    QCommandLineOption check{QStringLiteral("check"),
                             QStringLiteral("Connect, set the company, and print the server time, user and company "
                                            "on one line.")};
    QCommandLineOption pdf{QStringLiteral("pdf"),
                           QStringLiteral("Write report R101 to this PDF file (the report window's own request)."),
                           QStringLiteral("OUT")};
    QCommandLineOption archive{QStringLiteral("archive"),
                               QStringLiteral("Write report R101's pages to this report archive (.raf), which "
                                              "--view reopens without the database."),
                               QStringLiteral("OUT")};
    QCommandLineOption xlsx{QStringLiteral("xlsx"),
                            QStringLiteral("Write R101's lot table, totals and legend to this XLSX workbook."),
                            QStringLiteral("OUT")};
    QCommandLineOption csv{QStringLiteral("csv"),
                           QStringLiteral("Write R101's lot table and totals to this CSV file (UTF-8, ';', "
                                          "decimal comma)."),
                           QStringLiteral("OUT")};
    QCommandLineOption explain{QStringLiteral("explain"),
                               QStringLiteral("Write every carcass side behind every count above zero of R101 to "
                                              "this CSV file: lot, column, record, sequence, side, control point, "
                                              "habilitação before and after, reason, date-time, 0.5."),
                               QStringLiteral("OUT")};
    QCommandLineOption view{QStringLiteral("view"),
                            QStringLiteral("Open this report archive in the preview window (page, print, save as "
                                           "PDF); with --pdf OUT write its pages to OUT instead, without a window. "
                                           "Needs no connection."),
                            QStringLiteral("FILE")};
    QCommandLineOption line{
        QStringLiteral("line"),
        QStringLiteral("With --pdf, --archive, --xlsx, --csv or --explain: the production line; default: "
                       "the first line of the report window's list."),
        QStringLiteral("ID")};
    QCommandLineOption date{
        QStringLiteral("date"),
        QStringLiteral("With --pdf, --archive, --xlsx, --csv or --explain: the slaughter date; default: "
                       "today."),
        QStringLiteral("YYYY-MM-DD")};
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help.")};

    Parser()
    {
        parser.setApplicationDescription(QStringLiteral(
            "Runs the report module's session and report R101 in this program's own process, without a\n"
            "window and without loading libr101.so: the administrator's connection check (SELECT SYSDATE,\n"
            "USER, KALDO.PKG_KALDO.GET_EMPRESA FROM DUAL) and R101 written to PDF, a report archive, XLSX\n"
            "or CSV files, and the carcass sides behind its counts. --view shows or converts a report archive without "
            "any connection."));
        // An option declared above is unknown to the parser until it is listed here. A new member
        // needs an entry too, or giving it on the command line is an error.
        parser.addOptions({check, pdf, archive, xlsx, csv, explain, view, line, date, help});
    }
};

} // namespace

ReportOptions ReportOptions::parse(const QStringList& arguments)
{
    Parser p;
    parseArguments(p.parser, arguments);
    ReportOptions options;
    // Help wins over every check below, so --help works beside options that would otherwise be
    // refused.
    if (p.parser.isSet(p.help)) {
        options.help = true;
        return options;
    }
    // value() gives an empty string for an option that was not given, so an empty name means the
    // output is not wanted. The values are matched by position: keep the order R101Outputs
    // expects.
    options.outputs = {p.parser.value(p.pdf), p.parser.value(p.archive), p.parser.value(p.xlsx), p.parser.value(p.csv),
                       p.parser.value(p.explain)};
    options.view = p.parser.value(p.view);
    // The PDF is left out here because it is the one output that --view also accepts.
    const bool reportOutput = !options.outputs.archive.isEmpty() || !options.outputs.xlsx.isEmpty()
                              || !options.outputs.csv.isEmpty() || !options.outputs.explain.isEmpty();
    // Tests whether the option was given, not its text, so an empty FILE is reported instead of
    // falling through to the modes that need a connection.
    if (p.parser.isSet(p.view)) {
        if (options.view.isEmpty())
            throw std::invalid_argument("--view needs a report archive FILE");
        if (p.parser.isSet(p.check) || reportOutput || p.parser.isSet(p.line) || p.parser.isSet(p.date))
            throw std::invalid_argument("--view FILE takes only --pdf OUT");
        // Leaves before the connection options are read, which is why an archive opens without
        // them.
        return options;
    }
    options.connection = p.connection.read(p.parser);
    options.check = p.parser.isSet(p.check);
    const bool anyOutput = reportOutput || !options.outputs.pdf.isEmpty();
    // Equal values mean both or neither. With "--check --csv a.csv" both are true, with no mode at
    // all both are false, and either case is refused; exactly one may be true.
    if (options.check == anyOutput)
        throw std::invalid_argument("give one of --check or --pdf OUT (or --archive, --xlsx, --csv, --explain OUT)");
    if ((p.parser.isSet(p.line) || p.parser.isSet(p.date)) && !anyOutput)
        throw std::invalid_argument("--line and --date go with --pdf, --archive, --xlsx, --csv or --explain OUT");
    if (p.parser.isSet(p.line))
        options.line = numberOption(p.parser, p.line);
    if (p.parser.isSet(p.date)) {
        // Text that is no calendar date, such as 2023-02-30, gives an invalid QDate. It overwrites
        // the default of today, so the validity test must follow before the options are returned.
        options.date = QDate::fromString(p.parser.value(p.date), Qt::ISODate);
        if (!options.date.isValid())
            throw std::invalid_argument("--date needs a date YYYY-MM-DD");
    }
    return options;
}

QString ReportOptions::helpText()
{
    // No arguments are parsed here: the text comes from the option definitions alone.
    Parser p;
    return p.parser.helpText();
}
