#include "serial/win32/Win32SerialLine.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>
#include <utility>

#include "serial/ReadTiming.h"
#include "serial/win32/Win32Support.h"

namespace kelvane::serial {

namespace {

using Clock = std::chrono::steady_clock;
using win32::SystemMessage;
using win32::Widen;

constexpr unsigned kHighestPort = 256;
// "A device which does not exist was specified"; not every SDK's headers name it.
constexpr DWORD kErrorNoSuchDevice = 433;
// A read with no deadline at all waits in slices of this length, since the driver's own wait must be
// finite in the mode used here.
constexpr DWORD kSliceWithoutDeadlineMs = 1000;

// The ways a port tells that its adapter is gone: pulled USB adapters fail every call with one of these.
bool IsRemoval(DWORD error) {
    switch (error) {
        case ERROR_ACCESS_DENIED:
        case ERROR_BAD_COMMAND:
        case ERROR_GEN_FAILURE:
        case ERROR_DEVICE_REMOVED:
        case ERROR_DEVICE_NOT_CONNECTED:
        case kErrorNoSuchDevice:
        case ERROR_OPERATION_ABORTED:
        case ERROR_INVALID_HANDLE:
            return true;
        default:
            return false;
    }
}

HANDLE OpenDevice(const std::wstring& device) {
    return CreateFileW(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

// Milliseconds until the deadline, rounded up so the driver never wakes us before it; at least 1, since 0
// would mean "return at once" and the caller has already found time left.
DWORD WaitMsUntil(Clock::time_point deadline, Clock::time_point now) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
    return static_cast<DWORD>(std::clamp<decltype(left)>(left, 1, MAXDWORD - 1));
}

}  // namespace

std::wstring DeviceNameForPort(const std::string& portName, std::string* why) {
    auto refuse = [&](std::string reason) {
        if (why) *why = std::move(reason);
        return std::wstring();
    };
    if (portName.empty()) return refuse("no port given");
    if (portName.rfind("\\\\.\\", 0) == 0 && portName.size() > 4) return Widen(portName);
    std::string upper = portName;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const std::string digits = upper.size() > 3 && upper.compare(0, 3, "COM") == 0 ? upper.substr(3) : std::string();
    const bool numeric = !digits.empty() && digits.size() <= 3 && digits.front() != '0' &&
                         std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); });
    if (!numeric || std::stoul(digits) > kHighestPort) {
        return refuse(portName + ": not a port name; use COM1 to COM256");
    }
    // Only COM1 to COM9 are known to the system under their bare names; every port is in the device
    // namespace.
    return Widen(std::stoul(digits) <= 9 ? upper : "\\\\.\\" + upper);
}

COMMTIMEOUTS DriverRecord(const Timeouts& timeouts) {
    COMMTIMEOUTS record{};
    record.ReadIntervalTimeout = timeouts.ReadIntervalMs;
    record.ReadTotalTimeoutMultiplier = timeouts.ReadTotalMultiplierMs;
    record.ReadTotalTimeoutConstant = timeouts.ReadTotalConstantMs;
    record.WriteTotalTimeoutMultiplier = timeouts.WriteTotalMultiplierMs;
    record.WriteTotalTimeoutConstant = timeouts.WriteTotalConstantMs;
    return record;
}

