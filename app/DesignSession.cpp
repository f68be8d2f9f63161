#include "app/DesignSession.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <vector>

#include "app/MainLoop.h"
#include "design/DesignCircuit.h"
#include "design/DesignFile.h"
#include "design/DesignFormat.h"
#include "entry/ImpedanceEntry.h"
#include "model/Circuit.h"
#include "platform/FileLock.h"
#include "platform/Graphics.h"
#include "platform/Paths.h"
#include "platform/Program.h"

namespace {

using Clock = std::chrono::steady_clock;

// The step sizes, which follow from the step digits a design keeps.
struct StepDigit {
    int16_t DesignTuning::*digit;
    double MainScreenState::*step;
};
constexpr StepDigit StepDigits[] = {
    {&DesignTuning::firstStepDigit, &MainScreenState::firstStep},
    {&DesignTuning::secondStepDigit, &MainScreenState::secondStep},
    {&DesignTuning::zoStepDigit, &MainScreenState::zoStep},
    {&DesignTuning::qStepDigit, &MainScreenState::qStep},
    {&DesignTuning::rlStepDigit, &MainScreenState::rlStep},
};

// ---------------------------------------------------------------------------------------------
// The session's file: what it holds, what waits to be written, and how often.

// A file as the disk holds it: another program's write or replacement changes one of these.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    time_t modifiedSeconds = 0;
    long modifiedNanoseconds = 0;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity identityOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};
    return {true, info.st_dev, info.st_ino, info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

struct Autosave {
    std::string path;
    bool isAutosave = false;                   // its folders are made at the first save
    std::string previousPath;                  // a new design in the autosave: where the file it
                                               // replaces is kept, at its first save ("": kept)
    FileIdentity known;                        // the file as this run last read or wrote it,
    std::optional<std::string> knownText;      // and its bytes (none: no file, or too long for a design)
    std::string notice;                        // a note that stays in the title ("": none)
    std::string writtenText;                   // what the file holds, as this program writes it
    std::string pendingText;                   // a completed change not yet written ("": none)
    bool steppingPending = false;              // CONT steps since the last saving point
    MainScreenState lastState;                 // the tuning state at the last saving point
    Clock::time_point lastWrite;
    std::string failure;                       // why the last save failed; "" when it succeeded
    bool failureReported = false;
    int saves = 0;
};
Autosave autosave;
FileLock designLock;  // held for the whole run, so that no other run saves over this one's work

// The folder of the autosaves, made when missing; false with `problem` saying why it cannot be.
bool makeStateFolder(std::string& problem) {
    const std::string folder = userStateFolder();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!error) return true;
    problem = folder + ": cannot make the folder: " + error.message();
    return false;
}

bool saveIsDue() {
    return Clock::now() - autosave.lastWrite >= std::chrono::duration<double>(SavingInterval);
}

// A failed save is said on stderr once, and in the window's title until a save succeeds: a
// program started from the desktop has no terminal to read.
void saveFailed(const std::string& problem) {
    autosave.failure = problem;
    setWindowTitle((std::string(ProgramName) + ": the design is not being saved: " + problem).c_str());
    if (autosave.failureReported) return;
    autosave.failureReported = true;
    std::fprintf(stderr, "zmatch: the design is not saved: %s\n", problem.c_str());
}

// The window's title while no save is failing: the program's name, and the standing note.
void showTitle() {
    const std::string title = autosave.notice.empty() ? ProgramName : std::string(ProgramName) + ": " + autosave.notice;
    setWindowTitle(title.c_str());
}

void saveSucceeded() {
    if (!autosave.failure.empty()) showTitle();
    autosave.failure.clear();
    autosave.failureReported = false;
    ++autosave.saves;
}

// The previous run's autosave is kept beside the new one, whatever it holds, at the first save
// that replaces it: once the new design is on the disk and before it takes the old one's name, so
// that a crash at any instant leaves the old one under one name or the other. A run that never
// saves leaves both files as they were.
void keepPreviousAutosave() {
    std::string problem;
    if (!keepPreviousVersion(autosave.path, autosave.previousPath, problem))
        std::fprintf(stderr, "zmatch: cannot keep the previous autosave: %s\n", problem.c_str());
    autosave.previousPath.clear();
}

