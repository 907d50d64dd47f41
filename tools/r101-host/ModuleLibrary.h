#pragma once

#include "host/R101Exports.h"

#include <QString>

// libr101.so loaded with dlopen and its four exports; unloaded with dlclose
// by unload() or the destructor.
class ModuleLibrary {
public:
    // Throws std::runtime_error with the loader's message.
    explicit ModuleLibrary(const QString& path);
    ~ModuleLibrary();
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;

    void unload();

    DBSyncXEProc DBSyncXE = nullptr;
    SetEmpresaProc SetEmpresa = nullptr;
    ExRelatorioProc Ex_F_RResumoDesclassificacoesRastreabilidade = nullptr;
    LibExitProc LibExit = nullptr;

private:
    template <typename Proc>
    Proc resolve(const char* name);

    void* handle_ = nullptr;
};
