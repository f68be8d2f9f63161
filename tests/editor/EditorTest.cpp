// The editing loop under scripted keys and pointer: where each element goes and which form it
// takes, deleting, leaving, quitting, and what the schematic shows afterwards.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "editor/CircuitEditor.h"
#include "editor/Schematic.h"
#include "model/Circuit.h"
#include "model/ElementModels.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "tests/editor/CountPixels.h"
#include "tests/support/Session.h"
#include "tests/support/Snapshot.h"

namespace {

// The keys of a row of palette choices with their dialogs: 10 pF, 10 nH, lines of 50 ohms at
// 0.25 wavelengths and 900 MHz, the board (31 mils, 1.4 mils, Er 4.5) with the first line, and
// a DIST CAP's own line unless it is the second of a pair.
std::string keysFor(const std::string& choices, bool boardKnown = false) {
    const std::string component = "10\r";
    std::string keys;
    bool singleDistCap = false;
    auto line = [&] {
        keys += boardKnown ? "50\r0.25\r900\r" : "50\r31\r1.4\r4.5\r0.25\r900\r";
        boardKnown = true;
    };
    for (char c : choices) {
        keys += c;
        switch (std::toupper(static_cast<unsigned char>(c))) {
            case '1': case '2': case '3': case '4': keys += component; break;
            case '5': case '6': case '7': case '8': keys += component + component; break;
            case '9': case 'A': case 'B': line(); break;
            case 'C':
                keys += "2.2\r10\r";
                if (!singleDistCap) line();
                break;
        }
        singleDistCap = std::toupper(static_cast<unsigned char>(c)) == 'C' && !singleDistCap;
    }
    return keys;
}

// After an element's last dialog the editor reads the pointer once to see the buttons up.
Script& atRest(Script& s, int x = 300, int y = 300) { return s.pointer(0, x, y); }

// The schematic area with its frame and the notice lines.
std::vector<int> schematicArea() {
    std::vector<int> pixels;
    for (int y = 234; y <= 479; ++y)
        for (int x = 0; x <= 639; ++x) pixels.push_back(getPixel(x, y));
    return pixels;
}

class Editor : public ::testing::Test {
   protected:
    void TearDown() override { snapshotIfFailed(); }