// A file that another program changed since this run last read or wrote it is never replaced
// unseen: that version is moved aside under a name that says so, and the title says where.
// Answers false when it cannot be moved, and then nothing is written.
bool keepOtherVersion() {
    const FileIdentity now = identityOf(autosave.path);
    if (!now.exists) return true;
    // An edit in place can keep the size and put the time back: the bytes tell (a design is small).
    if (now == autosave.known && (!autosave.knownText || readPlainFile(autosave.path) == autosave.knownText))
        return true;
    std::string problem;
    const std::string aside = moveChangedDesignAside(autosave.path, problem);
    if (aside.empty()) {
        saveFailed("it was changed by another program, and that version cannot be kept: " + problem);
        return false;
    }
    std::fprintf(stderr, "zmatch: %s was changed by another program; that version is kept as %s\n",
                 autosave.path.c_str(), aside.c_str());
    autosave.notice = "the file was changed by another program; that version is kept as " +
                      aside.substr(aside.rfind('/') + 1);
    if (autosave.failure.empty()) showTitle();
    return true;
}

void writePending() {
    const std::string text = std::move(autosave.pendingText);
    autosave.pendingText.clear();
    if (text.empty() || text == autosave.writtenText) return;
    // Never write what the next start could not read back.
    const DesignReading check = readDesign(text);
    if (!check.ok) {
        saveFailed("line " + std::to_string(check.line) + ": " + check.problem);
        return;
    }
    // A failing disk is tried again a second later, at the next change or poll.
    autosave.lastWrite = Clock::now();
    if (autosave.isAutosave) {
        std::string problem;
        if (!makeStateFolder(problem)) {
            autosave.pendingText = text;
            saveFailed(problem);
            return;
        }
    }
    if (!keepOtherVersion()) {
        autosave.pendingText = text;
        return;
    }
    std::string problem;
    const auto keepPrevious = autosave.previousPath.empty() ? std::function<void()>() : keepPreviousAutosave;
    if (!saveDesignText(autosave.path, text, problem, keepPrevious)) {
        autosave.pendingText = text;
        saveFailed(problem);
        return;
    }
    autosave.writtenText = text;
    autosave.known = identityOf(autosave.path);
    autosave.knownText = text;
    designLock.holdReplaced(designFileTarget(autosave.path));
    saveSucceeded();
}

// A design to be written: at once, or (`limited`) when a second has passed since the last write.
void queue(const Design& design, bool limited) {
    autosave.pendingText = writeDesign(design);
    if (!limited || saveIsDue()) writePending();
}

// A completed change on the tuning screen, or a screen left: the circuit is whole.
void saveChanged(const MainScreenState& state) {
    autosave.lastState = state;
    autosave.steppingPending = false;
    if (circuit.frequencyCount == 0) return;  // nothing entered yet
    queue(captureDesign(state), false);
}

// The design is taken from the circuit only when a save falls due, not at every step of a
// CONT repeat.
void saveStepping(const MainScreenState& state) {
    autosave.lastState = state;
    if (circuit.frequencyCount == 0) return;
    autosave.steppingPending = true;
    if (!saveIsDue()) return;
    autosave.steppingPending = false;
    queue(captureDesign(state), false);
}

// A row of the entry table or an element of the editor completed: taken at once, as far as it
// goes, since the circuit may be half-way through the next one when the save falls due.
void saveProgress(const CircuitProgress& progress) {
    if (progress.frequencies <= 0) return;
    autosave.steppingPending = false;
    // Opened again, it shows what leaving the editor would: the first element and the last node.
    MainScreenState state = autosave.lastState;
    state.selectedElement = 1;
    state.selectedNode = int16_t(progress.elements);
    queue(captureDesign(state, progress), true);
}

void saveIfDue() {
    if (!autosave.pendingText.empty() && saveIsDue()) writePending();
}

