#pragma once

#include "host/ModuleLifecycle.h"
#ifdef _WIN32
#include "host/WindowProcedureGuard.h"
#endif

#include <utility>

namespace host {

// What the host's thread had in its floating-point unit when an export began.
// Hosts built with Delphi run with invalid operation, division by zero and
// overflow unmasked (x87 control word 0x1332, MXCSR 0x1900); our code and Qt
// expect every exception masked. Each export works with the masked defaults
// and gives the host its own settings back, with no exception left pending.
class FloatingPointState {
public:
    FloatingPointState();
    ~FloatingPointState();
    FloatingPointState(const FloatingPointState&) = delete;
    FloatingPointState& operator=(const FloatingPointState&) = delete;

private:
    unsigned short x87Control_ = 0;
    unsigned int sseControl_ = 0;
};

#ifdef _WIN32
// No C++ exception may cross into a Delphi or C host: the failure leaves as a
// Windows structured exception, code 0xE1520101, noncontinuable, whose two
// parameters point to the message in UTF-16 and in the ANSI code page. The
// texts stay readable until the next failing export.
// Keeps the message of the error being handled.
void keepFailureForHost();
// Raises the kept failure; called outside every catch block, so that no C++
// exception is left half handled when the host unwinds past our frames.
[[noreturn]] void raiseFailureForHost();
#endif

// Runs one export's body: the floating-point state kept for the host, the
// teardown put first at exit again (ExportCall), and a failure handed over
// only once all of that is undone, so that a host unwinding past our frames
// finds its own state. On Windows the windows the body made are guarded for
// the host's later messages (WindowProcedureGuard). On Linux the C++
// exception itself leaves the export (the hosts there are C++).
template <typename Body>
void runExport(Body&& body)
{
#ifdef _WIN32
    bool failed = false;
    try {
        const FloatingPointState floatingPoint;
        const ExportCall call;
        std::forward<Body>(body)();
    } catch (...) {
        keepFailureForHost();
        failed = true;
    }
    WindowProcedureGuard::guardNewWindows();
    if (failed)
        raiseFailureForHost();
#else
    const FloatingPointState floatingPoint;
    const ExportCall call;
    std::forward<Body>(body)();
#endif
}

} // namespace host