std::unique_ptr<Win32SerialLine> Win32SerialLine::Open(const std::string& portName, std::string* why) {
    auto refuse = [&](std::string reason) -> std::unique_ptr<Win32SerialLine> {
        if (why) *why = std::move(reason);
        return nullptr;
    };
    const std::wstring device = DeviceNameForPort(portName, why);
    if (device.empty()) return nullptr;

    // Opened, closed at once and opened again, the second handle kept: the link's opening sequence as it
    // has always been on this system.
    if (HANDLE first = OpenDevice(device); first != INVALID_HANDLE_VALUE) CloseHandle(first);
    HANDLE port = OpenDevice(device);
    if (port == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        std::string message = portName + ": " + SystemMessage(error);
        // A port is opened without sharing, so a refusal nearly always means another program holds it.
        if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) {
            message += " (another program has the port open)";
        }
        return refuse(message);
    }
    auto refuseAndClose = [&](const char* during) {
        const DWORD error = GetLastError();
        CloseHandle(port);
        return refuse(portName + ": " + during + ": " + SystemMessage(error));
    };

    // The driver's own record is the base, so fields the mode text does not name hold sane values
    // (a zero-filled record has equal XON and XOFF characters, which the driver refuses).
    DCB mode{};
    mode.DCBlength = sizeof(DCB);
    if (!GetCommState(port, &mode)) return refuseAndClose("not a serial port");
    if (!BuildCommDCBW(L"baud=2400 parity=N data=8 stop=1", &mode)) return refuseAndClose("cannot set 2400 baud 8N1");
    mode.fBinary = TRUE;
    mode.fParity = FALSE;
    mode.fOutxCtsFlow = FALSE;
    mode.fOutxDsrFlow = FALSE;
    mode.fDsrSensitivity = FALSE;
    mode.fOutX = FALSE;
    mode.fInX = FALSE;
    mode.fErrorChar = FALSE;
    mode.fAbortOnError = FALSE;
    // DTR and RTS raised, as a POSIX open leaves them, so the unit sees the same line on every system.
    mode.fDtrControl = DTR_CONTROL_ENABLE;
    mode.fRtsControl = RTS_CONTROL_ENABLE;
    mode.fNull = TRUE;

    auto line = std::unique_ptr<Win32SerialLine>(new Win32SerialLine(port));
    COMMTIMEOUTS record = DriverRecord(line->timeouts_);
    if (!SetCommTimeouts(port, &record)) {
        line->port_ = INVALID_HANDLE_VALUE;
        return refuseAndClose("cannot set the time-outs");
    }
    // A port that keeps its old speed would answer every query with noise; better to say so at once.
    if (!SetCommState(port, &mode)) {
        line->port_ = INVALID_HANDLE_VALUE;
        return refuseAndClose("cannot set 2400 baud 8N1");
    }
    PurgeComm(port, PURGE_RXCLEAR | PURGE_TXCLEAR);
    return line;
}

Win32SerialLine::Win32SerialLine(HANDLE port) : port_(port) {}

Win32SerialLine::~Win32SerialLine() {
    if (port_ != INVALID_HANDLE_VALUE) CloseHandle(port_);
}

void Win32SerialLine::Fail(std::string reason) {
    lastError_ = std::move(reason);
}

void Win32SerialLine::FailWithSystemError(const char* during, DWORD error) {
    if (IsRemoval(error)) {
        Fail(kDeviceRemoved);
    } else {
        Fail(std::string(during) + ": " + SystemMessage(error));
    }
}

bool Win32SerialLine::ApplyDriverTimeouts(const COMMTIMEOUTS& record) {
    COMMTIMEOUTS copy = record;
    if (SetCommTimeouts(port_, &copy)) return true;
    FailWithSystemError("time-outs", GetLastError());
    return false;
}

bool Win32SerialLine::WriteByte(uint8_t byte) {
    if (port_ == INVALID_HANDLE_VALUE) {
        Fail("the port is not open");
        return false;
    }
    DWORD written = 0;
    if (!WriteFile(port_, &byte, 1, &written, nullptr)) {
        FailWithSystemError("write", GetLastError());
        return false;
    }
    if (written != 1) {
        Fail("write: the port accepts no output");
        return false;
    }
    return true;
}

void Win32SerialLine::PurgeInput() {
    if (port_ != INVALID_HANDLE_VALUE) PurgeComm(port_, PURGE_RXCLEAR);
}

