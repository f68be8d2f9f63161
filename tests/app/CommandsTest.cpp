// The tuning screen's commands: every row by key and by click, the limits, CONT, the step
// digits, printing, and the commands on an emptied circuit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "app/Listing.h"
#include "app/MainLoop.h"
#include "model/Analysis.h"
#include "model/Circuit.h"
#include "model/Format.h"
#include "model/Microstrip.h"
#include "platform/Graphics.h"
#include "readouts/Readouts.h"
#include "tests/support/Session.h"
#include "tests/support/Snapshot.h"
#include "ui/Theme.h"

namespace {

constexpr double pF = 1e-12;
constexpr double nH = 1e-9;

// Three frequencies, a 10-ohm load, and one element of most kinds: 1 shunt CAP 10 pF,
// 2 shunt IND 20 nH, 3 series SLC, 4 TX OPEN 50 ohm, 5 TX LINE, 6 DIST CAP, on a known board.
void buildMixedCircuit() {
    resetCircuit();
    createTerminations(3);
    for (int i = 0; i < 3; ++i) {
        circuit.frequencies[i] = 100.0 * (i + 1);
        circuit.nodes[0][i] = {1.0, 0.0};  // 10 ohms, normalised to ZO 10
        circuit.sourceConjugate[i] = {5.0, 0.0};
    }
    circuit.board = {4.5, 31, 1.4};
    const uint16_t kinds[] = {0x0201, 0x0404, 0x0102, 0x1410, 0x1140, 0x2280};
    for (int slot = 1; slot <= 6; ++slot) {
        createElement(slot);
        Element& e = circuit.elements[slot];
        e.kindFlags = kinds[slot - 1];
        e.capacitance = elementKind(e.kindFlags) == Ind ? 1e-30 : 10 * pF;
        e.inductance = elementKind(e.kindFlags) == Cap ? 0 : 20 * nH;
        e.lineImpedance = 50;
        e.electricalLength = 0.25;
        e.referenceFrequency = 100;
        synthesiseMicrostrip(slot);
        e.lineImpedance = 50;  // as typed; the strip comes within 0.0001 ohm of it
    }
    circuit.elementCount = 6;
    updateTraceFlags();
}

void (*buildCircuit)() = buildMixedCircuit;

// The screens the loop runs before the tuning screen: the circuit comes ready made.
void fixtureEntry() {}
void fixtureEditor() {
    if (circuit.elementCount == 0) buildCircuit();
}

class Commands : public PixelTest {
protected:
    void SetUp() override {
        PixelTest::SetUp();
        buildCircuit = buildMixedCircuit;
        graphCycle = 0;
    }
    void TearDown() override {
        useRealScreens();
        PixelTest::TearDown();
    }

    // The whole program on the fixture circuit; the script ends with "X".
    SessionOutcome session(const Script& script, ScriptedOptions options = {}) {
        mainLoopScreens = {fixtureEntry, fixtureEditor, dispatchCommand, drawScreenPart};
        return runScripted(script, [] { runProgram(); }, options);
    }

