#include "files/FileWriter.h"

#include <windows.h>

#include <cstdio>
#include <random>
#include <system_error>

#include "files/win32/Win32Files.h"

namespace kelvane {
namespace fs = std::filesystem;

namespace {

using files::win32::SystemMessage;

constexpr int kTemporaryNameAttempts = 16;
// WriteFile takes a 32-bit count; larger saves go in pieces of this size.
constexpr std::size_t kLargestPiece = 1u << 30;

// A folder or a replaced file that refuses us, where the target itself may still take the bytes.
bool IsRefusal(DWORD error) {
    return error == ERROR_ACCESS_DENIED;
}

// Writes every byte and puts them on the disk, then closes the file whatever happened. 0, or the
// system's error code of the first failure.
DWORD WriteAndClose(HANDLE file, std::string_view bytes) {
    DWORD error = 0;
    while (!bytes.empty() && error == 0) {
        const DWORD piece = static_cast<DWORD>(bytes.size() < kLargestPiece ? bytes.size() : kLargestPiece);
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), piece, &written, nullptr)) {
            error = GetLastError();
        } else if (written == 0) {
            error = ERROR_WRITE_FAULT;
        }
        bytes.remove_prefix(written);
    }
    // Replacing the old file with one whose bytes are still in the cache can leave an empty file after
    // a power cut.
    if (error == 0 && !FlushFileBuffers(file)) error = GetLastError();
    if (!CloseHandle(file) && error == 0) error = GetLastError();
    return error;
}

// The file the save replaces: where a symbolic link points, so the link itself survives the move.
fs::path ReplacedFile(const fs::path& requested) {
    std::error_code error;
    if (!fs::is_symlink(requested, error)) return requested;
    const fs::path resolved = fs::weakly_canonical(requested, error);
    return error || resolved.empty() ? requested : resolved;
}

// A new file beside the target, under a name no other file has; INVALID_HANDLE_VALUE with the error code.
HANDLE CreateTemporary(const fs::path& target, fs::path& created, DWORD& error) {
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    std::random_device random;
    error = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(random()));
        const fs::path candidate = folder / ("." + target.filename().string() + suffix);
        // CREATE_NEW: never opens a file that is already there. No sharing, so nobody reads it half done.
        HANDLE file = CreateFileW(candidate.wstring().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            created = candidate;
            return file;
        }
        error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
    }
    return INVALID_HANDLE_VALUE;
}

FileWriteResult WriteInPlace(const fs::path& target, std::string_view bytes) {
    HANDLE file = CreateFileW(target.wstring().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {false, SystemMessage(GetLastError())};
    if (const DWORD error = WriteAndClose(file, bytes)) return {false, SystemMessage(error)};
    return {true, {}};
}

}  // namespace

FileWriteResult WriteFileWhole(const fs::path& requested, std::string_view bytes) {
    const fs::path target = ReplacedFile(requested);
    fs::path temporary;
    DWORD createError = 0;
    HANDLE file = CreateTemporary(target, temporary, createError);
    if (file == INVALID_HANDLE_VALUE) {
        if (IsRefusal(createError)) return WriteInPlace(target, bytes);
        return {false, SystemMessage(createError)};
    }

    if (const DWORD error = WriteAndClose(file, bytes)) {
        DeleteFileW(temporary.wstring().c_str());
        return {false, SystemMessage(error)};
    }
    // Write-through: the move is on the disk when the call returns, like the bytes before it.
    if (MoveFileExW(temporary.wstring().c_str(), target.wstring().c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return {true, {}};
    }
    const DWORD moveError = GetLastError();
    DeleteFileW(temporary.wstring().c_str());
    // A folder that lets us add files but not replace this one: the file itself may still be writable.
    if (IsRefusal(moveError)) return WriteInPlace(target, bytes);
    return {false, SystemMessage(moveError)};
}

}  // namespace kelvane
