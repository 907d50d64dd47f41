#pragma once

#include <QObject>

namespace session {

// Objects the module keeps after the call that made them (modeless report
// windows): all of them are deleted when the module unloads, so nothing of
// the module outlives it.
class ModuleObjects {
public:
    static void adopt(QObject* object);
    static void releaseAll();
    static int count(); // still alive
};

} // namespace session
