// Small helpers the Win32 file code shares; internal to files/win32.
#pragma once

#include <windows.h>

#include <string>

namespace kelvane::files::win32 {

// The system's own message for an error code, as UTF-8 without the trailing line break.
std::string SystemMessage(DWORD error);

}  // namespace kelvane::files::win32