    // One command on the fixture circuit, with the state made ready by `prepare`.
    MainScreenState command(int x, int y, int key, void (*prepare)(MainScreenState&) = nullptr,
                            const Script& pointer = Script().pointer(0, 0, 0)) {
        MainScreenState s;
        std::strcpy(s.seriesWord, "SERIES ");
        std::strcpy(s.shuntWord, "SHUNT ");
        s.printerReady = 0x10;
        runScripted(pointer, [&] {
            buildCircuit();
            circuit.referenceImpedance = 50;
            analyseCircuit();
            setGraphicsMode();
            if (prepare) prepare(s);
            dispatchCommand(s, x, y, key);
        });
        return s;
    }
};

double capacitance(int slot) { return circuit.elements[slot].capacitance; }
double inductance(int slot) { return circuit.elements[slot].inductance; }

struct CommandCase {
    const char* row;  // the name of the row that must run
    int key;          // 0: the row has no key
    int x, y;         // a point inside its rectangle
    void (*prepare)(MainScreenState&);
    double (*observe)(const MainScreenState&);
    double expected;
};

void selectSecond(MainScreenState& s) { s.selectedElement = 2; }

const CommandCase CommandCases[] = {
    {"next element", 'E', 58, 8, nullptr, [](const MainScreenState& s) { return double(s.selectedElement); }, 2},
    {"previous element", 'e', 58, 24, selectSecond, [](const MainScreenState& s) { return double(s.selectedElement); }, 1},
    {"first value up", '!', 128, 8, nullptr, [](const MainScreenState&) { return capacitance(1); }, 11 * pF},
    {"first value down", '1', 128, 24, nullptr, [](const MainScreenState&) { return capacitance(1); }, 9 * pF},
    {"second value up", '@', 203, 8, selectSecond, [](const MainScreenState&) { return inductance(2); }, 20.01 * nH},
    {"second value down", '2', 203, 24, selectSecond, [](const MainScreenState&) { return inductance(2); }, 19.99 * nH},
    {"Q up", 'Q', 261, 8, nullptr, [](const MainScreenState& s) { return s.qValue; }, 1},
    {"Q down", 'q', 261, 24, [](MainScreenState& s) { s.qValue = 5; }, [](const MainScreenState& s) { return s.qValue; }, 4},
    {"ZO up", 'Z', 447, 8, nullptr, [](const MainScreenState&) { return circuit.referenceImpedance; }, 60},
    {"ZO down", 'z', 447, 24, nullptr, [](const MainScreenState&) { return circuit.referenceImpedance; }, 40},
    {"return-loss target up", 'R', 192, 286, nullptr, [](const MainScreenState& s) { return s.returnLossTarget; }, -19},
    {"return-loss target down", 'r', 192, 300, nullptr, [](const MainScreenState& s) { return s.returnLossTarget; }, -21},
    {"update chart", 'U', 230, 60, [](MainScreenState&) { graphCycle = 5; }, [](const MainScreenState&) { return double(graphCycle); }, 1},
    {"update chart", 'u', 249, 73, [](MainScreenState&) { graphCycle = 5; }, [](const MainScreenState&) { return double(graphCycle); }, 1},
    {"next frequency", 'F', 530, 8, nullptr, [](const MainScreenState& s) { return double(s.frequencyIndex); }, 1},
    {"previous frequency", 'f', 530, 24, [](MainScreenState& s) { s.frequencyIndex = 2; }, [](const MainScreenState& s) { return double(s.frequencyIndex); }, 1},
    // Shown nodes of the fixture: 0, 2 (after the shunt IND), 3, 4, 5, 6; node 1 is hidden.
    {"next shown node", 'N', 192, 56, nullptr, [](const MainScreenState& s) { return double(s.selectedNode); }, 2},
    {"previous shown node", 'n', 192, 72, [](MainScreenState& s) { s.selectedNode = 2; }, [](const MainScreenState& s) { return double(s.selectedNode); }, 0},
    {"connect nodes", '9', 631, 8, nullptr, [](const MainScreenState& s) { return double(s.connectNodes); }, 0},
    {"connect frequencies", '6', 631, 24, nullptr, [](const MainScreenState& s) { return double(s.connectFreqs); }, 1},
    {"last node only", '3', 631, 40, nullptr, [](const MainScreenState& s) { return double(s.lastNodeOnly); }, 1},
    {"step or continuous", 'S', 230, 204, nullptr, [](const MainScreenState& s) { return double(s.continuousStep); }, 1},
    {"step or continuous", 's', 211, 86, nullptr, [](const MainScreenState& s) { return double(s.continuousStep); }, 1},
    {"step or continuous", 'C', 249, 150, nullptr, [](const MainScreenState& s) { return double(s.continuousStep); }, 1},
    {"step or continuous", 'c', 230, 120, nullptr, [](const MainScreenState& s) { return double(s.continuousStep); }, 1},
    // The step digits: a click anywhere left or right of the marker (first value's at x 102).
    {"first step digit left", 0, 68, 2, nullptr, [](const MainScreenState& s) { return s.firstStep; }, 10},
    {"first step digit right", 0, 118, 31, nullptr, [](const MainScreenState& s) { return s.firstStep; }, 0.1},
    {"second step digit left", 0, 137, 20, nullptr, [](const MainScreenState& s) { return s.secondStep; }, 0.1},
    {"second step digit right", 0, 194, 20, nullptr, [](const MainScreenState& s) { return s.secondStep; }, 0.001},
    {"ZO step digit left", 0, 383, 20, nullptr, [](const MainScreenState& s) { return s.zoStep; }, 100},
    {"ZO step digit right", 0, 438, 20, nullptr, [](const MainScreenState& s) { return s.zoStep; }, 1},
    // Inside the second value's down arrow too, whose row gives way while a CAP is selected.
    {"Q step digit left", 0, 207, 20, nullptr, [](const MainScreenState& s) { return s.qStep; }, 10},
    {"Q step digit right", 0, 252, 20, nullptr, [](const MainScreenState& s) { return s.qStep; }, 0.1},
    {"RL step digit left", 0, 101, 279, nullptr, [](const MainScreenState& s) { return s.rlStep; }, 10},
    {"RL step digit right", 0, 183, 309, nullptr, [](const MainScreenState& s) { return s.rlStep; }, 0.1},
};

}  // namespace

