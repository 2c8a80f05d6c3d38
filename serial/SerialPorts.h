// Finding and opening the serial ports of this machine. One implementation per platform, chosen by the
// build; the callers (the window's port chooser, kelvane-cli) see only these functions.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ups/SerialLine.h"

namespace kelvane::serial {

struct SerialPortInfo {
    std::string Name;         // what to hand to OpenSerialLine, e.g. "/dev/ttyUSB0"
    std::string Description;  // a stable name for people when the system has one, else empty
};

// Maps a port name to the device it stands for. On POSIX "COM1" to "COM4" are the machine's first four
// UARTs and a name that starts with "/" is a device path taken as it is; on Windows "COM1" to "COM256"
// are the system's ports. Anything else gives an empty result and the reason in *why.
std::string DevicePathForPort(const std::string& portName, std::string* why);

// The serial ports present now (on POSIX the USB and CDC-ACM adapters, on Windows every port the system
// announces), in a stable natural order.
std::vector<SerialPortInfo> ListSerialPorts();

// The folders whose changes mean an adapter was plugged in or removed (those that do not exist yet are
// skipped by the watcher and looked for again at the next change).
std::vector<std::string> PortFolders();

// Opens the port at 2400 baud 8N1 with the link's time-out rules; null with the system's reason in *why
// when it cannot be opened.
std::unique_ptr<SerialLine> OpenSerialLine(const std::string& portName, std::string* why);

// The opener for real ports, for whoever takes a LineOpener.
LineOpener SystemLineOpener();

// Takes this process's mark and lock off the port it holds, for a program that must end at once (a
// second Ctrl-C) without closing its line in order. Safe to call from a signal handler.
void ReleaseHeldPortNow() noexcept;

}  // namespace kelvane::serial
