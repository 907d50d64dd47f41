#pragma once

#include <QByteArray>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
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
// expects it (a small regular file only: report::SmallFile); sets R101_CONFIG
// when a configuration file is named. Throws report::UserError naming the file.
// Either file (the configuration named, else `defaultConfigFile`) that other
// users may read is used after one warning line on standard error, as ssh
// warns of a key others can read: the passwords in it are theirs to read too.
QByteArray loadConnection(const ConnectionOptions& options, const QString& defaultConfigFile);

// The program's arguments, before any application object; on POSIX systems
// file names keep their bytes even where they are not UTF-8 (report::FileName).
QStringList argumentsOf(int argc, char** argv);

// Qt's warnings and notes (no XDG_RUNTIME_DIR in a cron job, a runtime
// folder it cannot make, a display it could not reach) are Qt's English
// about the environment, not the run's result: only a fatal message, the
// cause of the abort Qt then makes, passes. runProgram calls it first; a program that makes its
// application object before runProgram calls it before.
void keepQtNotesOff();

// For a run that opens no window: Qt's offscreen platform, so no display is
// needed, and Qt's warnings kept off the program's one line of output.
// Call before the application object is made.
void useHeadlessPlatform();

// For a run that opens windows: throws std::runtime_error with one line when
// no display is named (Qt would abort instead); otherwise lets Qt fall back to
// its offscreen platform when the named display cannot be reached, which
// requireDisplayReached then reports. An explicit QT_QPA_PLATFORM is the
// caller's choice and is left to Qt. Call before the application object is made.
void requireDisplay();
// After the application object is made, with the platform it runs on: throws
// std::runtime_error with one line when the display named could not be reached.
void requireDisplayReached(const QString& platformName);

// Writes text and a line end to standard output; throws std::runtime_error
// when it cannot be written (a closed pipe, a full disk).
void printText(const QString& text);

// Runs a program's body: a usage error prints "<program>: <reason> (see
// --help)" and gives 2; any other error prints "<program>: <message>" on one
// line and gives 1. A lack of memory, wherever it is thrown (also where no
// handler can catch it, such as a destructor or a noexcept function), is
// "<program>: memória insuficiente…" and 1, after the stop clean-up
// (cleanUpOnStop) removed the files being written. Qt's notes stay off the
// program's output from the start (keepQtNotesOff).
int runProgram(const char* program, const std::function<int()>& body);
