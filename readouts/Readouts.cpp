// The readouts of the tuning screen: each paints its box and then its text, so it can be
// called again at any time to replace what it showed.
#include "readouts/Readouts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "chart/Markers.h"
#include "model/Circuit.h"
#include "model/Format.h"
#include "platform/Graphics.h"
#include "readouts/MainLayout.h"
#include "readouts/TuningColours.h"
#include "ui/MiniFont.h"
#include "ui/Theme.h"

namespace {

void paint(const ScreenBox& b) {
    setColour(PanelFace);
    drawRectangle(true, b.left, b.top, b.right, b.bottom);
}

// Every text of a readout goes through here, cut at the box the readout paints: a text wider
// than its field (a value in stars, say) never covers the arrows beside it, and the next
// painting of the box takes away all of it.
void drawReadoutText(const char* text, int x, int y, const ScreenBox& box) {
    drawMiniTextClipped(text, ReadoutText, x, y, {box.left, box.top, box.right, box.bottom});
}

// Right-aligned by 5 pixels a character: a text of n characters in a field of m starts at
// left + max(0, 5 (m - n)).
void drawInField(const char* text, int left, int characters, int y, const ScreenBox& box) {
    const int length = int(std::strlen(text));
    drawReadoutText(text, left + std::max(0, MiniCharWidth * (characters - length)), y, box);
}

// ---- Value readouts ----------------------------------------------------------------------

enum ValueReadoutIndex : int {
    CapacitanceReadout,
    LineImpedanceReadout,
    InductanceReadout,
    LineLengthReadout,
    ReferenceImpedanceReadout,
    FrequencyReadout,
    NodeNumberReadout,
    ValueReadoutCount,
    NoReadout = ValueReadoutCount,
};

// The text stands at the box's top; the value shown is value / scale.
struct ValueReadout {
    ScreenBox box;
    int16_t fieldLeft;
    int8_t characters;
    int8_t decimals;
    double scale;
};
constexpr ValueReadout ValueReadouts[] = {
    {{85, 12, 119, 21}, 80, 8, 2, Picofarad},    // CapacitanceReadout, pF
    {{85, 12, 119, 21}, 80, 8, 2, 1},            // LineImpedanceReadout, ohm
    {{155, 12, 194, 21}, 150, 9, 4, Nanohenry},  // InductanceReadout, nH
    {{155, 12, 194, 21}, 150, 9, 4, 1},          // LineLengthReadout, wavelengths
    {{400, 12, 438, 21}, 405, 6, 1, 1},          // ReferenceImpedanceReadout, ohm
    // The frequency's box reaches to the arrows, 9 pixels further than the other boxes' rule
    // would give: the point of a four-digit frequency (" 2400.") stands at x 513, and a
    // five-digit one runs to x 519.
    {{487, 12, 521, 21}, 487, 6, 0, 1},          // FrequencyReadout, MHz
    {{160, 60, 183, 69}, 160, 4, 0, 1},          // NodeNumberReadout
};
static_assert(std::size(ValueReadouts) == ValueReadoutCount);

void showValue(ValueReadoutIndex which, double value) {
    const ValueReadout& r = ValueReadouts[which];
    paint(r.box);
    drawInField(formatFixed(value / r.scale, r.decimals), r.fieldLeft, r.characters, r.box.top, r.box);
}

// ---- Switch indicators -------------------------------------------------------------------

enum SwitchIndex : int { ConnectNodesSwitch, ConnectFreqsSwitch, LastNodeOnlySwitch, SwitchCount };
static_assert(std::size(SwitchBoxes) == SwitchCount);
constexpr int SwitchTextX = 629;
constexpr int SwitchTextDrop = 3;  // the letter stands 3 pixels below the box's top

void showSwitch(SwitchIndex which, int flag) {
    const ScreenBox& b = SwitchBoxes[which];
    paint(b);
    drawReadoutText(flag ? "Y" : "N", SwitchTextX, b.top + SwitchTextDrop, b);
}

// ---- Element readout ---------------------------------------------------------------------

constexpr ScreenBox ElementBoxes[] = {
    {1, 1, 49, 31},     // placement and kind words
    {67, 1, 119, 31},   // first value with its label and marker
    {137, 1, 194, 31},  // second value likewise
};

struct PlacementWord {
    const char* text;
    int16_t x;
};
constexpr PlacementWord SeriesWord{"SERIES", 13};
constexpr PlacementWord ShuntWord{"SHUNT", 15};
constexpr int PlacementWordY = 7;
constexpr int KindWordY = 17;

enum class Placement : uint8_t { ByFlag, Shunt, Series };

// One value field of an element: its label letter (followed by the element number), the
// readout and the record field it shows.
struct ElementField {
    char letter;  // 0: no field
    ValueReadoutIndex readout;
    double Element::*value;
};
constexpr ElementField NoField{0, NoReadout, nullptr};
constexpr ElementField CapacitanceField{'C', CapacitanceReadout, &Element::capacitance};
constexpr ElementField InductanceField{'L', InductanceReadout, &Element::inductance};
constexpr ElementField LineImpedanceField{'Z', LineImpedanceReadout, &Element::lineImpedance};
// "!" is a lambda in the mini-font.
constexpr ElementField LineLengthField{'!', LineLengthReadout, &Element::electricalLength};
constexpr int FieldLabelY = 12;
constexpr int FieldLabelX[2] = {68, 138};

// By kind, in the order of ElementKinds, whose screen words they show.
struct KindReadout {
    ElementKind kind;
    Placement placement;
    int16_t kindWordX;
    ElementField fields[2];
};
constexpr KindReadout KindReadouts[] = {
    {Cap, Placement::ByFlag, 20, {CapacitanceField, NoField}},
    {Slc, Placement::ByFlag, 20, {CapacitanceField, InductanceField}},
    {Ind, Placement::ByFlag, 20, {NoField, InductanceField}},
    {Plc, Placement::ByFlag, 20, {CapacitanceField, InductanceField}},
    {TxOpen, Placement::Shunt, 8, {LineImpedanceField, LineLengthField}},
    {TxShrt, Placement::Shunt, 8, {LineImpedanceField, LineLengthField}},
    {TxLine, Placement::Series, 9, {LineImpedanceField, LineLengthField}},
    {DistCap, Placement::Shunt, 8, {CapacitanceField, InductanceField}},
};
static_assert(std::size(KindReadouts) == std::size(ElementKinds));
constexpr bool kindsInStep() {
    for (size_t i = 0; i < std::size(KindReadouts); ++i)
        if (KindReadouts[i].kind != ElementKinds[i].kind) return false;
    return true;
}
static_assert(kindsInStep());

void showField(const ElementField& field, int slot, int element, const Element& e) {
    if (!field.letter) return;
    char label[8];
    std::snprintf(label, sizeof label, "%c%d", field.letter, element);
    drawReadoutText(label, FieldLabelX[slot], FieldLabelY, ElementBoxes[slot + 1]);
    showValue(field.readout, e.*field.value);
}

// ---- Node table --------------------------------------------------------------------------

constexpr ScreenBox NodeTableBox{35, 122, 199, 250};  // the frequency column is not repainted
// Where the table writes: its rows, frequency column included, inside the node panel's border.
constexpr ScreenBox NodeTableText{1, 122, 199, 250};
constexpr int NodeTableRowPitch = 12;
constexpr double TableLimit = 9999.99;  // ohms; beyond it the column shows OverLimitText
constexpr const char* OverLimitText = ">9999.99";

struct TableColumn {
    int16_t left;
    int8_t characters;
};
constexpr TableColumn FrequencyColumn{0, 8};
constexpr TableColumn ResistanceColumn{40, 9};
constexpr TableColumn ReactanceColumn{85, 9};

// ---- Step markers ------------------------------------------------------------------------

enum StepMarkerIndex : int {
    FirstStepMarker,
    SecondStepMarker,
    ZoStepMarker,
    QStepMarker,
    RlStepMarker,
    StepMarkerCount
};
// The underline row of each stepped value's field, erased before the marker is drawn.
struct StepMarkerRow {
    int16_t eraseLeft, eraseRight, y;
};
constexpr StepMarkerRow StepMarkerRows[] = {
    {70, 119, 22},    // FirstStepMarker
    {140, 194, 22},   // SecondStepMarker
    {400, 438, 22},   // ZoStepMarker
    {220, 252, 22},   // QStepMarker
    {120, 183, 300},  // RlStepMarker
};
static_assert(std::size(StepMarkerRows) == StepMarkerCount);
constexpr int MarkerHalfWidth = 2;

void markStep(StepMarkerIndex which, int x) {
    const StepMarkerRow& row = StepMarkerRows[which];
    setColour(PanelFace);
    drawLine(row.eraseLeft, row.y, row.eraseRight, row.y);
    setColour(MarkerRed);
    drawLine(x - MarkerHalfWidth, row.y, x + MarkerHalfWidth, row.y);
}

// ---- Buttons -----------------------------------------------------------------------------

struct ButtonWord {
    const char* text;
    int16_t x, y;
};
constexpr ButtonWord UpdateWords[] = {{"UPDATE", 215, 52}, {"SMITH", 217, 62}};
constexpr int StepModeWordX = 220;
constexpr int StepModeWordY = 92;

void drawButtonFace(const ScreenBox& b) {
    setColour(ButtonBorder);
    drawRectangle(false, b.left, b.top, b.right, b.bottom);
    setColour(PanelFace);
    floodFill(b.left + 1, b.top + 1, ButtonBorder);
}

bool isElement(int element) {
    return element >= 1 && element <= std::min<int>(circuit.elementCount, MaxElements);
}
bool isNode(int node) {
    return node >= 0 && node <= std::min<int>(circuit.elementCount, MaxElements);
}
int frequencyCount() { return heldFrequencyCount(); }

}  // namespace

