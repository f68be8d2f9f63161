#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

// The holder writes its process number into the lock file, for the message of the next run.
std::string holderOf(int fd) {
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return {};
    long pid = 0;
    for (ssize_t k = 0; k < n && text[k] >= '0' && text[k] <= '9'; ++k) pid = pid * 10 + (text[k] - '0');
    return pid > 0 ? "process " + std::to_string(pid) : std::string{};
}

// A lock that the kernel cannot keep on this file system.
bool noLocksHere(int cause) { return cause == ENOLCK || cause == EOPNOTSUPP || cause == EINVAL; }

bool sameFile(int fd, const std::string& path) {
    struct stat opened {}, named {};
    return ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

// The file itself, locked; -1 when there is no plain file to hold (`state` NoLocks) or another
// run holds it (Busy).
int lockItself(const std::string& file, FileLockState& state) {
    state = FileLockState::NoLocks;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            state = FileLockState::Held;
            return fd;
        }
        if (errno == EWOULDBLOCK) state = FileLockState::Busy;
    }
    ::close(fd);
    return -1;
}

// The lock file beside it: its descriptor, or -1 with the state and its detail.
int lockFileOf(const std::string& lockPath, FileLockState& state, std::string& detail) {
    // A holder removes the lock file as it lets go: a lock taken on a file that was removed in
    // the meantime holds nothing, and is taken again on the new one.
    constexpr int Tries = 5;
    for (int attempt = 0; attempt < Tries; ++attempt) {
        const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            detail = lockPath + ": " + std::strerror(errno);
            state = FileLockState::Failed;
            return -1;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int cause = errno;
            if (cause == EWOULDBLOCK) detail = holderOf(fd);
            else detail = lockPath + ": cannot lock: " + std::strerror(cause);
            ::close(fd);
            state = cause == EWOULDBLOCK ? FileLockState::Busy
                    : noLocksHere(cause) ? FileLockState::NoLocks
                                         : FileLockState::Failed;
            return -1;
        }
        if (!sameFile(fd, lockPath)) {
            ::close(fd);
            continue;
        }
        const std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
            // The number is only for messages: the lock holds without it.
        }
        state = FileLockState::Held;
        return fd;
    }
    detail = lockPath + ": cannot lock: it keeps being replaced";
    state = FileLockState::Failed;
    return -1;
}

void closeHeld(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

FileLockState FileLock::take(const std::string& file, std::string& detail) {
    // A reader that looks holds a lock for an instant: only one still busy after a moment counts.
    constexpr int Looks = 10;
    constexpr auto Pause = std::chrono::milliseconds(5);
    FileLockState state = takeOnce(file, detail);
    for (int look = 1; look < Looks && state == FileLockState::Busy; ++look) {
        std::this_thread::sleep_for(Pause);
        state = takeOnce(file, detail);
    }
    return state;
}

FileLockState FileLock::takeOnce(const std::string& file, std::string& detail) {
    release();
    detail.clear();
    FileLockState byName = FileLockState::Failed;
    fd_ = lockFileOf(file + ".lock", byName, detail);
    if (byName == FileLockState::Busy) return byName;
    if (fd_ >= 0) path_ = file + ".lock";
    FileLockState itself = FileLockState::NoLocks;
    foundFd_ = lockItself(file, itself);
    if (itself == FileLockState::Busy) {
        // Held under another name: the holder's number is in its own lock file.
        release();
        detail.clear();
        return itself;
    }
    // Without a lock file the file itself holds the design against other runs, if there is one.
    if (byName == FileLockState::Failed && itself == FileLockState::Held) return itself;
    return byName;
}

void FileLock::holdReplaced(const std::string& file) {
    FileLockState state = FileLockState::NoLocks;
    const int fd = lockItself(file, state);
    if (fd < 0) return;
    closeHeld(savedFd_);
    savedFd_ = fd;
}

void FileLock::release() {
    closeHeld(foundFd_);
    closeHeld(savedFd_);
    if (fd_ < 0) return;
    ::unlink(path_.c_str());
    closeHeld(fd_);
    path_.clear();
}

bool fileLockHeld(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}
