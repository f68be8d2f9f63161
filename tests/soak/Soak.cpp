// The whole program on random input: seeded sessions of keys, clicks, holds, chords and pointer
// moves through the real screens, with the invariants checked after every event.
//
//   soak [--seed N] [--sessions N] [--events N] [--quiet] [--trace]
//
// Session k runs with seed N + k, so a finding is replayed with --seed (N + k) --sessions 1.
// Each input is made when the program asks for it, from the screen it is on and the circuit
// it holds, so that sessions get deep: whole terminations typed or taken from the library,
// ladders up to the element limit, dialogs answered with valid, zero, negative and huge values,
// CONT runs, printing, and the ways back to the entry screen, the editor and out.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/Commands.h"
#include "app/DesignSession.h"
#include "app/MainLoop.h"
#include "design/DesignFormat.h"
#include "desktop/Desktop.h"
#include "editor/CircuitEditor.h"
#include "editor/Palette.h"
#include "entry/ImpedanceEntry.h"
#include "model/Analysis.h"
#include "model/Circuit.h"
#include "platform/DiskError.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "tests/support/Session.h"

namespace {

// Thrown by violated and caught only in runSession, which turns its message into the session's
// finding and so ends the session.
struct Violation : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Set by the watched screen wrappers. Start is the state between the entry screen's return and the
// next screen, and moreSteps plans tuning actions for it.
enum class Screen { Start, Entry, Editor, Tuning };

// ---- What the current session knows ----

struct SoakSession {
    // Seeded with the session's seed in runSession. Every random choice, including the backend
    // options, draws from it in a fixed order, so the same seed makes the same choices.
    std::mt19937_64 rng;
    Screen screen = Screen::Start;
    int visit = 0;           // screens entered so far: a plan is for one visit only
    // The visit the current plan was made for. When it differs from visit, moreSteps drops the
    // plan and makes a fresh one.
    int plannedVisit = -1;
    // Each entry appends input to the script when it is run. Follow-ups that depend on the
    // program's answer are pushed to the front, so they run before the rest of the plan.
    std::deque<std::function<void(Script&)>> plan;
    // The state handed to the last watched command or screen part. It stays null until the tuning
    // screen dispatches, so the state checks and the CONT switch test are skipped until then.
    MainScreenState* state = nullptr;
    long events = 0;
    // Once events reaches this count, moreSteps closes the window. After closing is set, it adds
    // no more input.
    long eventBudget = 0;
    bool closing = false;
    // The last pointer position in the script, so that tuning actions skip a move to TuningRest
    // when the pointer is already there.
    int lastX = 0, lastY = 0;
    std::string where;  // the last text that was not a number, for the report
};
// A global, because onStep, moreSteps and the planned lambdas are plain callbacks that take no
// session argument.
SoakSession session;

struct Totals {
    // Summed over all sessions and printed by main at the end.
    long sessions = 0, events = 0, deepest = 0, prints = 0, contRuns = 0, libraryLoads = 0, fullCircuits = 0;
    long endedByClose = 0, endedByX = 0;
    // A bitmask with bit i set once an element with KindFlagsValues[i] has been checked.
    uint32_t kindsSeen = 0;
};
Totals totals;
// Kept for the alarm handler, which reports the seed of the session that hangs.
uint64_t currentSeed = 0;
bool tracing = false;  // --trace: every event on standard error

// Both bounds are inclusive, so random(0, 1) yields 0 or 1.
int random(int least, int greatest) {
    return std::uniform_int_distribution<int>(least, greatest)(session.rng);
}
bool chance(double p) {
    return std::uniform_real_distribution<double>(0, 1)(session.rng) < p;
}
template <typename T, size_t N>
const T& pick(const T (&items)[N]) {
    // Uniform over the array. Calls such as pick({'a', 'b'}) deduce N from the braced list.
    return items[size_t(random(0, int(N) - 1))];
}

// ---- The invariants ----

[[noreturn]] void violated(const std::string& what) {
    throw Violation(what);
}

void require(bool holds, const char* what) {
    if (!holds) violated(what);
}

bool finite(double v) {
    return std::isfinite(v);
}

// True when the match at `at` has no letter directly before or after it. For example, "nan" in
// "banana" and "inf" in "info" are rejected, while "-nan" and "inf)" are accepted. text[at +
// length] may be the terminating NUL, which is not a letter.
bool isNumberWord(const char* text, size_t at, size_t length) {
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (at > 0 && letter(text[at - 1])) return false;
    return !letter(text[at + length]);
}

// Text that the formatting of a NaN or an infinity leaves on the screen or on paper.
bool showsNonNumber(const char* text) {
    for (const char* word : {"nan", "inf"}) {
        const size_t length = std::strlen(word);
        // Each search restarts one past the last match, so every occurrence is tested and not only
        // the first.
        for (const char* p = std::strstr(text, word); p; p = std::strstr(p + 1, word))
            if (isNumberWord(text, size_t(p - text), length)) return true;
    }
    return false;
}

void watchText(const char* text) {
    if (showsNonNumber(text)) violated(std::string("text on the screen: \"") + text + "\"");
}

bool knownKindFlags(uint16_t flags) {
    return std::find(std::begin(KindFlagsValues), std::end(KindFlagsValues), flags) != std::end(KindFlagsValues);
}

// Elements 1..count must be a ladder the editor could have built.
void checkLadder(int count) {
    for (int k = 1; k <= count; ++k) {
        const Element& e = circuit.elements[k];
        const uint16_t before = circuit.elements[k - 1].kindFlags;
        if (!knownKindFlags(e.kindFlags)) violated("element " + std::to_string(k) + " has kindFlags " + std::to_string(e.kindFlags));
        if (e.kindFlags & Distributed) {
            // Distributed capacitors must come in the order that nextDistCapFlags gives after the
            // previous slot. A second half must also copy its first half's line impedance, length
            // and reference frequency.
            if (e.kindFlags != nextDistCapFlags(before)) violated("DIST CAP pairing broken at element " + std::to_string(k));
            if (e.kindFlags == DistCapSecond) {
                const Element& first = circuit.elements[k - 1];
                require(e.lineImpedance == first.lineImpedance && e.electricalLength == first.electricalLength &&
                            e.referenceFrequency == first.referenceFrequency,
                        "second DIST CAP without its pair's line values");
            }
        } else if (e.kindFlags & ShuntBits) {
            // Shunt elements must take the shunt bit that nextShuntBit gives after the previous
            // slot, so a shunt bit out of turn is reported.
            if ((e.kindFlags & ShuntBits) != nextShuntBit(before)) violated("shunt bit out of turn at element " + std::to_string(k));
        }
        const double values[] = {e.capacitance,      e.inductance,      e.lineImpedance,  e.electricalLength,
                                 e.referenceFrequency, e.inverseVelocity, e.stripWidth, e.physicalLength};
        for (double v : values)
            if (!finite(v)) violated("element " + std::to_string(k) + " holds a value that is not finite");
        const ElementKind kind = elementKind(e.kindFlags);
        // These kinds all keep a capacitance, which must be above 0. A refused zero or negative
        // answer must never have been stored.
        if (kind == Cap || kind == Slc || kind == Ind || kind == Plc || kind == DistCap)
            if (!(e.capacitance > 0)) violated("element " + std::to_string(k) + " has a capacitance of 0 or less");
        // The find cannot miss here, because knownKindFlags passed above or violated would have
        // thrown.
        totals.kindsSeen |= 1u << (std::find(std::begin(KindFlagsValues), std::end(KindFlagsValues), e.kindFlags) -
                                   std::begin(KindFlagsValues));
    }
}

// Nodes 0 and n always expect flag 1. An inner node k expects 0 when elements k and k + 1 are both
// in the shunt group (a shunt bit or distributed) or both plain series (series but not in
// LineFamily).
void checkTraceFlags(int n) {
    for (int k = 0; k <= n; ++k) {
        int expected = 1;
        if (k >= 1 && k < n) {
            const uint16_t here = circuit.elements[k].kindFlags, after = circuit.elements[k + 1].kindFlags;
            const auto shuntGroup = [](uint16_t f) { return (f & (ShuntBits | Distributed)) != 0; };
            const auto plainSeries = [](uint16_t f) { return (f & Series) && !(f & LineFamily); };
            if ((shuntGroup(here) && shuntGroup(after)) || (plainSeries(here) && plainSeries(after))) expected = 0;
        }
        if (circuit.traceFlags[k] != expected) violated("trace flag of node " + std::to_string(k) + " is wrong");
    }
}

void checkState(const MainScreenState& s) {
    const int n = circuit.elementCount;
    // An emptied circuit shows no element and no node: the next pass starts afresh and brings
    // the selection back into the new circuit.
    if (n > 0) {
        require(s.selectedElement >= 1 && s.selectedElement <= n, "selectedElement out of range");
        require(s.selectedNode >= 0 && s.selectedNode <= n, "selectedNode out of range");
    }
    // With no frequencies, the only valid index is 0.
    require(s.frequencyIndex >= 0 && s.frequencyIndex <= std::max(0, circuit.frequencyCount - 1), "frequencyIndex out of range");
    require(s.qValue >= 0 && s.qValue <= 99, "qValue out of range");
    require(s.returnLossTarget >= -99 && s.returnLossTarget <= 0, "returnLossTarget out of range");
    for (int16_t flag : {s.connectNodes, s.connectFreqs, s.lastNodeOnly, s.continuousStep, s.skipEntryScreen, s.quitRequested})
        require(flag == 0 || flag == 1, "a switch is neither 0 nor 1");
    struct Digit {
        int16_t digit;
        double step;
        int least, greatest;
    };
    // Each step digit has its own range, for example 0..5 for the first step and 2..4 for Q and
    // RL. Its step must equal StepSizes at that digit exactly.
    const Digit digits[] = {{s.firstStepDigit, s.firstStep, 0, 5},
                            {s.secondStepDigit, s.secondStep, 1, 7},
                            {s.zoStepDigit, s.zoStep, 1, 4},
                            {s.qStepDigit, s.qStep, 2, 4},
                            {s.rlStepDigit, s.rlStep, 2, 4}};
    for (const Digit& d : digits) {
        require(d.digit >= d.least && d.digit <= d.greatest, "a step digit out of range");
        require(d.step == StepSizes[d.digit], "a step differs from its digit's size");
    }
    require(s.printerReady == 0 || s.printerReady == 0x10, "printerReady neither 0 nor 0x10");
    require(s.chordSeen == 0 || s.chordSeen == 3, "chordSeen neither 0 nor 3");
}

// What the tuning screen shows must be the analysis of the circuit as it is now: a fresh run
// on a copy finds the same samples.
void checkResultsCurrent() {
    // One static copy, overwritten on each call. analyseCircuit then recomputes the live circuit
    // in place, and every sample is compared exactly, screen coordinates included.
    static Circuit before;
    before = circuit;
    analyseCircuit();
    bool same = true;
    for (int k = 0; k <= circuit.elementCount && same; ++k)
        for (int i = 0; i < circuit.frequencyCount && same; ++i) {
            const NodeSample &a = before.nodes[k][i], &b = circuit.nodes[k][i];
            same = a.resistance == b.resistance && a.reactance == b.reactance && a.screenX == b.screenX &&
                   a.screenY == b.screenY;
            if (!same) violated("node " + std::to_string(k) + " at frequency " + std::to_string(i) + " is stale");
        }
    // Puts back the circuit as the program left it, so the check changes nothing the program sees.
    // After a violation the copy is not restored, but the session ends anyway.
    circuit = before;
}

// The editor's ladder while it runs: the prefix of used slots.
int usedSlots() {
    int m = 0;
    while (m < MaxElements && circuit.elements[m + 1].kindFlags != 0) ++m;
    return m;
}

// What the autosave would write now must open again. It is parsed, so not after every event.
constexpr long SavedDesignInterval = 50;
void checkSavedDesignReads(const MainScreenState& s) {
    // Captures the state, writes it as text and reads it back. Any parse problem is reported with
    // its line.
    const DesignReading read = readDesign(writeDesign(captureDesign(s)));
    if (!read.ok) violated("the design saved now would not open: line " + std::to_string(read.line) + ": " + read.problem);
}

// Runs after every scripted event through onStep. Any breach throws a Violation that ends the
// session.
void checkInvariants() {
    const int n = circuit.elementCount;
    const int fc = circuit.frequencyCount;
    require(n >= 0 && n <= MaxElements, "elementCount out of 0..99");
    require(fc >= 0 && fc <= MaxFrequencies, "frequencyCount out of 0..11");
    require(circuit.elements[0].kindFlags == 0, "slot 0 is not a placeholder");
    require(finite(circuit.referenceImpedance) && circuit.referenceImpedance >= 0.01 && circuit.referenceImpedance <= 999,
            "referenceImpedance out of 0.01..999");
    require(finite(circuit.storedReference) && circuit.storedReference > 0, "storedReference not positive");
    for (int i = 0; i < MaxFrequencies; ++i) {
        require(finite(circuit.frequencies[i]), "a frequency is not finite");
        // On the entry screen a frequency may still be 0 while its table is being typed. Elsewhere
        // every used frequency must be positive.
        if (i < fc && session.screen != Screen::Entry) require(circuit.frequencies[i] > 0, "a frequency of 0 or less");
    }
    for (const auto& node : circuit.nodes)
        for (const NodeSample& s : node)
            require(finite(s.resistance) && finite(s.reactance) && finite(s.circleMinR) && finite(s.circleMaxR),
                    "a node sample is not finite");
    for (const NodeSample& s : circuit.sourceConjugate)
        require(finite(s.resistance) && finite(s.reactance), "the source is not finite");
    for (const double* v : {&circuit.board.relativePermittivity, &circuit.board.dielectricHeight, &circuit.board.conductorThickness})
        require(finite(*v), "a board parameter is not finite");

    // While the editor runs, elementCount is not yet updated, so the ladder is taken from the used
    // slots instead.
    if (session.screen == Screen::Editor) {
        // The editor keeps its own count while it runs.
        const int m = usedSlots();
        for (int k = m + 1; k <= MaxElements; ++k)
            if (circuit.elements[k].kindFlags != 0) violated("a used slot after a free one: " + std::to_string(k));
        checkLadder(m);
        totals.deepest = std::max<long>(totals.deepest, m);
    } else {
        checkLadder(n);
        for (int k = n + 1; k <= MaxElements; ++k)
            if (circuit.elements[k].kindFlags != 0) violated("a used slot beyond elementCount: " + std::to_string(k));
        totals.deepest = std::max<long>(totals.deepest, n);
    }
    // Only the tuning screen checks the trace flags, the state ranges, the saved design round trip
    // and the freshness of the analysis.
    if (session.screen == Screen::Tuning) {
        if (n > 0) checkTraceFlags(n);
        if (session.state) checkState(*session.state);
        if (session.state && session.events % SavedDesignInterval == 0) checkSavedDesignReads(*session.state);
        // An emptied circuit is entered afresh on the next pass, before anything is drawn.
        if (n > 0) checkResultsCurrent();
    }
}

// ---- Screens, watched ----

void enterVisit(Screen screen) {
    // The new visit number makes moreSteps drop any plan left from the previous screen.
    session.screen = screen;
    ++session.visit;
}

void watchedEntry() {
    enterVisit(Screen::Entry);
    enterImpedances();
    // Back to Start without a new visit, so input asked for before the next screen opens comes
    // from tuning actions.
    session.screen = Screen::Start;
}

void watchedEditor() {
    enterVisit(Screen::Editor);
    editCircuit();
    // Adds 1 when the editor returns a ladder at the element limit.
    totals.fullCircuits += circuit.elementCount == MaxElements;
    enterVisit(Screen::Tuning);
}

// Records the live state for checkState and for the CONT plan before the real dispatch runs.
void watchedCommand(MainScreenState& s, int x, int y, int key) {
    session.state = &s;
    dispatchCommand(s, x, y, key);
}

void watchedPart(MainScreenState& s, ScreenPart part) {
    session.state = &s;
    drawScreenPart(s, part);
}

// ---- Making input ----

// Where a click lands inside a rectangle.
void clickIn(Script& s, int x1, int y1, int x2, int y2, int buttons = 1) {
    const int x = random(x1, x2), y = random(y1, y2);
    s.pointer(buttons, x, y).pointer(0, x, y);
}

// The keypad's hit rectangles relative to the number field's anchor, for the keys a click can
// stand for; the others are only typed.
struct PadKey {
    char key;
    int left, top, right, bottom;
};
constexpr PadKey PadKeys[] = {
    {'7', 0, 0, 30, 37},    {'8', 35, 0, 65, 37},    {'9', 70, 0, 100, 37},   {'4', 0, 42, 30, 79},
    {'5', 35, 42, 65, 79},  {'6', 70, 42, 100, 79},  {'1', 0, 84, 30, 121},   {'2', 35, 84, 65, 121},
    {'3', 70, 84, 100, 121}, {'0', 0, 126, 30, 163}, {'.', 35, 126, 65, 163}, {KeyEnter, 70, 126, 135, 163},
    {KeyBackspace, 105, 42, 135, 79}, {KeyEscape, 105, 0, 135, 37}, {'-', 105, 84, 135, 121},
};

struct Anchor {
    int x, y;
};
constexpr Anchor EntryField{500, 52};
constexpr Anchor EditorField{492, 52};

// A key with a rectangle is clicked in 25% of cases, 1 pixel inside each edge; otherwise, and for
// keys without one, it is typed.
void padKey(Script& s, Anchor field, int key) {
    for (const PadKey& k : PadKeys)
        if (k.key == key && chance(0.25)) {
            clickIn(s, field.x + k.left + 1, field.y + k.top + 1, field.x + k.right - 1, field.y + k.bottom - 1);
            return;
        }
    s.key(key);
}

// One answer to the number field: the text, then ENTER; now and then typed on the keypad,
// corrected with backspace, or with its sign changed.
void answer(Script& s, Anchor field, const std::string& text) {
    std::string typed = text;
    bool negative = false;
    if (!typed.empty() && typed[0] == '-') {
        negative = true;
        typed.erase(0, 1);
    }
    if (chance(0.05)) {
        padKey(s, field, '9');
        padKey(s, field, KeyBackspace);
    }
    if (chance(0.03)) {
        padKey(s, field, '5');
        padKey(s, field, KeyEscape);  // CE clears the field
    }
    for (char c : typed) padKey(s, field, c);
    if (negative) padKey(s, field, '-');
    padKey(s, field, KeyEnter);
}

// Values for a field: mostly sensible, sometimes the edges.
std::string value(const std::vector<const char*>& sensible) {
    const int roll = random(0, 99);
    if (roll < 70) return sensible[size_t(random(0, int(sensible.size()) - 1))];
    if (roll < 78) return "9999999999";
    if (roll < 84) return "0.000001";
    if (roll < 90) return "1";
    if (roll < 95) return std::to_string(random(1, 99999));
    return "0." + std::to_string(random(1, 999));
}

// A field that must be above zero (or at least one): sometimes a refused try first.
void answerPositive(Script& s, Anchor field, const std::vector<const char*>& sensible, bool atLeastOne = false) {
    // In 15% of cases a zero or negative value goes first. It should be refused, so the field asks
    // again and takes the next answer.
    if (chance(0.15)) answer(s, field, pick({"0", "-5", "-0.5", "-9999999999"}));
    if (atLeastOne && chance(0.2)) answer(s, field, "0.5");
    answer(s, field, value(sensible));
}

// A field that takes 0 as "not given".
void answerAtLeastZero(Script& s, Anchor field, const std::vector<const char*>& sensible) {
    if (chance(0.1)) answer(s, field, pick({"-5", "-1000"}));
    answer(s, field, value(sensible));
}

// ---- The entry screen ----

void planTable(int actions);

// In 30% of cases the default is taken with an empty or "0" answer. Otherwise two answers follow,
// a resistance and a signed value that includes huge and zero ones, with a refused "-3" first in
// 10% of cases.
void answerTermination(Script& s) {
    const int roll = random(0, 99);
    if (roll < 30) {
        answer(s, EntryField, chance(0.5) ? "" : "0");  // the 50-ohm default
        return;
    }
    if (roll < 40) answer(s, EntryField, "-3");  // refused
    answer(s, EntryField, value({"50", "10", "2.5", "75", "300", "1000"}));
    answer(s, EntryField, pick({"0", "-10", "25", "-200", "9999999999", "-9999999999", "0.01"}));
}

// First the count of frequencies, sometimes after a value out of range, then one positive
// frequency per count. Two termination steps follow for each frequency, then up to six table
// actions.
void planTyped(int count) {
    session.plan.push_back([count](Script& s) {
        if (chance(0.15)) answer(s, EntryField, pick({"12", "99", "-3"}));
        answer(s, EntryField, std::to_string(count));
        for (int i = 0; i < count; ++i) answerPositive(s, EntryField, {"100", "10", "145.5", "433", "2450", "1.8"});
    });
    for (int i = 0; i < 2 * count; ++i) session.plan.push_back([](Script& s) { answerTermination(s); });
    planTable(random(0, 6));
}

struct Device {
    int prefix;
    const char* number;
};
constexpr Device Devices[] = {{0, "1001"}, {0, "1002"}, {1, "7777"}, {1, "1234"}, {2, "2001"}, {3, "3001"}};

// The prefix is chosen by clicking its box, 66 pixels apart, or by typing '1' plus the prefix. In
// 20% of cases the number is 4242, which is not among Devices.
void libraryAttempt(Script& s) {
    const bool known = chance(0.8);
    const Device device = known ? pick(Devices) : Device{random(0, 3), "4242"};
    if (chance(0.3))
        clickIn(s, 56 + 66 * device.prefix, 71, 68 + 66 * device.prefix, 83);
    else
        s.key('1' + device.prefix);
    if (chance(0.1)) answer(s, EntryField, "-1");
    answer(s, EntryField, device.number);
    if (chance(0.3))
        chance(0.5) ? clickIn(s, 64, 71, 76, 83) : clickIn(s, 154, 71, 166, 83);
    else
        s.key(pick({'I', 'i', 'O', 'o'}));
    // What follows depends on the library's answer: decided when the program waits again.
    session.plan.push_front([](Script& s) {
        // A frequency count of 0 after the attempt means the library loaded nothing. The notice is
        // dismissed and another attempt is queued at the front.
        if (circuit.frequencyCount == 0) {
            s.key(' ');  // the notice waits for any key
            session.plan.push_front(libraryAttempt);
            return;
        }
        ++totals.libraryLoads;
        for (int i = 0; i < circuit.frequencyCount; ++i) answerTermination(s);
    });
}

void planLibrary() {
    session.plan.push_back([](Script& s) {
        answer(s, EntryField, chance(0.5) ? "" : "0");
        libraryAttempt(s);
    });
    // This step appends its table actions only when it runs. By then the library follow-up pushed
    // to the front has run, so the table comes after the terminations.
    session.plan.push_back([](Script&) { planTable(random(0, 4)); });
}

void tableAction(Script& s) {
    const int roll = random(0, 99);
    // At least one row, so a cell click has a valid range even before any frequency exists.
    const int rows = std::max<int>(1, circuit.frequencyCount);
    if (roll < 40) {
        s.extended(pick({ScanUp, ScanDown, ScanLeft, ScanRight, ScanHome, ScanF1}));
    } else if (roll < 70) {
        s.key(chance(0.5) ? 'E' : 'e');
        if (chance(0.3)) answer(s, EntryField, pick({"0", "-20"}));  // refused for a frequency or a resistance
        answer(s, EntryField, value({"100", "50", "25", "-30", "433"}));
    } else if (roll < 90) {
        // A click on a cell edits it at once.
        static constexpr int Offsets[5] = {0, 136, 204, 340, 408};
        const int column = random(0, 4), row = random(0, rows - 1);
        clickIn(s, 11 + Offsets[column], 145 + 30 * row, 73 + Offsets[column], 155 + 30 * row);
        answer(s, EntryField, value({"100", "50", "25", "-30", "433"}));
    } else {
        s.key(pick<int>({'a', 'Z', '7', ' ', KeyEnter}));
    }
}

void planTable(int actions) {
    for (int i = 0; i < actions; ++i) session.plan.push_back(tableAction);
    // The last step leaves the table: 60% escape, 35% a right-button click in the table area, 5%
    // X.
    session.plan.push_back([](Script& s) {
        const int roll = random(0, 99);
        if (roll < 60)
            s.escape();
        else if (roll < 95)
            clickIn(s, 10, 100, 490, 470, 2);
        else
            s.key('X');
    });
}

void planEntry() {
    // A circuit that already has elements keeps its terminations, so only table edits and the way
    // out are planned.
    if (circuit.elementCount > 0) {
        planTable(random(0, 5));
        return;
    }
    if (chance(0.3))
        planLibrary();
    else
        planTyped(chance(0.7) ? random(1, 3) : random(1, 11));
}

// ---- The editor ----

constexpr int PaletteKeys[12] = {'1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C'};
// The click point of each palette entry, found by findRestingPoints. It is {-1, -1} for an entry
// the scan did not meet.
Anchor paletteBox[12];
Anchor editorRest{0, 0};  // over no box

void choose(Script& s, int entry) {
    if (chance(0.3)) {
        const Anchor box = paletteBox[entry];
        s.pointer(1, box.x, box.y).pointer(0, box.x, box.y).pointer(0, editorRest.x, editorRest.y);
        return;
    }
    if (entry >= 9 && chance(0.3))
        s.key(PaletteKeys[entry] - 'A' + 'a');
    else
        s.key(PaletteKeys[entry]);
}

void answerComponent(Script& s, const std::vector<const char*>& sensible) {
    if (chance(0.8)) {
        answerAtLeastZero(s, EditorField, sensible);
        return;
    }
    // An empty or "0" first answer, then a value that may be 0, then a positive frequency.
    answer(s, EditorField, chance(0.5) ? "" : "0");  // a reactance instead
    answerAtLeastZero(s, EditorField, {"50", "5", "100", "0"});
    answerPositive(s, EditorField, {"100", "433", "10"});
}

void answerLine(Script& s) {
    // In 30% of cases the first answer is left empty or 0, and positive line dimensions follow
    // instead of an impedance.
    const bool dimensions = chance(0.3);
    if (dimensions) {
        answer(s, EditorField, chance(0.5) ? "" : "0");
        answerPositive(s, EditorField, {"31", "100", "10", "5"});
    } else {
        answerAtLeastZero(s, EditorField, {"50", "75", "25", "100", "10"});
    }
    // The board's three values are asked only while its relative permittivity is 0. The last one
    // must be at least 1, so "0.5" is sometimes tried first.
    if (circuit.board.relativePermittivity == 0) {
        answerPositive(s, EditorField, {"31", "62", "20"});
        answerPositive(s, EditorField, {"1.4", "2.8", "0.7"});
        answerPositive(s, EditorField, {"4.5", "2.2", "10.2", "1"}, true);
    }
    answerPositive(s, EditorField, dimensions ? std::vector<const char*>{"1", "0.5", "2.25"}
                                              : std::vector<const char*>{"0.25", "0.125", "0.5", "1"});
    answerPositive(s, EditorField, {"100", "433", "1000", "2450"});
}

const std::vector<const char*> Picofarads{"10", "22", "2.2", "100", "1000", "0.5"};
const std::vector<const char*> Nanohenries{"10", "47", "3.3", "100", "1000", "0.5"};

void appendElement(Script& s, int entry) {
    // Read before the choice. At MaxElements the editor refuses with a notice and asks nothing, so
    // no answers are queued.
    const int m = usedSlots();
    choose(s, entry);
    if (m >= MaxElements) return;  // refused with a notice: nothing is asked
    switch (entry) {
        case 0: case 1: answerComponent(s, Picofarads); break;
        case 2: case 3: answerComponent(s, Nanohenries); break;
        case 4: case 5: answerComponent(s, Picofarads); answerComponent(s, Nanohenries); break;
        case 6: case 7: answerComponent(s, Nanohenries); answerComponent(s, Picofarads); break;
        case 8: case 9: case 10: answerLine(s); break;
        case 11:
            answerComponent(s, Picofarads);
            answerComponent(s, Nanohenries);
            // When the previous slot holds the first half of a distributed pair, no line questions
            // are answered for this element. checkLadder expects the second half to copy the
            // pair's line values.
            if (circuit.elements[m].kindFlags != DistCapFirst) answerLine(s);
            break;
    }
}

void editorAction(Script& s) {
    const int roll = random(0, 99);
    if (roll < 75) {
        appendElement(s, random(0, 11));
    } else if (roll < 85) {
        s.key(KeyBackspace);
    } else if (roll < 90) {
        // Both buttons, pressed together or the right one joining the left: one delete a press.
        const int reads = random(1, 4);
        if (random(0, 1)) s.pointer(1, editorRest.x, editorRest.y);
        s.hold(3, editorRest.x, editorRest.y, reads).pointer(0, editorRest.x, editorRest.y);
    } else if (roll < 95) {
        s.pointer(0, random(0, 639), random(0, 479)).pointer(0, editorRest.x, editorRest.y);
    } else {
        s.key(pick<int>({'x', 'Z', ' ', KeyEnter, '0', '.'}));
    }
}

void planEditor() {
    const int roll = random(0, 99);
    int actions = random(1, 10);
    // In 8% of cases 100 to 130 simple appends run the ladder past the element limit. Another 12%
    // get 10 to 40 mixed actions.
    if (roll < 8) actions = random(100, 130);  // to the element limit and beyond
    else if (roll < 20) actions = random(10, 40);
    session.plan.push_back([](Script& s) { s.pointer(0, editorRest.x, editorRest.y); });
    for (int i = 0; i < actions; ++i) {
        if (roll < 8)
            session.plan.push_back([](Script& s) { appendElement(s, pick({0, 1, 2, 3, 10, 11})); });
        else
            session.plan.push_back(editorAction);
    }
    if (chance(0.05))
        session.plan.push_back([](Script& s) {
            // The count is taken when this step runs, giving one backspace per used slot.
            for (int k = usedSlots(); k > 0; --k) s.key(KeyBackspace);
        });
    // The last step leaves the editor: 60% escape, 37% a right-button click, 3% X.
    session.plan.push_back([](Script& s) {
        const int roll = random(0, 99);
        if (roll < 60)
            s.escape();
        else if (roll < 97)
            s.pointer(2, editorRest.x, editorRest.y).pointer(0, editorRest.x, editorRest.y);
        else
            s.key('X');
    });
}

// ---- The tuning screen ----

// The click targets: the command rows that own a rectangle (the arrows, UPDATE, the switches,
// STEP / CONT: rows 0..20, as the command table has them), then the step digits' whole fields.
constexpr int RowsWithRect = 21;
constexpr CommandRect StepDigitFields[] = {
    {68, 2, 118, 31}, {137, 2, 194, 31}, {383, 2, 438, 31}, {207, 2, 252, 31}, {101, 279, 183, 309},
};
constexpr int ValueArrowRows[] = {2, 3, 4, 5};  // first and second value, up and down

// For k in 0..25, rows 0..20 give their command rectangles for a default state, and 21..25 give
// the step digit fields.
CommandRect clickTarget(int k) {
    return k < RowsWithRect ? commandRect(k, MainScreenState{}) : StepDigitFields[k - RowsWithRect];
}

constexpr Anchor TuningRest{4, 470};  // in no command's rectangle

void tuningAction(Script& s) {
    const int roll = random(0, 99);
    if (roll < 40) {
        // The pointer moves to a point outside every command rectangle before keys are typed,
        // unless it is already there.
        if (session.lastX != TuningRest.x || session.lastY != TuningRest.y) s.pointer(0, TuningRest.x, TuningRest.y);
        s.key(pick({'E', 'e', '!', '1', '@', '2', 'Q', 'q', 'Z', 'z', 'R', 'r', 'U', 'u', 'F', 'f', 'N', 'n', '9', '6',
                    '3', 'S', 's', 'C', 'c', 'P', 'x', 'E', '!', '1', '@', '2', 'N', 'n'}));
    } else if (roll < 43) {
        s.extended(pick({ScanDown, ScanPgDn, ScanIns, ScanDel, ScanUp, ScanF1, ScanHome}));
    } else if (roll < 45) {
        // A key held down: its repeats drive a value to its limit.
        if (session.lastX != TuningRest.x || session.lastY != TuningRest.y) s.pointer(0, TuningRest.x, TuningRest.y);
        const int key = pick({'!', '1', '@', '2', 'Q', 'q', 'Z', 'z', 'R', 'r', 'E', 'e', 'F', 'f', 'N', 'n'});
        // Between 5 and 120 presses of the same key.
        for (int n = random(5, 120); n > 0; --n) s.key(key);
    } else if (roll < 70) {
        const CommandRect r = clickTarget(random(0, RowsWithRect + int(std::size(StepDigitFields)) - 1));
        clickIn(s, r.left, r.top, r.right, r.bottom);
    } else if (roll < 78) {
        // A CONT run: a held button on a value's arrow, sometimes ended by a focus loss.
        if (session.state && !session.state->continuousStep) s.key('S');
        const CommandRect r = commandRect(pick(ValueArrowRows), MainScreenState{});
        const int x = random(r.left, r.right), y = random(r.top, r.bottom);
        s.hold(1, x, y, random(2, 40));
        if (chance(0.2)) s.focusLoss();
        s.pointer(0, x, y);
        ++totals.contRuns;
    } else if (roll < 82) {
        // Both buttons during a release wait: the next pass opens the editor directly.
        const int x = random(0, 639), y = random(0, 479);
        // The left button, then both, then release, all at one random point.
        s.pointer(1, x, y).pointer(3, x, y).pointer(0, x, y);
    } else if (roll < 85) {
        const int x = random(0, 639), y = random(0, 479);
        s.hold(3, x, y, random(1, 6)).pointer(0, x, y);  // together: still waiting
    } else if (roll < 90) {
        s.pointer(0, random(0, 639), random(0, 479));
    } else if (roll < 93) {
        clickIn(s, 0, 0, 639, 479);
    } else if (roll < 96) {
        s.escape();
    } else if (roll < 99) {
        clickIn(s, 0, 0, 639, 479, 2);
    } else {
        s.key('X');
    }
}

void planTuning() {
    const int actions = random(3, 40);
    for (int i = 0; i < actions; ++i) session.plan.push_back(tuningAction);
}

// Called whenever the program waits and the script has run out.
void moreSteps(Script& s) {
    if (session.closing) return;
    if (session.events >= session.eventBudget) {
        session.closing = true;
        s.windowClose();
        return;
    }
    // In about 0.2% of calls the window is closed early, whatever the screen is.
    if (chance(0.002)) {  // the window closed at any moment
        session.closing = true;
        s.windowClose();
        return;
    }
    if (session.plannedVisit != session.visit || session.plan.empty()) {
        // A fresh plan for the screen the program is on; a plan run out while the screen stays
        // (a refused value asked again, a notice) goes on with that screen's loose actions.
        const bool fresh = session.plannedVisit != session.visit;
        session.plan.clear();
        session.plannedVisit = session.visit;
        switch (session.screen) {
            case Screen::Entry:
                if (fresh) planEntry();
                else session.plan.push_back(tableAction), planTable(random(0, 3));
                break;
            case Screen::Editor:
                if (fresh) planEditor();
                else session.plan.push_back([](Script& s) { s.key(pick<int>({KeyEnter, KeyEnter, '1', 'I', KeyEscape, ' '})); }), planEditor();
                break;
            case Screen::Tuning:
            case Screen::Start:
                // Start shares the tuning plan, so input is also ready while no screen has been
                // entered.
                planTuning();
                break;
        }
    }
    const auto action = session.plan.front();
    session.plan.pop_front();
    action(s);
    // Some actions add no steps, for example the step that only plans the table. moreSteps then
    // runs the next action, and planTuning always adds at least three actions.
    if (s.steps().empty()) moreSteps(s);
}

// One line per event on standard error: the event number, the screen, the step and the current
// element count.
void traceStep(const ScriptStep& step) {
    static constexpr const char* ScreenNames[] = {"start", "entry", "editor", "tuning"};
    const char* name = ScreenNames[int(session.screen)];
    switch (step.kind) {
        case ScriptStep::Key:
            std::fprintf(stderr, "%ld %s key %d '%c' n=%d\n", session.events, name, step.code,
                         step.code >= 32 && step.code < 127 ? step.code : '?', circuit.elementCount);
            break;
        case ScriptStep::Pointer:
            std::fprintf(stderr, "%ld %s pointer %d (%d, %d) n=%d\n", session.events, name, step.buttons, step.x, step.y,
                         circuit.elementCount);
            break;
        case ScriptStep::FocusLoss: std::fprintf(stderr, "%ld %s focus loss\n", session.events, name); break;
        case ScriptStep::WindowClose: std::fprintf(stderr, "%ld %s window close\n", session.events, name); break;
    }
}

// Counts the event, records pointer positions and checks every invariant after each scripted step.
void onStep(const ScriptStep& step) {
    ++session.events;
    if (tracing) traceStep(step);
    if (step.kind == ScriptStep::Pointer) {
        session.lastX = step.x;
        session.lastY = step.y;
    }
    checkInvariants();
}

// ---- Running ----

void onAlarm(int) {
    char text[160];
    const int length = std::snprintf(text, sizeof text, "\nsoak: seed %llu hangs at event %ld\n",
                                     static_cast<unsigned long long>(currentSeed), session.events);
    // The result of write is ignored; the empty if takes the place of a discard.
    if (write(STDOUT_FILENO, text, size_t(length))) {
    }
    std::_Exit(1);
}

// Scans the palette area row by row. Each entry gets the first pixel met inside it, moved 4 pixels
// right and down. editorRest is the first point with x > 20 and y > 60 that lies in no entry.
void findRestingPoints() {
    for (int e = 0; e < 12; ++e) paletteBox[e] = {-1, -1};
    bool rest = false;
    for (int y = 50; y <= 220; ++y)
        for (int x = 10; x <= 492; ++x) {
            const int e = paletteEntryAt(x, y);
            if (e >= 0 && paletteBox[e].x < 0) paletteBox[e] = {x + 4, y + 4};
            if (e < 0 && !rest && x > 20 && y > 60) {
                editorRest = {x, y};
                rest = true;
            }
        }
}

// One session; answers the finding, empty when there was none.
std::string runSession(uint64_t seed, long eventBudget) {
    // Starts from an empty session, so the plan, counters and screen never carry over from the
    // last seed.
    session = SoakSession{};
    session.rng.seed(seed);
    session.eventBudget = eventBudget;
    currentSeed = seed;

    ScriptedOptions options;
    options.pointer = chance(0.9);
    // Values 0..6 make the printer ready and 7..9 not ready. Value 6 also makes printing fail
    // after up to 200 of some backend count, and 5 sets the job status to 0.
    const int printer = random(0, 9);
    options.printerStatus = printer < 7 ? 0x10 : 0;
    if (printer == 6) options.printerFailsAfter = random(0, 200);
    if (printer == 5) options.jobStatus = 0;
    options.expectExhausted = true;
    options.consoleInput = std::string(64, ' ');
    options.onStep = onStep;
    options.moreSteps = moreSteps;

    // Now and then the data file meets a drive that is not ready (once), or arrives torn.
    const int disk = random(0, 99);
    if (disk < 5) {
        setFileOpener([first = true](const char* path, const char* mode) mutable -> FILE* {
            if (std::exchange(first, false)) {
                errno = ENOMEDIUM;
                return nullptr;
            }
            return std::fopen(path, mode);
        });
    } else if (disk < 8) {
        const long keep = random(0, 400);
        setFileOpener([keep](const char* path, const char* mode) -> FILE* {
            FILE* whole = std::fopen(path, mode);
            FILE* torn = std::tmpfile();
            if (!whole || !torn) return whole;
            for (long k = 0; k < keep; ++k) {
                const int c = std::fgetc(whole);
                if (c == EOF) break;
                std::fputc(c, torn);
            }
            std::fclose(whole);
            std::rewind(torn);
            return torn;
        });
    }

    useRealScreens();
    // The main loop runs the real screens through the watched wrappers, so the screen, visit and
    // state stay current. Every text drawn passes through watchText.
    mainLoopScreens = {watchedEntry, watchedEditor, watchedCommand, watchedPart};
    textDrawnWatch = watchText;

    int status = -1;
    std::string finding;
    alarm(120);
    try {
        const SessionOutcome outcome = runScripted(Script(), [&] { status = runProgram(); }, options);
        // Checked in this order: a script run dry, an end outside runProgram, a nonzero exit, a
        // window still open, then a NaN or infinity in the printed listing.
        if (outcome.exhausted) finding = "stuck: " + outcome.exhaustedMessage;
        else if (outcome.ended) finding = "the program ended outside its entry point";
        else if (status != 0) finding = "exit status " + std::to_string(status);
        else if (outcome.backend->windowOpen()) finding = "the window stayed open";
        else if (showsNonNumber(outcome.backend->printed.c_str())) finding = "the listing printed a non-number";
        else {
            totals.prints += outcome.backend->printJobs;
            (session.closing ? totals.endedByClose : totals.endedByX) += 1;
        }
    } catch (const Violation& v) {
        finding = v.what();
    }
    alarm(0);
    // Clears the hooks set for this session, so the next one starts with the plain file opener and
    // no text watch.
    setFileOpener({});
    textDrawnWatch = nullptr;
    useRealScreens();
    totals.events += session.events;
    ++totals.sessions;
    return finding;
}

// A run directory of its own, with the fonts and the sample library: faults of one session
// cannot reach the build.
std::filesystem::path makeRunDirectory() {
    // mkdtemp replaces the X's in place, which is why pattern is passed as a writable buffer.
    std::string pattern = (std::filesystem::temp_directory_path() / "zmatch-soak-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary directory");
    const std::filesystem::path dir = pattern;
    // Copies the three files from ZMATCH_TEST_RUN_DIR into the new directory.
    for (const char* file : {"HELVB.FON", "devfile.asc", "datafile.bin"})
        std::filesystem::copy_file(std::filesystem::path(ZMATCH_TEST_RUN_DIR) / file, dir / file);
    return dir;
}

}  // namespace

