#include "app/DesignSession.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iterator>

#include "app/MainLoop.h"
#include "design/DesignFile.h"
#include "design/DesignFormat.h"
#include "entry/ImpedanceEntry.h"
#include "model/Circuit.h"
#include "platform/Paths.h"
#include "platform/Program.h"

namespace {

using Clock = std::chrono::steady_clock;

void noChange(const MainScreenState&) {}
void noClosing() {}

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

struct Autosave {
    std::string path;
    bool isAutosave = false;    // its folders are made at the first save
    bool keepPrevious = false;  // a new design in the autosave: the previous one is kept once
    std::string writtenText;    // what the file holds, as this program writes it
    bool pending = false;       // the circuit and lastState are not yet written
    MainScreenState lastState;  // the tuning state at the last saving point
    Clock::time_point lastWrite;
    bool failureReported = false;
    int saves = 0;
};
Autosave autosave;

void reportOnce(const std::string& problem) {
    if (autosave.failureReported) return;
    autosave.failureReported = true;
    std::fprintf(stderr, "zmatch: the design is not saved: %s\n", problem.c_str());
}

void keepPreviousAutosave() {
    autosave.keepPrevious = false;
    std::error_code error;
    if (!std::filesystem::exists(autosave.path, error)) return;
    std::filesystem::rename(autosave.path, previousAutosavePath(), error);
    if (error)
        std::fprintf(stderr, "zmatch: cannot keep the previous autosave as %s: %s\n", previousAutosavePath().c_str(),
                     error.message().c_str());
}

// The design is taken from the circuit only here, not at every step of a CONT repeat.
void writePending() {
    autosave.pending = false;
    const std::string text = writeDesign(captureDesign(autosave.lastState));
    if (text == autosave.writtenText) return;
    // Never write what the next start could not read back.
    const DesignReading check = readDesign(text);
    if (!check.ok) {
        reportOnce("line " + std::to_string(check.line) + ": " + check.problem);
        return;
    }
    if (autosave.isAutosave) {
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(autosave.path).parent_path(), error);
    }
    if (autosave.keepPrevious) keepPreviousAutosave();
    // A failing disk is tried again at the next change, or a second later while CONT repeats.
    autosave.lastWrite = Clock::now();
    std::string problem;
    if (!saveDesignText(autosave.path, text, problem)) {
        reportOnce(problem);
        return;
    }
    autosave.writtenText = text;
    autosave.failureReported = false;
    ++autosave.saves;
}

void saveChanged(const MainScreenState& state) {
    autosave.lastState = state;
    if (circuit.frequencyCount == 0) return;  // nothing entered yet
    writePending();
}

void saveStepping(const MainScreenState& state) {
    autosave.lastState = state;
    if (circuit.frequencyCount == 0) return;
    autosave.pending = true;
    if (Clock::now() - autosave.lastWrite >= std::chrono::duration<double>(SteppingSaveInterval)) writePending();
}

void saveClosing() {
    if (autosave.pending) writePending();
}

// "X" on the entry screen or in the editor: what was completed there is kept, with the tuning
// state as the loop last saw it.
void saveQuitting() {
    if (circuit.frequencyCount == 0) return;
    writePending();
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

DesignHooks designHooks{noChange, noChange, noClosing};

Design captureDesign(const MainScreenState& s) {
    Design d;
    d.frequencyCount = circuit.frequencyCount;
    const double zref = circuit.storedReference;
    for (int i = 0; i < d.frequencyCount; ++i) {
        const NodeSample& load = circuit.nodes[0][i];
        const NodeSample& source = circuit.sourceConjugate[i];
        d.frequencies[i] = {circuit.frequencies[i], load.resistance * zref, load.reactance * zref,
                            source.resistance * zref, source.reactance * -zref};
    }
    d.referenceImpedance = circuit.referenceImpedance;
    d.elementCount = circuit.elementCount;
    std::copy(circuit.elements + 1, circuit.elements + 1 + d.elementCount, d.elements + 1);
    d.board = circuit.board;

    DesignTuning& t = d.tuning;
    t = s;
    const int elements = circuit.elementCount;
    t.selectedElement = int16_t(std::clamp<int>(s.selectedElement, 1, std::max(1, elements)));
    t.selectedNode = int16_t(std::clamp<int>(s.selectedNode, 0, elements));
    t.frequencyIndex = int16_t(std::clamp<int>(s.frequencyIndex, 0, std::max(0, d.frequencyCount - 1)));
    return d;
}

MainScreenState applyDesign(const Design& d) {
    releaseElements();
    discardTerminations();
    createTerminations(d.frequencyCount);
    // The entry screen's own normalisation, to the ZO the design will be shown at.
    const double zref = d.elementCount > 0 ? d.referenceImpedance : FirstPassReference;
    for (int i = 0; i < d.frequencyCount; ++i) {
        const DesignFrequency& f = d.frequencies[i];
        circuit.frequencies[i] = f.frequency;
        circuit.nodes[0][i].resistance = f.loadResistance / zref;
        circuit.nodes[0][i].reactance = f.loadReactance / zref;
        circuit.sourceConjugate[i].resistance = f.sourceResistance / zref;
        circuit.sourceConjugate[i].reactance = -f.sourceReactance / zref;
    }
    circuit.referenceImpedance = circuit.storedReference = zref;
    circuit.elements[0] = Element{};
    for (int k = 1; k <= d.elementCount; ++k) {
        createElement(k);
        circuit.elements[k] = d.elements[k];
    }
    circuit.elementCount = uint16_t(d.elementCount);
    updateTraceFlags();
    circuit.board = d.board;
    circuit.dimensionEntry = 0;
    keepStoredTerminations = d.elementCount == 0;

    MainScreenState s;
    static_cast<DesignTuning&>(s) = d.tuning;
    for (const StepDigit& f : StepDigits) s.*f.step = StepSizes[s.*f.digit];
    return s;
}

std::string autosavePath() {
    const std::string folder = userStateFolder();
    return folder.empty() ? std::string{} : folder + "/autosave.zmatch";
}

std::string previousAutosavePath() {
    const std::string folder = userStateFolder();
    return folder.empty() ? std::string{} : folder + "/autosave.previous.zmatch";
}

int designSavesWritten() { return autosave.saves; }

int runDesignSession(const CommandLine& line) {
    autosave = Autosave{};
    const bool named = !line.designPath.empty();
    autosave.path = named ? line.designPath : autosavePath();
    autosave.isAutosave = !named;
    if (autosave.path.empty())
        std::fprintf(stderr, "zmatch: neither XDG_STATE_HOME nor HOME names a folder: the design is not saved\n");

    MainScreenState state;
    Opening opening = Opening::Fresh;
    if (!autosave.path.empty() && (named || line.resume)) opening = openDesign(autosave.path, !named, state);
    if (opening == Opening::Refused) return 2;
    autosave.keepPrevious = !named && !line.resume;
    autosave.lastWrite = Clock::now();

    // Whatever way the run ends, the next one (a test's session) starts without saving.
    struct Uninstall {
        ~Uninstall() {
            designHooks = {noChange, noChange, noClosing};
            programEnding = nullptr;
            keepStoredTerminations = false;
        }
    } uninstall;
    autosave.lastState = state;
    if (!autosave.path.empty()) {
        designHooks = {saveChanged, saveStepping, saveClosing};
        programEnding = saveQuitting;
    }
    return runProgram(opening == Opening::Opened ? &state : nullptr);
}
