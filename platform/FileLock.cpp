#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

bool sameFile(int fd, const std::string& path) {
    struct stat opened {}, named {};
    return ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

}  // namespace

FileLockState FileLock::take(const std::string& lockPath, std::string& detail) {
    release();
    detail.clear();
    // A holder removes the lock file as it lets go: a lock taken on a file that was removed in
    // the meantime holds nothing, and is taken again on the new one.
    constexpr int Tries = 5;
    for (int attempt = 0; attempt < Tries; ++attempt) {
        const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            detail = lockPath + ": " + std::strerror(errno);
            return FileLockState::Failed;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int cause = errno;
            if (cause == EWOULDBLOCK) detail = holderOf(fd);
            else detail = lockPath + ": cannot lock: " + std::strerror(cause);
            ::close(fd);
            if (cause == EWOULDBLOCK) return FileLockState::Busy;
            if (cause == ENOLCK || cause == EOPNOTSUPP || cause == EINVAL) return FileLockState::NoLocks;
            return FileLockState::Failed;
        }
        if (!sameFile(fd, lockPath)) {
            ::close(fd);
            continue;
        }
        const std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
            // The number is only for messages: the lock holds without it.
        }
        fd_ = fd;
        path_ = lockPath;
        return FileLockState::Held;
    }
    detail = lockPath + ": cannot lock: it keeps being replaced";
    return FileLockState::Failed;
}

void FileLock::release() {
    if (fd_ < 0) return;
    ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
    path_.clear();
}
