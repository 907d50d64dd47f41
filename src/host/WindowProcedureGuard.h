#pragma once

namespace host {

// Once an export has returned, the host's own message loop still runs our
// code: the window procedures of the module's windows (Qt's), and of Qt's
// internal message window, which carries its timers and posted events. The
// host's floating-point settings are then in force (a Delphi host unmasks
// invalid operation, division by zero and overflow), and Qt's arithmetic
// would trap inside the host. Each such window gets a guarded procedure: the
// original runs with every exception masked (FloatingPointState), and the
// host's control words come back, with nothing pending, on the way out.
//
// Windows only; windows of the calling thread whose procedure lives in Qt's
// libraries of the package (Qt6*.dll in the module's folder, the plug-ins
// below it) are ours.
class WindowProcedureGuard {
public:
    // Guards the thread's windows of ours that are not guarded yet, and from
    // then on every window of ours the thread makes (a hook on window
    // creation); called at the end of every export.
    static void guardNewWindows();
    // Removes the hook and gives every guarded window its original procedure
    // back: the module's code goes away while Qt's internal window may stay.
    static void releaseAll();
};

} // namespace host
