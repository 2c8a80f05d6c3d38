/*
 * Lists the Windows serial ports and opens them through Win32SerialLine. ListSerialPorts reads two
 * sources independently, the port names that drivers announced in the registry device map and the
 * device manager's friendly names for present devices of the ports class. PortsFromNames then
 * joins them by port name. A port with no friendly name is still listed with an empty one, while a
 * friendly name whose port was never announced is dropped.
 */
#include "serial/win32/Win32Ports.h"

#include <windows.h>
// After windows.h, which it needs.
#include <setupapi.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <tuple>

#include "serial/win32/Win32SerialLine.h"
#include "serial/win32/Win32Support.h"

namespace kelvane::serial {

namespace {

using win32::Narrow;

// The device class of serial and parallel ports.
const GUID kPortsClass = {0x4d36e978, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};

// Orders names by their trailing digits as a number: the text before them first, then digit count,
// then the digits. For COM9 against COM10 the prefixes match and 1 digit beats 2, so COM9 comes
// first.
bool NaturalLess(const std::string& a, const std::string& b) {
    auto split = [](const std::string& s) {
        std::size_t digits = s.size();
        while (digits > 0 && std::isdigit(static_cast<unsigned char>(s[digits - 1]))) --digits;
        std::string number = s.substr(digits);
        // Comparing the length before the digits makes longer numbers sort later without
        // converting them, so no overflow is possible; a name with no trailing digits has length 0
        // and sorts before any numbered name with the same prefix.
        return std::make_tuple(s.substr(0, digits), number.size(), number);
    };
    return split(a) < split(b);
}

std::wstring RegistryText(DWORD type, const BYTE* data, DWORD size) {
    if (type != REG_SZ || data == nullptr) return {};
    // The size is in bytes, so it is divided into wide characters; the stored terminator is then
    // stripped below.
    std::wstring text(reinterpret_cast<const wchar_t*>(data), size / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    return text;
}

// The port names of HKLM\HARDWARE\DEVICEMAP\SERIALCOMM: every port a driver has announced.
std::vector<std::string> AnnouncedPortNames() {
    std::vector<std::string> names;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return names;
    }
    for (DWORD index = 0;; ++index) {
        wchar_t valueName[256];
        // Both sizes are in-out for RegEnumValueW and shrink to what was read, so they are reset
        // on each pass.
        DWORD nameLength = 256;
        BYTE data[512];
        DWORD dataSize = sizeof data;
        DWORD type = 0;
        const LONG status = RegEnumValueW(key, index, valueName, &nameLength, nullptr, &type, data, &dataSize);
        if (status == ERROR_NO_MORE_ITEMS) break;
        // A value that cannot be read, for instance one too long for these buffers, is skipped and
        // enumeration goes on.
        if (status != ERROR_SUCCESS) continue;
        const std::wstring port = RegistryText(type, data, dataSize);
        if (!port.empty()) names.push_back(Narrow(port));
    }
    RegCloseKey(key);
    return names;
}

// The device manager's friendly names ("USB Serial Port (COM3)") by port name.
std::map<std::string, std::string> FriendlyNames() {
    std::map<std::string, std::string> friendly;
    HDEVINFO devices = SetupDiGetClassDevsW(&kPortsClass, nullptr, nullptr, DIGCF_PRESENT);
    if (devices == INVALID_HANDLE_VALUE) return friendly;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD index = 0; SetupDiEnumDeviceInfo(devices, index, &device); ++index) {
        HKEY key = SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        if (key == INVALID_HANDLE_VALUE) continue;
        BYTE data[512];
        DWORD dataSize = sizeof data;
        DWORD type = 0;
        std::wstring port;
        if (RegQueryValueExW(key, L"PortName", nullptr, &type, data, &dataSize) == ERROR_SUCCESS) {
            port = RegistryText(type, data, dataSize);
        }
        RegCloseKey(key);
        if (port.empty()) continue;
        wchar_t name[256] = {};
        if (SetupDiGetDeviceRegistryPropertyW(devices, &device, SPDRP_FRIENDLYNAME, nullptr,
                                              reinterpret_cast<BYTE*>(name), sizeof name - sizeof(wchar_t),
                                              nullptr)) {
            friendly[Narrow(port)] = Narrow(name);
        }
    }
    SetupDiDestroyDeviceInfoList(devices);
    return friendly;
}

}  // namespace

std::vector<SerialPortInfo> PortsFromNames(const std::vector<std::string>& names,
                                           const std::map<std::string, std::string>& friendlyByName) {
    std::set<std::string> seen;
    std::vector<SerialPortInfo> ports;
    for (const std::string& name : names) {
        // Empty names are dropped, and for a repeated name only its first occurrence is kept.
        if (name.empty() || !seen.insert(name).second) continue;
        const auto friendly = friendlyByName.find(name);
        ports.push_back({name, friendly != friendlyByName.end() ? friendly->second : std::string()});
    }
    // Since names are distinct, NaturalLess ties only equal strings, so the unstable sort still
    // gives one fixed order.
    std::sort(ports.begin(), ports.end(),
              [](const SerialPortInfo& a, const SerialPortInfo& b) { return NaturalLess(a.Name, b.Name); });
    return ports;
}

std::vector<SerialPortInfo> ListSerialPorts() {
    return PortsFromNames(AnnouncedPortNames(), FriendlyNames());
}

std::string DevicePathForPort(const std::string& portName, std::string* why) {
    const std::wstring device = DeviceNameForPort(portName, why);
    // An empty device name is passed on as an empty path, which callers take as failure.
    return device.empty() ? std::string() : Narrow(device);
}

std::unique_ptr<SerialLine> OpenSerialLine(const std::string& portName, std::string* why) {
    return Win32SerialLine::Open(portName, why);
}

LineOpener SystemLineOpener() {
    return [](const std::string& portName, std::string* why) { return OpenSerialLine(portName, why); };
}

}  // namespace kelvane::serial

namespace kelvane::serial {

// Windows keeps no lock files, and the port's handle is released with the process that ends.
void ReleaseHeldPortNow() noexcept {}

}  // namespace kelvane::serial
