/*
 * Finds USB and CDC-ACM adapters under a device folder and turns port names into device paths for
 * opening. Listing gathers ttyUSB and ttyACM entries, labels each with the name of its
 * serial/by-id link, and sorts them in natural order. Opening maps the name, hands the path to
 * PosixSerialLine, and puts the given name in front of its reason.
 */
#include "serial/posix/PosixPorts.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <filesystem>
#include <map>
#include <system_error>
#include <tuple>

#include "serial/posix/PosixSerialLine.h"

namespace kelvane::serial {

namespace {

namespace fs = std::filesystem;

// Requires the prefix and at least one digit, and nothing but digits after it: ttyUSB0 and
// ttyACM12 match, while ttyUSB and ttyUSB0a do not.
bool IsAdapterName(const std::string& name) {
    for (const char* prefix : {"ttyUSB", "ttyACM"}) {
        std::string start(prefix);
        if (name.size() > start.size() && name.compare(0, start.size(), start) == 0 &&
            std::all_of(name.begin() + static_cast<std::ptrdiff_t>(start.size()), name.end(),
                        [](unsigned char c) { return std::isdigit(c) != 0; })) {
            return true;
        }
    }
    return false;
}

// ttyUSB2 before ttyUSB10: the text before the trailing number, then the number.
bool NaturalLess(const std::string& a, const std::string& b) {
    auto split = [](const std::string& s) {
        std::size_t digits = s.size();
        while (digits > 0 && std::isdigit(static_cast<unsigned char>(s[digits - 1]))) --digits;
        // Numbers longer than any device index are compared as text after the stem.
        std::string number = s.substr(digits);
        // Tuples compare stem, then digit count, then digits: ttyUSB2 gives (ttyUSB, 1, "2") and
        // ttyUSB10 gives (ttyUSB, 2, "10"), so the shorter number sorts first.
        return std::make_tuple(s.substr(0, digits), number.size(), number);
    };
    return split(a) < split(b);
}

}  // namespace

std::vector<SerialPortInfo> ListSerialDevicesUnder(const std::string& deviceRoot) {
    std::error_code error;
    // The root is made canonical so that adapter paths and the canonical targets of the by-id
    // links have one spelling and meet as one key in the map.
    fs::path root = fs::weakly_canonical(fs::path(deviceRoot), error);
    if (error) return {};

    std::map<std::string, std::string> descriptionByDevice;
    for (const auto& entry : fs::directory_iterator(root, error)) {
        std::string name = entry.path().filename().string();
        if (IsAdapterName(name)) descriptionByDevice.emplace(entry.path().string(), std::string());
    }
    error.clear();
    // A missing by-id folder sets the error and leaves this loop empty; operator[] also adds a
    // device that is found only through a link.
    for (const auto& entry : fs::directory_iterator(root / "serial" / "by-id", error)) {
        std::error_code resolveError;
        fs::path device = fs::canonical(entry.path(), resolveError);
        if (resolveError) continue;  // a link left over from a device that is gone
        descriptionByDevice[device.string()] = entry.path().filename().string();
    }

    std::vector<SerialPortInfo> ports;
    for (auto& [device, description] : descriptionByDevice) ports.push_back({device, description});
    std::sort(ports.begin(), ports.end(),
              [](const SerialPortInfo& a, const SerialPortInfo& b) { return NaturalLess(a.Name, b.Name); });
    return ports;
}

std::vector<SerialPortInfo> ListSerialPorts() {
    return ListSerialDevicesUnder("/dev");
}

std::vector<std::string> PortFolders() {
    return {"/dev", "/dev/serial/by-id"};
}

std::string DevicePathForPort(const std::string& portName, std::string* why) {
    auto refuse = [&](std::string reason) {
        if (why) *why = std::move(reason);
        return std::string();
    };
    if (portName.empty()) return refuse("no port given");
    if (portName.front() == '/') return portName;
    if (portName.size() == 4 && std::toupper(static_cast<unsigned char>(portName[0])) == 'C' &&
        std::toupper(static_cast<unsigned char>(portName[1])) == 'O' &&
        std::toupper(static_cast<unsigned char>(portName[2])) == 'M' && portName[3] >= '1' &&
        portName[3] <= '4') {
        // COM1 gives the digit 0 and so /dev/ttyS0; COM4 gives /dev/ttyS3.
        return "/dev/ttyS" + std::string(1, static_cast<char>(portName[3] - 1));
    }
    return refuse(portName + ": not a port name; use COM1 to COM4 or a device path such as /dev/ttyUSB0");
}

std::unique_ptr<SerialLine> OpenSerialLine(const std::string& portName, std::string* why) {
    std::string devicePath = DevicePathForPort(portName, why);
    if (devicePath.empty()) return nullptr;
    std::string reason;
    auto line = PosixSerialLine::Open(devicePath, &reason);
    // The given name goes in front only when it differs from the path: COM1 failing gives "COM1: "
    // followed by the reason for /dev/ttyS0.
    if (!line && why) *why = devicePath == portName ? reason : portName + ": " + reason;
    return line;
}

LineOpener SystemLineOpener() {
    return [](const std::string& portName, std::string* why) { return OpenSerialLine(portName, why); };
}

}  // namespace kelvane::serial
