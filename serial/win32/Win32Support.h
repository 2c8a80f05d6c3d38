// Small helpers the Win32 backends share; internal to serial/win32.
#pragma once

#include <windows.h>

#include <string>

namespace kelvane::serial::win32 {

// The system's own message for an error code, as UTF-8 without the trailing line break.
std::string SystemMessage(DWORD error);

std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& wide);

}  // namespace kelvane::serial::win32
