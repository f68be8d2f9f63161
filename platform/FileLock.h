// A file held by one run of the program at a time: an exclusive flock(2) on a lock file of its
// own beside it (the file itself is replaced at every save, so it cannot carry the lock). The
// kernel releases the lock when the process ends, however it ends, so a run that crashed never
// blocks the next; a lock file such a run leaves behind is simply taken over.
#pragma once

#include <string>

enum class FileLockState {
    Held,     // held until the FileLock is released or goes
    Busy,     // another run holds it
    NoLocks,  // the file system keeps no locks: nobody can hold one there
    Failed,   // the lock file cannot be made or locked (a read-only folder); the detail says why
};

class FileLock {
   public:
    FileLock() = default;
    ~FileLock() { release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock on `lockPath` without waiting. On Busy `detail` names the holder
    // ("process 1234") when it can be told, on Failed it says why ("PATH: reason").
    FileLockState take(const std::string& lockPath, std::string& detail);
    // Removes the lock file while still holding it, then lets go.
    void release();

   private:
    int fd_ = -1;
    std::string path_;
};
