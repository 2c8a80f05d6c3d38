// Saving a file (the EEPROM page's files, kelvane-cli's dump): whole or not at all, the old file kept
// when the new one cannot be written, and the system's reason for every failure.
//
// Permission checks pass for root, and CI runs as root: the cases about permissions run in a child
// process that has given up root first. A write cut short runs in a child with a file size limit, which
// binds root too.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files/FileWriter.h"
#include "tests/support/ScratchFolder.h"

namespace kelvane::testing {
namespace {

namespace fs = std::filesystem;

const std::string kDump(256, '\xA5');

// The outcome of a write made in a child process, as its exit status tells it.
enum ChildOutcome { Written = 10, PermissionDenied, FileTooLarge, OtherFailure, ChildSetUpFailed };

ChildOutcome OutcomeOf(const FileWriteResult& result) {
    if (result.Written) return Written;
    if (result.Reason == "Permission denied") return PermissionDenied;
    if (result.Reason == "File too large") return FileTooLarge;
    return OtherFailure;
}

// Runs the write in a child process, after the preparation (which returns false when it fails).
ChildOutcome InChild(const std::function<bool()>& prepare, const std::function<FileWriteResult()>& write) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(prepare() ? OutcomeOf(write()) : ChildSetUpFailed);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return ChildSetUpFailed;
    return static_cast<ChildOutcome>(WEXITSTATUS(status));
}

constexpr uid_t kNobody = 65534;

// Gives up root, and checks that the folder can still be entered, so a refusal is the folder's own.
bool DropRootAndEnter(const ScratchFolder& folder) {
    if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) return false;
    return ::access(folder.Path().c_str(), R_OK | X_OK) == 0;
}

// A folder everyone may enter and read but no one but root may change, holding an old file.
void ProtectFolder(const ScratchFolder& folder) {
    fs::permissions(folder.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(folder.Path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

TEST(FileWriter, NewFileAndLongerOldFileGetExactlyTheBytes) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Valid());
    const fs::path file = folder / "dump.bin";

    EXPECT_TRUE(WriteFileWhole(file, kDump).Written);
    EXPECT_EQ(ScratchFolder::Read(file), kDump);

    ScratchFolder::Write(file, std::string(1000, 'x'));
    EXPECT_TRUE(WriteFileWhole(file, "short").Written);
    EXPECT_EQ(ScratchFolder::Read(file), "short");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"dump.bin"});  // no temporary file left
}

TEST(FileWriter, ALinkStaysALinkAndItsFileGetsTheBytes) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Valid());
    ScratchFolder::Write(folder / "real.bin", "old");
    fs::create_symlink("real.bin", folder / "link.bin");

    EXPECT_TRUE(WriteFileWhole(folder / "link.bin", kDump).Written);

    EXPECT_TRUE(fs::is_symlink(folder / "link.bin"));
    EXPECT_EQ(ScratchFolder::Read(folder / "real.bin"), kDump);
}

TEST(FileWriter, AProtectedFolderKeepsItsOldFile) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Valid());
    const fs::path file = folder / "dump.bin";
    ScratchFolder::Write(file, "old");
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    ProtectFolder(folder);

    EXPECT_EQ(InChild([&] { return DropRootAndEnter(folder); }, [&] { return WriteFileWhole(file, kDump); }),
              PermissionDenied);

    EXPECT_EQ(ScratchFolder::Read(file), "old");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"dump.bin"});
}

TEST(FileWriter, AProtectedFolderWithAWritableFileIsWrittenInPlace) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Valid());
    const fs::path file = folder / "dump.bin";
    ScratchFolder::Write(file, std::string(1000, 'x'));
    fs::permissions(file, fs::perms::all);
    ProtectFolder(folder);

    EXPECT_EQ(InChild([&] { return DropRootAndEnter(folder); }, [&] { return WriteFileWhole(file, kDump); }),
              Written);

    EXPECT_EQ(ScratchFolder::Read(file), kDump);
}

TEST(FileWriter, AWriteCutShortKeepsTheOldFileAndLeavesNoTemporary) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Valid());
    const fs::path file = folder / "dump.bin";
    ScratchFolder::Write(file, "old");
    const auto limitFileSize = [] {
        const rlimit limit{100, 100};
        return std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    };

    EXPECT_EQ(InChild(limitFileSize, [&] { return WriteFileWhole(file, kDump); }), FileTooLarge);

    EXPECT_EQ(ScratchFolder::Read(file), "old");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"dump.bin"});
}

TEST(FileWriter, FailuresCarryTheSystemsReason) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Valid());
    ScratchFolder::Write(folder / "plain", "old");
    fs::create_directory(folder / "folder");

    const FileWriteResult underAFile = WriteFileWhole(folder / "plain" / "dump.bin", kDump);
    EXPECT_FALSE(underAFile.Written);
    EXPECT_EQ(underAFile.Reason, "Not a directory");

    const FileWriteResult overAFolder = WriteFileWhole(folder / "folder", kDump);
    EXPECT_FALSE(overAFolder.Written);
    EXPECT_EQ(overAFolder.Reason, "Is a directory");
    EXPECT_TRUE(fs::is_directory(folder / "folder"));
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"folder", "plain"}));
}

