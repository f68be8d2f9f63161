// The main loop alone: the editing screens and the command table are replaced by recorders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/MainLoop.h"
#include "model/Circuit.h"
#include "readouts/Readouts.h"
#include "tests/support/Session.h"

namespace {

struct Command {
    int x, y, key;
};

int entryRuns = 0;
int editorRuns = 0;
int editorEmptiesOnRun = 0;  // the editor run with this number deletes every element
int newFrequencies = 1;      // what the entry screen gives a circuit without elements
int newElements = 3;         // what the editor gives an empty circuit
std::vector<Command> commands;
std::vector<double> referenceAtEntry;
std::vector<ScreenPart> partsDrawn;
void (*commandEffect)(MainScreenState&) = nullptr;  // what the key "k" does besides

void recordEntry() {
    ++entryRuns;
    referenceAtEntry.push_back(circuit.referenceImpedance);
    if (circuit.elementCount == 0) {
        discardTerminations();
        createTerminations(newFrequencies);
        for (int i = 0; i < newFrequencies; ++i) circuit.frequencies[i] = 100.0 + 10 * i;
    }
}

void recordEditor() {
    ++editorRuns;
    if (editorRuns == editorEmptiesOnRun) {
        releaseElements();
        circuit.referenceImpedance = circuit.storedReference = 50.0;  // as if ZO had been tuned
        return;
    }
    if (circuit.elementCount == 0) {
        for (int i = 1; i <= newElements; ++i) {
            createElement(i);
            circuit.elements[i].kindFlags = Series | Cap;
            circuit.elements[i].capacitance = 1e-12;
        }
        circuit.elementCount = uint16_t(newElements);
        updateTraceFlags();
    }
}

void recordCommand(MainScreenState& s, int x, int y, int key) {
    commands.push_back({x, y, key});
    if (commandEffect && key == 'k') commandEffect(s);
}

void recordPart(MainScreenState& s, ScreenPart part) {
    partsDrawn.push_back(part);
    drawScreenPart(s, part);
}

class MainLoop : public ::testing::Test {
protected:
    void SetUp() override {
        entryRuns = editorRuns = editorEmptiesOnRun = 0;
        newFrequencies = 1;
        newElements = 3;
        commands.clear();
        referenceAtEntry.clear();
        partsDrawn.clear();
        commandEffect = nullptr;
        mainLoopScreens = {recordEntry, recordEditor, recordCommand, recordPart};
    }
    void TearDown() override { useRealScreens(); }

    SessionOutcome run(const Script& script, ScriptedOptions options = {}) {
        return runScripted(script, [this] { status = runProgram(); }, options);
    }
    int status = -1;
};

}  // namespace

TEST_F(MainLoop, UpperCaseXEndsTheProgramAtTheEndOfItsPass) {
    // "X" is dispatched like any key, and the release wait of its pass still runs: both buttons
    // seen there are remembered before the loop ends.
    const auto outcome = run(Script().key('x').key('X').pointer(3, 5, 5).pointer(0, 5, 5));
    EXPECT_FALSE(outcome.exhausted);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].key, 'x');
    EXPECT_EQ(commands[1].key, 'X');
    EXPECT_EQ(lastMainScreenState.skipEntryScreen, 1);
    EXPECT_EQ(entryRuns, 1);
    EXPECT_EQ(editorRuns, 1);
}

TEST_F(MainLoop, LowerCaseXDoesNotEndTheProgram) {
    ScriptedOptions options;
    options.expectExhausted = true;
    const auto outcome = run(Script().key('x'), options);
    EXPECT_TRUE(outcome.exhausted);  // still waiting for the next key
    EXPECT_EQ(commands.size(), 1u);
}

TEST_F(MainLoop, EscapeAndTheRightButtonAreEditingRequests) {
    const auto outcome = run(Script().key(27).pointer(0, 300, 300).rightClick(300, 300).key('X'));
    EXPECT_FALSE(outcome.exhausted);
    EXPECT_EQ(entryRuns, 3);
    EXPECT_EQ(editorRuns, 3);
    EXPECT_EQ(commands.size(), 1u);  // only the "X"
    EXPECT_EQ(lastMainScreenState.selectedElement, 1);
    EXPECT_EQ(lastMainScreenState.selectedNode, 3);
}

