#pragma once

namespace host {

// The module's life inside its host.
//
// Load: the field maps, then the start routine (the application object when
// the host has none, Qt's translations for the dialogs, Global_Library, the
// two lookup dialogs hidden, the default short date format). The host's C
// locale is left as the host set it. On Windows our application object is a
// plug-in's (the host's DPI awareness stays) that finds Qt's plug-ins and
// translations in the module's folder; without the platform plug-in there
// the load refuses with a message (Qt would end the process).
//
// LibExit releases the translations, the two dialogs and Global_Library. The
// main connection's object stays, closed and refusing to open again, because
// modeless report windows still refer to it until the module goes.
//
// Teardown releases whatever is left (windows, what LibExit did not release,
// field maps, our application object). It runs exactly once, at the first of:
// the module's unload, the destruction of the host's application object, the
// process's exit without unload; and only on the loading thread, since the
// module's Qt objects belong to it (an exit on another thread leaves them).
//
// A host whose application object is a QGuiApplication or QCoreApplication
// gets everything but windows: the lookup dialogs are not made and the report
// export says why.
class ModuleLifecycle {
public:
    static void load();
    // Windows runs a library's constructors inside its loader lock, where Qt
    // cannot start (LoadLibrary never returns): there the first export call
    // loads the module, on its own thread. Elsewhere the module loads with its
    // file and this does nothing.
    static void loadOnFirstCall();
    static void libExit();
    static void teardown();

    // Throws once LibExit or the teardown ran, and on a thread other than the
    // loading one.
    static void requireLoaded();
    // Throws on a thread other than the one that loaded the module.
    static void requireLoadingThread();
    // Throws when windows cannot open: the module made its application object
    // without a screen (no display in the environment, or none reachable), or
    // the host's application object is not a QApplication.
    static void requireDisplay();
    // Puts the teardown at the head of the process's exit list again (see
    // ExportCall).
    static void teardownFirstAtExit();
};

// Lives for one export call and, when the call ends (also by an error), puts
// the teardown first at exit again. What a call creates for the whole process
// (Qt's and our own lazily made statics) is queued for the process's exit
// behind the earlier entries; a host that exits without unloading still tears
// the module down before any of it goes.
class ExportCall {
public:
    ExportCall() = default;
    ~ExportCall() { ModuleLifecycle::teardownFirstAtExit(); }
    ExportCall(const ExportCall&) = delete;
    ExportCall& operator=(const ExportCall&) = delete;
};

} // namespace host
