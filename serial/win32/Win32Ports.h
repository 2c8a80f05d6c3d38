// Win32 details of finding ports, open to the tests.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "serial/SerialPorts.h"

namespace kelvane::serial {

// The ports the system lists (names such as "COM3", each once), described by their friendly names where
// the device manager has one, COM2 before COM10.
std::vector<SerialPortInfo> PortsFromNames(const std::vector<std::string>& names,
                                           const std::map<std::string, std::string>& friendlyByName);

}  // namespace kelvane::serial
