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
#include <vector>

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

// ---- The temporary files and the signals that end the tool ----

// The temporaries being written, for the signal handler: fixed buffers, each read only while
// its slot is armed.
char temporaryPaths[MaxOutputsTogether][PATH_MAX + 32];
volatile sig_atomic_t armed[MaxOutputsTogether] = {};
constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void removeTemporaryAndEnd(int signal) {
    for (size_t k = 0; k < MaxOutputsTogether; ++k)
        if (armed[k]) ::unlink(temporaryPaths[k]);  // async-signal-safe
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

// Holds the ending signals back while the handler's paths change.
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

// Creates, locks and arms a temporary beside `path` in the handler's slot `slot`; -1 when none
// can be made.
int createTemporary(const std::string& path, size_t slot, std::string& temporary) {
    installSignalHandlers();
    if (path.size() + SavingSuffix.size() + MkstempLetters >= sizeof temporaryPaths[slot]) {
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
            std::snprintf(temporaryPaths[slot], sizeof temporaryPaths[slot], "%s", temporary.c_str());
            armed[slot] = 1;
            return fd;
        }
        ::close(fd);
    }
}

// How one output is written: to standard output, as a stream (a FIFO, a device), or through a
// temporary beside it that is renamed over it once every output is ready.
struct Staged {
    enum class Way { StandardOutput, Stream, Replace } way = Way::StandardOutput;
    std::string named, path, temporary;
    int fd = -1;
    size_t slot = 0;
};

// Removes a staged temporary that is not to be renamed.
void discard(Staged& s) {
    if (s.fd < 0) return;
    {
        SignalsHeld held;
        ::unlink(s.temporary.c_str());
        armed[s.slot] = 0;
    }
    ::close(s.fd);
    s.fd = -1;
}

// Writes the text into a new temporary beside the output, flushed to the disk and still locked.
bool stageReplacing(Staged& s, std::string_view text, std::string& problem) {
    s.path = followLinks(s.named);
    removeSaveLeftovers(s.path);
    s.fd = createTemporary(s.path, s.slot, s.temporary);
    if (s.fd < 0) {
        problem = failure(s.named, "cannot create a file beside it");
        return false;
    }
    const char* what = !writeAll(s.fd, text)                             ? "cannot write"
                       : ::fchmod(s.fd, modeForNewFile(s.path)) != 0     ? "cannot set the mode"
                       : ::fsync(s.fd) != 0                              ? "cannot flush to the disk"
                                                                         : nullptr;
    if (!what) return true;
    problem = failure(s.named, what);
    discard(s);
    return false;
}

// Renames a staged temporary over its output, still locked so that no cleanup can take it
// between the two.
bool commitReplacing(Staged& s, std::string& problem) {
    {
        SignalsHeld held;
        if (::rename(s.temporary.c_str(), s.path.c_str()) != 0) {
            problem = failure(s.named, "cannot replace");
            ::unlink(s.temporary.c_str());
            armed[s.slot] = 0;
            ::close(s.fd);
            s.fd = -1;
            return false;
        }
        armed[s.slot] = 0;
    }
    ::close(s.fd);
    s.fd = -1;
    syncFolder(folderOf(s.path));
    return true;
}

bool writeStream(const std::string& path, std::string_view text, std::string& problem) {
    if (path.empty()) {
        std::cout.write(text.data(), std::streamsize(text.size()));
        std::cout.flush();
        if (!std::cout) problem = "cannot write to standard output";
        return bool(std::cout);
    }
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

// How the output is to be written, or why it is refused; nothing is written yet.
bool chooseWay(const Output& output, Staged& s, std::string& problem) {
    const std::string& path = output.path;
    s.named = path;
    if (path.empty()) {
        s.way = Staged::Way::StandardOutput;
        return true;
    }
    s.way = Staged::Way::Replace;
    struct stat target {};
    if (::stat(path.c_str(), &target) != 0) return true;
    struct stat input {};
    const OutputRules& rules = output.rules;
    if (!rules.input.empty() && ::stat(rules.input.c_str(), &input) == 0 && input.st_dev == target.st_dev &&
        input.st_ino == target.st_ino) {
        problem = path + ": is the design being exported; it is not written over";
        return false;
    }
    if (S_ISDIR(target.st_mode)) {
        problem = path + ": is a folder";
        return false;
    }
    if (!S_ISREG(target.st_mode)) {
        s.way = Staged::Way::Stream;
        return true;
    }
    if (!rules.design && startsAsDesign(path)) {
        problem = path + ": is a zmatch design; it is only written over with a design (give another name)";
        return false;
    }
    return true;
}

}  // namespace

bool writeOutputs(std::span<const Output> outputs, std::string& problem) {
    if (outputs.size() > MaxOutputsTogether) {
        problem = "too many outputs at once";
        return false;
    }
    std::vector<Staged> staged(outputs.size());
    for (size_t k = 0; k < outputs.size(); ++k) {
        staged[k].slot = k;
        if (!chooseWay(outputs[k], staged[k], problem)) return false;
        for (size_t j = 0; j < k; ++j)
            if (!staged[k].named.empty() && followLinks(staged[j].named) == followLinks(staged[k].named)) {
                problem = staged[k].named + ": is named for two outputs";
                return false;
            }
    }
    const auto discardAll = [&] {
        for (Staged& s : staged) discard(s);
        return false;
    };
    for (size_t k = 0; k < outputs.size(); ++k)
        if (staged[k].way == Staged::Way::Replace && !stageReplacing(staged[k], outputs[k].text, problem))
            return discardAll();
    // A stream cannot be taken back: streams go once every file is ready to be renamed.
    for (size_t k = 0; k < outputs.size(); ++k)
        if (staged[k].way != Staged::Way::Replace && !writeStream(staged[k].named, outputs[k].text, problem))
            return discardAll();
    bool committed = true;
    for (Staged& s : staged)
        if (s.way == Staged::Way::Replace && committed) committed = commitReplacing(s, problem);
    discardAll();  // what a failed rename left behind
    return committed;
}

bool writeOutput(const std::string& path, std::string_view text, std::string& problem,
                 const OutputRules& rules) {
    const Output output{path, text, rules};
    return writeOutputs({&output, 1}, problem);
}
