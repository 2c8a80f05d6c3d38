/*
 * Turns Win32 error codes into readable UTF-8 text and converts between UTF-8 and the UTF-16
 * strings the wide Win32 calls take. SystemMessage asks the system for the message, trims it and
 * hands it to Narrow, so all three go through the same UTF-8 conversion.
 */
#include "serial/win32/Win32Support.h"

namespace kelvane::serial::win32 {

std::string SystemMessage(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
        0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // The length excludes the terminator; an unknown code gives 0 and so an empty message, which
    // becomes "system error N" below.
    std::wstring message = length > 0 && text != nullptr ? std::wstring(text, length) : std::wstring();
    if (text != nullptr) LocalFree(text);
    // System messages end in a full stop and a line break, so "...specified.\r\n" is cut back to
    // "...specified".
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ' ||
                                message.back() == L'.')) {
        message.pop_back();
    }
    if (message.empty()) return "system error " + std::to_string(error);
    return Narrow(message);
}

std::wstring Widen(const std::string& utf8) {
    if (utf8.empty()) return {};
    // The first call only measures; a size of 0 from invalid input leaves the result empty instead
    // of failing.
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
    return wide;
}

std::string Narrow(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) {
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), narrow.data(), size, nullptr,
                            nullptr);
    }
    return narrow;
}

}  // namespace kelvane::serial::win32
