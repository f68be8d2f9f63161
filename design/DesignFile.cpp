#include "design/DesignFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>

#include "design/DesignFormat.h"
#include "design/FileWriting.h"

bool (*designSaveFault)(SaveStep step) = nullptr;

namespace fileio {

constexpr mode_t NewFileMode = 0666;  // less the umask, as any new file

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string failure(const std::string& path, const char* what) {
    return path + ": " + what + ": " + std::strerror(errno);
}

bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(size_t(n));
    }
    return true;
}

void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string followLinks(std::string path) {
    constexpr int MaxHops = 40;  // as the kernel's own limit
    for (int hop = 0; hop < MaxHops; ++hop) {
        char target[4096];
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
        if (n <= 0 || size_t(n) >= sizeof target) return path;
        const std::string next(target, size_t(n));
        path = next[0] == '/' ? next : folderOf(path) + "/" + next;
    }
    return path;
}

mode_t modeForNewFile(const std::string& path) {
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0) return existing.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return NewFileMode & ~mask;
}

}  // namespace fileio

using namespace fileio;

namespace {

bool stoppedAt(SaveStep step) { return designSaveFault && designSaveFault(step); }

std::string baseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

constexpr std::string_view SavingSuffix = ".saving-";
constexpr size_t MkstempLetters = 6;  // the XXXXXX that mkstemp fills

// Creates and locks a temporary file beside `path`; -1 when none can be made. The lock tells
// any run that cleans up leftovers that this one is alive. A run cleaning up may have taken it
// in the instant before: then the file is gone (no links left) and a new one is made.
int createLockedTemporary(const std::string& path, std::string& temporary) {
    for (;;) {
        temporary = path + std::string(SavingSuffix) + std::string(MkstempLetters, 'X');
        const int fd = ::mkstemp(temporary.data());
        if (fd < 0) return -1;
        struct stat info {};
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &info) == 0 && info.st_nlink > 0) return fd;
        ::close(fd);
    }
}

}  // namespace

namespace {

// Every save: `fill` writes the temporary's bytes, which are flushed and renamed over the file
// that `named` names.
bool replaceFile(const std::string& named, const std::function<bool(int fd)>& fill, std::string& problem,
                 const std::function<void()>& beforeReplacing) {
    const std::string path = followLinks(named);
    std::string temporary;
    const int fd = createLockedTemporary(path, temporary);
    if (fd < 0) {
        problem = failure(named, "cannot create a file beside it");
        return false;
    }
    const auto fail = [&](const char* what) {
        problem = failure(named, what);
        ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    };
    // A save stopped as by a crash: the temporary file stays, the design is untouched.
    const auto stop = [&] {
        ::close(fd);
        problem = "stopped";
        return false;
    };
    if (!fill(fd)) return fail("cannot write");
    if (stoppedAt(SaveStep::TempWritten)) return stop();
    if (::fchmod(fd, modeForNewFile(path)) != 0) return fail("cannot set the mode");
    if (::fsync(fd) != 0) return fail("cannot flush to the disk");
    if (stoppedAt(SaveStep::TempSynced)) return stop();
    if (beforeReplacing) beforeReplacing();
    if (stoppedAt(SaveStep::BeforeRename)) return stop();
    // Renamed while still locked, so that no cleanup can take it between the two; the text is
    // on the disk already, so closing it afterwards can lose nothing.
    if (::rename(temporary.c_str(), path.c_str()) != 0) return fail("cannot replace");
    ::close(fd);
    if (stoppedAt(SaveStep::Replaced)) {
        problem = "stopped";
        return false;
    }
    syncFolder(folderOf(path));
    return true;
}

}  // namespace

bool saveDesignText(const std::string& named, std::string_view text, std::string& problem,
                    const std::function<void()>& beforeReplacing) {
    return replaceFile(named, [&](int fd) { return writeAll(fd, text); }, problem, beforeReplacing);
}

