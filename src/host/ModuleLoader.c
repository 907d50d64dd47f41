/* r101.dll on Windows: what the host loads. It holds the four exports and
   nothing of the module; at the first export call it loads the module proper,
   r101core.dll, from its own folder with LOAD_WITH_ALTERED_SEARCH_PATH, so
   that Windows looks for Qt, SQLite and the compiler's run-time in this
   folder first, wherever the package lies and whatever the host's folder
   holds. Only kernel32 is linked here, so this file loads from any folder.

   A DLL of the package whose name is already taken in the process by a file
   of another folder would be used in place of ours (Windows binds an import
   by name to a module already loaded): the first call refuses with a message
   naming it, instead of running the module on a stranger's library.

   Errors leave as the module's own do: structured exception 0xE1520101 with
   the message in UTF-16 and in the ANSI code page. */
#include <windows.h>

#include "host/R101Exports.h"

#define R101_ERROR_CODE 0xE1520101u
#define PATH_CAPACITY 1024
#define MESSAGE_CAPACITY 2048

static const wchar_t coreName[] = L"r101core.dll";
static const char* const exportNames[4] = {"DBSyncXE", "SetEmpresa", "Ex_F_RResumoDesclassificacoesRastreabilidade",
                                           "LibExit"};
enum { dbSyncXE, setEmpresa, exRelatorio, libExit };

static HMODULE self;
static HMODULE core;
static void* entries[4];

static wchar_t wideMessage[MESSAGE_CAPACITY];
static char ansiMessage[MESSAGE_CAPACITY * 2];

static void append(const wchar_t* text)
{
    size_t used = lstrlenW(wideMessage);
    size_t room = MESSAGE_CAPACITY - 1 - used;
    size_t length = lstrlenW(text);
    if (length > room)
        length = room;
    CopyMemory(wideMessage + used, text, length * sizeof(wchar_t));
    wideMessage[used + length] = L'\0';
}

static void appendSystemError(DWORD error)
{
    wchar_t text[512];
    wchar_t number[32];
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL, error, 0, text,
                                  512, NULL);
    while (length > 0 && (text[length - 1] == L'\n' || text[length - 1] == L'\r' || text[length - 1] == L' '))
        text[--length] = L'\0';
    append(L" ");
    append(text);
    wsprintfW(number, L" (erro %lu).", error);
    append(number);
}

static void raiseFailure(void)
{
    ULONG_PTR arguments[2];
    if (WideCharToMultiByte(CP_ACP, 0, wideMessage, -1, ansiMessage, (int)sizeof ansiMessage, NULL, NULL) == 0)
        ansiMessage[0] = '\0';
    arguments[0] = (ULONG_PTR)wideMessage;
    arguments[1] = (ULONG_PTR)ansiMessage;
    RaiseException(R101_ERROR_CODE, EXCEPTION_NONCONTINUABLE, 2, arguments);
}

/* The folder of r101.dll, with its trailing backslash; false when the path
   does not fit. */
static BOOL ownFolder(wchar_t* folder)
{
    DWORD length = GetModuleFileNameW(self, folder, PATH_CAPACITY);
    if (length == 0 || length >= PATH_CAPACITY - 32)
        return FALSE;
    while (length > 0 && folder[length - 1] != L'\\' && folder[length - 1] != L'/')
        --length;
    folder[length] = L'\0';
    return length > 0;
}

/* Whether two paths name one file, whatever their spelling (case, short
   names, links). */
static BOOL sameFile(const wchar_t* first, const wchar_t* second)
{
    BY_HANDLE_FILE_INFORMATION info[2];
    const wchar_t* paths[2] = {first, second};
    int i;
    if (lstrcmpiW(first, second) == 0)
        return TRUE;
    for (i = 0; i < 2; ++i) {
        HANDLE file = CreateFileW(paths[i], 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                                  OPEN_EXISTING, 0, NULL);
        BOOL known;
        if (file == INVALID_HANDLE_VALUE)
            return FALSE;
        known = GetFileInformationByHandle(file, &info[i]);
        CloseHandle(file);
        if (!known)
            return FALSE;
    }
    return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
           info[0].nFileIndexHigh == info[1].nFileIndexHigh && info[0].nFileIndexLow == info[1].nFileIndexLow;
}

