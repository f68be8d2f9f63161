// Where an export goes. A new name or a plain file is written beside itself and renamed over it,
// so that no partial output is ever seen; a pipe, a FIFO or a device is written as the stream it
// is. A design file is never replaced by anything but a design, and the design being exported is
// never replaced at all. The temporary file is locked while it is written: a later run removes
// the temporaries of its output that no live run holds, and SIGINT, SIGTERM and SIGHUP remove
// the one being written before the tool ends.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "design/DesignFile.h"
#include "design/DesignFormat.h"
#include "design/FileWriting.h"
#include "export/Output.h"

namespace {

using namespace fileio;

constexpr std::string_view SavingSuffix = ".saving-";
constexpr size_t MkstempLetters = 6;  // the XXXXXX that mkstemp fills
// Enough of a file to hold a design's first line: its mark, "# zmatch design N" and any spaces
// after it.
constexpr size_t DesignHeadBytes = 4096;

// Whether the file is a zmatch design as the design reader recognises one: by its first line,
// also after a byte-order mark and also of a newer version than this program reads.
bool startsAsDesign(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    std::string head(DesignHeadBytes, '\0');
    size_t got = 0;
    while (got < head.size() && std::string_view(head.data(), got).find('\n') == std::string_view::npos) {
        const ssize_t n = ::read(fd, head.data() + got, head.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
    }
    ::close(fd);
    head.resize(got);
    return declaredDesignVersion(head) != 0;
}

// ---- The temporary file and the signals that end the tool ----

// The temporary being written, for the signal handler: a fixed buffer, read only while `armed`.
char temporaryPath[PATH_MAX + 32];
volatile sig_atomic_t armed = 0;
constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void removeTemporaryAndEnd(int signal) {
    if (armed) ::unlink(temporaryPath);  // async-signal-safe
    // SA_RESETHAND has restored the default action: raised again, the signal ends the tool as
    // it would have without this handler, once the handler returns.
    ::raise(signal);
}

void installSignalHandlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (int signal : EndingSignals) {
        struct sigaction current {};
        // A signal ignored by whoever started the tool (nohup) stays ignored.
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = removeTemporaryAndEnd;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        for (int other : EndingSignals) sigaddset(&action.sa_mask, other);
        ::sigaction(signal, &action, nullptr);
    }
}

// Holds the ending signals back while the handler's path changes.
struct SignalsHeld {
    sigset_t before{};
    SignalsHeld() {
        sigset_t ending;
        sigemptyset(&ending);
        for (int signal : EndingSignals) sigaddset(&ending, signal);
        ::sigprocmask(SIG_BLOCK, &ending, &before);
    }
    ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &before, nullptr); }
};

void arm(const std::string& path) {
    SignalsHeld held;
    std::snprintf(temporaryPath, sizeof temporaryPath, "%s", path.c_str());
    armed = 1;
}

// Creates, locks and arms a temporary beside `path`; -1 when none can be made.
int createTemporary(const std::string& path, std::string& temporary) {
    installSignalHandlers();
    if (path.size() + SavingSuffix.size() + MkstempLetters >= sizeof temporaryPath) {
        errno = ENAMETOOLONG;
        return -1;
    }
    for (;;) {
        temporary = path + std::string(SavingSuffix) + std::string(MkstempLetters, 'X');
        SignalsHeld held;
        const int fd = ::mkstemp(temporary.data());
        if (fd < 0) return -1;
        // The lock tells a later run that this temporary is alive. A run cleaning up may have
        // taken it in the instant before: then the file is gone (no links left) and a new one
        // is made.
        struct stat info {};
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &info) == 0 && info.st_nlink > 0) {
            arm(temporary);
            return fd;
        }
        ::close(fd);
    }
}

bool writeReplacing(const std::string& named, std::string_view text, std::string& problem) {
    const std::string path = followLinks(named);
    removeSaveLeftovers(path);
    std::string temporary;
    const int fd = createTemporary(path, temporary);
    if (fd < 0) {
        problem = failure(named, "cannot create a file beside it");
        return false;
    }
    const auto fail = [&](const char* what) {
        problem = failure(named, what);
        {
            SignalsHeld held;
            ::unlink(temporary.c_str());
            armed = 0;
        }
        ::close(fd);
        return false;
    };
    if (!writeAll(fd, text)) return fail("cannot write");
    if (::fchmod(fd, modeForNewFile(path)) != 0) return fail("cannot set the mode");
    if (::fsync(fd) != 0) return fail("cannot flush to the disk");
    // Renamed while still locked, so no cleanup can take it between the two.
    {
        SignalsHeld held;
        if (::rename(temporary.c_str(), path.c_str()) != 0) return fail("cannot replace");
        armed = 0;
    }
    ::close(fd);
    syncFolder(folderOf(path));
    return true;
}

bool writeStream(const std::string& path, std::string_view text, std::string& problem) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        problem = failure(path, "cannot open");
        return false;
    }
    const bool written = writeAll(fd, text);
    if (!written) problem = failure(path, "cannot write");
    ::close(fd);
    return written;
}

}  // namespace

bool writeOutput(const std::string& path, std::string_view text, std::string& problem,
                 const OutputRules& rules) {
    if (path.empty()) {
        std::cout.write(text.data(), std::streamsize(text.size()));
        std::cout.flush();
        if (!std::cout) problem = "cannot write to standard output";
        return bool(std::cout);
    }
    struct stat target {};
    if (::stat(path.c_str(), &target) != 0) return writeReplacing(path, text, problem);
    struct stat input {};
    if (!rules.input.empty() && ::stat(rules.input.c_str(), &input) == 0 && input.st_dev == target.st_dev &&
        input.st_ino == target.st_ino) {
        problem = path + ": is the design being exported; it is not written over";
        return false;
    }
    if (S_ISDIR(target.st_mode)) {
        problem = path + ": is a folder";
        return false;
    }
    if (!S_ISREG(target.st_mode)) return writeStream(path, text, problem);
    if (!rules.design && startsAsDesign(path)) {
        problem = path + ": is a zmatch design; it is only written over with a design (give another name)";
        return false;
    }
    return writeReplacing(path, text, problem);
}
