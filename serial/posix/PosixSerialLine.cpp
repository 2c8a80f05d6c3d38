#include "serial/posix/PosixSerialLine.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <utility>

#include "serial/ReadTiming.h"
#include "serial/posix/PosixSupport.h"

namespace kelvane::serial {

namespace {

using Clock = std::chrono::steady_clock;
using posix::SystemReason;
using posix::WaitMsUntil;

// A single-byte write that cannot get out within this time means the port is stuck; nothing else
// bounds it, since writes carry no time-out of their own.
constexpr auto kWriteLimit = std::chrono::milliseconds(2000);

// The ways a terminal tells that it is gone: a hung-up line, an unplugged USB adapter, a closed
// pseudo-terminal master.
bool IsRemoval(int err) {
    return err == EIO || err == ENXIO || err == ENODEV;
}

// getgrgid_r and getpwuid_r with a buffer of their own size: this may run on the worker and the window
// thread. The number where the id has no name.
std::string GroupName(gid_t gid) {
    long size = sysconf(_SC_GETGR_R_SIZE_MAX);
    std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 4096, '\0');
    group entry{};
    group* found = nullptr;
    if (getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return std::to_string(gid);
    return found->gr_name;
}

std::string UserName(uid_t uid) {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 4096, '\0');
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return std::to_string(uid);
    return found->pw_name;
}

DeviceAccess AccessOf(const std::string& devicePath) {
    struct stat info {};
    if (::stat(devicePath.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) return {};
    return {true, UserName(info.st_uid), GroupName(info.st_gid), static_cast<unsigned>(info.st_mode & 07777)};
}

// As a directory listing shows a character device: crw-rw----.
std::string ModeText(unsigned mode) {
    std::string text = "c";
    const char letters[] = "rwx";
    for (int bit = 8; bit >= 0; --bit) text += (mode & (1u << bit)) != 0 ? letters[(8 - bit) % 3] : '-';
    return text;
}

// The exclusive mark belongs to the terminal, not to our descriptor: where the other side stays open
// (a pseudo-terminal whose server keeps it) it outlives the close, and every later open by anyone but
// the superuser fails with EBUSY.
int CloseReleasingExclusive(int fd) {
    ::ioctl(fd, TIOCNXCL);
    return ::close(fd);
}

}  // namespace

std::string DescribeOpenFailure(const std::string& devicePath, int err, const DeviceAccess& device,
                                const std::string& holder) {
    std::string message = devicePath + ": " + SystemReason(err);
    if ((err == EACCES || err == EPERM) && device.IsCharacterDevice) {
        // Joining a group that may not read and write the device would not help.
        constexpr unsigned kGroupReadWrite = S_IRGRP | S_IWGRP;
        if ((device.Mode & kGroupReadWrite) == kGroupReadWrite && !device.Group.empty()) {
            message += " (add your user to the " + device.Group + " group and log in again)";
        } else {
            message += " (the device belongs to user " + device.Owner + ", group " + device.Group +
                       ", mode " + ModeText(device.Mode) + "; ask for read and write access to it)";
        }
    } else if (err == EBUSY) {
        message += holder.empty() ? " (another program has the port open)"
                                  : " (in use by " + holder + "; end that program first)";
    }
    return message;
}

std::unique_ptr<PosixSerialLine> PosixSerialLine::Open(const std::string& devicePath, std::string* why) {
    auto refuse = [&](std::string reason) -> std::unique_ptr<PosixSerialLine> {
        if (why) *why = std::move(reason);
        return nullptr;
    };

    // Non-blocking so that the open does not wait for carrier; the line is read through poll() anyway.
    int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        return refuse(DescribeOpenFailure(devicePath, err, AccessOf(devicePath),
                                          err == EBUSY ? posix::PortHolder(devicePath) : std::string()));
    }
    auto refuseAndClose = [&](std::string reason) {
        CloseReleasingExclusive(fd);
        return refuse(std::move(reason));
    };

