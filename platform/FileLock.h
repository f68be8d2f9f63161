// A file held by one run of the program at a time, by two exclusive flock(2) locks: one on a lock
// file of its own beside it, FILE.lock (the file is replaced at every save, so the lock on its
// name needs a file that stays), and one on the file itself, its device and inode, so that
// another name of the same file (a hard link) is held with it, and so is a file whose lock file
// cannot be made. The kernel releases both when the process ends, however it ends, so a run that
// crashed never blocks the next; a lock file such a run leaves behind is simply taken over.
#pragma once

#include <string>

enum class FileLockState {
    Held,     // held until the FileLock is released or goes
    Busy,     // another run holds it
    NoLocks,  // the file system keeps no locks: nobody can hold one there
    Failed,   // the lock file cannot be made or locked (a read-only folder), and there is no file
              // to hold instead; the detail says why
};

class FileLock {
   public:
    FileLock() = default;
    ~FileLock() { release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes both locks of `file` (a path whose symbolic links are followed already). A lock
    // found busy is tried again for a moment, since fileLockHeld() holds one for an instant.
    // On Busy `detail` names the holder ("process 1234") when it can be told, on Failed it says
    // why ("PATH: reason").
    FileLockState take(const std::string& file, std::string& detail);
    // After a save replaced the file: the new one is held as well (the one found at the start
    // stays held, for its other names).
    void holdReplaced(const std::string& file);
    // Removes the lock file while still holding it, then lets go.
    void release();

   private:
    FileLockState takeOnce(const std::string& file, std::string& detail);
    int fd_ = -1;  // the lock file
    std::string path_;
    int foundFd_ = -1;  // the file as the run found it
    int savedFd_ = -1;  // the file as the run last saved it
};

// Whether a run holds the file that `file` names now (through its links), told without keeping
// any lock: a shared lock on the file itself is tried for an instant. A run holds the file it
// found from its start and each one it saves from that save on. For a program that only reads.
bool fileLockHeld(const std::string& file);
