#include "ReportOptions.h"

#include <stdexcept>

namespace {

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
    QCommandLineOption line{QStringLiteral("line"),
                            QStringLiteral("With --pdf: the production line; default: the first line of the "
                                           "report window's list."),
                            QStringLiteral("ID")};
    QCommandLineOption date{QStringLiteral("date"), QStringLiteral("With --pdf: the slaughter date; default: today."),
                            QStringLiteral("YYYY-MM-DD")};
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help.")};

    Parser()
    {
        parser.setApplicationDescription(QStringLiteral(
            "Runs the report module's session and report R101 in this program's own process, without a\n"
            "window and without loading libr101.so: the administrator's connection check (SELECT SYSDATE,\n"
            "USER, KALDO.PKG_KALDO.GET_EMPRESA FROM DUAL) and R101 written to a PDF file."));
        parser.addOptions({check, pdf, line, date, help});
    }
};

} // namespace

ReportOptions ReportOptions::parse(const QStringList& arguments)
{
    Parser p;
    parseArguments(p.parser, arguments);
    ReportOptions options;
    if (p.parser.isSet(p.help)) {
        options.help = true;
        return options;
    }
    options.connection = p.connection.read(p.parser);
    options.check = p.parser.isSet(p.check);
    options.pdf = p.parser.value(p.pdf);
    if (options.check == !options.pdf.isEmpty())
        throw std::invalid_argument("give one of --check or --pdf OUT");
    if ((p.parser.isSet(p.line) || p.parser.isSet(p.date)) && options.pdf.isEmpty())
        throw std::invalid_argument("--line and --date go with --pdf OUT");
    if (p.parser.isSet(p.line))
        options.line = numberOption(p.parser, p.line);
    if (p.parser.isSet(p.date)) {
        options.date = QDate::fromString(p.parser.value(p.date), Qt::ISODate);
        if (!options.date.isValid())
            throw std::invalid_argument("--date needs a date YYYY-MM-DD");
    }
    return options;
}

QString ReportOptions::helpText()
{
    Parser p;
    return p.parser.helpText();
}