// A held-back save is due a second after the last write, even when no input comes.
double saveDueIn() {
    if (autosave.pendingText.empty()) return std::numeric_limits<double>::infinity();
    const std::chrono::duration<double> since = Clock::now() - autosave.lastWrite;
    return std::max(0.0, SavingInterval - since.count());
}

// However the program ends (X, the window closed, a signal), or when the page it runs in may be
// closed next, what was completed is written.
void saveClosing() {
    if (autosave.steppingPending) {
        autosave.steppingPending = false;
        autosave.pendingText = writeDesign(captureDesign(autosave.lastState));
    }
    writePending();
}

// The program's last act, however it ends (a lost display ends it at once, without returning):
// the closing save, then the design is let go, its lock file removed.
void closeSession() {
    saveClosing();
    designLock.release();
}

// What a design file that cannot be opened leaves: a status of 2, or (the autosave) a fresh
// start with the unreadable file moved aside.
enum class Opening { Fresh, Opened, Refused };

Opening openDesign(const std::string& path, bool isAutosave, MainScreenState& state) {
    const DesignFileReading reading = readDesignFile(path);
    switch (reading.status) {
        case DesignFileReading::Status::Missing:
            if (isAutosave) std::fprintf(stderr, "zmatch: no autosaved design in %s; starting a new one\n", path.c_str());
            return Opening::Fresh;
        case DesignFileReading::Status::Loaded:
            state = applyDesign(reading.design);
            autosave.writtenText = writeDesign(reading.design);
            autosave.knownText = reading.text;
            return Opening::Opened;
        case DesignFileReading::Status::Refused:
            break;
    }
    std::fprintf(stderr, "zmatch: %s\n", reading.message.c_str());
    if (!isAutosave) {
        std::fprintf(stderr, "zmatch: the design is left as it is\n");
        return Opening::Refused;
    }
    std::string problem;
    const std::string aside = moveDesignAside(path, problem);
    if (aside.empty()) {
        std::fprintf(stderr, "zmatch: %s\n", problem.c_str());
        return Opening::Refused;
    }
    std::fprintf(stderr, "zmatch: moved it to %s; starting a new design\n", aside.c_str());
    return Opening::Fresh;
}

}  // namespace

Design captureDesign(const MainScreenState& s) { return designFromCircuit(s); }

Design captureDesign(const MainScreenState& s, const CircuitProgress& progress) {
    return designFromCircuit(s, progress);
}

MainScreenState applyDesign(const Design& d) {
    putDesignInCircuit(d);
    keepStoredTerminations = d.elementCount == 0;

    MainScreenState s;
    static_cast<DesignTuning&>(s) = d.tuning;
    for (const StepDigit& f : StepDigits) s.*f.step = StepSizes[s.*f.digit];
    return s;
}

int designSavesWritten() { return autosave.saves; }

namespace {

// The locks of one run on a design: its lock file, and the file itself.
FileLockState lockDesign(const std::string& path, std::string& detail) {
    return designLock.take(designFileTarget(path), detail);
}

bool claimed(FileLockState state) { return state == FileLockState::Held || state == FileLockState::NoLocks; }

// The autosave this run keeps its design in, locked: a plain run takes the first one that no
// other run holds, --resume the newest that no other run holds (the one the last run left), or
// without any, the first free one for a new design. Answers its slot, or 0 when there is none
// to take, with `problem` saying why (no folder for them, every one held, or none can be locked);
// `refused` when --resume finds only designs that cannot be opened for that reason.
int claimAutosave(bool resume, bool& refused, std::string& problem) {
    refused = false;
    const std::string folder = userStateFolder();
    if (folder.empty()) {
        problem = "neither XDG_STATE_HOME nor HOME names a folder";
        return 0;
    }
    // The lock files lie beside the autosaves.
    if (!makeStateFolder(problem)) return 0;
    std::string detail, unlockable;
    const auto take = [&](int slot) {
        const FileLockState state = lockDesign(autosavePath(slot), detail);
        if (state == FileLockState::Failed) unlockable = detail;
        return claimed(state);
    };
    if (resume) {
        const std::vector<int> kept = autosavesNewestFirst();
        for (const int slot : kept)
            if (take(slot)) return slot;
        if (!kept.empty()) {
            if (unlockable.empty())
                std::fprintf(stderr, "zmatch: every autosaved design in %s is open in another zmatch run\n", folder.c_str());
            else
                std::fprintf(stderr, "zmatch: the autosaved design cannot be held against other runs: %s\n", unlockable.c_str());
            refused = true;
            return 0;
        }
    }
    for (int slot = 1; slot <= AutosaveSlots; ++slot) {
        if (!take(slot)) continue;
        if (slot > 1)
            std::fprintf(stderr, "zmatch: %s is open in another zmatch run; this design is kept in %s\n",
                         autosavePath().c_str(), autosavePath(slot).c_str());
        return slot;
    }
    problem = unlockable.empty() ? "every autosave is held by another zmatch run"
                                 : "the autosave cannot be held against other runs: " + unlockable;
    return 0;
}

}  // namespace

