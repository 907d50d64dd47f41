/* The suite's host as Windows sees it, for the tests under Wine: loads
   r101.dll, finds its exports by their plain names and calls each one with
   exactly the instructions a Delphi host emits (registers EAX, EDX, ECX; the
   double of SetEmpresa pushed and removed by the callee), with Delphi's own
   floating-point settings in force. After every step it checks that the stack
   pointer, the x87 control word, the SSE control register and the C and
   thread locales are as the host left them.

   Usage: r101-wine-host DLL STEP...
   Steps: exports (the export table holds the four plain names and nothing
   else), load, sync=FILE (DBSyncXE with the file's text), company=N, modal
   and modeless (opens R101, sees its window and closes it), libexit, unload,
   fails=TEXT (the next step must fail with the module's structured exception,
   its message containing TEXT, and the host goes on).
   Prints one line per step; exit status 0 when every check held. */
#include <windows.h>

#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#define R101_ERROR_CODE 0xE1520101u
#define DELPHI_X87 0x1332
#define DELPHI_MXCSR 0x1900u

/* Calls fn with three register arguments; returns how far the stack pointer
   moved across the call (0 when the callee kept the stack). */
int callRegister(void* fn, unsigned eax, unsigned edx, unsigned ecx);
/* Pushes the double and calls fn, which must remove it; returns the stack
   pointer's move as above. */
int callStdcallDouble(void* fn, double value);
int callPlain(void* fn);

__asm__(".text\n"
        ".globl _callRegister\n"
        "_callRegister:\n"
        "  pushl %ebp\n  movl %esp, %ebp\n  pushl %ebx\n  pushl %esi\n  pushl %edi\n"
        "  movl %esp, %esi\n"
        "  movl 12(%ebp), %eax\n  movl 16(%ebp), %edx\n  movl 20(%ebp), %ecx\n"
        "  call *8(%ebp)\n"
        "  movl %esp, %eax\n  subl %esi, %eax\n  movl %esi, %esp\n"
        "  popl %edi\n  popl %esi\n  popl %ebx\n  popl %ebp\n  ret\n"
        ".globl _callStdcallDouble\n"
        "_callStdcallDouble:\n"
        "  pushl %ebp\n  movl %esp, %ebp\n  pushl %ebx\n  pushl %esi\n  pushl %edi\n"
        "  movl %esp, %esi\n"
        "  pushl 16(%ebp)\n  pushl 12(%ebp)\n"
        "  call *8(%ebp)\n"
        "  movl %esp, %eax\n  subl %esi, %eax\n  movl %esi, %esp\n"
        "  popl %edi\n  popl %esi\n  popl %ebx\n  popl %ebp\n  ret\n"
        ".globl _callPlain\n"
        "_callPlain:\n"
        "  pushl %ebp\n  movl %esp, %ebp\n  pushl %ebx\n  pushl %esi\n  pushl %edi\n"
        "  movl %esp, %esi\n"
        "  call *8(%ebp)\n"
        "  movl %esp, %eax\n  subl %esi, %eax\n  movl %esi, %esp\n"
        "  popl %edi\n  popl %esi\n  popl %ebx\n  popl %ebp\n  ret\n");

static HMODULE module;
static int failures;

static void fail(const char* step, const char* what)
{
    printf("FAIL %s: %s\n", step, what);
    fflush(stdout);
    ++failures;
}

/* ---- the floating-point state a Delphi host keeps ---- */

static void setDelphiFloatingPoint(void)
{
    unsigned short x87 = DELPHI_X87;
    unsigned int sse = DELPHI_MXCSR;
    __asm__ volatile("fnclex\n fldcw %0" : : "m"(x87));
    __asm__ volatile("ldmxcsr %0" : : "m"(sse));
}

static void checkFloatingPoint(const char* step)
{
    unsigned short x87 = 0;
    unsigned int sse = 0;
    unsigned short status = 0;
    __asm__ volatile("fnstcw %0" : "=m"(x87));
    __asm__ volatile("fnstsw %0" : "=m"(status));
    __asm__ volatile("stmxcsr %0" : "=m"(sse));
    /* fnstcw reads the reserved bit 6 back as set. */
    if ((x87 & ~0x40) != (DELPHI_X87 & ~0x40))
        fail(step, "x87 control word changed");
    if ((status & 0x3F & ~x87) != 0)
        fail(step, "an unmasked x87 exception is left pending");
    if ((sse & 0xFFC0u) != DELPHI_MXCSR)
        fail(step, "SSE control register changed");
}

