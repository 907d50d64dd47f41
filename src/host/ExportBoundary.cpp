#include "host/ExportBoundary.h"

#include "forms/ErrorDisplay.h"

#include <QString>
#include <exception>

#ifdef _WIN32
#include <windows.h>
#endif

namespace host {

#if defined(__i386__) || defined(__x86_64__)
namespace {

constexpr unsigned short x87AllMasked = 0x037F;
constexpr unsigned int sseAllMasked = 0x1F80;

} // namespace

FloatingPointState::FloatingPointState()
{
    asm volatile("fnstcw %0" : "=m"(x87Control_));
    asm volatile("stmxcsr %0" : "=m"(sseControl_));
    asm volatile("fldcw %0" : : "m"(x87AllMasked));
    asm volatile("ldmxcsr %0" : : "m"(sseAllMasked));
}

FloatingPointState::~FloatingPointState()
{
    // Flags raised by our work stay ours: with the host's exceptions
    // unmasked, a pending x87 flag would trap at its next floating-point step.
    asm volatile("fnclex");
    asm volatile("fldcw %0" : : "m"(x87Control_));
    asm volatile("ldmxcsr %0" : : "m"(sseControl_));
}
#else
FloatingPointState::FloatingPointState() = default;
FloatingPointState::~FloatingPointState() = default;
#endif

#ifdef _WIN32
namespace {

// The exception code: customer bit, error severity, "R101" in the rest.
constexpr DWORD r101ErrorCode = 0xE1520101;
constexpr int messageCapacity = 2048;

// Plain arrays, not objects with destructors: the message must stay readable
// while the host handles the exception, and until the next failing export.
wchar_t wideMessage[messageCapacity];
char ansiMessage[messageCapacity * 2];

} // namespace

void keepFailureForHost()
{
    const QString message = forms::ErrorDisplay::messageOfCurrent().left(messageCapacity - 1);
    const int length = int(message.toWCharArray(wideMessage));
    wideMessage[length] = L'\0';
    if (WideCharToMultiByte(CP_ACP, 0, wideMessage, length + 1, ansiMessage, int(sizeof ansiMessage), nullptr,
                            nullptr) == 0)
        ansiMessage[0] = '\0';
}

void raiseFailureForHost()
{
    const ULONG_PTR arguments[2] = {reinterpret_cast<ULONG_PTR>(wideMessage), reinterpret_cast<ULONG_PTR>(ansiMessage)};
    // Noncontinuable: the export has nothing left to do; the host's handler
    // unwinds to its own frames, as it does for its own exceptions.
    RaiseException(r101ErrorCode, EXCEPTION_NONCONTINUABLE, 2, arguments);
    std::terminate(); // not reached: a noncontinuable exception never returns
}
#endif

} // namespace host
