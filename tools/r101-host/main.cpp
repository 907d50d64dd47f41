// r101-host: drives libr101.so the way the suite's host does.
#include "HeadlessPdf.h"
#include "HostOptions.h"
#include "ModuleLibrary.h"
#include "SessionCheck.h"
#include "host/ConnectionDataText.h"
#include "session/CompanyNumber.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <cstdio>
#include <exception>
#include <stdexcept>

namespace {

QByteArray readConnectionData(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()).toStdString());
    return file.readAll(); // zero-terminated, as the module expects
}

bool anyWindowVisible()
{
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible())
            return true;
    }
    return false;
}

// The calls between DBSyncXE and LibExit.
void driveModule(ModuleLibrary& module, const HostOptions& options, const QByteArray& connectionData, double company)
{
    module.DBSyncXE(nullptr, nullptr, connectionData.constData());
    module.SetEmpresa(company);
    if (options.check)
        return;
    module.Ex_F_RResumoDesclassificacoesRastreabilidade(nullptr, options.modeless ? 0u : 1u);
    if (options.modeless && anyWindowVisible())
        QApplication::exec();
}

int run(const HostOptions& options)
{
    const QByteArray connectionData = readConnectionData(options.connectionFile);
    const double company = options.company.value_or(session::CompanyNumber::parse(
        ConnectionDataText::fromLocal8Bit(connectionData.constData()).value(QStringLiteral("DEFAULT COMPANY"))));
    if (!options.configFile.isEmpty())
        qputenv("R101_CONFIG", QFile::encodeName(QFileInfo(options.configFile).absoluteFilePath()));

    if (!options.pdf.isEmpty()) {
        HeadlessPdf::write(options, connectionData);
        return 0;
    }

    ModuleLibrary module(QApplication::applicationDirPath() + QStringLiteral("/libr101.so"));
    try {
        driveModule(module, options, connectionData, company);
    } catch (const std::exception& error) {
        // The module's exception must not outlive the module's code: keep
        // its message only, before `module` unloads it.
        const std::string message = error.what();
        module.LibExit();
        throw std::runtime_error(message);
    }
    module.LibExit();
    if (options.check) {
        // Read after the module's session has ended, so that this program's
        // own session never runs beside it.
        std::puts(SessionCheck::describe(connectionData, company).toUtf8().constData());
    }
    module.unload();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    try {
        const HostOptions options = HostOptions::parse(QApplication::arguments());
        if (options.help) {
            std::fputs(HostOptions::helpText().toLocal8Bit().constData(), stdout);
            return 0;
        }
        return run(options);
    } catch (const std::invalid_argument& error) {
        std::fprintf(stderr, "r101-host: %s (see --help)\n", error.what());
        return 2;
    } catch (const std::exception& error) {
        // Database messages may span lines: the host reports one.
        std::fprintf(stderr, "r101-host: %s\n", QString::fromUtf8(error.what()).simplified().toLocal8Bit().constData());
        return 1;
    }
}