int main(int argc, char** argv) {
    useDesktop();
    uint64_t seed = 1;
    long sessions = 100, events = 400;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        // An option without its value, or any unknown argument, prints the usage and returns 2.
        if (a == "--seed" && more) seed = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--sessions" && more) sessions = std::atol(argv[++i]);
        else if (a == "--events" && more) events = std::atol(argv[++i]);
        else if (a == "--quiet") quiet = true;
        else if (a == "--trace") tracing = true;
        else {
            std::fprintf(stderr, "usage: soak [--seed N] [--sessions N] [--events N] [--quiet] [--trace]\n");
            return 2;
        }
    }
    // Every session runs inside the temporary directory, which is entered once before the first
    // session.
    const std::filesystem::path dir = makeRunDirectory();
    std::filesystem::current_path(dir);
    std::signal(SIGALRM, onAlarm);
    findRestingPoints();

    int failures = 0;
    // Session k uses seed + k and stops at the first finding, which is printed with its seed and
    // event.
    for (long k = 0; k < sessions; ++k) {
        const uint64_t s = seed + uint64_t(k);
        const std::string finding = runSession(s, events);
        if (!finding.empty()) {
            std::printf("soak: seed %llu, event %ld: %s\n", static_cast<unsigned long long>(s), session.events,
                        finding.c_str());
            failures = 1;
            break;
        }
        // A progress line after every hundredth session unless --quiet is given.
        if (!quiet && (k + 1) % 100 == 0)
            std::printf("soak: %ld sessions, %ld events, deepest circuit %ld\n", totals.sessions, totals.events,
                        totals.deepest);
        std::fflush(stdout);
    }
    // Leaves the directory before removing it.
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
    int kinds = 0;
    // Counts the set bits of kindsSeen, which gives the number of element forms met.
    for (uint32_t bits = totals.kindsSeen; bits; bits >>= 1) kinds += bits & 1;
    std::printf(
        "soak: %s after %ld sessions (seeds %llu..%llu), %ld events; deepest circuit %ld elements, %ld full "
        "circuits, %d of 25 element forms, %ld library loads, %ld CONT runs, %ld print jobs; ended by window close "
        "%ld, by X %ld\n",
        failures ? "FAILED" : "passed", totals.sessions, static_cast<unsigned long long>(seed),
        static_cast<unsigned long long>(seed + uint64_t(totals.sessions) - 1), totals.events, totals.deepest,
        totals.fullCircuits, kinds, totals.libraryLoads, totals.contRuns, totals.prints, totals.endedByClose,
        totals.endedByX);
    return failures;
}
