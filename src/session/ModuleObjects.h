#pragma once

#include <QObject>

namespace session {

// Objects the module keeps after the call that made them (modeless report
// windows): all of them are deleted by the module's teardown, so nothing of
// the module outlives it. releaseAll() may run any number of times.
class ModuleObjects {
public:
    static void adopt(QObject* object);
    static void releaseAll();
    static int count(); // still alive
};

} // namespace session