/* ---- the locale settings the host set ---- */

static char hostLocale[256];
static LCID hostThreadLocale;

static void keepLocale(void)
{
    snprintf(hostLocale, sizeof hostLocale, "%s", setlocale(LC_ALL, NULL));
    hostThreadLocale = GetThreadLocale();
}

static void checkLocale(const char* step)
{
    char number[32];
    if (strcmp(setlocale(LC_ALL, NULL), hostLocale) != 0)
        fail(step, "C locale changed");
    if (GetThreadLocale() != hostThreadLocale)
        fail(step, "thread locale changed");
    snprintf(number, sizeof number, "%.1f", 1.5);
    if (strcmp(number, "1.5") != 0)
        fail(step, "printf no longer writes a decimal point");
}

/* ---- the module's structured exception ---- */

static void* landing[5];
static void* sehHead;
static volatile int expectingFailure;
static char caughtMessage[4096];

static void* currentSehHead(void)
{
    void* head;
    __asm__ volatile("movl %%fs:0, %0" : "=r"(head));
    return head;
}

static void restoreSehHead(void* head)
{
    __asm__ volatile("movl %0, %%fs:0" : : "r"(head));
}

static LONG CALLBACK onException(EXCEPTION_POINTERS* info)
{
    const EXCEPTION_RECORD* record = info->ExceptionRecord;
    if (record->ExceptionCode != R101_ERROR_CODE)
        return EXCEPTION_CONTINUE_SEARCH;
    caughtMessage[0] = '\0';
    if (record->NumberParameters >= 2 && record->ExceptionInformation[0]) {
        const wchar_t* message = (const wchar_t*)record->ExceptionInformation[0];
        WideCharToMultiByte(CP_UTF8, 0, message, -1, caughtMessage, sizeof caughtMessage, NULL, NULL);
    }
    if (!expectingFailure) {
        printf("FAIL unexpected error: %s\n", caughtMessage);
        fflush(stdout);
        ExitProcess(4);
    }
    /* As a Delphi host's except block does: leave the module's frames. */
    __builtin_longjmp(landing, 1);
}

/* ---- windows of the module ---- */

static HWND reportWindow;

static BOOL CALLBACK findReport(HWND window, LPARAM unused)
{
    wchar_t title[256];
    DWORD process = 0;
    (void)unused;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId() && IsWindowVisible(window) &&
        GetWindowTextW(window, title, 256) > 0 && wcsncmp(title, L"R101 - Resumo Desclassifica", 27) == 0) {
        reportWindow = window;
        return FALSE;
    }
    return TRUE;
}

static HWND visibleReport(void)
{
    reportWindow = NULL;
    EnumWindows(findReport, 0);
    return reportWindow;
}

static int modalSeen;
static int closeTicks;

/* Runs inside the modal window's message loop: once the window shows, note
   it and close it as the user's close box does. */
static void CALLBACK closeModal(HWND unused, UINT message, UINT_PTR timer, DWORD time)
{
    HWND window = visibleReport();
    (void)unused, (void)message, (void)time;
    if (window) {
        modalSeen = 1;
        PostMessageW(window, WM_CLOSE, 0, 0);
    }
    if (window || ++closeTicks > 600)
        KillTimer(NULL, timer);
}

