// Saving a file so that a failed or interrupted save leaves the old file as it was.
//
// What every platform's writer guarantees (the callers rely on each point):
// - The old file is never harmed by a save that fails: not cut short, not emptied, not partly
//   overwritten by a full disk. The bytes go to a new temporary file beside the target, which replaces
//   the target by a rename only once it is complete and on the disk. The temporary name is short, so a
//   target name up to the file system's limit can be saved, and no temporary file is left behind.
// - Where the folder takes no new file but the target itself may be written (a write-protected folder
//   holding a writable file), the target is rewritten in place, but only after the room for the new
//   length has been reserved; where it cannot be reserved, nothing is written.
// - A target the user may not write is refused, never replaced: a file without any write permission
//   (mode 0444, even for the superuser) or one the system will not let this user write.
// - A target that exists and is not a regular file (a device, a FIFO, a socket, a folder) is refused and
//   left as it is.
// - A replaced file keeps its permission bits and, where the system allows, its owner and group.
// - A target that is a symbolic link is saved where the link points, so the link stays.
// - Every failure carries a reason for the user: the system's own text for a system error
//   ("Permission denied", "No space left on device"), a sentence for a refusal of the writer's own.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kelvane {

struct FileWriteResult {
    bool Written = false;
    // The system's reason when nothing or not everything was written ("Permission denied").
    std::string Reason;
};

FileWriteResult WriteFileWhole(const std::filesystem::path& target, std::string_view bytes);

// The reason WriteFileWhole gives for a target that exists and is not a regular file (a folder excepted,
// which gets the system's "Is a directory").
inline constexpr const char* kNotARegularFile =
    "Not a regular file (a device, a pipe or a socket); choose a file name";

}  // namespace kelvane
