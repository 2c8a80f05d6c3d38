#include "files/FileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <system_error>

namespace kelvane {
namespace fs = std::filesystem;

namespace {

constexpr int kTemporaryNameAttempts = 16;
// Enough of the target's name to tell whose temporary file it is, short enough that a name at the
// file system's limit still leaves room for the rest of the temporary name.
constexpr std::size_t kNameStemBytes = 32;
constexpr mode_t kPermissionBits = 07777;
constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

std::string ReasonOf(int error) {
    return std::generic_category().message(error != 0 ? error : EIO);
}

FileWriteResult Failed(int error) {
    return {false, ReasonOf(error)};
}

// A folder or a replaced file that refuses us, where the target itself may still take the bytes.
bool IsRefusal(int error) {
    return error == EACCES || error == EPERM;
}

// Every byte at the given offset, retrying short writes and interruptions; 0 or the error number.
int WriteAllAt(int fd, std::string_view bytes, off_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote =
            ::pwrite(fd, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (wrote == 0) return EIO;
        done += static_cast<std::size_t>(wrote);
    }
    return 0;
}

// Renaming an unsynced file over the old one can leave an empty file after a power cut.
int Sync(int fd) {
    return ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
}

int Close(int fd) {
    return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
}

// The file the save replaces: where a symbolic link points, so the link itself survives the rename.
fs::path ReplacedFile(const fs::path& requested) {
    std::error_code error;
    if (!fs::is_symlink(requested, error)) return requested;
    const fs::path resolved = fs::weakly_canonical(requested, error);
    return error || resolved.empty() ? requested : resolved;
}

// Whether this user may write the existing file. The superuser passes access() for every file, so a
// file that carries no write permission at all counts as write-protected for everyone.
bool MayWrite(const fs::path& target, const struct stat& info) {
    return (info.st_mode & kAnyWrite) != 0 && ::access(target.c_str(), W_OK) == 0;
}

// A new file beside the target, under a hidden name no other file has; -1 with the error number.
int CreateTemporary(const fs::path& target, fs::path& created, int& error) {
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    const std::string stem = target.filename().string().substr(0, kNameStemBytes);
    std::random_device random;
    error = EEXIST;
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(random()));
        const fs::path candidate = folder / ("." + stem + suffix);
        // O_EXCL: never opens a file that is already there. 0666 under the umask, as any new file.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            created = candidate;
            return fd;
        }
        error = errno;
        if (error != EEXIST) break;
    }
    return -1;
}

// The old file's permissions and, where we may, its owner; the owner first, since a change of owner
// clears the set-id bits.
void TakeOverIdentity(int fd, const struct stat& old) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Only the superuser may give a file away; the group may still be one of ours.
        [[maybe_unused]] const int ignored = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
    ::fchmod(fd, old.st_mode & kPermissionBits);
}

// Rewrites the file itself, for a folder that takes no new file. The room for a longer file is reserved
// before the first byte is overwritten, so a full disk refuses the save instead of cutting the file.
FileWriteResult WriteInPlace(const fs::path& target, std::string_view bytes) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return Failed(errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return Failed(error);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return {false, kNotARegularFile};
    }
    const auto newSize = static_cast<off_t>(bytes.size());
    if (newSize > info.st_size) {
        if (const int error = ::posix_fallocate(fd, info.st_size, newSize - info.st_size); error != 0) {
            // A reservation that got part of the way grew the file with zeros: give that back.
            [[maybe_unused]] const int ignored = ::ftruncate(fd, info.st_size);
            ::close(fd);
            return Failed(error);
        }
    }
    int error = WriteAllAt(fd, bytes, 0);
    if (error == 0 && ::ftruncate(fd, newSize) != 0) error = errno;
    if (error == 0) error = Sync(fd);
    const int closeError = Close(fd);
    if (error == 0) error = closeError;
    return error == 0 ? FileWriteResult{true, {}} : Failed(error);
}

}  // namespace

FileWriteResult WriteFileWhole(const fs::path& requested, std::string_view bytes) {
    const fs::path target = ReplacedFile(requested);

    std::optional<struct stat> old;
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return Failed(EISDIR);
        if (!S_ISREG(info.st_mode)) return {false, kNotARegularFile};
        if (!MayWrite(target, info)) return Failed(EACCES);
        old = info;
    } else if (errno != ENOENT) {
        return Failed(errno);
    }

    fs::path temporary;
    int createError = 0;
    const int fd = CreateTemporary(target, temporary, createError);
    if (fd < 0) {
        if (old && IsRefusal(createError)) return WriteInPlace(target, bytes);
        return Failed(createError);
    }

    std::error_code ignored;
    if (old) TakeOverIdentity(fd, *old);
    int error = WriteAllAt(fd, bytes, 0);
    if (error == 0) error = Sync(fd);
    const int closeError = Close(fd);
    if (error == 0) error = closeError;
    if (error != 0) {
        fs::remove(temporary, ignored);
        return Failed(error);
    }
    if (::rename(temporary.c_str(), target.c_str()) == 0) return {true, {}};
    error = errno;
    fs::remove(temporary, ignored);
    // A folder that lets us add files but not replace this one (another user's file in a folder with
    // the sticky bit): the file itself may still be writable.
    if (old && IsRefusal(error)) return WriteInPlace(target, bytes);
    return Failed(error);
}

}  // namespace kelvane
