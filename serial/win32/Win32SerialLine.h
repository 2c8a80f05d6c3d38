// The serial line on a Windows communications port, driven with the Win32 communications API.
//
// The port carries the link's time-out record as it is (SetCommTimeouts). A read is made of one-byte
// ReadFile calls, each told to return as soon as a byte is there or when the read's own deadline passes,
// so a read can end at the line end of an answer and leave what follows in the driver for the next
// purge; the deadlines themselves follow the same rules as every other backend (ReadTiming).
//
// Thread-safety: one thread at a time, as every SerialLine.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "serial/LineErrors.h"
#include "ups/SerialLine.h"

namespace kelvane::serial {

class Win32SerialLine final : public SerialLine {
  public:
    // Opens a port by its name ("COM1" ... "COM256", or a "\\.\" device name) at 2400 baud 8N1 without
    // flow control, dropping received zero bytes. Null on failure, with the system's message in *why.
    static std::unique_ptr<Win32SerialLine> Open(const std::string& portName, std::string* why);

    ~Win32SerialLine() override;
    Win32SerialLine(const Win32SerialLine&) = delete;
    Win32SerialLine& operator=(const Win32SerialLine&) = delete;

    bool WriteByte(uint8_t byte) override;
    void PurgeInput() override;
    std::size_t ReadPending(uint8_t* buf, std::size_t k) override;
    ReadResult Read(uint8_t* buf, std::size_t k, bool stopAtLineEnd, bool afterCarriageReturn) override;
    void SetTimeouts(const Timeouts& timeouts) override;
    bool Close() override;
    std::string LastError() const override;

  private:
    explicit Win32SerialLine(HANDLE port);

    // The one place that records why something failed.
    void Fail(std::string reason);
    void FailWithSystemError(const char* during, DWORD error);
    bool ApplyDriverTimeouts(const COMMTIMEOUTS& record);

    HANDLE port_;
    Timeouts timeouts_{600, 22, 60, 0, 0};
    std::string lastError_;
};

// The device name CreateFileW takes for a port name: "COM1" to "COM9" as they are, "COM10" to "COM256" in
// the "\\.\" form they need, a name already in that form unchanged. Empty, with the reason in *why, for
// anything else.
std::wstring DeviceNameForPort(const std::string& portName, std::string* why);

// The driver's time-out record for the link's: the same five numbers.
COMMTIMEOUTS DriverRecord(const Timeouts& timeouts);

}  // namespace kelvane::serial