/* Every DLL of our folder whose name the process already holds from another
   file: the first such name, or false. */
static BOOL nameTakenElsewhere(const wchar_t* folder, wchar_t* taken, wchar_t* takenPath)
{
    wchar_t pattern[PATH_CAPACITY];
    WIN32_FIND_DATAW found;
    HANDLE search;
    BOOL collision = FALSE;
    lstrcpyW(pattern, folder);
    lstrcatW(pattern, L"*.dll");
    search = FindFirstFileW(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return FALSE;
    do {
        wchar_t ours[PATH_CAPACITY];
        HMODULE loaded = GetModuleHandleW(found.cFileName);
        if (!loaded || loaded == self || lstrlenW(folder) + lstrlenW(found.cFileName) >= PATH_CAPACITY)
            continue;
        lstrcpyW(ours, folder);
        lstrcatW(ours, found.cFileName);
        if (GetModuleFileNameW(loaded, takenPath, PATH_CAPACITY) == 0 || !sameFile(takenPath, ours)) {
            lstrcpyW(taken, found.cFileName);
            collision = TRUE;
        }
    } while (!collision && FindNextFileW(search, &found));
    FindClose(search);
    return collision;
}

static void loadCore(void)
{
    wchar_t folder[PATH_CAPACITY];
    wchar_t path[PATH_CAPACITY];
    wchar_t taken[MAX_PATH];
    wchar_t takenPath[PATH_CAPACITY];
    HMODULE loaded;
    int i;
    wideMessage[0] = L'\0';
    if (!ownFolder(folder)) {
        append(L"Não foi possível localizar a pasta do módulo R101 (caminho longo demais).");
        raiseFailure();
    }
    if (nameTakenElsewhere(folder, taken, takenPath)) {
        append(L"O módulo R101 não pode ser carregado: este processo já usa outra biblioteca com o nome ");
        append(taken);
        append(L" (");
        append(takenPath);
        append(L"); o módulo precisa da sua própria, na pasta ");
        append(folder);
        append(L".");
        raiseFailure();
    }
    lstrcpyW(path, folder);
    lstrcatW(path, coreName);
    loaded = LoadLibraryExW(path, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!loaded) {
        DWORD error = GetLastError();
        append(L"Não foi possível carregar ");
        append(path);
        append(L":");
        appendSystemError(error);
        raiseFailure();
    }
    for (i = 0; i < 4; ++i) {
        entries[i] = (void*)GetProcAddress(loaded, exportNames[i]);
        if (!entries[i]) {
            FreeLibrary(loaded);
            append(path);
            append(L" não é o módulo R101 desta versão (falta uma das quatro funções).");
            raiseFailure();
        }
    }
    core = loaded;
}

static void* entry(int index)
{
    if (!core)
        loadCore();
    return entries[index];
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH) {
        self = instance;
        DisableThreadLibraryCalls(instance);
    } else if (reason == DLL_PROCESS_DETACH && reserved == NULL && core) {
        /* The host unloads r101.dll: the module proper goes with it (its
           teardown runs then). At the process's exit it has its own. */
        FreeLibrary(core);
        core = NULL;
    }
    return TRUE;
}

void R101_REGISTER_ARGS DBSyncXE(void* ignored1, void* ignored2, const char* connectionData)
{
    ((DBSyncXEProc)entry(dbSyncXE))(ignored1, ignored2, connectionData);
}

/* The double is handed on as its eight bytes: no floating-point instruction
   runs here under the host's control word (the module masks its own). */
typedef void(R101_STDCALL* SetEmpresaBytesProc)(unsigned long long codigo_empresa);

void R101_STDCALL SetEmpresa(unsigned long long codigo_empresa)
{
    ((SetEmpresaBytesProc)entry(setEmpresa))(codigo_empresa);
}

void R101_REGISTER_ARGS Ex_F_RResumoDesclassificacoesRastreabilidade(void* ignored, unsigned int modal)
{
    ((ExRelatorioProc)entry(exRelatorio))(ignored, modal);
}

void LibExit(void)
{
    ((LibExitProc)entry(libExit))();
}
