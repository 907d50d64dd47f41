/*
 * Asks the system which binary contains the address of moduleFolder() itself, and returns that
 * file's folder; Windows and the dladdr() platforms each have their own body.
 */
#include "session/ModuleFolder.h"

#include "report_engine/FileName.h"

#include <QDir>
#include <QFileInfo>
#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace session {

#ifdef _WIN32
QString moduleFolder()
{
    HMODULE module = nullptr;
    wchar_t name[MAX_PATH + 1] = {};
    // The first flag makes the next argument a code address instead of a module name; the second
    // leaves no reference to release.
    const DWORD flags = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
    if (!GetModuleHandleExW(flags, reinterpret_cast<LPCWSTR>(&moduleFolder), &module))
        return QDir::currentPath();
    const DWORD length = GetModuleFileNameW(module, name, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return QDir::currentPath();
    return QFileInfo(QString::fromWCharArray(name, int(length))).absolutePath();
}
#else
QString moduleFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&moduleFolder), &info) == 0 || !info.dli_fname)
        return QDir::currentPath();
    return QFileInfo(report::FileName::fromNative(info.dli_fname)).absolutePath();
}
#endif

} // namespace session
