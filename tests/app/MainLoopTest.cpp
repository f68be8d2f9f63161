// The main loop alone: the editing screens and the command table are replaced by recorders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/MainLoop.h"
#include "model/Circuit.h"
#include "tests/support/Session.h"

namespace {

struct Command {
    int x, y, key;
};

int entryRuns = 0;
int editorRuns = 0;
int editorEmptiesOnRun = 0;  // the editor run with this number deletes every element
std::vector<Command> commands;
std::vector<double> referenceAtEntry;

void recordEntry() {
    ++entryRuns;
    referenceAtEntry.push_back(circuit.referenceImpedance);
    if (circuit.frequencyCount == 0) createTerminations(1), circuit.frequencies[0] = 100.0;
}

void recordEditor() {
    ++editorRuns;
    if (editorRuns == editorEmptiesOnRun) {
        releaseElements();
        circuit.referenceImpedance = circuit.storedReference = 50.0;  // as if ZO had been tuned
        return;
    }
    if (circuit.elementCount == 0) {
        for (int i = 1; i <= 3; ++i) {
            createElement(i);
            circuit.elements[i].kindFlags = Series | Cap;
            circuit.elements[i].capacitance = 1e-12;
        }
        circuit.elementCount = 3;
        updateTraceFlags();
    }
}

void recordCommand(MainScreenState&, int x, int y, int key) { commands.push_back({x, y, key}); }

class MainLoop : public ::testing::Test {
protected:
    void SetUp() override {
        entryRuns = editorRuns = editorEmptiesOnRun = 0;
        commands.clear();
        referenceAtEntry.clear();
        mainLoopScreens = {recordEntry, recordEditor, recordCommand};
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

TEST_F(MainLoop, WithoutADisplayItSaysSoAndEndsWithStatusZero) {
    ScriptedOptions options;
    options.display = false;
    const auto outcome = run(Script(), options);
    EXPECT_EQ(status, 0);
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
