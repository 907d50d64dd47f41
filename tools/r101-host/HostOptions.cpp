/*
 * Turns the command line of the host program into a HostOptions value and supplies its help text.
 * Both functions build their own Parser, so the options accepted and the options described come
 * from one definition.
 */
#include "HostOptions.h"

namespace {

// Member order matters: `connection` is constructed with a reference to `parser`, which must
// therefore be declared first.
struct Parser {
    QCommandLineParser parser;
    ConnectionOptionSet connection{parser, QStringLiteral("Company for SetEmpresa; without it the session keeps the "
                                                          "text's DEFAULT COMPANY.")};
    QCommandLineOption modeless{QStringLiteral("modeless"),
                                QStringLiteral("Open the report modeless and run until its last window closes.")};
    QCommandLineOption check{QStringLiteral("check"),
                             QStringLiteral("Connect and set the company through the module, then tear it down "
                                            "without a window.")};
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help.")};

    Parser()
    {
        parser.setApplicationDescription(QStringLiteral(
            "Loads libr101.so from beside this program and drives it as the suite's host does, through\n"
            "its four exports only: DBSyncXE, SetEmpresa, Ex_F_RResumoDesclassificacoesRastreabilidade,\n"
            "LibExit. r101-report prints the session's server time, user and company and writes R101\n"
            "to a PDF without loading the module."));
        parser.addOptions({modeless, check, help});
    }
};

} // namespace

HostOptions HostOptions::parse(const QStringList& arguments)
{
    Parser p;
    parseArguments(p.parser, arguments);
    HostOptions options;
    // Help returns before anything else is read, so "--help --check --modeless" shows the help
    // instead of failing on the conflict below.
    if (p.parser.isSet(p.help)) {
        options.help = true;
        return options;
    }
    options.connection = p.connection.read(p.parser);
    options.modeless = p.parser.isSet(p.modeless);
    options.check = p.parser.isSet(p.check);
    // --check returns before the report is opened, so a window mode has no meaning beside it.
    if (options.modeless && options.check)
        throw std::invalid_argument("--check opens no window: leave out --modeless");
    return options;
}

QString HostOptions::helpText()
{
    // Needs no arguments: constructing the Parser registers the options.
    Parser p;
    return p.parser.helpText();
}