namespace {
// Whether the box already shows what `draw` would paint there now.
template <typename Draw>
bool boxShows(int x1, int y1, int x2, int y2, Draw draw) {
    std::vector<int> before;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) before.push_back(getPixel(x, y));
    draw();
    size_t i = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (getPixel(x, y) != before[i++]) return false;
    return true;
}

bool anyPixelOf(int colour, int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (getPixel(x, y) == colour) return true;
    return false;
}
}  // namespace

TEST_F(Commands, EveryRowRunsByItsKeyAndByAClickInItsRectangle) {
    for (const CommandCase& c : CommandCases) {
        SCOPED_TRACE(std::string(c.row) + " key " + (c.key ? std::string(1, char(c.key)) : "none"));
        // The click: the row that matches, and what it does.
        buildCircuit();
        MainScreenState before;
        if (c.prepare) c.prepare(before);
        EXPECT_STREQ(commandName(matchingCommand(before, c.x, c.y, 0)), c.row);
        MainScreenState s = command(c.x, c.y, 0, c.prepare);
        EXPECT_DOUBLE_EQ(c.observe(s), c.expected) << "by click";
        if (!c.key) continue;
        // The key, with the pointer parked in no rectangle.
        s = command(0, 0, c.key, c.prepare);
        EXPECT_DOUBLE_EQ(c.observe(s), c.expected) << "by key";
    }
}

TEST_F(Commands, PrintingTakesUpperCasePOnlyAndOnlyWhenThePrinterAnswered) {
    // Whole sessions: the first pass probes the printer before the command runs.
    auto outcome = session(Script().key('p').key('X'));
    EXPECT_EQ(outcome.backend->printJobs, 0);
    outcome = session(Script().key('P').key('X'));
    EXPECT_EQ(outcome.backend->printJobs, 1);
    EXPECT_EQ(outcome.backend->printed.substr(0, 24), "SHUNT CAP:  10.000pF\n\rSH");

    ScriptedOptions noPrinter;
    noPrinter.printerStatus = 0;
    outcome = session(Script().key('P').key('X'), noPrinter);
    EXPECT_EQ(outcome.backend->printJobs, 0);
    EXPECT_EQ(outcome.backend->printed, "");
}

