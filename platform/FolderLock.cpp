/*
 * Holds a flock on an open descriptor of the folder itself, shared or exclusive, repeating a
 * non-blocking attempt until a deadline set by the patience passes; the descriptor is the lock, so
 * releasing it means closing it.
 */
#include "platform/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace {
// Between two tries while another holder's lock conflicts.
constexpr std::chrono::milliseconds RetryPause{10};
}  // namespace

FolderLockState FolderLock::take(const std::string& folder, FolderLockKind kind, std::chrono::milliseconds patience,
                                 std::string& error) {
    // Any lock this object already holds is dropped first, so a second take replaces the first
    // instead of leaking its descriptor.
    release();
    error.clear();
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
        error.append(folder).append(": ").append(std::strerror(errno));
        return FolderLockState::Failed;
    }
    const int operation = (kind == FolderLockKind::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (true) {
        if (::flock(fd_, operation) == 0) return FolderLockState::Held;
        const int cause = errno;
        // These errors mean the folder's file system keeps no locks; the folder is closed again
        // before NoLocks is returned.
        if (cause == ENOLCK || cause == EOPNOTSUPP || cause == EINVAL) {
            release();
            return FolderLockState::NoLocks;
        }
        if (cause != EWOULDBLOCK && cause != EINTR) {
            error.append(folder).append(": cannot lock: ").append(std::strerror(cause));
            release();
            return FolderLockState::Failed;
        }
        // EINTR skips both this deadline test and the pause, so an interrupted call is retried at
        // once; with zero patience a conflict answers Busy after the first try.
        if (cause == EWOULDBLOCK && std::chrono::steady_clock::now() >= deadline) {
            release();
            return FolderLockState::Busy;
        }
        if (cause == EWOULDBLOCK) std::this_thread::sleep_for(RetryPause);
    }
}

void FolderLock::release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}