bool keepPreviousVersion(const std::string& named, const std::string& previous, std::string& problem) {
    const std::string path = followLinks(named);
    const int source = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (source < 0 && errno == ENOENT) return true;
    if (source < 0) {
        problem = failure(named, "cannot read");
        return false;
    }
    struct stat info {};
    bool kept = ::fstat(source, &info) == 0 && !S_ISREG(info.st_mode);  // nothing a design could be
    if (!kept) {
        // The previous one it replaces goes first: a crash in between leaves the file itself.
        if (::unlink(previous.c_str()) != 0 && errno != ENOENT) {
            problem = failure(previous, "cannot replace");
        } else if (::link(path.c_str(), previous.c_str()) == 0) {
            syncFolder(folderOf(previous));
            kept = true;
        } else {
            // A file system without hard links: a copy, written as every save is.
            char buffer[1 << 14];
            const auto copy = [&](int fd) {
                for (;;) {
                    const ssize_t n = ::read(source, buffer, sizeof buffer);
                    if (n < 0 && errno == EINTR) continue;
                    if (n <= 0) return n == 0;
                    if (!writeAll(fd, std::string_view(buffer, size_t(n)))) return false;
                }
            };
            kept = replaceFile(previous, copy, problem, nullptr);
        }
    }
    ::close(source);
    return kept;
}

void removeSaveLeftovers(const std::string& named) {
    const std::string path = followLinks(named);
    const std::string prefix = baseName(path) + std::string(SavingSuffix);
    const std::string folder = folderOf(path);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() != prefix.size() + MkstempLetters || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string leftover = folder + "/" + name;
        const int fd = ::open(leftover.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        // A save still under way holds the lock: its temporary stays.
        struct stat held {
        }, named_{};
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::lstat(leftover.c_str(), &named_) == 0 && named_.st_ino == held.st_ino &&
            named_.st_dev == held.st_dev)
            ::unlink(leftover.c_str());
        ::close(fd);
    }
    ::closedir(dir);
}

std::optional<std::string> readPlainFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    std::string text;
    bool whole = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    char buffer[1 << 14];
    while (whole) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || text.size() + size_t(n) > MaxDesignBytes) whole = false;
        if (n <= 0) break;
        text.append(buffer, size_t(n));
    }
    ::close(fd);
    if (!whole) return std::nullopt;
    return text;
}

DesignFileReading readDesignFile(const std::string& path) {
    DesignFileReading reading;
    const auto refuse = [&](const std::string& message) {
        reading.status = DesignFileReading::Status::Refused;
        reading.message = message;
        return reading;
    };
    // Not blocking: a named pipe is refused below instead of waiting for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return reading;  // Missing: created at the first save
        return refuse(failure(path, "cannot read"));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return refuse(path + ": not a design file (not a plain file)");
    }
    std::string text;
    char buffer[1 << 14];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const std::string message = failure(path, "cannot read");
            ::close(fd);
            return refuse(message);
        }
        if (n == 0) break;
        text.append(buffer, size_t(n));
        if (text.size() > MaxDesignBytes) break;  // the reader refuses it; no need for the rest
    }
    ::close(fd);
    const DesignReading design = readDesign(text);
    if (!design.ok) return refuse(path + ":" + std::to_string(design.line) + ": " + design.problem);
    reading.status = DesignFileReading::Status::Loaded;
    reading.design = design.design;
    reading.text = std::move(text);
    return reading;
}

std::string designFileTarget(const std::string& path) {
    return followLinks(path);
}

namespace {

// Renames `path` to PATH.WORD-YYYYMMDD-HHMMSS (with -2, -3... when taken).
std::string moveAside(const std::string& path, const char* word, std::string& problem) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path + "." + word + "-" + stamp;
    for (int n = 1; n < 100; ++n) {
        const std::string aside = n == 1 ? base : base + "-" + std::to_string(n);
        struct stat taken {};
        if (::lstat(aside.c_str(), &taken) == 0) continue;
        if (::rename(path.c_str(), aside.c_str()) == 0) return aside;
        problem = failure(path, "cannot move it aside");
        return {};
    }
    problem = path + ": cannot move it aside: too many earlier ones";
    return {};
}

}  // namespace

std::string moveDesignAside(const std::string& path, std::string& problem) {
    return moveAside(path, "bad", problem);
}

std::string moveChangedDesignAside(const std::string& path, std::string& problem) {
    return moveAside(followLinks(path), "changed", problem);
}