TEST_F(Commands, ARefusedJobSetsThePrinterBackToNotReady) {
    ScriptedOptions refusing;
    refusing.jobStatus = 0;
    const auto outcome = session(Script().key('P').key('a').key('X'), refusing);
    EXPECT_EQ(outcome.backend->printJobs, 1);
    // Probed at the first pass, then again after the refusal.
    EXPECT_EQ(outcome.backend->printerProbes, 2);
}

TEST_F(Commands, ElementSelectionStopsAtBothEnds) {
    MainScreenState s = command(0, 0, 'E', [](MainScreenState& s) { s.selectedElement = 6; });
    EXPECT_EQ(s.selectedElement, 6);
    s = command(0, 0, 'e');
    EXPECT_EQ(s.selectedElement, 1);
}

TEST_F(Commands, AKindThatLacksAValueLetsItsKeysFallThroughTheTable) {
    // "!" on an IND and "@" on a CAP: with the pointer in no rectangle nothing happens.
    MainScreenState s = command(0, 0, '!', selectSecond);
    EXPECT_EQ(s.qValue, 0);
    EXPECT_EQ(circuit.elements[2].capacitance, 1e-30);
    EXPECT_EQ(circuit.elements[2].inductance, 20 * nH);
    s = command(0, 0, '@');
    EXPECT_EQ(circuit.elements[1].inductance, 0);
    EXPECT_EQ(circuit.elements[1].capacitance, 10 * pF);

    // A key typed over a button counts as a click there, but only as the rows allow: "!" over
    // the Q arrow raises Q; any key over the IND's empty first arrow does nothing.
    s = command(261, 8, '!', selectSecond);
    EXPECT_EQ(s.qValue, 1);
    EXPECT_EQ(circuit.elements[2].capacitance, 1e-30);
    s = command(128, 8, 'x', selectSecond);
    EXPECT_EQ(circuit.elements[2].capacitance, 1e-30);
    EXPECT_EQ(s.qValue, 0);
}

TEST_F(Commands, AClickMatchesNoKeylessRowByItsKeyCodeZero) {
    // Position (0, 0) is in no rectangle, and key 0 is the code of a click.
    MainScreenState fresh;
    EXPECT_EQ(matchingCommand(fresh, 0, 0, 0), -1);
    const MainScreenState s = command(0, 0, 0);
    EXPECT_EQ(s.firstStepDigit, fresh.firstStepDigit);
    EXPECT_EQ(s.rlStepDigit, fresh.rlStepDigit);
}

struct LimitCase {
    const char* name;
    int key;
    void (*prepare)(MainScreenState&);
    double (*observe)(const MainScreenState&);
    double expected;
};