int runDesignSession(const CommandLine& line) {
    autosave = Autosave{};
    // A file-size limit (ulimit -f) fails the write that crosses it, as a full disk does, instead
    // of ending the program at once with the work unsaved.
    std::signal(SIGXFSZ, SIG_IGN);
    struct LetGo {
        ~LetGo() { designLock.release(); }
    } letGo;
    const bool named = !line.designPath.empty();
    autosave.isAutosave = !named;
    if (named) {
        autosave.path = line.designPath;
        std::string detail;
        switch (lockDesign(autosave.path, detail)) {
            case FileLockState::Busy:
                std::fprintf(stderr, "zmatch: %s is open in another zmatch run%s; it is left as it is\n",
                             autosave.path.c_str(), detail.empty() ? "" : (" (" + detail + ")").c_str());
                return 2;
            case FileLockState::Failed:
                std::fprintf(stderr, "zmatch: %s cannot be held against other runs: %s; it is left as it is\n",
                             autosave.path.c_str(), detail.c_str());
                return 2;
            case FileLockState::Held:
            case FileLockState::NoLocks:
                break;
        }
    } else {
        bool refused = false;
        std::string problem;
        const int slot = claimAutosave(line.resume, refused, problem);
        if (refused) return 2;
        if (slot > 0) {
            autosave.path = autosavePath(slot);
            if (!line.resume) autosave.previousPath = previousAutosavePath(slot);
        } else {
            // Without an autosave to keep it in nothing can be kept: said in the title for the
            // whole run, and in the status, like any save that fails.
            saveFailed(problem);
        }
    }

    MainScreenState state;
    Opening opening = Opening::Fresh;
    if (!autosave.path.empty() && (named || line.resume)) opening = openDesign(autosave.path, !named, state);
    if (opening == Opening::Refused) return 2;
    autosave.known = identityOf(autosave.path);
    if (opening != Opening::Opened) autosave.knownText = readPlainFile(autosave.path);
    if (!autosave.path.empty()) removeSaveLeftovers(autosave.path);
    autosave.lastWrite = Clock::now();
    autosave.lastState = state;

    // Whatever way the run ends, the next one (a test's session) starts without saving.
    struct Uninstall {
        ~Uninstall() {
            circuitProgressMade = nullptr;
            onPoll = nullptr;
            pollDueIn = nullptr;
            onLeaving = nullptr;
            keepStoredTerminations = false;
            setWindowTitle(ProgramName);
        }
    } uninstall;
    LoopHooks hooks;
    if (!autosave.path.empty()) {
        hooks = {saveChanged, saveStepping, closeSession};
        circuitProgressMade = saveProgress;
        onPoll = saveIfDue;
        pollDueIn = saveDueIn;
        onLeaving = saveClosing;
    }
    const int status = runProgram(opening == Opening::Opened ? &state : nullptr, hooks);
    if (status == 0 && !autosave.failure.empty()) {
        if (autosave.path.empty())
            std::fprintf(stderr, "zmatch: the design was not saved: %s\n", autosave.failure.c_str());
        else
            std::fprintf(stderr, "zmatch: the last save failed: %s\n", autosave.failure.c_str());
        return 1;
    }
    return status;
}
