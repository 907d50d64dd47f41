#include "CommandLine.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <exception>
#include <stdexcept>

ConnectionOptionSet::ConnectionOptionSet(QCommandLineParser& parser, const QString& companyHelp)
    : connection_(QStringLiteral("connection"),
                  QStringLiteral("File with the connection-data text (SERVER NAME=, USER NAME=, PASSWORD=, "
                                 "DEFAULT COMPANY= lines)."),
                  QStringLiteral("FILE"))
    , config_(QStringLiteral("config"),
              QStringLiteral("Module configuration (INI with [database] rolePassword); default: r101.conf beside "
                             "the module."),
              QStringLiteral("FILE"))
    , company_(QStringLiteral("company"), companyHelp, QStringLiteral("N"))
{
    parser.addOptions({connection_, config_, company_});
}

ConnectionOptions ConnectionOptionSet::read(const QCommandLineParser& parser) const
{
    ConnectionOptions options;
    options.connectionFile = parser.value(connection_);
    if (options.connectionFile.isEmpty())
        throw std::invalid_argument("--connection FILE is required");
    options.configFile = parser.value(config_);
    if (parser.isSet(company_))
        options.company = numberOption(parser, company_);
    return options;
}

void parseArguments(QCommandLineParser& parser, const QStringList& arguments)
{
    if (!parser.parse(arguments))
        throw std::invalid_argument(parser.errorText().toStdString());
    if (!parser.positionalArguments().isEmpty())
        throw std::invalid_argument("unexpected argument: " + parser.positionalArguments().first().toStdString());
}

double numberOption(const QCommandLineParser& parser, const QCommandLineOption& option)
{
    bool ok = false;
    const double value = parser.value(option).toDouble(&ok);
    if (!ok)
        throw std::invalid_argument("--" + option.names().constLast().toStdString() + " needs a number");
    return value;
}

QByteArray loadConnection(const ConnectionOptions& options)
{
    QFile file(options.connectionFile);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(
            QStringLiteral("cannot read %1: %2").arg(options.connectionFile, file.errorString()).toStdString());
    }
    const QByteArray text = file.readAll(); // QByteArray keeps a terminating zero
    if (!options.configFile.isEmpty())
        qputenv("R101_CONFIG", QFile::encodeName(QFileInfo(options.configFile).absoluteFilePath()));
    return text;
}

int runProgram(const char* program, const std::function<int()>& body)
{
    try {
        return body();
    } catch (const std::invalid_argument& error) {
        std::fprintf(stderr, "%s: %s (see --help)\n", program, error.what());
        return 2;
    } catch (const std::exception& error) {
        // Database messages may span lines: the programs report one.
        std::fprintf(stderr, "%s: %s\n", program,
                     QString::fromUtf8(error.what()).simplified().toLocal8Bit().constData());
        return 1;
    }
}
