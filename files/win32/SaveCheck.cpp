/*
 * Judges from attributes alone whether a save to target could work: the parent must exist and be a
 * folder, and an existing target must be neither a folder nor read-only.
 */
#include "files/SaveCheck.h"

#include <windows.h>

#include "files/win32/Win32Files.h"

namespace kelvane {

using files::win32::SystemMessage;

std::string WhyNotSavable(const std::filesystem::path& target) {
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    const auto reason = [](const std::filesystem::path& path, DWORD error) {
        return path.string() + ": " + SystemMessage(error);
    };
    const DWORD folderAttributes = GetFileAttributesW(folder.wstring().c_str());
    if (folderAttributes == INVALID_FILE_ATTRIBUTES) return reason(folder, GetLastError());
    if (!(folderAttributes & FILE_ATTRIBUTE_DIRECTORY)) return reason(folder, ERROR_DIRECTORY);
    const DWORD targetAttributes = GetFileAttributesW(target.wstring().c_str());
    // Any failure to read the target's attributes, not only a missing file, counts as savable and
    // is left to the save itself.
    if (targetAttributes == INVALID_FILE_ATTRIBUTES) return {};
    if (targetAttributes & FILE_ATTRIBUTE_DIRECTORY) return target.string() + ": is a folder";
    // A read-only file can be neither replaced nor rewritten.
    if (targetAttributes & FILE_ATTRIBUTE_READONLY) return reason(target, ERROR_ACCESS_DENIED);
    return {};
}

}  // namespace kelvane
