#pragma once

namespace host {

// What happens at load, at LibExit and at unload. Load: the module-level
// objects (field maps), then the start routine (application object, Qt's
// translations for the dialogs, Global_Library, the two lookup dialogs
// hidden, the default short date format); LibExit removes the translations. Unload: windows still open, field maps, and the application object
// when the module made it.
class ModuleLifecycle {
public:
    static void load();
    static void libExit();
    static void unload();

    // Throws when called after LibExit.
    static void requireLoaded();
};

} // namespace host
