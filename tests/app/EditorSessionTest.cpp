// A whole session through the real screens: the entry screen, the editor building a circuit,
// the analysis and the tuning screen, back through the entry screen into the editor with the
// circuit and its schematic kept, and out with "X".
#include <gtest/gtest.h>

#include <complex>
#include <vector>

#include "app/Commands.h"
#include "app/MainLoop.h"
#include "editor/CircuitEditor.h"
#include "entry/ImpedanceEntry.h"
#include "model/Circuit.h"
#include "platform/Graphics.h"
#include "model/AbcdCascade.h"
#include "tests/support/Session.h"
#include "tests/readouts/TuningScreen.h"
#include "ui/Theme.h"
#include "tests/support/Snapshot.h"

namespace {

// What the session looked like each time the editor returned, and at the tuning screen's
// last command. The real screens run; these only watch them.
struct EditorVisit {
    std::vector<Element> elements;
    std::vector<int> schematic;  // the schematic area, inside its frame
    BoardParameters board;
};
std::vector<EditorVisit> visits;
std::complex<double> lastNodeOhms;

void watchedEditor() {
    editCircuit();
    EditorVisit v;
    v.elements.assign(circuit.elements + 1, circuit.elements + 1 + circuit.elementCount);
    for (int y = 235; y <= 478; ++y)
        for (int x = 1; x <= 638; ++x) v.schematic.push_back(getPixel(x, y));
    v.board = circuit.board;
    visits.push_back(v);
}

void watchedCommand(MainScreenState& state, int x, int y, int key) {
    const NodeSample& s = circuit.nodes[circuit.elementCount][0];
    lastNodeOhms = {s.resistance * circuit.referenceImpedance, s.reactance * circuit.referenceImpedance};
    dispatchCommand(state, x, y, key);
}

class EditorSession : public ::testing::Test {
   protected:
    void SetUp() override {
        visits.clear();
        useRealScreens();
        mainLoopScreens.editCircuit = watchedEditor;
        mainLoopScreens.dispatchCommand = watchedCommand;
    }
    void TearDown() override {
        useRealScreens();
        snapshotIfFailed();
    }
};

TEST_F(EditorSession, BuildAnalyseTuneAndComeBackToTheSameCircuit) {
    int status = -1;
    const auto outcome = runScripted(
        Script()
            // Entry: one frequency of 100 MHz, 50-ohm load and source, ESC leaves the table.
            .keys("1").enter().keys("100").enter().enter().enter().escape()
            // Editor: series 10 pF, a 50-ohm quarter-wave line on a new board, shunt 22 pF.
            .keys("1").keys("10").enter()
            .keys("B").keys("50").enter().keys("31").enter().keys("1.4").enter().keys("4.5").enter()
            .keys("0.25").enter().keys("100").enter()
            .keys("2").keys("22").enter()
            .escape()
            // Tuning screen: ESC is an editing request; the entry screen's table, then the
            // editor again, left at once.
            .escape().escape().escape()
            .keys("X"),
        [&] { status = runProgram(); });
    EXPECT_FALSE(outcome.exhausted);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(outcome.console, "");
    EXPECT_FALSE(outcome.backend->windowOpen());
    EXPECT_EQ(circuit.elementCount, 0);  // released at the end

    ASSERT_EQ(visits.size(), 2u);
    const EditorVisit& built = visits[0];
    ASSERT_EQ(built.elements.size(), 3u);
    EXPECT_EQ(built.elements[0].kindFlags, 0x0101);
    EXPECT_DOUBLE_EQ(built.elements[0].capacitance, 10e-12);
    EXPECT_EQ(built.elements[1].kindFlags, 0x1140);
    EXPECT_NEAR(built.elements[1].lineImpedance, 50, 0.0001);
    EXPECT_EQ(built.elements[2].kindFlags, 0x0201);
    EXPECT_EQ(built.elements[2].schematicX, 427);
    EXPECT_EQ(built.board.relativePermittivity, 4.5);

    // The tuning screen showed the analysis of exactly that ladder on the 50-ohm load.
    std::complex<double> z = 50;
    for (const Element& e : built.elements) z = textbook::through(textbook::elementMatrix(e, nullptr, 100), z);
    EXPECT_LT(std::abs(lastNodeOhms - z), 1e-9 * std::abs(z)) << lastNodeOhms << " vs " << z;
    EXPECT_EQ(lastMainScreenState.selectedNode, 3);

    // Back in the editor: the same records, the same board and the same schematic.
    const EditorVisit& again = visits[1];
    ASSERT_EQ(again.elements.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(again.elements[k].kindFlags, built.elements[k].kindFlags) << k;
        EXPECT_EQ(again.elements[k].capacitance, built.elements[k].capacitance) << k;
        EXPECT_EQ(again.elements[k].lineImpedance, built.elements[k].lineImpedance) << k;
        EXPECT_EQ(again.elements[k].schematicX, built.elements[k].schematicX) << k;
    }
    EXPECT_EQ(again.board.relativePermittivity, 4.5);
    EXPECT_TRUE(again.schematic == built.schematic);
}

// The matched 10-ohm example, typed from the keyboard through the real screens: at 100 MHz a
// series inductor of 31.831 nH (+j20 ohms) and a shunt capacitor of 63.662 pF bring the 10-ohm
// load to 50 + j0 ohms, which the node table shows for the last node.
std::vector<int> firstNodeRow;
ScreenBox NodeRowValues{40, 122, 199, 130};  // R and X of the first frequency

void watchNodeTable(MainScreenState& state, int x, int y, int key) {
    if (firstNodeRow.empty()) firstNodeRow = pixelsOf(NodeRowValues);
    watchedCommand(state, x, y, key);
}

TEST_F(EditorSession, TheTenOhmExampleShowsFiftyOhmsAtTheLastNode) {
    firstNodeRow.clear();
    mainLoopScreens.dispatchCommand = watchNodeTable;
    const auto outcome = runScripted(
        Script()
            // Entry: one frequency of 100 MHz, load 10 + j0, the 50-ohm source, out of the table.
            .keys("1").enter().keys("100").enter().keys("10").enter().enter().enter().escape()
            // Editor: series inductor, then shunt capacitor; ESC shows the tuning screen.
            .keys("3").keys("31.831").enter()
            .keys("2").keys("63.662").enter()
            .escape()
            .keys("u").keys("X"),
        [] { runProgram(); });
    EXPECT_FALSE(outcome.exhausted);
    ASSERT_EQ(visits.size(), 1u);
    ASSERT_EQ(visits[0].elements.size(), 2u);
    EXPECT_EQ(visits[0].elements[0].kindFlags, 0x0104);
    EXPECT_EQ(visits[0].elements[1].kindFlags, 0x0201);
    EXPECT_NEAR(lastNodeOhms.real(), 50.0, 0.005);
    EXPECT_NEAR(lastNodeOhms.imag(), 0.0, 0.005);
    EXPECT_EQ(lastMainScreenState.selectedNode, 2);

    // R right-aligned in 9 characters from x 40, X in 9 from x 85, on the panel's grey.
    const std::vector<int> expected = referenceOf(NodeRowValues, LightGrey, {{" 50.00", 55, 122}, {" 0.00", 105, 122}});
    EXPECT_TRUE(firstNodeRow == expected);
}

}  // namespace