void showCapacitance(double farads) {
    showValue(CapacitanceReadout, farads);
}
void showLineImpedance(double ohms) {
    showValue(LineImpedanceReadout, ohms);
}
void showInductance(double henries) {
    showValue(InductanceReadout, henries);
}
void showLineLength(double wavelengths) {
    showValue(LineLengthReadout, wavelengths);
}
void showReferenceImpedance() {
    showValue(ReferenceImpedanceReadout, circuit.referenceImpedance);
}

void showFrequency(int frequencyIndex) {
    if (frequencyIndex < 0 || frequencyIndex >= frequencyCount()) {
        paint(ValueReadouts[FrequencyReadout].box);
        return;
    }
    showValue(FrequencyReadout, circuit.frequencies[frequencyIndex]);
}

void showConnectNodes(int flag) {
    showSwitch(ConnectNodesSwitch, flag);
}
void showConnectFreqs(int flag) {
    showSwitch(ConnectFreqsSwitch, flag);
}
void showLastNodeOnly(int flag) {
    showSwitch(LastNodeOnlySwitch, flag);
}

void showElement(int element) {
    for (const ScreenBox& b : ElementBoxes) paint(b);
    if (!isElement(element)) return;
    const Element& e = circuit.elements[element];
    const ElementKind kind = elementKind(e.kindFlags);
    const auto* row = std::find_if(std::begin(KindReadouts), std::end(KindReadouts),
                                   [&](const KindReadout& k) { return k.kind == kind; });
    if (row == std::end(KindReadouts)) return;

    const bool series = row->placement == Placement::Series ||
                        (row->placement == Placement::ByFlag && (e.kindFlags & Series));
    const PlacementWord& placement = series ? SeriesWord : ShuntWord;
    drawReadoutText(placement.text, placement.x, PlacementWordY, ElementBoxes[0]);
    drawReadoutText(ElementKinds[row - std::begin(KindReadouts)].screenWord, row->kindWordX, KindWordY,
                    ElementBoxes[0]);
    for (int slot = 0; slot < 2; ++slot) showField(row->fields[slot], slot, element, e);
}