    if (!::isatty(fd)) return refuseAndClose(devicePath + ": not a serial device");
    // Some session's own terminal (a login, a shell's pseudo-terminal) is no port to a unit. A link that
    // a killed simulator left behind leads to one once its pseudo-terminal's number is given out again.
    if (const std::string session = posix::SessionOnTerminal(devicePath); !session.empty()) {
        ::close(fd);
        return refuse(devicePath + ": is the terminal of a running session (" + session +
                      "), not a port to a unit");
    }
    // The unit's port is not to be shared: a second program on it would eat the answers.
    // The exclusive mark does not stop the superuser, and other serial programs look for the locks.
    posix::PortLock lock;
    if (std::string holder; !lock.Take(fd, devicePath, &holder)) {
        // A plain close: the exclusive mark on the terminal is the holder's, not ours to take off.
        ::close(fd);
        return refuse(DescribeOpenFailure(devicePath, EBUSY, AccessOf(devicePath), holder));
    }
    if (::ioctl(fd, TIOCEXCL) != 0) return refuseAndClose(devicePath + ": " + SystemReason(errno));

    termios mode{};
    if (::tcgetattr(fd, &mode) != 0) return refuseAndClose(devicePath + ": " + SystemReason(errno));
    ::cfmakeraw(&mode);
    mode.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    mode.c_cflag |= CS8 | CLOCAL | CREAD;
    mode.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    mode.c_cc[VMIN] = 0;
    mode.c_cc[VTIME] = 0;
    ::cfsetispeed(&mode, B2400);
    ::cfsetospeed(&mode, B2400);
    if (::tcsetattr(fd, TCSANOW, &mode) != 0) {
        return refuseAndClose(devicePath + ": cannot set 2400 baud 8N1: " + SystemReason(errno));
    }
    // tcsetattr succeeds when any part of the request was taken, so check what the driver kept.
    termios applied{};
    if (::tcgetattr(fd, &applied) != 0 || ::cfgetospeed(&applied) != B2400 ||
        (applied.c_cflag & CSIZE) != CS8 || (applied.c_cflag & (PARENB | CSTOPB | CRTSCTS)) != 0) {
        return refuseAndClose(devicePath + ": the port does not accept 2400 baud 8N1");
    }
    ::tcflush(fd, TCIOFLUSH);
    return std::unique_ptr<PosixSerialLine>(new PosixSerialLine(fd, devicePath, std::move(lock)));
}

PosixSerialLine::PosixSerialLine(int fd, std::string devicePath, posix::PortLock lock)
    : fd_(fd), devicePath_(std::move(devicePath)), lock_(std::move(lock)) {}

PosixSerialLine::~PosixSerialLine() {
    if (fd_ >= 0) CloseReleasingExclusive(fd_);
    lock_.Release();
}

void PosixSerialLine::Fail(std::string reason) {
    lastError_ = std::move(reason);
}

void PosixSerialLine::FailWithSystemError(const char* during, int err) {
    if (IsRemoval(err)) {
        Fail(kDeviceRemoved);
    } else {
        Fail(std::string(during) + ": " + SystemReason(err));
    }
}

bool PosixSerialLine::WriteByte(uint8_t byte) {
    if (fd_ < 0) {
        Fail("the port is not open");
        return false;
    }
    const auto giveUpAt = Clock::now() + kWriteLimit;
    for (;;) {
        ssize_t written = ::write(fd_, &byte, 1);
        if (written == 1) return true;
        int err = written < 0 ? errno : EAGAIN;
        if (err == EINTR) continue;
        if (err != EAGAIN && err != EWOULDBLOCK) {
            FailWithSystemError("write", err);
            return false;
        }
        auto now = Clock::now();
        if (now >= giveUpAt) {
            Fail("write: the port accepts no output");
            return false;
        }
        pollfd waiting{fd_, POLLOUT, 0};
        if (::poll(&waiting, 1, WaitMsUntil(giveUpAt, now)) > 0 && (waiting.revents & (POLLHUP | POLLERR))) {
            Fail(kDeviceRemoved);
            return false;
        }
    }
}

