// The serial line on a POSIX terminal device (a UART, a USB adapter or a pseudo-terminal), driven with
// termios and poll(). It realises the read rules of SerialLine on the monotonic clock and reads byte by
// byte, so whatever follows the end of an answer stays in the driver for the next read or drain.
//
// Thread-safety: one thread at a time, as every SerialLine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "serial/posix/PortLock.h"
#include "serial/LineErrors.h"
#include "ups/SerialLine.h"

namespace kelvane::serial {

class PosixSerialLine final : public SerialLine {
  public:
    // Opens a device path (not a port name: see DevicePathForPort) without waiting for modem lines, takes
    // it exclusively and locks it for as long as the line is open (serial/posix/PortLock.h), and sets it
    // raw at 2400 baud 8N1 without flow control. Null on failure, with the system's reason in *why; a
    // port another program holds is refused with that program named.
    static std::unique_ptr<PosixSerialLine> Open(const std::string& devicePath, std::string* why);

    ~PosixSerialLine() override;
    PosixSerialLine(const PosixSerialLine&) = delete;
    PosixSerialLine& operator=(const PosixSerialLine&) = delete;

    bool WriteByte(uint8_t byte) override;
    void PurgeInput() override;
    std::size_t ReadPending(uint8_t* buf, std::size_t k) override;
    ReadResult Read(uint8_t* buf, std::size_t k, bool stopAtLineEnd, bool afterCarriageReturn) override;
    void SetTimeouts(const Timeouts& timeouts) override;
    bool Close() override;
    std::string LastError() const override;

    const std::string& DevicePath() const { return devicePath_; }

  private:
    PosixSerialLine(int fd, std::string devicePath, posix::PortLock lock);

    // The one place that records why something failed.
    void Fail(std::string reason);
    void FailWithSystemError(const char* during, int err);

    int fd_;
    std::string devicePath_;
    // Until the owner applies its own, a fresh line already has the link's time-outs, so a read can
    // never wait for ever.
    Timeouts timeouts_{600, 22, 60, 0, 0};
    std::string lastError_;
    posix::PortLock lock_;
};

// What the system says about a device that refused us, for the advice on a refused open.
struct DeviceAccess {
    bool IsCharacterDevice = false;
    std::string Owner;  // user and group names, or their numbers where they have no name
    std::string Group;
    unsigned Mode = 0;  // the permission bits
};

// The message for a failed open: the system's reason and what mends it. For a missing permission on a
// terminal device, the group to join where that group may read and write the device, otherwise its
// owner, group and mode; for a port in use, the program that holds it (holder; empty when unknown).
std::string DescribeOpenFailure(const std::string& devicePath, int err, const DeviceAccess& device,
                                const std::string& holder = {});

}  // namespace kelvane::serial