void showNode(int node) {
    if (isNode(node))
        showValue(NodeNumberReadout, node);
    else
        paint(ValueReadouts[NodeNumberReadout].box);
    setColour(ShownNodeColour);
    if (!isNode(node)) return;
    for (int i = 0; i < frequencyCount(); ++i) {
        const NodeSample& s = circuit.nodes[node][i];
        drawCrossMarker(s.screenX, s.screenY);
    }
}

void showNodeTable(int node) {
    paint(NodeTableBox);
    if (!isNode(node)) return;
    for (int i = 0; i < frequencyCount(); ++i) {
        const int y = NodeTableBox.top + NodeTableRowPitch * i;
        const NodeSample& s = circuit.nodes[node][i];
        drawInField(formatFixed(circuit.frequencies[i], 1), FrequencyColumn.left, FrequencyColumn.characters,
                    y, NodeTableText);
        // Series resistance and reactance in ohms; the reactance limit is on its magnitude.
        const double r = s.resistance * circuit.referenceImpedance;
        const double x = s.reactance * circuit.referenceImpedance;
        drawInField(r > TableLimit ? OverLimitText : formatFixed(r, 2), ResistanceColumn.left,
                    ResistanceColumn.characters, y, NodeTableText);
        drawInField(std::fabs(x) > TableLimit ? OverLimitText : formatFixed(x, 2), ReactanceColumn.left,
                    ReactanceColumn.characters, y, NodeTableText);
    }
}

void markFirstStep(int x) {
    markStep(FirstStepMarker, x);
}
void markSecondStep(int x) {
    markStep(SecondStepMarker, x);
}
void markZoStep(int x) {
    markStep(ZoStepMarker, x);
}
void markQStep(int x) {
    markStep(QStepMarker, x);
}
void markRlStep(int x) {
    markStep(RlStepMarker, x);
}

void drawUpdateButton() {
    drawButtonFace(UpdateButtonBox);
    for (const ButtonWord& w : UpdateWords) drawReadoutText(w.text, w.x, w.y, UpdateButtonBox);
}

void showStepMode(int continuous) {
    const ScreenBox& b = StepModeButtonBox;
    // Black first, so the fill reaches every pixel of the word shown before.
    setColour(ButtonBackground);
    drawRectangle(true, b.left, b.top, b.right, b.bottom);
    drawButtonFace(b);
    drawReadoutText(continuous ? "CONT" : "STEP", StepModeWordX, StepModeWordY, b);
}