TEST_F(Commands, EveryValueIsClampedToItsLimits) {
    buildCircuit = [] {
        buildMixedCircuit();
        circuit.board = {};  // no board: a line's Zo is taken as stepped
    };
    const LimitCase cases[] = {
        {"capacitance floor", '1', [](MainScreenState&) { circuit.elements[1].capacitance = 0.5 * pF; },
         [](const MainScreenState&) { return capacitance(1); }, 1e-30},
        {"capacitance ceiling", '!', [](MainScreenState&) { circuit.elements[1].capacitance = 9999.5 * pF; },
         [](const MainScreenState&) { return capacitance(1); }, 9.99999e-9},
        {"inductance floor", '2', [](MainScreenState& s) { s.selectedElement = 2; circuit.elements[2].inductance = 0.005 * nH; },
         [](const MainScreenState&) { return inductance(2); }, 0},
        {"inductance ceiling", '@', [](MainScreenState& s) { s.selectedElement = 2; circuit.elements[2].inductance = 999.9999 * nH; },
         [](const MainScreenState&) { return inductance(2); }, 9.999999e-7},
        {"Zo 9999 up by 10", '!',
         [](MainScreenState& s) { s.selectedElement = 4; s.firstStep = 10; circuit.elements[4].lineImpedance = 9999; },
         [](const MainScreenState&) { return circuit.elements[4].lineImpedance; }, 9999.99},
        {"Zo floor", '1', [](MainScreenState& s) { s.selectedElement = 4; s.firstStep = 100; },
         [](const MainScreenState&) { return circuit.elements[4].lineImpedance; }, 0.01},
        {"length floor", '2', [](MainScreenState& s) { s.selectedElement = 5; s.secondStep = 1; },
         [](const MainScreenState&) { return circuit.elements[5].electricalLength; }, 0},
        {"length ceiling", '@', [](MainScreenState& s) { s.selectedElement = 5; s.secondStep = 1000; },
         [](const MainScreenState&) { return circuit.elements[5].electricalLength; }, 999.9999},
        {"Q 98.5 up by 1", 'Q', [](MainScreenState& s) { s.qValue = 98.5; }, [](const MainScreenState& s) { return s.qValue; }, 99},
        {"Q floor", 'q', [](MainScreenState& s) { s.qValue = 0.5; }, [](const MainScreenState& s) { return s.qValue; }, 0},
        {"ZO 5 down by 10", 'z', [](MainScreenState&) { circuit.referenceImpedance = 5; },
         [](const MainScreenState&) { return circuit.referenceImpedance; }, 0.01},
        {"ZO ceiling", 'Z', [](MainScreenState&) { circuit.referenceImpedance = 995; },
         [](const MainScreenState&) { return circuit.referenceImpedance; }, 999},
        {"target -5 up by 10", 'R', [](MainScreenState& s) { s.returnLossTarget = -5; s.rlStep = 10; },
         [](const MainScreenState& s) { return s.returnLossTarget; }, 0},
        {"target floor", 'r', [](MainScreenState& s) { s.returnLossTarget = -98.5; },
         [](const MainScreenState& s) { return s.returnLossTarget; }, -99},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const MainScreenState s = command(0, 0, c.key, c.prepare);
        EXPECT_DOUBLE_EQ(c.observe(s), c.expected);
    }
}

TEST_F(Commands, ACapacitanceAtItsFloorShowsAsZero) {
    command(0, 0, '1', [](MainScreenState&) { circuit.elements[1].capacitance = 0.5 * pF; });
    EXPECT_EQ(capacitance(1), 1e-30);
    EXPECT_TRUE(boxShows(85, 12, 119, 21, [] { showCapacitance(0); }));
    EXPECT_FALSE(boxShows(85, 12, 119, 21, [] { showCapacitance(0.5 * pF); }));
}

TEST_F(Commands, StepDigitsStayWithinTheirRanges) {
    struct DigitCase {
        const char* left;
        const char* right;
        int16_t MainScreenState::*digit;
        int least, greatest;
    } cases[] = {
        {"first step digit left", "first step digit right", &MainScreenState::firstStepDigit, 0, 5},
        {"second step digit left", "second step digit right", &MainScreenState::secondStepDigit, 1, 7},
        {"ZO step digit left", "ZO step digit right", &MainScreenState::zoStepDigit, 1, 4},
        {"Q step digit left", "Q step digit right", &MainScreenState::qStepDigit, 2, 4},
        {"RL step digit left", "RL step digit right", &MainScreenState::rlStepDigit, 2, 4},
    };
    for (const DigitCase& c : cases) {
        SCOPED_TRACE(c.left);
        int leftRow = -1, rightRow = -1;
        for (int row = 0; row < CommandRowCount; ++row) {
            if (std::string(commandName(row)) == c.left) leftRow = row;
            if (std::string(commandName(row)) == c.right) rightRow = row;
        }
        MainScreenState s;
        runScripted(Script(), [&] {
            setGraphicsMode();
            for (int i = 0; i < 9; ++i) {  // far past the least index
                const CommandRect r = commandRect(leftRow, s);
                dispatchCommand(s, r.left, r.top, 0);
            }
            EXPECT_EQ(s.*c.digit, c.least);
            for (int i = 0; i < 9; ++i) {
                const CommandRect r = commandRect(rightRow, s);
                dispatchCommand(s, r.right, r.bottom, 0);
            }
            EXPECT_EQ(s.*c.digit, c.greatest);
        });
    }
}

