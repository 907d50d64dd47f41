#include "CommandLine.h"

#include "ProcessGuard.h"
#include "report_engine/FileName.h"
#include "report_engine/SmallFile.h"
#include "report_engine/SystemErrorText.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#endif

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

namespace {

// The name from the root, whatever folder the module later runs in.
QString absoluteName(const QString& name)
{
#ifndef _WIN32
    // Qt's current folder would change bytes that are not UTF-8.
    if (!name.startsWith(u'/')) {
        if (char* folder = ::getcwd(nullptr, 0)) {
            const QString absolute = QDir::cleanPath(report::FileName::fromNative(folder) + u'/' + name);
            std::free(folder);
            return absolute;
        }
    }
#endif
    return QFileInfo(name).absoluteFilePath();
}

} // namespace

namespace {

// The program named by runProgram, for warnings.
const char* programName = "r101";

// One line on standard error when users other than the owner (its group,
// everyone) may read or write `path`; nothing for a file that is not there.
void warnIfOthersCanRead(const QString& path, const QString& what)
{
#ifndef _WIN32
    struct stat status {};
    if (path.isEmpty() || ::stat(report::FileName::toNative(path).constData(), &status) != 0)
        return;
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) == 0)
        return;
    const QString line = QStringLiteral("%1: aviso: %2 %3 pode ser lido por outros usuários (permissões %4); deixe o "
                                        "arquivo só para o dono (chmod 600)\n")
                             .arg(QLatin1String(programName), what, path)
                             .arg(uint(status.st_mode & 07777), 4, 8, QLatin1Char('0'));
    const QByteArray bytes = line.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
#else
    // Windows keeps a file to its owner by its folder's access list, not by mode bits.
    Q_UNUSED(path);
    Q_UNUSED(what);
#endif
}

} // namespace

QByteArray loadConnection(const ConnectionOptions& options, const QString& defaultConfigFile)
{
    // QByteArray keeps a terminating zero
    const QByteArray text = report::SmallFile::read(options.connectionFile, QStringLiteral("o texto de conexão"));
    warnIfOthersCanRead(options.connectionFile, QStringLiteral("o texto de conexão"));
    if (!options.configFile.isEmpty())
        qputenv("R101_CONFIG", report::FileName::toNative(absoluteName(options.configFile)));
    warnIfOthersCanRead(options.configFile.isEmpty() ? defaultConfigFile : options.configFile,
                        QStringLiteral("o arquivo de configuração"));
    return text;
}

QStringList argumentsOf(int argc, char** argv)
{
    QStringList arguments;
    for (int index = 0; index < argc; ++index) {
#ifdef _WIN32
        // Windows' names are text, in the ANSI code page.
        arguments.append(QString::fromLocal8Bit(argv[index]));
#else
        // POSIX names are bytes: kept as given, even those that are not UTF-8.
        arguments.append(report::FileName::fromNative(argv[index]));
#endif
    }
    return arguments;
}

namespace {

// The platforms tried in turn when the display is ours to find; empty when
// the caller named one.
QByteArray triedPlatforms;

} // namespace

// The run's result is its one line: Qt's notes about the environment would
// only stand beside it. Qt words some of them as critical (a runtime folder
// it cannot make comes through qErrnoWarning), so only a fatal message, which
// Qt ends the process after, still shows: its cause.
void keepQtNotesOff()
{
    static const QtMessageHandler qtDefault = qInstallMessageHandler(nullptr);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (type == QtFatalMsg)
            qtDefault(type, context, message);
    });
}

// Windows always has its desktop, and its platform (the only one the package
// ships) draws and prints without showing a window: nothing to choose there.
void useHeadlessPlatform()
{
#ifndef _WIN32
    qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    keepQtNotesOff();
}

void requireDisplay()
{
#ifndef _WIN32
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        triedPlatforms += "wayland;";
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        triedPlatforms += "xcb;";
    if (triedPlatforms.isEmpty())
        throw std::runtime_error("nenhuma tela disponível para abrir a janela (DISPLAY e WAYLAND_DISPLAY vazios)");
    // Qt aborts when the only platform it is given fails; offscreen last
    // makes an unreachable display a fact to report instead.
    qputenv("QT_QPA_PLATFORM", triedPlatforms + "offscreen");
    keepQtNotesOff();
#endif
}

void requireDisplayReached(const QString& platformName)
{
    if (triedPlatforms.isEmpty())
        return;
    // Programs this one starts find their display themselves.
    qunsetenv("QT_QPA_PLATFORM");
    if (platformName == QStringLiteral("offscreen"))
        throw std::runtime_error(QStringLiteral("a tela não pôde ser aberta (DISPLAY=%1 inacessível)")
                                     .arg(qEnvironmentVariable("DISPLAY", qEnvironmentVariable("WAYLAND_DISPLAY")))
                                     .toStdString());
}

namespace {

// Writes the whole text to `stream`; false when it could not. A Windows
// console gets the characters themselves (its code page is the OEM one, not
// the ANSI one Qt's 8-bit text uses); a file or a pipe gets the system's
// 8-bit text, UTF-8 outside Windows.
bool writeText(std::FILE* stream, const QString& text)
{
#ifdef _WIN32
    std::fflush(stream);
    const HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (console != INVALID_HANDLE_VALUE && GetConsoleMode(console, &mode)) {
        DWORD written = 0;
        return WriteConsoleW(console, text.utf16(), DWORD(text.size()), &written, nullptr) != 0
               && written == DWORD(text.size());
    }
#endif
    const QByteArray bytes = text.toLocal8Bit();
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) == size_t(bytes.size())
           && std::fflush(stream) == 0;
}

} // namespace

void printText(const QString& text)
{
    errno = 0;
    if (!writeText(stdout, text + u'\n')) {
        throw std::runtime_error(
            QStringLiteral("não foi possível escrever a saída: %1").arg(report::systemErrorText(errno)).toStdString());
    }
}

namespace {

// Made before the program's body runs: without memory there is none for
// composing it.
std::string outOfMemoryLine;

void writeOutOfMemoryLine()
{
    std::fflush(stdout);
    std::fwrite(outOfMemoryLine.data(), 1, outOfMemoryLine.size(), stderr);
    std::fflush(stderr);
}

// A lack of memory thrown where nothing can catch it (a destructor, a
// noexcept function, a thread of a library) ends here instead of in an abort.
[[noreturn]] void onTerminate()
{
    if (const std::exception_ptr pending = std::current_exception()) {
        try {
            std::rethrow_exception(pending);
        } catch (const std::bad_alloc&) {
            runStopCleanUp();
            writeOutOfMemoryLine();
            std::_Exit(1);
        } catch (...) {
        }
    }
    std::abort();
}

} // namespace

int runProgram(const char* program, const std::function<int()>& body)
{
    keepQtNotesOff();
    programName = program;
    outOfMemoryLine = std::string(program) + ": memória insuficiente para concluir a operação\n";
    std::set_terminate(&onTerminate);
    try {
        return body();
    } catch (const std::bad_alloc&) {
        // Destructors ran on the way here: the outputs being written are gone.
        writeOutOfMemoryLine();
        return 1;
    } catch (const std::invalid_argument& error) {
        writeText(stderr,
                  QStringLiteral("%1: %2 (see --help)\n").arg(QLatin1String(program), QString::fromUtf8(error.what())));
        return 2;
    } catch (const std::exception& error) {
        // Database messages may span lines: the programs report one.
        writeText(stderr,
                  QStringLiteral("%1: %2\n").arg(QLatin1String(program), QString::fromUtf8(error.what()).simplified()));
        return 1;
    }
}
