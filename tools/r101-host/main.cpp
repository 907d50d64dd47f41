// r101-host: drives libr101.so the way the suite's host does, through its
// four exports and nothing else.
#include "HostOptions.h"
#include "ModuleLibrary.h"
#include "ProcessGuard.h"
#include "db/SecretWipe.h"

#include <QApplication>
#include <QWidget>
#include <exception>
#include <stdexcept>

namespace {

bool anyWindowVisible()
{
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible())
            return true;
    }
    return false;
}

// The calls between DBSyncXE and LibExit.
void driveModule(ModuleLibrary& module, const HostOptions& options, const QByteArray& connectionData)
{
    module.DBSyncXE(nullptr, nullptr, connectionData.constData());
    // The session starts with the text's DEFAULT COMPANY.
    if (options.connection.company)
        module.SetEmpresa(*options.connection.company);
    if (options.check)
        return;
    module.Ex_F_RResumoDesclassificacoesRastreabilidade(nullptr, options.modeless ? 0u : 1u);
    if (options.modeless && anyWindowVisible())
        QApplication::exec();
}

int run(const HostOptions& options)
{
    QByteArray connectionData = loadConnection(options.connection);
    // The module keeps what it needs; this copy holds the password.
    const db::WipedAtExit wiped(connectionData);
    ModuleLibrary module(QApplication::applicationDirPath() + QStringLiteral("/libr101.so"));
    try {
        driveModule(module, options, connectionData);
    } catch (const std::exception& error) {
        // The module's exception must not outlive the module's code: keep
        // its message only, before `module` unloads it.
        const std::string message = error.what();
        module.LibExit();
        throw std::runtime_error(message);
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
        return run(options);
    });
}