std::size_t Win32SerialLine::ReadPending(uint8_t* buf, std::size_t k) {
    if (port_ == INVALID_HANDLE_VALUE || k == 0) return 0;
    // A read that returns at once with whatever the driver holds; a failure is left for the next Read.
    COMMTIMEOUTS immediate{MAXDWORD, 0, 0, 0, 0};
    if (!SetCommTimeouts(port_, &immediate)) return 0;
    DWORD got = 0;
    const BOOL read = ReadFile(port_, buf, static_cast<DWORD>(std::min<std::size_t>(k, MAXDWORD)), &got, nullptr);
    COMMTIMEOUTS record = DriverRecord(timeouts_);
    SetCommTimeouts(port_, &record);
    if (!read) return 0;
    std::size_t kept = 0;
    for (DWORD i = 0; i < got; ++i) {
        if (buf[i] != 0) buf[kept++] = buf[i];
    }
    return kept;
}

ReadResult Win32SerialLine::Read(uint8_t* buf, std::size_t k, bool stopAtLineEnd, bool afterCarriageReturn) {
    ReadResult result;
    if (port_ == INVALID_HANDLE_VALUE) {
        Fail("the port is not open");
        result.End = ReadEnd::Failed;
        return result;
    }
    if (k == 0) {
        result.End = ReadEnd::Count;
        return result;
    }

    // Each ReadFile below returns as soon as a byte is in the driver, or when the wait it is given has
    // passed with none; afterwards the port carries the link's record again.
    struct RestoreRecord {
        Win32SerialLine& Line;
        ~RestoreRecord() {
            COMMTIMEOUTS record = DriverRecord(Line.timeouts_);
            SetCommTimeouts(Line.port_, &record);
        }
    } restore{*this};

    ReadTiming timing(timeouts_, k, Clock::now());
    bool previousWasCarriageReturn = afterCarriageReturn;
    for (;;) {
        const ReadTiming::Limit limit = timing.Next();
        DWORD waitMs = kSliceWithoutDeadlineMs;
        // A thread that wakes past its deadline still takes what arrived meanwhile, without waiting:
        // those bytes came in time, only we were late.
        bool pastDeadline = false;
        if (limit.Deadline) {
            const auto now = Clock::now();
            pastDeadline = now >= *limit.Deadline;
            if (!pastDeadline) waitMs = WaitMsUntil(*limit.Deadline, now);
        }
        const COMMTIMEOUTS slice = pastDeadline ? COMMTIMEOUTS{MAXDWORD, 0, 0, 0, 0}
                                                : COMMTIMEOUTS{MAXDWORD, MAXDWORD, waitMs, 0, 0};
        if (!ApplyDriverTimeouts(slice)) {
            result.End = ReadEnd::Failed;
            return result;
        }

        // One byte at a time: a byte past the line end must stay in the driver.
        uint8_t byte = 0;
        DWORD got = 0;
        if (!ReadFile(port_, &byte, 1, &got, nullptr)) {
            FailWithSystemError("read", GetLastError());
            result.End = ReadEnd::Failed;
            return result;
        }
        if (got == 0) {
            if (pastDeadline) {
                result.End = limit.EndAtDeadline;
                return result;
            }
            continue;
        }
        // Dropped here too: not every driver honours the discard-null option.
        if (byte == 0) continue;
        buf[result.Count++] = byte;
        timing.NoteByte(Clock::now());
        if (result.Count == k) {
            result.End = ReadEnd::Count;
            return result;
        }
        if (stopAtLineEnd && byte == '\n' && previousWasCarriageReturn) {
            result.End = ReadEnd::LineEnd;
            return result;
        }
        previousWasCarriageReturn = byte == '\r';
    }
}

void Win32SerialLine::SetTimeouts(const Timeouts& timeouts) {
    timeouts_ = timeouts;
    if (port_ != INVALID_HANDLE_VALUE) ApplyDriverTimeouts(DriverRecord(timeouts_));
}

bool Win32SerialLine::Close() {
    if (port_ == INVALID_HANDLE_VALUE) return true;
    HANDLE port = port_;
    port_ = INVALID_HANDLE_VALUE;
    if (!CloseHandle(port)) {
        FailWithSystemError("close", GetLastError());
        return false;
    }
    return true;
}

std::string Win32SerialLine::LastError() const {
    return lastError_;
}

}  // namespace kelvane::serial
