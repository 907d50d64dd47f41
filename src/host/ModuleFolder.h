#pragma once

namespace host {

// Windows: the folder of the module's own DLL (r101core.dll), with its
// trailing backslash; empty when Windows cannot say. The package keeps Qt,
// its plug-ins and its translations there, wherever the host lies.
const wchar_t* moduleFolder();

} // namespace host