static void pumpMessages(int milliseconds)
{
    DWORD end = GetTickCount() + (DWORD)milliseconds;
    MSG message;
    while ((LONG)(end - GetTickCount()) > 0) {
        while (PeekMessageW(&message, NULL, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(10);
    }
}

/* ---- the steps ---- */

static void* exported(const char* name)
{
    void* address = (void*)GetProcAddress(module, name);
    if (!address) {
        printf("FAIL %s is not exported\n", name);
        exit(3);
    }
    return address;
}

static void checkExportTable(const char* step)
{
    static const char* const plain[] = {"DBSyncXE", "Ex_F_RResumoDesclassificacoesRastreabilidade", "LibExit",
                                        "SetEmpresa"};
    const unsigned char* base = (const unsigned char*)module;
    const IMAGE_NT_HEADERS* headers = (const IMAGE_NT_HEADERS*)(base + ((const IMAGE_DOS_HEADER*)base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY* directory = &headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    const IMAGE_EXPORT_DIRECTORY* exports = (const IMAGE_EXPORT_DIRECTORY*)(base + directory->VirtualAddress);
    const DWORD* names = (const DWORD*)(base + exports->AddressOfNames);
    if (exports->NumberOfNames != 4 || exports->NumberOfFunctions != 4) {
        fail(step, "the export table holds other entries than the four exports");
        return;
    }
    for (int i = 0; i < 4; ++i) {
        if (strcmp((const char*)(base + names[i]), plain[i]) != 0)
            fail(step, "an export is missing or carries a decorated name");
    }
}

static char* readText(const char* path)
{
    static char text[4096];
    FILE* file = fopen(path, "rb");
    size_t size;
    if (!file) {
        printf("FAIL cannot read %s\n", path);
        exit(3);
    }
    size = fread(text, 1, sizeof text - 1, file);
    fclose(file);
    text[size] = '\0';
    return text;
}

/* One step; returns the stack pointer's move across the export call. */
static int runStep(const char* dll, const char* step)
{
    if (strcmp(step, "exports") == 0) {
        checkExportTable(step);
    } else if (strcmp(step, "load") == 0) {
        module = LoadLibraryA(dll);
        if (!module) {
            printf("FAIL LoadLibrary %s: error %lu\n", dll, GetLastError());
            exit(3);
        }
    } else if (strncmp(step, "sync=", 5) == 0) {
        return callRegister(exported("DBSyncXE"), 0, 0, (unsigned)(UINT_PTR)readText(step + 5));
    } else if (strncmp(step, "company=", 8) == 0) {
        return callStdcallDouble(exported("SetEmpresa"), strtod(step + 8, NULL));
    } else if (strcmp(step, "modal") == 0) {
        int moved;
        modalSeen = 0;
        closeTicks = 0;
        SetTimer(NULL, 0, 100, closeModal);
        moved = callRegister(exported("Ex_F_RResumoDesclassificacoesRastreabilidade"), 0, 1, 0);
        if (!modalSeen)
            fail(step, "the modal report window never showed");
        if (visibleReport())
            fail(step, "the modal report window is still there");
        return moved;
    } else if (strcmp(step, "modeless") == 0) {
        int moved = callRegister(exported("Ex_F_RResumoDesclassificacoesRastreabilidade"), 0, 0, 0);
        HWND window = NULL;
        for (int tries = 0; tries < 100 && !window; ++tries) {
            pumpMessages(100);
            window = visibleReport();
        }
        if (!window) {
            fail(step, "the modeless report window never showed");
        } else {
            PostMessageW(window, WM_CLOSE, 0, 0);
            pumpMessages(500);
            if (visibleReport())
                fail(step, "the modeless report window did not close");
        }
        return moved;
    } else if (strcmp(step, "libexit") == 0) {
        return callPlain(exported("LibExit"));
    } else if (strcmp(step, "unload") == 0) {
        if (!FreeLibrary(module))
            fail(step, "FreeLibrary failed");
        module = NULL;
    } else {
        printf("FAIL unknown step %s\n", step);
        exit(2);
    }
    return 0;
}

int main(int argc, char** argv)
{
    const char* expectedFailure = NULL;
    if (argc < 2) {
        fprintf(stderr, "usage: r101-wine-host DLL STEP...\n");
        return 2;
    }
    setlocale(LC_ALL, "C");
    keepLocale();
    AddVectoredExceptionHandler(1, onException);
    for (int i = 2; i < argc; ++i) {
        const char* step = argv[i];
        int moved = 0;
        if (strncmp(step, "fails=", 6) == 0) {
            expectedFailure = step + 6;
            continue;
        }
        setDelphiFloatingPoint();
        sehHead = currentSehHead();
        expectingFailure = expectedFailure != NULL;
        if (__builtin_setjmp(landing) == 0) {
            moved = runStep(argv[1], step);
            if (expectedFailure)
                fail(step, "the call succeeded where an error was expected");
            else
                printf("ok %s\n", step);
        } else {
            restoreSehHead(sehHead);
            if (!strstr(caughtMessage, expectedFailure))
                fail(step, "the error's message lacks the expected text");
            else
                printf("ok %s failed: %s\n", step, caughtMessage);
        }
        expectingFailure = 0;
        expectedFailure = NULL;
        if (moved != 0)
            fail(step, "the stack pointer moved across the call");
        checkFloatingPoint(step);
        checkLocale(step);
        fflush(stdout);
    }
    return failures == 0 ? 0 : 1;
}
