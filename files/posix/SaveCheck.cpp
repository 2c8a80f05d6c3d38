/*
 * Tells, before any bytes exist, whether WriteFileWhole would refuse target, giving the same
 * refusals it makes: a missing or non-folder parent, or a target that is a folder, is not a
 * regular file, or has no write bit at all.
 */
#include "files/SaveCheck.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/FileWriter.h"

namespace kelvane {

std::string WhyNotSavable(const std::filesystem::path& target) {
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    const auto reason = [](const std::filesystem::path& path, int error) {
        return path.string() + ": " + std::strerror(error);
    };
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return reason(folder, errno);
    if (!S_ISDIR(info.st_mode)) return reason(folder, ENOTDIR);
    if (::stat(target.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return reason(target, EISDIR);
        if (!S_ISREG(info.st_mode)) return target.string() + ": " + kNotARegularFile;
        // The superuser may write anything; a file without any write permission is still protected.
        if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return reason(target, EACCES);
    }
    // Creating the temporary file needs both W_OK and X_OK on the folder; failing that, a writable
    // existing target still saves in place, and a missing target fails here and reports the
    // folder's error.
    if (::access(folder.c_str(), W_OK | X_OK) == 0) return {};
    const int folderError = errno;
    if (::access(target.c_str(), W_OK) == 0) return {};
    return reason(folder, folderError);
}

}  // namespace kelvane
