#pragma once

#include <QString>

namespace session {

// The folder of the binary that holds this code: the module's (libr101.so,
// r101core.dll) when linked into it, else the program's; the current folder
// when the system cannot say. The Windows package keeps r101.conf, Qt, its
// plug-ins and its translations there, wherever the host lies.
QString moduleFolder();

} // namespace session
