/*
 * Loads a shared library, looks up its four entry points and clears them again on unload, after
 * which none may be called.
 */
#include "ModuleLibrary.h"

#include <QFile>
#include <dlfcn.h>
#include <stdexcept>

namespace {
std::string loaderError()
{
    // dlerror may return null, from which a std::string must not be built.
    const char* message = dlerror();
    return message ? message : "unknown loader error";
}
} // namespace

ModuleLibrary::ModuleLibrary(const QString& path)
{
    // RTLD_NOW makes an unresolved symbol fail here, not in a later call.
    handle_ = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_)
        throw std::runtime_error(loaderError());
    try {
        DBSyncXE = resolve<DBSyncXEProc>("DBSyncXE");
        SetEmpresa = resolve<SetEmpresaProc>("SetEmpresa");
        Ex_F_RResumoDesclassificacoesRastreabilidade =
            resolve<ExRelatorioProc>("Ex_F_RResumoDesclassificacoesRastreabilidade");
        LibExit = resolve<LibExitProc>("LibExit");
    } catch (...) {
        // A throwing constructor skips the destructor, so the handle is released here.
        unload();
        throw;
    }
}

ModuleLibrary::~ModuleLibrary()
{
    unload();
}

void ModuleLibrary::unload()
{
    // Lets the destructor follow an explicit unload() without closing twice.
    if (!handle_)
        return;
    dlclose(handle_);
    handle_ = nullptr;
    DBSyncXE = nullptr;
    SetEmpresa = nullptr;
    Ex_F_RResumoDesclassificacoesRastreabilidade = nullptr;
    LibExit = nullptr;
}

template <typename Proc>
Proc ModuleLibrary::resolve(const char* name)
{
    void* symbol = dlsym(handle_, name);
    if (!symbol)
        throw std::runtime_error(loaderError());
    return reinterpret_cast<Proc>(symbol);
}