    // One frequency of 100 MHz, then the body (the editor by default); every key and pointer
    // reading of the script must be taken.
    SessionOutcome session(const Script& script, const std::function<void()>& body = editCircuit,
                           ScriptedOptions options = {}) {
        auto outcome = runScripted(
            script,
            [&] {
                createTerminations(1);
                circuit.frequencies[0] = 100;
                body();
            },
            options);
        EXPECT_TRUE(outcome.backend->scriptFinished()) << "input left over";
        return outcome;
    }
    SessionOutcome edit(const Script& script) { return session(script); }
    static const Element& element(int i) { return circuit.elements[i]; }
};

TEST_F(Editor, TheScreenOnEntry) {
    edit(Script().escape());
    EXPECT_EQ(getPixel(10, 55), 15) << "first palette box";
    EXPECT_EQ(getPixel(487, 5), 15) << "keypad frame";
    EXPECT_EQ(getPixel(0, 234), 15) << "schematic frame";
    EXPECT_GT(countPixels(10, 5, 480, 22, 15), 0) << "\"Select circuit element. \"";
    EXPECT_GT(countPixels(10, 23, 480, 40, 14), 0) << "the right-button hint";
    EXPECT_EQ(countPixels(1, 235, 638, 478, 15), 0) << "no schematic yet";
}

// ---- Appending: form, pen and kindFlags ----

TEST_F(Editor, EachChoiceTakesItsFormAndPenMoveFromTheElementBefore) {
    struct Placed {
        uint16_t kindFlags;
        int x;
    };
    struct Case {
        const char* choices;
        std::vector<Placed> placed;
    };
    const Case cases[] = {
        {"2222", {{0x0201, 575}, {0x0401, 575}, {0x0801, 523}, {0x0401, 523}}},
        {"1", {{0x0101, 501}}},
        {"3", {{0x0104, 501}}},
        {"5", {{0x0102, 485}}},
        {"7", {{0x0108, 501}}},
        {"B", {{0x1140, 501}}},
        {"c", {{0x2280, 500}}},
        {"18", {{0x0101, 501}, {0x0208, 491}}},
        {"19", {{0x0101, 501}, {0x1210, 491}}},
        {"1a", {{0x0101, 501}, {0x1220, 491}}},
        {"228", {{0x0201, 575}, {0x0401, 575}, {0x0808, 523}}},
        {"229", {{0x0201, 575}, {0x0401, 575}, {0x1810, 513}}},
        {"22A", {{0x0201, 575}, {0x0401, 575}, {0x1820, 513}}},
        {"CCC", {{0x2280, 500}, {0x2480, 500}, {0x2280, 425}}},
        {"2C", {{0x0201, 575}, {0x2280, 500}}},
        {"C4", {{0x2280, 500}, {0x0404, 500}}},
        {"B6", {{0x1140, 501}, {0x0202, 501}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choices);
        edit(Script().keys(keysFor(c.choices)).escape());
        ASSERT_EQ(circuit.elementCount, c.placed.size());
        for (size_t k = 0; k < c.placed.size(); ++k) {
            const Element& e = element(int(k) + 1);
            EXPECT_EQ(e.kindFlags, c.placed[k].kindFlags) << "element " << k + 1;
            EXPECT_EQ(e.schematicX, c.placed[k].x) << "element " << k + 1;
            EXPECT_EQ(e.schematicY, 360) << "element " << k + 1;
            if (elementKind(e.kindFlags) == Cap) {
                EXPECT_EQ(e.inductance, 0);
            }
            if (elementKind(e.kindFlags) == Ind) {
                EXPECT_EQ(e.capacitance, NearZero);
            }
        }
    }
}

TEST_F(Editor, DrawingIndexOfEveryKindFlagsValue) {
    // kindFlags -> drawing, as the schematic numbers its drawings.
    const std::pair<uint16_t, int> table[] = {
        {0x0101, 0},  {0x0201, 1},  {0x0401, 2},  {0x0801, 3},  {0x0102, 4},  {0x0202, 5},  {0x0402, 6},
        {0x0802, 7},  {0x0104, 8},  {0x0204, 9},  {0x0404, 10}, {0x0804, 11}, {0x0108, 12}, {0x0208, 13},
        {0x0408, 14}, {0x0808, 15}, {0x1210, 16}, {0x1410, 17}, {0x1810, 18}, {0x1220, 19}, {0x1420, 20},
        {0x1820, 21}, {0x1140, 22}, {0x2280, 23}, {0x2480, 24},
    };
    for (auto [flags, index] : table) EXPECT_EQ(schematicDrawIndex(flags), index) << std::hex << flags;
    EXPECT_EQ(schematicDrawIndex(0), -1);
}

// ---- Choosing with keys and the pointer ----

TEST_F(Editor, TheBoxUnderThePointerWinsOverTheKeyTyped) {
    // "3" with the pointer on box "1", "1" with it on box "3": the box is taken both times.
    Script s;
    const std::string componentValue = keysFor("1").substr(1);
    s.pointer(0, 40, 100).keys(std::string("3").append(componentValue));
    atRest(s).pointer(0, 200, 100).keys(std::string("1").append(componentValue));
    atRest(s).click(120, 190).keys("10\r10\r");  // a click on box "8": shunt PLC
    atRest(s).escape();
    edit(s);
    ASSERT_EQ(circuit.elementCount, 3);
    EXPECT_EQ(element(1).kindFlags, 0x0101);
    EXPECT_EQ(element(2).kindFlags, 0x0104);
    EXPECT_EQ(element(3).kindFlags, 0x0208);
}

TEST_F(Editor, FunctionKeysF7ToF9SelectAToCAndShiftF5DoesNotQuit) {
    constexpr int ScanF7 = 65, ScanF8 = 66, ScanF9 = 67, ScanShiftF5 = 88;
    // Cut the choice keys out of the dialog keys: A's line asks the board.
    const std::string shrt = keysFor("A").substr(1);
    const std::string line = keysFor("B", true).substr(1);
    const std::string distCap = keysFor("C", true).substr(1);
    const auto outcome = edit(Script()
                                  .extended(ScanF7).keys(shrt)
                                  .extended(ScanF8).keys(line)
                                  .extended(ScanF9).keys(distCap)
                                  .extended(ScanShiftF5)
                                  .extended(KeyEscape)
                                  .extended(KeyBackspace)
                                  .escape());
    EXPECT_FALSE(outcome.ended);
    ASSERT_EQ(circuit.elementCount, 3);
    EXPECT_EQ(element(1).kindFlags, 0x1220);
    EXPECT_EQ(element(2).kindFlags, 0x1140);
    EXPECT_EQ(element(3).kindFlags, 0x2280);
}

TEST_F(Editor, WithoutAPointerKeysDoEverything) {
    ScriptedOptions noPointer;
    noPointer.pointer = false;
    session(Script().click(40, 100).keys(keysFor("1") + "\b" + keysFor("3")).escape(), editCircuit, noPointer);
    ASSERT_EQ(circuit.elementCount, 1);
    EXPECT_EQ(element(1).kindFlags, 0x0104);
}

// ---- Deleting ----

TEST_F(Editor, DeletingReturnsThePenToTheElementBefore) {
    // Three series capacitors at 501, 427, 353; delete the third and append again: 353.
    // Delete everything and append: back at the load end, 501.
    edit(Script().keys(keysFor("111") + "\b" + keysFor("1") + "\b\b\b" + keysFor("5")).escape());
    ASSERT_EQ(circuit.elementCount, 1);
    EXPECT_EQ(element(1).kindFlags, 0x0102);
    EXPECT_EQ(element(1).schematicX, 485);

    edit(Script().keys(keysFor("111") + "\b" + keysFor("3")).escape());
    ASSERT_EQ(circuit.elementCount, 3);
    EXPECT_EQ(element(3).kindFlags, 0x0104);
    EXPECT_EQ(element(3).schematicX, 353);
    EXPECT_EQ(element(4).kindFlags, 0);  // released
}

TEST_F(Editor, TheBoardIsForgottenWithTheLastLineOnly) {
    // Two lines, delete one: the board stays; delete the other: it goes, and the next line
    // asks for it again (the script holds the board's keys once more).
    edit(Script().keys(keysFor("BB") + "\b").escape());
    EXPECT_EQ(circuit.board.relativePermittivity, 4.5);
    EXPECT_GT(countPixels(570, 239, 638, 269, 11), 0);

    edit(Script().keys(keysFor("1B") + "\b").escape());
    EXPECT_EQ(circuit.board.relativePermittivity, 0);
    EXPECT_EQ(countPixels(570, 239, 638, 269, 11), 0);

    edit(Script().keys(keysFor("9") + "\b" + keysFor("9")).escape());
    EXPECT_EQ(circuit.board.relativePermittivity, 4.5);
}

TEST_F(Editor, BothButtonsDeleteOneElementPerPress) {
    // Four elements. Both buttons held for half a second of readings: one delete. Then both
    // again, the left let go before the right: one more, and the right button left alone does
    // not leave the editor. A third press on the same place: one more.
    Script s;
    s.keys(keysFor("1111"));
    atRest(s).hold(3, 300, 300, 30).pointer(0, 300, 300);
    s.hold(3, 300, 300, 3).hold(2, 300, 300, 3).pointer(0, 300, 300);
    s.pointer(3, 300, 300).pointer(0, 300, 300).escape();
    edit(s);
    EXPECT_EQ(circuit.elementCount, 1);
    EXPECT_EQ(element(1).kindFlags, 0x0101);
}

TEST_F(Editor, OneButtonJoinedByTheOtherDeletesWhicheverWentDownFirst) {
    // On box "1", one button down and the other added before the release: a delete, neither a
    // choice (left first) nor leaving the editor (right first). Either button let go first.
    struct Case {
        int first, last;  // the buttons held alone before and after the chord
    };
    for (const Case& c : {Case{1, 1}, Case{1, 2}, Case{2, 2}, Case{2, 1}}) {
        SCOPED_TRACE("first " + std::to_string(c.first) + ", last " + std::to_string(c.last));
        Script s;
        s.keys(keysFor("11"));
        atRest(s).pointer(c.first, 40, 100).pointer(3, 40, 100).pointer(c.last, 40, 100).pointer(0, 40, 100);
        s.pointer(0, 300, 300).escape();
        edit(s);
        EXPECT_EQ(circuit.elementCount, 1);
        EXPECT_EQ(element(1).kindFlags, 0x0101);
    }
}

TEST_F(Editor, AButtonHeldAsADialogEndsDoesNothing) {
    // ENTER typed while both buttons are down: the element just entered stays.
    Script s;
    s.keys("1").keys("10").hold(3, 560, 150, 3).enter().hold(3, 560, 150, 2).pointer(0, 560, 150).escape();
    edit(s);
    ASSERT_EQ(circuit.elementCount, 1);
    EXPECT_DOUBLE_EQ(element(1).capacitance, 10e-12);
}

TEST_F(Editor, AfterADeleteTheSchematicIsAsIfDrawnAfresh) {
    // The erase in colour 0 cuts into what it shares with the elements before it (joints on the
    // main line, a lead-in, overlapping labels), into the board labels, into the notice lines (a
    // DIST CAP pair's upper labels lie over the second one) and into the frame (a main-line wire
    // past the left edge); what remains must look as if entered without the deleted ones.
    struct Case {
        const char* kept;
        const char* added;  // each deleted again
    };
    for (const Case& c : {Case{"2", "1"}, Case{"2", "2"}, Case{"22", "2"}, Case{"9", "9"}, Case{"1", "C"},
                          Case{"B", "1"}, Case{"222", "A"}, Case{"99", "B"}, Case{"C", "C"}, Case{"1", "CC"},
                          Case{"1111111", "1"}}) {
        SCOPED_TRACE(std::string(c.kept) + " + " + c.added);
        edit(Script().keys(keysFor(c.kept)).escape());
        const std::vector<int> fresh = schematicArea();
        const std::string deletes(std::string(c.added).size(), '\b');
        edit(Script().keys(keysFor(std::string(c.kept) + c.added) + deletes).escape());
        EXPECT_TRUE(schematicArea() == fresh);
    }
}

// ---- Leaving, re-entering, quitting ----

TEST_F(Editor, LeavingSetsTheCountAndTheTraceFlags) {
    struct Case {
        const char* choices;
        std::vector<uint16_t> flags;  // nodes 0..n
    };
    for (const Case& c : {Case{"", {1}}, Case{"13", {1, 0, 1}}, Case{"1B", {1, 1, 1}}, Case{"2C", {1, 0, 1}}}) {
        SCOPED_TRACE(c.choices);
        Script s;
        s.keys(keysFor(c.choices));
        if (*c.choices) atRest(s);
        const auto outcome = edit(s.rightClick(300, 150));
        ASSERT_EQ(circuit.elementCount + 1u, c.flags.size());
        for (size_t k = 0; k < c.flags.size(); ++k) EXPECT_EQ(circuit.traceFlags[k], c.flags[k]) << "node " << k;
        EXPECT_EQ(outcome.backend->rangeX[0], 0);
        EXPECT_EQ(outcome.backend->rangeX[1], 639);
        EXPECT_EQ(outcome.backend->rangeY[1], 479);
    }
}

TEST_F(Editor, ReEnteringShowsTheCircuitAsItWasLeftAndAppendsAfterIt) {
    session(Script().keys(keysFor("2B2")).escape().escape().keys(keysFor("2", true)).escape(), [] {
        editCircuit();
        const std::vector<int> left = schematicArea();
        editCircuit();  // re-entry with three elements
        EXPECT_TRUE(schematicArea() == left);
        editCircuit();
    });
    ASSERT_EQ(circuit.elementCount, 4);
    EXPECT_EQ(element(4).kindFlags, 0x0401);  // above the line, after the 0x0201 below it
    EXPECT_EQ(element(4).schematicX, 501);
}

TEST_F(Editor, AHundredthElementIsRefusedAndDeleteAndLeaveStillWork) {
    // "1" asks no capacitance: the ESC after it leaves the editor. Then, re-entered, a delete
    // makes room for one more.
    session(Script().keys("1").escape().keys("2\b").keys(keysFor("3")).escape(), [] {
        for (int i = 1; i <= MaxElements; ++i) {
            createElement(i);
            circuit.elements[i].kindFlags = 0x0101;
            circuit.elements[i].capacitance = 1e-11;
            circuit.elements[i].schematicX = int16_t(575 - 74 * i);
            circuit.elements[i].schematicY = 360;
        }
        circuit.elementCount = MaxElements;
        editCircuit();
        EXPECT_EQ(circuit.elementCount, MaxElements);
        EXPECT_GT(countPixels(10, 5, 480, 22, 14), 0) << "the notice";
        EXPECT_EQ(countPixels(10, 5, 480, 22, 15), 0) << "the select prompt";
        editCircuit();
    });
    ASSERT_EQ(circuit.elementCount, MaxElements);
    EXPECT_EQ(element(MaxElements).kindFlags, 0x0104);
    EXPECT_EQ(element(MaxElements).schematicX, 575 - 74 * MaxElements);
}

TEST_F(Editor, QuittingReleasesExactlyTheElementsPresent) {
    // Entered empty (elementCount 0 all along), three appended: all three released.
    auto outcome = edit(Script().keys(keysFor("123") + "X"));
    EXPECT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_FALSE(outcome.backend->windowOpen());
    EXPECT_EQ(circuit.elementCount, 0);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(element(i).kindFlags, 0) << i;
}

}  // namespace
