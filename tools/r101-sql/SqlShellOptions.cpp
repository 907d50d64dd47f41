/*
 * Turns the command line into checked SqlShellOptions: where statements run, what to do with them
 * and the limits they run under. Help returns before any check. Otherwise the source is settled
 * first, as a connection file or a database file, and then the statement and limits are read.
 * Conflicting or out-of-range options throw std::invalid_argument.
 */
#include "SqlShellOptions.h"

#include <stdexcept>

namespace {

// parser must stay the first member, since connection receives it while being constructed.
struct Parser {
    QCommandLineParser parser;
    ConnectionOptionSet connection{parser, QStringLiteral("With --connection: company set after logging on; default: "
                                                          "the text's DEFAULT COMPANY.")};
    QCommandLineOption database{QStringLiteral("database"),
                                QStringLiteral("Any SQLite file, opened read-only with the Oracle dialect and its "
                                               "functions, without the suite's log-on."),
                                QStringLiteral("FILE")};
    QCommandLineOption execute{QStringLiteral("e"),
                               QStringLiteral("Run this statement; without it statements come from standard input, "
                                              "one per line or ended by \";\" at the end of a line."),
                               QStringLiteral("SQL")};
    QCommandLineOption translate{QStringLiteral("translate"),
                                 QStringLiteral("Print the SQLite text of each statement instead of running it.")};
    QCommandLineOption timeLimit{QStringLiteral("time-limit"),
                                 QStringLiteral("Stop a statement of the embedded database that runs longer than "
                                                "this (default 60). Ctrl+C stops it at once."),
                                 QStringLiteral("SECONDS")};
    QCommandLineOption memoryLimit{QStringLiteral("memory-limit"),
                                   QStringLiteral("Stop a statement of the embedded database when the engine's "
                                                  "memory or its result passes this (default 512)."),
                                   QStringLiteral("MIB")};
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help.")};

    Parser()
    {
        parser.setApplicationDescription(QStringLiteral(
            "Runs Oracle-dialect SQL the way the report module does and prints the rows: a header line of\n"
            "column names, then one line per row, columns separated by a tab, NULL as \\N. The database is\n"
            "never written."));
        parser.addOptions({database, execute, translate, timeLimit, memoryLimit, help});
    }
};

// A whole number from 1 to `most`, or the default when not given.
int limitOption(const QCommandLineParser& parser, const QCommandLineOption& option, int fallback, int most)
{
    if (!parser.isSet(option))
        return fallback;
    bool ok = false;
    // Empty text, letters and numbers too large for an int all clear ok, so they meet the same
    // message as a value out of range.
    const int value = parser.value(option).toInt(&ok);
    if (!ok || value < 1 || value > most)
        throw std::invalid_argument(QStringLiteral("--%1 needs a whole number from 1 to %2")
                                        .arg(option.names().constFirst())
                                        .arg(most)
                                        .toStdString());
    return value;
}

} // namespace

SqlShellOptions SqlShellOptions::parse(const QStringList& arguments)
{
    Parser p;
    parseArguments(p.parser, arguments);
    SqlShellOptions options;
    if (p.parser.isSet(p.help)) {
        options.help = true;
        return options;
    }
    // Looked up by name because this option belongs to the connection set, not to a member of
    // Parser. An empty FILE counts as not given.
    const bool viaConnection = !p.parser.value(QStringLiteral("connection")).isEmpty();
    options.database = p.parser.value(p.database);
    options.translate = p.parser.isSet(p.translate);
    // Equal values mean both sources or neither. Translating needs no database, so "--translate -e
    // SQL" with neither source passes.
    if (viaConnection == !options.database.isEmpty() && !options.translate)
        throw std::invalid_argument("give one of --connection FILE or --database FILE");
    // Reached with both sources only when translating, which the test above lets through.
    if (viaConnection && !options.database.isEmpty())
        throw std::invalid_argument("give one of --connection FILE or --database FILE");
    // The connection options are read only when a file is named. Otherwise --config and --company
    // would have no effect, so they are refused rather than ignored.
    if (viaConnection)
        options.connection = p.connection.read(p.parser);
    else if (p.parser.isSet(QStringLiteral("config")) || p.parser.isSet(QStringLiteral("company")))
        throw std::invalid_argument("--config and --company go with --connection FILE");
    // Testing isSet keeps an empty -e apart from a missing one: only a missing one leaves the
    // optional unset and makes the program read standard input.
    if (p.parser.isSet(p.execute))
        options.statement = p.parser.value(p.execute);
    // The current value serves as the fallback, so the defaults live only in the struct. The upper
    // bounds are 86400 seconds, one day, and 65536 MiB, which is 64 GiB.
    options.timeLimitSeconds = limitOption(p.parser, p.timeLimit, options.timeLimitSeconds, 24 * 3600);
    options.memoryLimitMiB = limitOption(p.parser, p.memoryLimit, options.memoryLimitMiB, 64 * 1024);
    return options;
}

QString SqlShellOptions::helpText()
{
    Parser p;
    return p.parser.helpText();
}
