#include "host/WindowProcedureGuard.h"

#include "host/ExportBoundary.h"
#include "session/ModuleFolder.h"

#include <QDir>
#include <QString>

#include <windows.h>
#include <utility>

namespace host {

namespace {

// Where a guarded window keeps its original procedure.
constexpr wchar_t originalProperty[] = L"r101.originalWindowProcedure";
constexpr DWORD pathCapacity = 1024;
constexpr int verdictCapacity = 32;

// Libraries already judged, so that a message does not ask Windows for a
// file name per window.
HMODULE ourLibraries[verdictCapacity];
int ourCount = 0;
HMODULE foreignLibraries[verdictCapacity];
int foreignCount = 0;

bool known(const HMODULE* libraries, int count, HMODULE library)
{
    for (int i = 0; i < count; ++i)
        if (libraries[i] == library)
            return true;
    return false;
}

void remember(HMODULE* libraries, int& count, HMODULE library)
{
    if (count < verdictCapacity)
        libraries[count++] = library;
}

// Whether a library is Qt's, as the package holds it: Qt6*.dll in the
// module's folder, or a plug-in in a folder below it. The host's program and
// other DLLs may lie in the same folder (the package copied beside the host):
// their windows stay as they are.
bool qtOfThePackage(const QString& path)
{
    const QString folder = session::moduleFolder() + u'/';
    if (!path.startsWith(folder, Qt::CaseInsensitive))
        return false;
    const QString inFolder = path.mid(folder.size());
    return inFolder.contains(u'/') || inFolder.startsWith(QStringLiteral("Qt6"), Qt::CaseInsensitive);
}

// Whether a window procedure lives in Qt's libraries of the package.
bool oursByProcedure(const void* procedure)
{
    HMODULE library = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(procedure), &library))
        return false;
    if (known(ourLibraries, ourCount, library))
        return true;
    if (known(foreignLibraries, foreignCount, library))
        return false;
    wchar_t path[pathCapacity];
    const DWORD length = GetModuleFileNameW(library, path, pathCapacity);
    const bool ours = length > 0 && length < pathCapacity &&
                      qtOfThePackage(QDir::fromNativeSeparators(QString::fromWCharArray(path, int(length))));
    if (ours)
        remember(ourLibraries, ourCount, library);
    else
        remember(foreignLibraries, foreignCount, library);
    return ours;
}

LRESULT CALLBACK guardedProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

void guard(HWND window)
{
    const auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
    if (current == guardedProcedure || !current || !oursByProcedure(reinterpret_cast<const void*>(current)))
        return;
    if (!SetPropW(window, originalProperty, reinterpret_cast<HANDLE>(current)))
        return;
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&guardedProcedure));
}

void release(HWND window)
{
    const auto original = reinterpret_cast<WNDPROC>(GetPropW(window, originalProperty));
    // Another procedure set over ours would lose its own: only ours is undone.
    if (!original || GetWindowLongPtrW(window, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&guardedProcedure))
        return;
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
    RemovePropW(window, originalProperty);
}

using WindowAction = void (*)(HWND);

BOOL CALLBACK onChild(HWND window, LPARAM action)
{
    reinterpret_cast<WindowAction>(action)(window);
    return TRUE;
}

// A top-level window of the thread: it and its native children.
BOOL CALLBACK onTopLevel(HWND window, LPARAM action)
{
    const auto procedure = GetWindowLongPtrW(window, GWLP_WNDPROC);
    const bool ours = procedure == reinterpret_cast<LONG_PTR>(&guardedProcedure) ||
                      (procedure && oursByProcedure(reinterpret_cast<const void*>(procedure)));
    if (ours) {
        reinterpret_cast<WindowAction>(action)(window);
        EnumChildWindows(window, onChild, action);
    }
    return TRUE;
}

// The thread's top-level windows and its message-only windows (Qt's
// internal window is one), with the native children of ours.
void forEachThreadWindow(WindowAction action)
{
    const DWORD thread = GetCurrentThreadId();
    EnumThreadWindows(thread, onTopLevel, reinterpret_cast<LPARAM>(action));
    for (HWND window = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); window;
         window = FindWindowExW(HWND_MESSAGE, window, nullptr, nullptr)) {
        if (GetWindowThreadProcessId(window, nullptr) == thread)
            action(window);
    }
}

LRESULT CALLBACK guardedProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const FloatingPointState floatingPoint;
    const auto original = reinterpret_cast<WNDPROC>(GetPropW(window, originalProperty));
    const LRESULT result = original ? CallWindowProcW(original, window, message, wParam, lParam)
                                    : DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY)
        RemovePropW(window, originalProperty);
    return result;
}

// Sees every window the thread makes, before its first message: windows Qt
// makes while handling a message the host dispatched are guarded from birth.
HHOOK creationHook = nullptr;

LRESULT CALLBACK onWindowCreation(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND)
        guard(reinterpret_cast<HWND>(wParam));
    return CallNextHookEx(creationHook, code, wParam, lParam);
}

} // namespace

void WindowProcedureGuard::guardNewWindows()
{
    if (!creationHook)
        creationHook = SetWindowsHookExW(WH_CBT, onWindowCreation, nullptr, GetCurrentThreadId());
    forEachThreadWindow(guard);
}

void WindowProcedureGuard::releaseAll()
{
    if (creationHook)
        UnhookWindowsHookEx(std::exchange(creationHook, nullptr));
    forEachThreadWindow(release);
    ourCount = 0;
    foreignCount = 0;
}

} // namespace host
