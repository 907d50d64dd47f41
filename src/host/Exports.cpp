#include "host/ModuleLifecycle.h"
#include "host/R101Exports.h"
#include "reports/r101/ExibeRelatorio.h"
#include "reports/r101/TF_RResumoDesclassificacoesRastreabilidade.h"
#include "session/ConnectionDataText.h"
#include "session/TGlobal_Library.h"

// The module's only exported symbols. Errors leave them as C++ exceptions
// (db::DbError with the database's message); none is caught here.
#define R101_EXPORT extern "C" __attribute__((visibility("default")))

R101_EXPORT void R101_REGISTER_ARGS DBSyncXE(void*, void*, const char* connectionData)
{
    const host::ExportCall call;
    host::ModuleLifecycle::requireLoaded();
    session::ConnectionDataText::fromLocal8Bit(connectionData).applyTo(session::Global_Library->DBXConnection);
    session::Global_Library->DBXConnection.open();
}

R101_EXPORT void R101_STDCALL SetEmpresa(double codigo_empresa)
{
    const host::ExportCall call;
    host::ModuleLifecycle::requireLoaded();
    session::Global_Library->SetEmpresa(codigo_empresa);
}

R101_EXPORT void R101_REGISTER_ARGS Ex_F_RResumoDesclassificacoesRastreabilidade(void*, unsigned int modal)
{
    const host::ExportCall call;
    host::ModuleLifecycle::requireLoaded();
    host::ModuleLifecycle::requireDisplay();
    r101::ExibeRelatorio(new r101::TF_RResumoDesclassificacoesRastreabilidade(session::Global_Library->DBXConnection),
                         (modal & 0xFFu) != 0);
}

R101_EXPORT void LibExit()
{
    const host::ExportCall call;
    host::ModuleLifecycle::libExit();
}
