/*
 * Turns a Win32 error code into the system's own text as UTF-8, with trailing line breaks, spaces
 * and full stops cut so it fits after "<path>: ".
 */
#include "files/win32/Win32Files.h"

namespace kelvane::files::win32 {

std::string SystemMessage(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
        0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates text, which LocalFree releases; a
    // zero length leaves the message empty.
    std::wstring message = length > 0 && text != nullptr ? std::wstring(text, length) : std::wstring();
    if (text != nullptr) LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ' ||
                                message.back() == L'.')) {
        message.pop_back();
    }
    // A code with no text, or text made only of trimmed characters, falls back to its number.
    if (message.empty()) return "system error " + std::to_string(error);
    // The first call only measures the UTF-8 length; the second fills a string of exactly that
    // size.
    const int size = WideCharToMultiByte(CP_UTF8, 0, message.data(), static_cast<int>(message.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) {
        WideCharToMultiByte(CP_UTF8, 0, message.data(), static_cast<int>(message.size()), narrow.data(), size,
                            nullptr, nullptr);
    }
    return narrow;
}

}  // namespace kelvane::files::win32
