// r101-host: drives libr101.so the way the suite's host does, through its
// four exports and nothing else.
#include "HostOptions.h"
#include "ModuleLibrary.h"
#include "ProcessGuard.h"
#include "db/SecretWipe.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>
#include <exception>
#include <new>
#include <stdexcept>
#include <utility>

namespace {

// The report the suite's host opens: its error boxes carry its name.
const char* const reportName = "R101 - Resumo Desclassificações Rastreabilidade";

// A failure of one step, with what it means for the person at the screen.
class HostFailure : public std::runtime_error {
public:
    HostFailure(const std::string& message, QString whatFailed)
        : std::runtime_error(message)
        , whatFailed(std::move(whatFailed))
    {
    }
    QString whatFailed;
};

// Launched from a desktop there is no terminal for the program's line: the
// host shows its failure as the suite's host does, in a box (words selectable).
void showOnScreen(const std::exception& error)
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    const auto* failure = dynamic_cast<const HostFailure*>(&error);
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(reportName), QString::fromUtf8(error.what()),
                    QMessageBox::Ok);
    box.setInformativeText(failure ? failure->whatFailed : QStringLiteral("O relatório não pôde ser aberto."));
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.exec();
}

bool anyWindowVisible()
{
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible())
            return true;
    }
    return false;
}

// The calls between DBSyncXE and LibExit; `step` says, in Portuguese, what
// the call under way does for the user.
void driveModule(ModuleLibrary& module, const HostOptions& options, QByteArray& connectionData, QString& step)
{
    step = QStringLiteral("O relatório não conseguiu se conectar ao banco de dados com os dados de conexão.");
    module.DBSyncXE(nullptr, nullptr, connectionData.constData());
    // The module keeps what it needs: the text with the password goes now,
    // not when the window closes.
    db::wipe(connectionData);
    // The session starts with the text's DEFAULT COMPANY.
    if (options.connection.company) {
        step = QStringLiteral("O relatório não aceitou a empresa informada.");
        module.SetEmpresa(*options.connection.company);
    }
    if (options.check)
        return;
    step = QStringLiteral("O relatório não pôde ser aberto.");
    module.Ex_F_RResumoDesclassificacoesRastreabilidade(nullptr, options.modeless ? 0u : 1u);
    if (options.modeless && anyWindowVisible())
        QApplication::exec();
}

int run(const HostOptions& options)
{
    QByteArray connectionData =
        loadConnection(options.connection, QApplication::applicationDirPath() + QStringLiteral("/r101.conf"));
    // The module keeps what it needs; this copy holds the password.
    const db::WipedAtExit wiped(connectionData);
    ModuleLibrary module(QApplication::applicationDirPath() + QStringLiteral("/libr101.so"));
    QString step;
    try {
        driveModule(module, options, connectionData, step);
    } catch (const std::bad_alloc&) {
        // The program's one line for a lack of memory, not the module's text.
        module.LibExit();
        throw std::bad_alloc();
    } catch (const std::exception& error) {
        // The module's exception must not outlive the module's code: keep
        // its message only, before `module` unloads it.
        const std::string message = error.what();
        module.LibExit();
        throw HostFailure(message, step);
    }
    module.LibExit();
    module.unload();
    if (options.check)
        printText(QStringLiteral("Conexão e empresa aceitas pelo módulo."));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    disableCoreDumps();
    return runProgram("r101-host", [&] {
        const HostOptions options = HostOptions::parse(argumentsOf(argc, argv));
        if (options.help || options.check)
            useHeadlessPlatform();
        else
            requireDisplay();
        QApplication application(argc, argv);
        if (!options.help && !options.check)
            requireDisplayReached(QGuiApplication::platformName());
        if (options.help) {
            printText(HostOptions::helpText().trimmed());
            return 0;
        }
        try {
            return run(options);
        } catch (const std::exception& error) {
            if (!options.check)
                showOnScreen(error);
            throw;
        }
    });
}