TEST_F(MainLoop, BothButtonsDuringAReleaseWaitGoStraightToTheEditor) {
    // A left click whose release wait sees both buttons: the next pass is an editing request
    // without the impedance entry screen.
    const auto outcome = run(Script()
                                 .pointer(1, 100, 100)
                                 .pointer(3, 100, 100)
                                 .pointer(0, 100, 100)
                                 .key('X'));
    EXPECT_FALSE(outcome.exhausted);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].x, 100);
    EXPECT_EQ(commands[0].y, 100);
    EXPECT_EQ(commands[0].key, 0);
    EXPECT_EQ(entryRuns, 1);
    EXPECT_EQ(editorRuns, 2);
    EXPECT_EQ(lastMainScreenState.skipEntryScreen, 0);
}

TEST_F(MainLoop, BothButtonsTogetherWhileWaitingDoNotEndTheWait) {
    const auto outcome = run(Script().pointer(3, 50, 50).pointer(0, 50, 50).key('X'));
    EXPECT_FALSE(outcome.exhausted);
    EXPECT_EQ(editorRuns, 1);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].key, 'X');
}

TEST_F(MainLoop, AnExtendedKeyIsTakenByItsSecondCode) {
    run(Script().extended(80).key(0xE0).key(83).key('X'));
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].key, 80);
    EXPECT_EQ(commands[1].key, 83);
}

TEST_F(MainLoop, EndingReleasesTheElementsAndClosesTheWindow) {
    const auto outcome = run(Script().key('X'));
    EXPECT_EQ(circuit.elementCount, 0);
    EXPECT_EQ(circuit.elements[1].kindFlags, 0);
    EXPECT_FALSE(outcome.backend->windowOpen());
    EXPECT_FALSE(outcome.backend->pointerVisible);
    EXPECT_EQ(outcome.backend->speed[0], 4);
    EXPECT_EQ(outcome.backend->speed[1], 6);
}

TEST_F(MainLoop, WithoutADisplayItSaysSoAndEndsWithStatusOne) {
    ScriptedOptions options;
    options.display = false;
    const auto outcome = run(Script(), options);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(outcome.console, "\nTervane's Impedance Matching Program requires\na VGA graphics adapter.\n\n");
    EXPECT_EQ(outcome.backend->windowOpens, 0);
    EXPECT_EQ(entryRuns, 0);
}

TEST_F(MainLoop, ThePrinterIsProbedEveryPassUntilItAnswersSelected) {
    ScriptedOptions absent;
    absent.printerStatus = 0;
    auto outcome = run(Script().key('a').key('b').key('X'), absent);
    EXPECT_EQ(outcome.backend->printerProbes, 3);
    EXPECT_EQ(lastMainScreenState.printerReady, 0);

    outcome = run(Script().key('a').key('b').key('X'));
    EXPECT_EQ(outcome.backend->printerProbes, 1);
    EXPECT_EQ(lastMainScreenState.printerReady, 0x10);
}

TEST_F(MainLoop, AnEmptiedCircuitStartsAgainWithTheEntryScreenAndZoOfTen) {
    editorEmptiesOnRun = 2;
    const auto outcome = run(Script().key(27).key('X'));
    EXPECT_FALSE(outcome.exhausted);
    // First pass, the editing request, then the first pass again for the empty circuit.
    EXPECT_EQ(entryRuns, 3);
    EXPECT_EQ(editorRuns, 3);
    ASSERT_EQ(referenceAtEntry.size(), 3u);
    EXPECT_EQ(referenceAtEntry[2], 10.0);
}

TEST_F(MainLoop, WithoutAPointerEverythingComesFromTheKeyboard) {
    ScriptedOptions options;
    options.pointer = false;
    const auto outcome = run(Script().click(100, 100).key('n').key('X'), options);
    EXPECT_FALSE(outcome.exhausted);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].x, 0);
    EXPECT_EQ(commands[0].y, 0);
}

TEST_F(MainLoop, TheFirstPassBringsTheSelectionIntoTheNewCircuit) {
    // Element 3 at frequency index 4 selected; the circuit is emptied and one with one element
    // and one frequency entered.
    newFrequencies = 5;
    editorEmptiesOnRun = 2;
    commandEffect = [](MainScreenState& s) {
        s.selectedElement = 3;
        s.frequencyIndex = 4;
        newFrequencies = 1;
        newElements = 1;
    };
    const auto outcome = run(Script().key('k').key(27).key('X'));
    EXPECT_FALSE(outcome.exhausted);
    EXPECT_EQ(entryRuns, 3);
    EXPECT_EQ(lastMainScreenState.selectedElement, 1);
    EXPECT_EQ(lastMainScreenState.frequencyIndex, 0);
}

