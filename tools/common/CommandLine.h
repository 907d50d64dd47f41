#pragma once

#include <QByteArray>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <functional>
#include <optional>

// What r101-host and r101-report share on their command lines: where the
// connection data and the module configuration come from, and the company.
// Connection data is read from a file only, so no password ever shows in a
// process list.
struct ConnectionOptions {
    QString connectionFile;
    QString configFile;            // exported as R101_CONFIG
    std::optional<double> company; // else the text's "DEFAULT COMPANY"
};

// The --connection, --config and --company options on a parser.
class ConnectionOptionSet {
public:
    ConnectionOptionSet(QCommandLineParser& parser, const QString& companyHelp);

    // Throws std::invalid_argument with a one-line reason.
    ConnectionOptions read(const QCommandLineParser& parser) const;

private:
    QCommandLineOption connection_;
    QCommandLineOption config_;
    QCommandLineOption company_;
};

// Parses the arguments and rejects positional ones; throws std::invalid_argument.
void parseArguments(QCommandLineParser& parser, const QStringList& arguments);

// The value of a number option; throws std::invalid_argument naming the option.
double numberOption(const QCommandLineParser& parser, const QCommandLineOption& option);

// The whole connection-data text of a file, zero-terminated as the module
// expects it; sets R101_CONFIG when a configuration file is named.
// Throws std::runtime_error naming the file.
QByteArray loadConnection(const ConnectionOptions& options);

// Runs a program's body: a usage error prints "<program>: <reason> (see
// --help)" and gives 2; any other error prints "<program>: <message>" on one
// line and gives 1.
int runProgram(const char* program, const std::function<int()>& body);