TEST_F(Commands, ContinuousSteppingRepeatsWhileTheLeftButtonIsHeldAndOnlyThen) {
    // CONT on: the arrow held for six reads steps six times, past the ceiling, and stops at the
    // release. Every step draws one more curve of the graph. The pointer is released away from
    // the arrow: a key typed over it ("X" here) would step once more.
    buildCircuit = [] {
        buildMixedCircuit();
        circuit.elements[1].capacitance = 9995 * pF;
    };
    auto outcome = session(Script().key('S').pointer(0, 128, 8).hold(1, 128, 8, 6).pointer(0, 300, 300).key('X'));
    EXPECT_FALSE(outcome.exhausted);
    EXPECT_EQ(lastMainScreenState.continuousStep, 1);
    EXPECT_EQ(graphCycle, 7);  // the first pass's curve and six steps
    EXPECT_TRUE(outcome.backend->scriptFinished());

    // Ended by losing the focus: the button reads as up from then on.
    outcome = session(Script().key('S').pointer(0, 128, 8).hold(1, 128, 8, 3).focusLoss().pointer(0, 300, 300).key('X'));
    EXPECT_FALSE(outcome.exhausted);
    EXPECT_EQ(graphCycle, 4);

    // STEP mode: one step however long the button is held.
    outcome = session(Script().hold(1, 128, 8, 6).pointer(0, 300, 300).key('X'));
    EXPECT_FALSE(outcome.exhausted);
    EXPECT_EQ(graphCycle, 2);
}

TEST_F(Commands, AStepInStepModeLeavesTheNextClickToTheNextPass) {
    // "!" then, quickly, a click on the Q arrow: the step must not take the click.
    const auto outcome = session(Script().key('!').pointer(0, 300, 300).click(261, 8).pointer(0, 300, 300).key('X'));
    EXPECT_FALSE(outcome.exhausted);
    EXPECT_EQ(lastMainScreenState.qValue, 1);
}

TEST_F(Commands, ContinuousSteppingHoldsTheValueAtItsLimit) {
    command(128, 8, 0, [](MainScreenState& s) {
        s.continuousStep = 1;
        circuit.elements[1].capacitance = 9997 * pF;
    }, Script().hold(1, 128, 8, 5).pointer(0, 128, 8));
    EXPECT_DOUBLE_EQ(capacitance(1), 9.99999e-9);
    EXPECT_EQ(graphCycle, 6);
}

TEST_F(Commands, OnAnEmptiedCircuitTheElementCommandsTouchNoRecord) {
    buildCircuit = [] {
        buildMixedCircuit();
        releaseElements();
    };
    const Element slot0 = circuit.elements[0];
    for (int key : {'E', 'e', '!', '1', '@', '2'}) {
        SCOPED_TRACE(char(key));
        const MainScreenState s = command(0, 0, key);
        EXPECT_EQ(s.selectedElement, 1);
        EXPECT_EQ(std::memcmp(&circuit.elements[0], &slot0, sizeof slot0), 0);
        EXPECT_EQ(circuit.elements[1].kindFlags, 0);
        EXPECT_EQ(circuit.elements[1].capacitance, 0);
    }
    // Printing an empty circuit sends nothing.
    command(0, 0, 'P');
    EXPECT_EQ(static_cast<ScriptedBackend&>(backend()).printJobs, 0);
}