TEST_F(MainLoop, TheRedrawAfterEditingKeepsTheTuningStateAndRestartsTheGraph) {
    commandEffect = [](MainScreenState& s) {
        s.selectedElement = 3;
        s.continuousStep = 1;
        s.qValue = 4.5;
        s.firstStepDigit = 1;
        s.firstStep = StepSizes[1];
        s.rlStepDigit = 4;
        s.rlStep = StepSizes[4];
        s.returnLossTarget = -12;
        s.connectFreqs = 1;
        graphCycle = 5;  // five curves fanned out
    };
    const auto outcome = run(Script().key('k').key(27).key('X'));
    EXPECT_FALSE(outcome.exhausted);
    const MainScreenState& s = lastMainScreenState;
    EXPECT_EQ(s.selectedElement, 1);
    EXPECT_EQ(s.continuousStep, 1);
    EXPECT_EQ(s.qValue, 4.5);
    EXPECT_EQ(s.firstStepDigit, 1);
    EXPECT_EQ(s.firstStep, 100);
    EXPECT_EQ(s.rlStepDigit, 4);
    EXPECT_EQ(s.returnLossTarget, -12);
    EXPECT_EQ(s.connectFreqs, 1);
    EXPECT_EQ(graphCycle, 1);  // cleared, and the redraw's one curve in the first colour
}

TEST_F(MainLoop, TheFirstPassAndTheRedrawAfterEditingDrawInTheirOwnOrders) {
    using P = ScreenPart;
    const std::vector<P> firstPass = {P::Layout, P::StepMode, P::Grid, P::ReferenceImpedance, P::QOverlay,
                                      P::Element, P::Frequency, P::Switches, P::ReturnLossOverlay,
                                      P::ReturnLossGraph, P::Node, P::StepMarkers, P::NodeTable};
    const std::vector<P> redraw = {P::Layout, P::StepMode, P::Grid, P::ReferenceImpedance, P::QOverlay,
                                   P::ReturnLossOverlay, P::Element, P::Frequency, P::Switches,
                                   P::ReturnLossGraph, P::Node, P::StepMarkers, P::NodeTable};
    run(Script().key(27).key('X'));
    ASSERT_EQ(partsDrawn.size(), firstPass.size() + redraw.size());
    EXPECT_EQ(std::vector<P>(partsDrawn.begin(), partsDrawn.begin() + firstPass.size()), firstPass);
    EXPECT_EQ(std::vector<P>(partsDrawn.begin() + firstPass.size(), partsDrawn.end()), redraw);
}

TEST(WholeProgram, FromTheEntryScreenThroughTheEditorToTheTuningScreenAndOut) {
    useRealScreens();
    int status = -1;
    // One frequency of 100 MHz, 50-ohm load and source; ESC leaves the table; the editor
    // appends a series 10 pF capacitor and returns; "X" on the tuning screen ends the program.
    const auto outcome = runScripted(Script().keys("1").enter().keys("100").enter().enter().enter().escape()
                                         .keys("1").keys("10").enter().escape()
                                         .keys("X"),
                                     [&] { status = runProgram(); });
    EXPECT_FALSE(outcome.exhausted);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(outcome.console, "");
    EXPECT_EQ(lastMainScreenState.selectedNode, 1);
    EXPECT_EQ(circuit.elementCount, 0);  // released at the end
    EXPECT_FALSE(outcome.backend->windowOpen());
}

// The loop tells its caller about every completed change and its end, through the hooks the
// caller gave it, and nothing after the run.
std::vector<std::string> hookCalls;
TEST_F(MainLoop, TellsTheHooksItsCallerGaveItOfChangesAndTheEnd) {
    hookCalls.clear();
    LoopHooks hooks;
    hooks.changed = [](const MainScreenState& s) { hookCalls.push_back("changed " + std::to_string(s.selectedElement)); };
    hooks.closing = [] { hookCalls.push_back("closing"); };
    runScripted(Script().key('k').key('X'), [&] { status = runProgram(nullptr, hooks); });
    EXPECT_EQ(status, 0);
    // The entry screen left, the editor left (first pass), "k", "X"; then the end.
    const std::vector<std::string> expected = {"changed 1", "changed 1", "changed 1", "changed 1", "closing"};
    EXPECT_EQ(hookCalls, expected);
    runScripted(Script().key('X'), [&] { status = runProgram(); });
    EXPECT_EQ(hookCalls.size(), expected.size());
}