void PosixSerialLine::PurgeInput() {
    if (fd_ >= 0) ::tcflush(fd_, TCIFLUSH);
}

std::size_t PosixSerialLine::ReadPending(uint8_t* buf, std::size_t k) {
    std::size_t count = 0;
    while (fd_ >= 0 && count < k) {
        ssize_t got = ::read(fd_, buf + count, k - count);
        if (got < 0 && errno == EINTR) continue;
        // Nothing more (0 or EAGAIN with VMIN and VTIME 0), or a failure the next Read reports.
        if (got <= 0) break;
        const std::size_t end = count + static_cast<std::size_t>(got);
        for (std::size_t i = count; i < end; ++i) {
            if (buf[i] != 0) buf[count++] = buf[i];  // discard-null, as in Read
        }
    }
    return count;
}

ReadResult PosixSerialLine::Read(uint8_t* buf, std::size_t k, bool stopAtLineEnd, bool afterCarriageReturn) {
    ReadResult result;
    if (fd_ < 0) {
        Fail("the port is not open");
        result.End = ReadEnd::Failed;
        return result;
    }
    if (k == 0) {
        result.End = ReadEnd::Count;
        return result;
    }

    ReadTiming timing(timeouts_, k, Clock::now());
    bool previousWasCarriageReturn = afterCarriageReturn;
    for (;;) {
        const ReadTiming::Limit limit = timing.Next();
        const std::optional<Clock::time_point>& deadline = limit.Deadline;
        const ReadEnd endAtDeadline = limit.EndAtDeadline;
        int waitMs = -1;
        // The time is up, but a thread held up past the deadline still takes what came meanwhile: those
        // bytes arrived in time, and leaving them would cut a whole answer short.
        bool lastLook = false;
        if (deadline) {
            auto now = Clock::now();
            if (now >= *deadline) {
                lastLook = true;
                waitMs = 0;
            } else {
                waitMs = WaitMsUntil(*deadline, now);
            }
        }

        pollfd waiting{fd_, POLLIN, 0};
        int ready = ::poll(&waiting, 1, waitMs);
        if (ready < 0) {
            if (errno == EINTR) continue;
            FailWithSystemError("poll", errno);
            result.End = ReadEnd::Failed;
            return result;
        }
        if (ready == 0) {
            if (!lastLook) continue;
            result.End = endAtDeadline;
            return result;
        }
        if (waiting.revents & POLLNVAL) {
            Fail("the port is not open");
            result.End = ReadEnd::Failed;
            return result;
        }

        // One byte at a time: a byte past the line end must stay in the driver.
        bool anyByte = false;
        for (;;) {
            uint8_t byte = 0;
            ssize_t got = ::read(fd_, &byte, 1);
            if (got < 0) {
                int err = errno;
                if (err == EINTR) continue;
                if (err == EAGAIN || err == EWOULDBLOCK) break;
                FailWithSystemError("read", err);
                result.End = ReadEnd::Failed;
                return result;
            }
            // With VMIN and VTIME 0 a terminal answers 0 when it has nothing more.
            if (got == 0) break;
            anyByte = true;
            if (byte == 0) continue;  // discard-null: a zero byte never arrived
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
        if (!anyByte && (waiting.revents & (POLLHUP | POLLERR))) {
            Fail(kDeviceRemoved);
            result.End = ReadEnd::Failed;
            return result;
        }
        if (lastLook) {
            result.End = endAtDeadline;
            return result;
        }
    }
}

void PosixSerialLine::SetTimeouts(const Timeouts& timeouts) {
    timeouts_ = timeouts;
}

bool PosixSerialLine::Close() {
    if (fd_ < 0) return true;
    int fd = fd_;
    fd_ = -1;
    const bool closed = CloseReleasingExclusive(fd) == 0 || errno == EINTR;
    const int err = errno;
    lock_.Release();
    if (!closed) {
        FailWithSystemError("close", err);
        return false;
    }
    return true;
}

std::string PosixSerialLine::LastError() const {
    return lastError_;
}

}  // namespace kelvane::serial