// A file system of 64 KiB of its own, filled up to its last free block, so that a save meets a full disk.
// Mounting needs root (CI runs as root); elsewhere the tests that need it are skipped.
class FullFilesystem {
  public:
    FullFilesystem() {
        if (::geteuid() != 0 || !scratch_.Valid()) return;
        if (::mount("kelvane-test", scratch_.Path().c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0) return;
        mounted_ = true;
    }
    ~FullFilesystem() {
        if (mounted_) ::umount2(scratch_.Path().c_str(), MNT_DETACH);
    }
    FullFilesystem(const FullFilesystem&) = delete;
    FullFilesystem& operator=(const FullFilesystem&) = delete;

    bool Mounted() const { return mounted_; }
    fs::path operator/(const std::string& name) const { return scratch_ / name; }
    const ScratchFolder& Folder() const { return scratch_; }

    // Takes every free block; true once the file system refused more.
    bool Fill() const {
        std::FILE* filler = std::fopen((scratch_ / "filler").c_str(), "wb");
        if (filler == nullptr) return false;
        const std::string block(4096, 'f');
        bool refused = false;
        for (int i = 0; i < 64 && !refused; ++i) {
            refused = std::fwrite(block.data(), 1, block.size(), filler) != block.size() ||
                      std::fflush(filler) != 0;
        }
        std::fclose(filler);
        return refused;
    }

  private:
    ScratchFolder scratch_;
    bool mounted_ = false;
};

#define SKIP_UNLESS_MOUNTED(disk)                                                \
    if (!(disk).Mounted())                                                       \
    GTEST_SKIP() << "a small tmpfs can be mounted only by root; full-disk case " \
                    "skipped"

TEST(FileWriter, AFullDiskKeepsTheOldFileByteForByte) {
    FullFilesystem disk;
    SKIP_UNLESS_MOUNTED(disk);
    const fs::path file = disk / "dump.bin";
    const std::string old = "old dump, kept";
    ScratchFolder::Write(file, old);
    ASSERT_TRUE(disk.Fill());

    const FileWriteResult result = WriteFileWhole(file, kDump);

    EXPECT_FALSE(result.Written);
    EXPECT_EQ(result.Reason, "No space left on device");
    EXPECT_EQ(ScratchFolder::Read(file), old);
    EXPECT_EQ(disk.Folder().Names(), (std::vector<std::string>{"dump.bin", "filler"}));
}

// The in-place rewrite of a file in a protected folder must not begin before the room is there.
TEST(FileWriter, AFullDiskUnderAProtectedFolderKeepsTheOldFile) {
    FullFilesystem disk;
    SKIP_UNLESS_MOUNTED(disk);
    const fs::path file = disk / "dump.bin";
    const std::string old = "old dump, kept";
    ScratchFolder::Write(file, old);
    fs::permissions(file, fs::perms::all);
    ASSERT_TRUE(disk.Fill());
    ProtectFolder(disk.Folder());
    const std::string larger(3 * 4096, 'n');

    EXPECT_EQ(InChild([&] { return DropRootAndEnter(disk.Folder()); },
                      [&] { return WriteFileWhole(file, larger); }),
              OtherFailure);

    EXPECT_EQ(ScratchFolder::Read(file), old);
}

// The superuser passes every permission check, so a write-protected file must be recognised by its mode.
TEST(FileWriter, AWriteProtectedFileIsRefusedEvenThroughALink) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Valid());
    const fs::path file = folder / "dump.bin";
    ScratchFolder::Write(file, "old");
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_symlink("dump.bin", folder / "link.bin");

    for (const fs::path& target : {file, folder / "link.bin"}) {
        SCOPED_TRACE(target.string());
        const FileWriteResult result = WriteFileWhole(target, kDump);
        EXPECT_FALSE(result.Written);
        EXPECT_EQ(result.Reason, "Permission denied");
    }
    EXPECT_EQ(ScratchFolder::Read(file), "old");
    EXPECT_TRUE(fs::is_symlink(folder / "link.bin"));
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"dump.bin", "link.bin"}));
}

TEST(FileWriter, ATargetThatIsNoRegularFileIsLeftAsItIs) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Valid());
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0644), 0);
    // A device node of its own, where we may make one, so that a writer at fault can never harm the
    // system's own; the link goes through it, or through the FIFO.
    const bool ownDevice = ::mknod((folder / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
    fs::create_symlink(ownDevice ? "null" : "fifo", folder / "link");

    std::vector<std::string> targets{"fifo", "link"};
    if (ownDevice) targets.push_back("null");
    for (const std::string& name : targets) {
        SCOPED_TRACE(name);
        const FileWriteResult result = WriteFileWhole(folder / name, kDump);
        EXPECT_FALSE(result.Written);
        EXPECT_EQ(result.Reason, kNotARegularFile);
    }
    EXPECT_TRUE(fs::is_fifo(folder / "fifo"));
    EXPECT_TRUE(fs::is_symlink(folder / "link"));
    if (ownDevice) {
        EXPECT_TRUE(fs::is_character_file(folder / "null"));
    }
}

TEST(FileWriter, AReplacedFileKeepsItsModeAndOwner) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Valid());
    const fs::path file = folder / "dump.bin";
    ScratchFolder::Write(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
    }

    ASSERT_TRUE(WriteFileWhole(file, kDump).Written);

    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    if (asRoot) {
        EXPECT_EQ(info.st_uid, kNobody);
        EXPECT_EQ(info.st_gid, kNobody);
    }
    EXPECT_EQ(ScratchFolder::Read(file), kDump);
}

TEST(FileWriter, ANameAtTheFileSystemsLimitCanBeSaved) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Valid());
    const long limit = ::pathconf(folder.Path().c_str(), _PC_NAME_MAX);
    const std::string name(static_cast<std::size_t>(limit > 0 ? limit : NAME_MAX), 'n');

    const FileWriteResult result = WriteFileWhole(folder / name, kDump);

    EXPECT_TRUE(result.Written) << result.Reason;
    EXPECT_EQ(ScratchFolder::Read(folder / name), kDump);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{name});
}

}  // namespace
}  // namespace kelvane::testing
