#include "HostOptions.h"

#include <QCommandLineParser>
#include <stdexcept>

namespace {

struct Parser {
    QCommandLineParser parser;
    QCommandLineOption connection{QStringLiteral("connection"),
                                  QStringLiteral("File with the connection-data text (SERVER NAME=, USER NAME=, "
                                                 "PASSWORD=, DEFAULT COMPANY= lines)."),
                                  QStringLiteral("FILE")};
    QCommandLineOption config{QStringLiteral("config"),
                              QStringLiteral("Module configuration (INI with [database] rolePassword); "
                                             "default: r101.conf beside the module."),
                              QStringLiteral("FILE")};
    QCommandLineOption company{QStringLiteral("company"),
                               QStringLiteral("Company for SetEmpresa; default: the text's DEFAULT COMPANY."),
                               QStringLiteral("N")};
    QCommandLineOption modeless{QStringLiteral("modeless"),
                                QStringLiteral("Open the report modeless and run until its last window closes.")};
    QCommandLineOption check{QStringLiteral("check"),
                             QStringLiteral("Connect and set the company through the module, print the server time, "
                                            "user and company on one line, and tear down without a window.")};
    QCommandLineOption pdf{QStringLiteral("pdf"),
                           QStringLiteral("Write report R101 to this PDF file without a window (the report's own "
                                          "request, run by this program on the same connection data)."),
                           QStringLiteral("OUT")};
    QCommandLineOption line{QStringLiteral("line"),
                            QStringLiteral("With --pdf: the production line; default: the first line of the "
                                           "report window's list."),
                            QStringLiteral("ID")};
    QCommandLineOption date{QStringLiteral("date"),
                            QStringLiteral("With --pdf: the slaughter date; default: today."),
                            QStringLiteral("YYYY-MM-DD")};
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help.")};

    Parser()
    {
        parser.setApplicationDescription(QStringLiteral(
            "Loads libr101.so from beside this program and drives it as the suite's host does:\n"
            "DBSyncXE, SetEmpresa, Ex_F_RResumoDesclassificacoesRastreabilidade, LibExit.\n"
            "The module exports only those four functions, so --check reads the server time, user\n"
            "and company through this program's own session on the same connection data and\n"
            "configuration (SELECT SYSDATE, USER, KALDO.PKG_KALDO.GET_EMPRESA FROM DUAL after its own\n"
            "SetEmpresa)."));
        parser.addOptions({connection, config, company, modeless, check, pdf, line, date, help});
    }
};

} // namespace

HostOptions HostOptions::parse(const QStringList& arguments)
{
    Parser p;
    if (!p.parser.parse(arguments))
        throw std::invalid_argument(p.parser.errorText().toStdString());
    if (!p.parser.positionalArguments().isEmpty())
        throw std::invalid_argument("unexpected argument: " + p.parser.positionalArguments().first().toStdString());

    HostOptions options;
    if (p.parser.isSet(p.help)) {
        options.help = true;
        return options;
    }
    options.connectionFile = p.parser.value(p.connection);
    if (options.connectionFile.isEmpty())
        throw std::invalid_argument("--connection FILE is required");
    options.configFile = p.parser.value(p.config);
    if (p.parser.isSet(p.company)) {
        bool ok = false;
        const double value = p.parser.value(p.company).toDouble(&ok);
        if (!ok)
            throw std::invalid_argument("--company needs a number");
        options.company = value;
    }
    options.modeless = p.parser.isSet(p.modeless);
    options.check = p.parser.isSet(p.check);
    options.pdf = p.parser.value(p.pdf);
    if ((p.parser.isSet(p.line) || p.parser.isSet(p.date)) && options.pdf.isEmpty())
        throw std::invalid_argument("--line and --date go with --pdf OUT");
    if (p.parser.isSet(p.line)) {
        bool ok = false;
        const double value = p.parser.value(p.line).toDouble(&ok);
        if (!ok)
            throw std::invalid_argument("--line needs a number");
        options.line = value;
    }
    if (p.parser.isSet(p.date)) {
        options.date = QDate::fromString(p.parser.value(p.date), Qt::ISODate);
        if (!options.date.isValid())
            throw std::invalid_argument("--date needs a date YYYY-MM-DD");
    }
    return options;
}

QString HostOptions::helpText()
{
    Parser p;
    return p.parser.helpText();
}
