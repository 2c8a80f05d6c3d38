// One program a port: the locks a POSIX serial line holds while it is open; internal to serial/posix.
//
// Two locks, because each covers what the other cannot:
// - flock() on the device itself. The kernel drops it with the last descriptor, so a program that is
//   killed leaves nothing stale behind, and it binds the superuser too, whom the terminal's exclusive
//   mark does not stop. Programs that lock the device the same way are kept out.
// - A lock file named after the device in the system's lock folder (/run/lock/LCK..ttyUSB0 holding the
//   process id as ten ASCII digits and a line feed), the convention most other serial programs follow
//   and the only place where a holder leaves its process id for the next one to read. It is taken only
//   where that folder lets us write; a lock file whose process has ended is stale and taken over.
#pragma once

#include <string>

namespace kelvane::serial::posix {

class PortLock {
  public:
    PortLock() = default;
    ~PortLock() { Release(); }
    PortLock(const PortLock&) = delete;
    PortLock& operator=(const PortLock&) = delete;
    PortLock(PortLock&& other) noexcept : lockFile_(std::move(other.lockFile_)), fd_(other.fd_) {
        other.lockFile_.clear();
        other.fd_ = -1;
    }
    PortLock& operator=(PortLock&& other) noexcept;

    // Locks the device open on fd. On refusal gives false, with who holds the port in *holder
    // ("process 4242 (kelvane-cli)", or empty when no one can be named).
    bool Take(int fd, const std::string& devicePath, std::string* holder);

    // Removes the lock file when it is still ours; the flock() goes with the descriptor's close.
    void Release();

  private:
    std::string lockFile_;
    int fd_ = -1;  // the locked descriptor, while this holds it
};

// Who holds the device, as far as the lock file or the system's lock table tell: "process 4242
// (kelvane-cli)"; empty when no one can be named.
std::string PortHolder(const std::string& devicePath);

// The session whose controlling terminal the device is, as "process 4242 (bash)" for its leader; empty
// for a device that is no one's terminal (a serial adapter, a simulator's pseudo-terminal) or where the
// system does not tell.
std::string SessionOnTerminal(const std::string& devicePath);

}  // namespace kelvane::serial::posix