TEST_F(Commands, AnUnreachableLineImpedanceKeepsOneStoredValueAndShowsTheMessageOverThePanels) {
    // TX OPEN at 50 ohms, stepped up by 1000 ohms: no strip on this board reaches it.
    MainScreenState s = command(0, 0, '!', [](MainScreenState& s) {
        s.selectedElement = 4;
        s.firstStepDigit = 0;
        s.firstStep = 1000;
    });
    const Element& line = circuit.elements[4];
    EXPECT_NE(line.lineImpedance, 1050);  // the impedance of the last strip tried
    EXPECT_TRUE(std::isfinite(line.lineImpedance));
    EXPECT_GT(line.lineImpedance, 0);
    // The message in yellow over the top panels, the value boxes under it.
    EXPECT_TRUE(anyPixelOf(Yellow, 16, 10, 80, 24));

    // The analysis already ran on the stored value, and the listing prints it.
    const NodeSample after = circuit.nodes[4][0];
    analyseCircuit();
    EXPECT_EQ(circuit.nodes[4][0].resistance, after.resistance);
    EXPECT_EQ(circuit.nodes[4][0].reactance, after.reactance);
    const std::string zo = std::string("Zo:") + formatFixed(line.lineImpedance, 1) + "Ohm";
    EXPECT_NE(elementListing(4, s).find(zo), std::string::npos) << elementListing(4, s);
}

TEST_F(Commands, TheOutOfRangeMessageStaysOverThePanelsWhileOtherCommandsRun) {
    buildCircuit = [] {
        buildMixedCircuit();
        circuit.elements[4].lineImpedance = 1050;
    };
    // Element 4 selected, its Zo stepped, then the frequency and Q change: the message stays.
    const auto outcome = session(Script().keys("EEE").key('!').keys("FQ").key('X'));
    EXPECT_FALSE(outcome.exhausted);
    EXPECT_TRUE(anyPixelOf(Yellow, 16, 10, 80, 24));
}

TEST_F(Commands, TheOutOfRangeMessageReadsWholeOverTheValueBoxes) {
    // The prompt area (10, 5)-(480, 50), which holds both value boxes, shows the message as it
    // is drawn on its own, after a Zo step, a length step and a CONT run of Zo steps that no
    // strip reaches.
    struct Case {
        const char* what;
        int key;
        bool cont;
    };
    for (const Case& c : {Case{"Zo step", '!', false}, Case{"length step", '@', false}, Case{"CONT Zo steps", '!', true}}) {
        SCOPED_TRACE(c.what);
        buildCircuit = [] {
            buildMixedCircuit();
            circuit.elements[4].lineImpedance = 1050;
        };
        command(0, 0, c.key, [](MainScreenState& s) {
            s.selectedElement = 4;
            s.firstStep = 1000;
            s.secondStep = 0.01;
        }, c.cont ? Script().hold(1, 128, 8, 4).pointer(0, 128, 8) : Script().pointer(0, 0, 0));
        EXPECT_TRUE(boxShows(10, 5, 480, 50, [] { showOutOfRange(); }));
    }
}

TEST_F(Commands, AfterTheOutOfRangeMessageAReachedZoShowsInItsBoxes) {
    // Zo stepped out of reach, then back to 50 ohms: the strip is found again and both value
    // boxes show what the record holds.
    MainScreenState s;
    runScripted(Script(), [&] {
        buildMixedCircuit();
        analyseCircuit();
        setGraphicsMode();
        s.selectedElement = 4;
        s.firstStep = 1000;
        dispatchCommand(s, 0, 0, '!');
        const Element& line = circuit.elements[4];
        s.firstStep = line.lineImpedance - 50;
        dispatchCommand(s, 0, 0, '1');
        EXPECT_NEAR(line.lineImpedance, 50, 0.001);
        EXPECT_TRUE(boxShows(85, 12, 119, 21, [&] { showLineImpedance(line.lineImpedance); }));
        EXPECT_TRUE(boxShows(155, 12, 194, 21, [&] { showLineLength(line.electricalLength); }));
    });
}
