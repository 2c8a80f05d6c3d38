/*
 * Checks the Windows build of WriteFileWhole and WhyNotSavable. A save must leave exactly the
 * given bytes and no temporary file beside them. A file that cannot be replaced must keep its old
 * content, and the failure must carry a non-empty reason. WhyNotSavable must name, before any
 * write, the part of a path that stops a save.
 */
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/FileWriter.h"
#include "files/SaveCheck.h"
#include "tests/support/ScratchFolder.h"

namespace kelvane {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::ScratchFolder;

TEST(Win32FileWriter, NewAndLongerOldFilesGetExactlyTheBytesAndNoTemporaryStays) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Valid());
    const std::string image(256, '\x5a');
    ASSERT_TRUE(WriteFileWhole(folder / "new.bin", image).Written);
    EXPECT_EQ(ScratchFolder::Read(folder / "new.bin"), image);

    ScratchFolder::Write(folder / "old.bin", std::string(1000, 'x'));
    // The bytes hold a zero, CR LF and 0x1A, which a text-mode stream on Windows would translate
    // or stop at; the explicit length of 4 keeps the leading zero in the string.
    const FileWriteResult result = WriteFileWhole(folder / "old.bin", std::string("\0\r\n\x1a", 4));
    EXPECT_TRUE(result.Written) << result.Reason;
    EXPECT_EQ(ScratchFolder::Read(folder / "old.bin"), std::string("\0\r\n\x1a", 4));
    // Exactly these two names: no temporary file stays behind, and the 1000-byte old file was cut
    // down to the 4 new bytes.
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"new.bin", "old.bin"}));
}

TEST(Win32FileWriter, AFileThatCannotBeReplacedKeepsItsBytesAndTheReasonIsTheSystems) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Valid());
    const fs::path target = folder / "kept.bin";
    ScratchFolder::Write(target, "old");
    // Another program holds the file open and shares it with nobody.
    HANDLE holder = CreateFileW(target.wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);

    // The holder stays open during the write, so the write meets a file shared with nobody; it is
    // closed right after, so the old content can be read back below.
    const FileWriteResult result = WriteFileWhole(target, "new bytes");
    CloseHandle(holder);
    EXPECT_FALSE(result.Written);
    // Only the presence of a reason is checked, not its wording.
    EXPECT_FALSE(result.Reason.empty());
    EXPECT_EQ(ScratchFolder::Read(target), "old");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"kept.bin"});

    // A folder that does not exist makes a second kind of failure, which also needs a reason.
    const FileWriteResult missing = WriteFileWhole(folder / "no-such-folder" / "x.bin", "bytes");
    EXPECT_FALSE(missing.Written);
    EXPECT_FALSE(missing.Reason.empty());
}

TEST(Win32SaveCheck, KnowsBeforehandWhereADumpCannotGo) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Valid());
    ScratchFolder::Write(folder / "plain", "x");
    // An empty reason means the path can be saved to; an existing plain file counts as savable,
    // because it would be replaced.
    EXPECT_EQ(WhyNotSavable(folder / "dump.bin"), "");
    EXPECT_EQ(WhyNotSavable(folder / "plain"), "");
    // The reason begins with the part of the path that fails, followed by a colon and a space.
    EXPECT_THAT(WhyNotSavable(folder / "no-such-folder" / "x.bin"), HasSubstr("no-such-folder: "));
    EXPECT_THAT(WhyNotSavable(folder / "plain" / "x.bin"), HasSubstr("plain: "));
    EXPECT_THAT(WhyNotSavable(folder.Path()), HasSubstr("is a folder"));
}

}  // namespace
}  // namespace kelvane
