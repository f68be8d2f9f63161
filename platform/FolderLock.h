// A lock on a folder as a whole, taken with flock(2) on the folder itself (there is no lock
// file): the device library's two files are changed only under an exclusive lock (the library
// tool) and read as a pair under a shared one (the program's lookup), so that a reader never
// pairs an index with a data file of another change.
#pragma once

#include <chrono>
#include <string>

enum class FolderLockKind { Shared, Exclusive };

enum class FolderLockState {
    Held,         // held until the FolderLock is released or goes
    Busy,         // another holder's lock conflicts, and stayed for the whole wait
    NoLocks,      // the folder's file system keeps no locks: nobody can hold one there
    Failed,       // the folder cannot be opened or locked; the error says why
};

class FolderLock {
   public:
    FolderLock() = default;
    ~FolderLock() { release(); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock, trying again for up to `patience` while another holder's lock conflicts.
    // On Failed `error` says why ("FOLDER: reason").
    FolderLockState take(const std::string& folder, FolderLockKind kind, std::chrono::milliseconds patience,
                         std::string& error);
    void release();  // closing the folder releases the lock

   private:
    int fd_ = -1;
};
