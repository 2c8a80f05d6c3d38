/*
 * Tests how serial ports are named, opened, explained on failure and listed on POSIX systems. COM1
 * to COM4 map to /dev/ttyS0 to /dev/ttyS3, and absolute device paths pass through unchanged. A
 * failed open carries the system's reason, the port as given, and advice on permissions that fits
 * the device's group and mode. Root passes every permission check, so OpenAsUnprivilegedUser
 * repeats the open as uid and gid 65534 in a forked child. The child sends its reason back over a
 * pipe.
 */
#include <errno.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "serial/SerialPorts.h"
#include "serial/posix/PosixPorts.h"
#include "serial/posix/PosixSerialLine.h"
#include "tests/serial/PtyPeer.h"

namespace kelvane::serial {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::PtyPeer;
using testing::ScratchDir;

// The reason an open gives; the superuser, who may open anything, tries it as "nobody" in a child.
std::string OpenAsUnprivilegedUser(const std::string& port) {
    // Not running as root: the open is already unprivileged, so it is tried directly.
    if (::geteuid() != 0) {
        std::string why;
        return OpenSerialLine(port, &why) ? "opened" : why;
    }
    // The child's memory is not shared with the parent, so its reason comes back through a pipe.
    int reply[2];
    if (::pipe(reply) != 0) return "no pipe";
    pid_t child = ::fork();
    if (child == 0) {
        ::close(reply[0]);
        // This stays the reply when dropping privileges fails. The group is changed first, because
        // after setuid a process without privileges can no longer change its gid.
        std::string why = "cannot drop privileges";
        if (::setgid(65534) == 0 && ::setuid(65534) == 0) why = OpenSerialLine(port, &why) ? "opened" : why;
        // The byte count is not checked. A short or failed write shows up in the parent as a
        // shorter or empty reply.
        [[maybe_unused]] ssize_t written = ::write(reply[1], why.data(), why.size());
        ::_exit(0);
    }
    ::close(reply[1]);
    std::string why;
    char chunk[256];
    // Reads until end of file, which comes once the child exits and its write end closes. The
    // parent closed its own copy of the write end first; otherwise this loop would never end.
    for (ssize_t got; (got = ::read(reply[0], chunk, sizeof chunk)) > 0;)
        why.append(chunk, static_cast<std::size_t>(got));
    ::close(reply[0]);
    ::waitpid(child, nullptr, 0);
    return why;
}

TEST(PortNames, MapToDevicesOrAreRefusedWithAReason) {
    struct Case {
        std::string Name;
        std::string Device;  // empty: refused
    };
    // COMn maps to ttyS(n-1) for n from 1 to 4, in either letter case. COM0, COM5, COM12, relative
    // paths and the empty name are refused.
    for (const Case& c : std::vector<Case>{{"COM1", "/dev/ttyS0"},
                                           {"COM4", "/dev/ttyS3"},
                                           {"com2", "/dev/ttyS1"},
                                           {"/dev/ttyUSB0", "/dev/ttyUSB0"},
                                           {"/dev/serial/by-id/usb-x-port0", "/dev/serial/by-id/usb-x-port0"},
                                           {"COM0", ""},
                                           {"COM5", ""},
                                           {"COM12", ""},
                                           {"ttyUSB0", ""},
                                           {"dev/ttyS0", ""},
                                           {"", ""}}) {
        std::string why;
        EXPECT_EQ(DevicePathForPort(c.Name, &why), c.Device) << c.Name;
        // A reason is given exactly when the name is refused, and no reason when it maps to a
        // device.
        EXPECT_EQ(why.empty(), !c.Device.empty()) << c.Name << ": " << why;
    }
}

TEST(OpenFailures, CarryTheSystemsReason) {
    ScratchDir scratch;
    auto regularFile = scratch.Path() / "notes.txt";
    std::ofstream(regularFile) << "not a port\n";
    struct Case {
        std::string Port;
        std::string Reason;
    };
    // A regular file and /dev/null both exist but are refused as not serial devices. LPT1 is
    // refused as a name before any device is tried.
    for (const Case& c :
         std::vector<Case>{{(scratch.Path() / "ttyUSB9").string(), "No such file or directory"},
                           {scratch.Path().string(), "Is a directory"},
                           {regularFile.string(), "not a serial device"},
                           {"/dev/null", "not a serial device"},
                           {"LPT1", "not a port name"}}) {
        std::string why;
        EXPECT_EQ(OpenSerialLine(c.Port, &why), nullptr) << c.Port;
        EXPECT_THAT(why, HasSubstr(c.Reason)) << c.Port;
        // Every reason also names the port as it was given.
        EXPECT_THAT(why, HasSubstr(c.Port)) << c.Port;
    }
}

// Joining the device's group helps only where that group may read and write the device.
TEST(OpenFailures, ForbiddenTerminalGetsAdviceThatCanWork) {
    // Mode 0660 gives the uucp group read and write, so joining that group is advised. With 0600
    // or 0640 the group cannot write, and the message instead shows owner, group and the mode in
    // ls form.
    const DeviceAccess groupMayUse{true, "root", "uucp", 0660};
    EXPECT_EQ(DescribeOpenFailure("/dev/ttyUSB0", EACCES, groupMayUse),
              "/dev/ttyUSB0: Permission denied (add your user to the uucp group and log in again)");
    const DeviceAccess ownerOnly{true, "root", "dialout", 0600};
    EXPECT_EQ(DescribeOpenFailure("/dev/ttyS0", EACCES, ownerOnly),
              "/dev/ttyS0: Permission denied (the device belongs to user root, group dialout, mode "
              "crw-------; ask for read and write access to it)");
    const DeviceAccess groupReadsOnly{true, "root", "dialout", 0640};
    EXPECT_THAT(DescribeOpenFailure("/dev/ttyS0", EACCES, groupReadsOnly), HasSubstr("mode crw-r-----"));
    // Without device details, no group advice is given.
    EXPECT_THAT(DescribeOpenFailure("/home/x/file", EACCES, DeviceAccess{}), Not(HasSubstr("group")));
    EXPECT_THAT(DescribeOpenFailure("/dev/ttyUSB0", EBUSY, groupMayUse), HasSubstr("another program"));
    EXPECT_THAT(DescribeOpenFailure("/dev/ttyUSB0", EBUSY, groupMayUse, "process 42 (kelvane-cli)"),
                HasSubstr("in use by process 42 (kelvane-cli)"));

    PtyPeer peer;
    ASSERT_TRUE(peer.Ok());
    // Mode 0 shuts out every user but root, so no group membership could help the unprivileged
    // open.
    ASSERT_EQ(::chmod(peer.Path().c_str(), 0), 0);
    EXPECT_THAT(OpenAsUnprivilegedUser(peer.Path()),
                HasSubstr("Permission denied (the device belongs to user"));
    ASSERT_EQ(::chmod(peer.Path().c_str(), 0660), 0);
    // Only as root does the open run as nobody, so only there can the group advice for a 0660
    // terminal be checked.
    if (::geteuid() == 0) {
        EXPECT_THAT(OpenAsUnprivilegedUser(peer.Path()),
                    HasSubstr("Permission denied (add your user to the"));
    }
}

TEST(OpenFailures, PortNameIsKeptBesideTheDevicesReason) {
    std::string why;
    auto line = OpenSerialLine("COM4", &why);
    // On a machine where COM4 really opens, there is no failure to check.
    if (line) GTEST_SKIP() << "this machine has a fourth UART";
    // The reason keeps both the name as given and the device it mapped to.
    EXPECT_THAT(why, ::testing::StartsWith("COM4: /dev/ttyS3: "));
}

TEST(SystemOpener, OpensATerminalAndReportsFailures) {
    PtyPeer peer;
    ASSERT_TRUE(peer.Ok());
    LineOpener open = SystemLineOpener();
    std::string why;
    EXPECT_NE(open(peer.Path(), &why), nullptr) << why;
    EXPECT_EQ(open("/nonexistent/ttyUSB0", &why), nullptr);
    EXPECT_THAT(why, HasSubstr("No such file or directory"));
}

TEST(PortList, AdaptersOnceEachInNaturalOrderWithTheirStableNames) {
    ScratchDir scratch;
    const auto& dev = scratch.Path();
    // Only the names shaped like serial adapters may appear in the list; ttyUSBx, tty1 and null
    // must not.
    for (const char* node : {"ttyUSB10", "ttyUSB2", "ttyACM0", "ttyS0", "ttyUSBx", "tty1", "null"}) {
        std::ofstream(dev / node).put('\0');
    }
    std::filesystem::create_directories(dev / "serial" / "by-id");
    std::filesystem::create_symlink("../../ttyUSB2", dev / "serial" / "by-id" / "usb-Adapter_A-if00-port0");
    // This by-id link points at a node that does not exist, so it must add no entry.
    std::filesystem::create_symlink("../../ttyUSB99", dev / "serial" / "by-id" / "usb-Unplugged-if00-port0");

    auto ports = ListSerialDevicesUnder(dev.string());
    auto root = std::filesystem::canonical(dev);
    std::vector<std::pair<std::string, std::string>> found;
    for (const auto& port : ports) found.emplace_back(port.Name, port.Description);
    // The order is natural, so ttyUSB2 comes before ttyUSB10. Paths are given under the canonical
    // folder. Each adapter is listed once, even when a by-id link also reaches it, and its link
    // name becomes its description. ttyS0 is not listed either.
    EXPECT_THAT(
        found, ::testing::ElementsAre(std::make_pair((root / "ttyACM0").string(), ""),
                                      std::make_pair((root / "ttyUSB2").string(), "usb-Adapter_A-if00-port0"),
                                      std::make_pair((root / "ttyUSB10").string(), "")));
    // A folder that does not exist gives an empty list rather than a failure.
    EXPECT_TRUE(ListSerialDevicesUnder((dev / "missing").string()).empty());
}

}  // namespace
}  // namespace kelvane::serial
