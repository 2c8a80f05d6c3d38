#include "serial/posix/PortLock.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string_view>

#include "serial/SerialPorts.h"

namespace kelvane::serial::posix {
namespace {

// The port this process holds, as a signal handler can reach it: plain storage, no allocation. A
// program holds one port at a time; a second line opened meanwhile is simply not recorded.
volatile std::sig_atomic_t heldFd = -1;
char heldLockFile[PATH_MAX] = {};

void RecordHeld(int fd, const std::string& lockFile) {
    if (heldFd >= 0) return;
    heldLockFile[0] = '\0';
    if (lockFile.size() < sizeof heldLockFile)
        std::memcpy(heldLockFile, lockFile.c_str(), lockFile.size() + 1);
    heldFd = fd;
}

void ForgetHeld(int fd) {
    if (heldFd == fd) heldFd = -1;
}

constexpr const char* kLockFolders[] = {"/run/lock", "/var/lock"};
// A lock file that stays unreadable or names a running process each time is someone else's.
constexpr int kLockFileAttempts = 3;

// The device behind a link (kelvane-sim's --link), so every name of one device shares one lock.
std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

// LCK..ttyUSB0 for /dev/ttyUSB0, LCK..pts_3 for /dev/pts/3.
std::string LockFileName(const std::string& devicePath) {
    std::string name = RealPath(devicePath);
    if (name.rfind("/dev/", 0) == 0) name.erase(0, 5);
    while (!name.empty() && name.front() == '/') name.erase(0, 1);
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    return "LCK.." + name;
}

std::string LockFolder() {
    for (const char* folder : kLockFolders) {
        if (::access(folder, W_OK | X_OK) == 0) return folder;
    }
    return {};
}

// The process id in a lock file (ten ASCII digits by convention, surrounding spaces allowed); 0 when
// the file cannot be read or holds no id.
pid_t PidInLockFile(const std::string& path) {
    std::ifstream in(path);
    long pid = 0;
    if (!(in >> pid) || pid <= 0 || pid > INT_MAX) return 0;
    return static_cast<pid_t>(pid);
}

bool IsRunning(pid_t pid) {
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

std::string ProcessName(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

std::string Describe(pid_t pid) {
    const std::string name = ProcessName(pid);
    return "process " + std::to_string(pid) + (name.empty() ? "" : " (" + name + ")");
}

// The holder of an flock() on the device in the system's lock table, where the system keeps one there.
pid_t PidInLockTable(const std::string& devicePath) {
    struct stat info {};
    if (::stat(devicePath.c_str(), &info) != 0) return 0;
    std::ifstream table("/proc/locks");
    std::string line;
    while (std::getline(table, line)) {
        // "1: FLOCK  ADVISORY  WRITE 4242 00:19:6 0 EOF"; waiters carry "->" and hold nothing.
        char kind[16] = {};
        int pid = 0;
        unsigned major = 0, minor = 0;
        unsigned long inode = 0;
        if (line.find("->") != std::string::npos) continue;
        if (std::sscanf(line.c_str(), "%*d: %15s %*s %*s %d %x:%x:%lu", kind, &pid, &major, &minor, &inode) !=
            5)
            continue;
        if (std::string_view(kind) == "FLOCK" && major == ::major(info.st_dev) &&
            minor == ::minor(info.st_dev) && inode == info.st_ino)
            return pid;
    }
    return 0;
}

}  // namespace

std::string SessionOnTerminal(const std::string& devicePath) {
    struct stat device {};
    if (::stat(devicePath.c_str(), &device) != 0 || !S_ISCHR(device.st_mode)) return {};
    DIR* processes = ::opendir("/proc");
    if (processes == nullptr) return {};
    pid_t session = 0;
    while (const dirent* entry = ::readdir(processes)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // After the name in parentheses (which may hold anything): state, parent, group, session, terminal.
        const std::size_t nameEnd = line.rfind(')');
        if (nameEnd == std::string::npos) continue;
        char state = 0;
        int parent = 0, group = 0, sessionId = 0;
        unsigned terminal = 0;
        if (std::sscanf(line.c_str() + nameEnd + 1, " %c %d %d %d %u", &state, &parent, &group, &sessionId,
                        &terminal) != 5 ||
            terminal == 0)
            continue;
        // The kernel's encoding: major in bits 8 to 15, minor in bits 0 to 7 and 20 to 31.
        const unsigned major = (terminal >> 8) & 0xFFFu;
        const unsigned minor = (terminal & 0xFFu) | ((terminal >> 12) & 0xFFF00u);
        if (major == ::major(device.st_rdev) && minor == ::minor(device.st_rdev)) {
            session = sessionId;
            break;
        }
    }
    ::closedir(processes);
    return session > 0 ? Describe(session) : std::string();
}

PortLock& PortLock::operator=(PortLock&& other) noexcept {
    if (this != &other) {
        Release();
        lockFile_ = std::move(other.lockFile_);
        fd_ = other.fd_;
        other.lockFile_.clear();
        other.fd_ = -1;
    }
    return *this;
}

std::string PortHolder(const std::string& devicePath) {
    for (const char* folder : kLockFolders) {
        const pid_t pid = PidInLockFile(std::string(folder) + "/" + LockFileName(devicePath));
        if (IsRunning(pid)) return Describe(pid);
    }
    const pid_t pid = PidInLockTable(RealPath(devicePath));
    return pid > 0 ? Describe(pid) : std::string();
}

bool PortLock::Take(int fd, const std::string& devicePath, std::string* holder) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (holder) *holder = PortHolder(devicePath);
        return false;
    }
    fd_ = fd;
    const std::string folder = LockFolder();
    if (folder.empty()) {
        RecordHeld(fd, {});
        return true;  // flock() alone: nowhere to leave a lock file
    }
    const std::string path = folder + "/" + LockFileName(devicePath);
    for (int attempt = 0; attempt < kLockFileAttempts; ++attempt) {
        const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (file >= 0) {
            char text[16];
            const int length = std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(::getpid()));
            const bool written = ::write(file, text, static_cast<std::size_t>(length)) == length;
            ::close(file);
            if (!written) {
                ::unlink(path.c_str());
                RecordHeld(fd, {});
                return true;
            }
            lockFile_ = path;
            RecordHeld(fd, path);
            return true;
        }
        if (errno != EEXIST) {
            RecordHeld(fd, {});
            return true;  // the folder refuses us: flock() still holds the port
        }
        const pid_t pid = PidInLockFile(path);
        if (IsRunning(pid)) {
            if (holder) *holder = Describe(pid);
            fd_ = -1;
            return false;
        }
        // Left behind by a process that has ended (or cut short before it held an id).
        ::unlink(path.c_str());
    }
    if (holder) holder->clear();
    fd_ = -1;
    return false;
}

void PortLock::Release() {
    if (fd_ >= 0) ForgetHeld(fd_);
    fd_ = -1;
    if (lockFile_.empty()) return;
    if (PidInLockFile(lockFile_) == ::getpid()) ::unlink(lockFile_.c_str());
    lockFile_.clear();
}

}  // namespace kelvane::serial::posix

namespace kelvane::serial {

void ReleaseHeldPortNow() noexcept {
    const int fd = posix::heldFd;
    if (fd < 0) return;
    ::ioctl(fd, TIOCNXCL);
    if (posix::heldLockFile[0] != '\0') ::unlink(posix::heldLockFile);
}

}  // namespace kelvane::serial
