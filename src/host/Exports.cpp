/*
 * Entry points for the host. Each body runs inside host::runExport, loads the module if needed and
 * checks that the call is allowed before doing its own work.
 */
#include "host/ExportBoundary.h"
#include "host/ModuleLifecycle.h"
#include "host/R101Exports.h"
#include "reports/r101/ExibeRelatorio.h"
#include "reports/r101/TF_RResumoDesclassificacoesRastreabilidade.h"
#include "session/ConnectionDataText.h"
#include "session/TGlobal_Library.h"

// The module's only exported symbols (on Windows, r101.def names them). An
// error leaves them with the database's message as host::runExport hands it
// over: a C++ exception on Linux, a structured exception on Windows.
#ifdef _WIN32
#define R101_EXPORT extern "C"
#else
#define R101_EXPORT extern "C" __attribute__((visibility("default")))
#endif

R101_EXPORT void R101_REGISTER_ARGS DBSyncXE(void*, void*, const char* connectionData)
{
    host::runExport([&] {
        host::ModuleLifecycle::loadOnFirstCall();
        // After LibExit, Global_Library is null while the module still counts as loaded, so this
        // throws and the module is not loaded afresh.
        host::ModuleLifecycle::requireLoaded();
        session::ConnectionDataText::fromLocal8Bit(connectionData).applyTo(session::Global_Library->DBXConnection);
        session::Global_Library->DBXConnection.open();
    });
}

R101_EXPORT void R101_STDCALL SetEmpresa(double codigo_empresa)
{
    host::runExport([&] {
        host::ModuleLifecycle::loadOnFirstCall();
        host::ModuleLifecycle::requireLoaded();
        session::Global_Library->SetEmpresa(codigo_empresa);
    });
}

R101_EXPORT void R101_REGISTER_ARGS Ex_F_RResumoDesclassificacoesRastreabilidade(void*, unsigned int modal)
{
    host::runExport([&] {
        host::ModuleLifecycle::loadOnFirstCall();
        host::ModuleLifecycle::requireLoaded();
        // Must come before the window is constructed, because Qt ends the process when a widget is
        // made without a QApplication.
        host::ModuleLifecycle::requireDisplay();
        // Only the low byte of modal counts: 0x100 gives false, 0x101 gives true.
        r101::ExibeRelatorio(
            new r101::TF_RResumoDesclassificacoesRastreabilidade(session::Global_Library->DBXConnection),
            (modal & 0xFFu) != 0);
    });
}

R101_EXPORT void LibExit()
{
    host::runExport([] {
        host::ModuleLifecycle::loadOnFirstCall();
        // Checks the thread but not requireLoaded, so a repeated LibExit is not refused as already
        // finished.
        host::ModuleLifecycle::requireLoadingThread();
        host::ModuleLifecycle::libExit();
    });
}
