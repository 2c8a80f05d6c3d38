/*
 * Tests the Windows serial layer: mapping port names to device names, building the sorted port
 * list, carrying a time-out record into the driver's COMMTIMEOUTS, and opening ports. The last
 * test talks to a real port named in KELVANE_TEST_PORT and is skipped when that variable is unset
 * or empty.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "serial/win32/Win32Ports.h"
#include "serial/win32/Win32SerialLine.h"

namespace kelvane::serial {
namespace {

using ::testing::HasSubstr;

TEST(Win32Ports, PortNamesMapToTheDeviceNamesTheSystemTakes) {
    const std::pair<std::string, std::wstring> cases[] = {
        {"COM1", L"COM1"},           {"com9", L"COM9"},         {"COM10", L"\\\\.\\COM10"},
        {"COM256", L"\\\\.\\COM256"}, {"\\\\.\\COM3", L"\\\\.\\COM3"},
        {"COM0", L""},               {"COM257", L""},           {"COM01", L""},
        {"COM", L""},                {"LPT1", L""},             {"/dev/ttyS0", L""},
        {"", L""},
    };
    for (const auto& [name, device] : cases) {
        SCOPED_TRACE(name);
        std::string why;
        EXPECT_EQ(DeviceNameForPort(name, &why), device);
        // A reason is given exactly when no device name comes back.
        EXPECT_EQ(why.empty(), !device.empty()) << why;
    }
}

TEST(Win32Ports, ListedOnceInNaturalOrderWithFriendlyNamesWhereKnown) {
    // The duplicate COM2 and the empty name are dropped, and COM2 sorts before COM10 by number,
    // not by text.
    const auto ports = PortsFromNames({"COM10", "COM2", "COM1", "COM2", ""}, {{"COM2", "USB Serial Port (COM2)"}});
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_EQ(ports[0].Name, "COM1");
    // A port with no friendly name gets an empty description.
    EXPECT_EQ(ports[0].Description, "");
    EXPECT_EQ(ports[1].Name, "COM2");
    EXPECT_EQ(ports[1].Description, "USB Serial Port (COM2)");
    EXPECT_EQ(ports[2].Name, "COM10");
}

TEST(Win32SerialLine, TheDriverCarriesTheLinksRecordAsItIs) {
    // Fields go across in the order interval, multiplier, constant, then the two write values.
    const COMMTIMEOUTS record = DriverRecord({600, 30, 60, 0, 0});
    EXPECT_EQ(record.ReadIntervalTimeout, 600u);
    EXPECT_EQ(record.ReadTotalTimeoutMultiplier, 30u);
    EXPECT_EQ(record.ReadTotalTimeoutConstant, 60u);
    EXPECT_EQ(record.WriteTotalTimeoutMultiplier, 0u);
    EXPECT_EQ(record.WriteTotalTimeoutConstant, 0u);
}

TEST(Win32SerialLine, AMissingPortGivesTheSystemsMessage) {
    std::string why;
    EXPECT_EQ(Win32SerialLine::Open("COM199", &why), nullptr);
    // COM199 is a valid name that is not present, so the reason is the port name and a colon
    // followed by the system's own text.
    EXPECT_THAT(why, HasSubstr("COM199: "));
    EXPECT_GT(why.size(), std::string("COM199: ").size());
    // A name not of the COM form is refused for its name alone.
    EXPECT_EQ(Win32SerialLine::Open("ttyS0", &why), nullptr);
    EXPECT_THAT(why, HasSubstr("not a port name"));
}

// Against a real port with a simulated smart unit behind it (scripts/test-windows.sh maps one and names
// it in KELVANE_TEST_PORT); skipped elsewhere.
TEST(Win32SerialLine, ReadsBySizeLineEndAndTimeOutOnARealPort) {
    const char* port = std::getenv("KELVANE_TEST_PORT");
    if (port == nullptr || *port == '\0') GTEST_SKIP() << "no port with a simulated unit (KELVANE_TEST_PORT)";
    // The system announces the port.
    bool listed = false;
    for (const SerialPortInfo& info : ListSerialPorts()) listed = listed || info.Name == port;
    EXPECT_TRUE(listed) << port << " is not among the ports the system lists";

    std::string why;
    auto line = Win32SerialLine::Open(port, &why);
    ASSERT_NE(line, nullptr) << why;
    auto read = [&](std::size_t k, bool stopAtLineEnd) {
        std::vector<uint8_t> buffer(k);
        const ReadResult result = line->Read(buffer.data(), k, stopAtLineEnd, false);
        return std::make_pair(std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(result.Count)),
                              result.End);
    };

    // The answer to "Y" is "SM" and CR LF: early completion ends the read of up to 7 bytes at the LF.
    ASSERT_TRUE(line->WriteByte('Y'));
    EXPECT_EQ(read(7, true), std::make_pair(std::string("SM\r\n"), ReadEnd::LineEnd));
    // Without early completion the same answer ends by size.
    ASSERT_TRUE(line->WriteByte('Y'));
    EXPECT_EQ(read(2, false), std::make_pair(std::string("SM"), ReadEnd::Count));
    EXPECT_EQ(read(2, false), std::make_pair(std::string("\r\n"), ReadEnd::Count));
    // Drops anything left over so the next read finds nothing.
    line->PurgeInput();
    // Nothing asked, nothing answered: the total time-out ends the read.
    EXPECT_EQ(read(5, true), std::make_pair(std::string(), ReadEnd::Total));
    EXPECT_TRUE(line->Close());
}

}  // namespace
}  // namespace kelvane::serial
