// Why Windows did not load a module, in words a user can act on: no file, a
// folder, a file that is no Windows module, one built for the other lane's
// processor, a DLL it needs missing, or else Windows' own message.
#pragma once

#include <windows.h>

#include <string>

namespace xtrarun {

// The reason for LoadLibrary's failure with `error` on `path`, and the
// Windows error after it.
std::string LoadFailure(const std::string& path, DWORD error);

}  // namespace xtrarun
