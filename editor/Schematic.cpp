// The schematic: 25 drawings held as rows of strokes and labels, the symbol pieces they use,
// and the value labels. Everything here draws through the clipping surface and the mini-font,
// so an element pushed off the left edge of the screen simply does not show.
#include "editor/Schematic.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "editor/Symbols.h"
#include "model/Circuit.h"
#include "model/Format.h"
#include "platform/Graphics.h"
#include "ui/MiniFont.h"
#include "ui/Theme.h"

int inductorColour = LightRed;
int capacitorColour = LightMagenta;
int lineColour = LightCyan;

namespace {

// While erasing, the current colour is this.
constexpr int EraseColour = Black;

// Room for any label: a prefix, formatFixed's 10 characters and a unit.
constexpr int LabelLength = 32;

// The element whose values a label shows, or nullptr for a slot outside the table.
const Element* elementAt(int i) {
    return i >= 0 && i <= MaxElements ? &circuit.elements[i] : nullptr;
}

// Runs `draw` in `colour` and puts the current colour back.
template <typename Draw>
void inColour(int colour, Draw draw) {
    const int saved = getColour();
    setColour(colour);
    draw();
    setColour(saved);
}

// ---------------------------------------------------------------------------------------------
// Capacitors: a straight plate across the wire and, 4 pixels beyond it, the near end of a large
// ellipse as the curved plate (a gentle curve whose middle lies nearest the straight plate).

struct CapacitorShape {
    int plate[4];  // x1, y1, x2, y2 from the point
    ArcShape curve;
};
constexpr CapacitorShape CapacitorH = {{0, -6, 0, 6}, {4, -30, 94, 30, 4, -6, 4, 6}};
constexpr CapacitorShape CapacitorDown = {{-6, 0, 6, 0}, {-30, 4, 30, 94, 6, 4, -6, 4}};
constexpr CapacitorShape CapacitorUp = {{-6, 0, 6, 0}, {-30, -94, 30, -4, -6, -4, 6, -4}};

void drawCapacitor(const CapacitorShape& shape, int px, int py) {
    inColour(capacitorColour, [&] {
        drawLine(px + shape.plate[0], py + shape.plate[1], px + shape.plate[2], py + shape.plate[3]);
        drawArcShape(shape.curve, px, py);
    });
}

// ---------------------------------------------------------------------------------------------
// The drawings. Points are offsets from the pen (X, Y).

enum class StrokeKind : uint8_t {
    End,       // the row has no more strokes
    Wire,      // line in the current colour, point 0 to point 1
    Polyline,  // wire from point 0 through point 1 to point 2
    LineBox,   // rectangle border in lineColour, corners 0 and 1
    Plate,     // line in capacitorColour, point 0 to point 1: the DIST CAP's plate
    CapH,      // the primitives, at point 0
    CapDown,
    CapUp,
    CoilH,
    CoilV,
    GroundDown,
    GroundUp,
};

enum class LabelKind : uint8_t {
    None,  // the row has no more labels
    Capacitance,
    Inductance,
    LineImpedance,
    ElectricalLength,
    ReferenceFrequency,
    StripWidth,
    PhysicalLength,
};

struct Offset {
    int dx, dy;
};

struct Stroke {
    StrokeKind kind;
    Offset at[3];
};

struct Label {
    LabelKind kind;
    Offset at;  // top left of the text
};

constexpr int MaxStrokes = 8;
constexpr int MaxLabels = 5;

struct SchematicDrawing {
    uint16_t kindFlags;
    // A shifted drawing is a stretch of main line from (X + stretch, Y) to the pen, then the
    // base drawing at the same pen; it has no strokes or labels of its own.
    int baseDrawing = -1;
    int stretch = 0;
    // The 10-pixel wire (X + 10, Y)-(X, Y) that joins a stub or a shunt PLC, set 10 pixels
    // left of the pen, to the main line. Only drawn, never erased: the element to the right
    // still owns that stretch of line.
    bool leadInWhileDrawing = false;
    Stroke strokes[MaxStrokes] = {};
    Label labels[MaxLabels] = {};
};

constexpr int LeadInLength = 10;

using enum StrokeKind;
using enum LabelKind;

// clang-format off
constexpr SchematicDrawing SchematicDrawings[] = {
    // 0: series CAP
    {.kindFlags = 0x0101,
     .strokes = {{Wire, {{0, 0}, {35, 0}}}, {CapH, {{35, 0}}}, {Wire, {{40, 0}, {74, 0}}}},
     .labels = {{Capacitance, {20, -18}}}},
    // 1: shunt CAP below
    {.kindFlags = 0x0201,
     .strokes = {{Wire, {{0, 0}, {0, 40}}}, {CapDown, {{0, 40}}}, {Wire, {{0, 45}, {0, 84}}},
                 {GroundDown, {{0, 84}}}},
     .labels = {{Capacitance, {0, 52}}}},
    // 2: shunt CAP above
    {.kindFlags = 0x0401,
     .strokes = {{Wire, {{0, 0}, {0, -40}}}, {CapUp, {{0, -40}}}, {Wire, {{0, -45}, {0, -84}}},
                 {GroundUp, {{0, -84}}}},
     .labels = {{Capacitance, {0, -58}}}},
    // 3: shunt CAP below, shifted
    {.kindFlags = 0x0801, .baseDrawing = 1, .stretch = 52},
    // 4: series SLC
    {.kindFlags = 0x0102,
     .strokes = {{Wire, {{0, 0}, {22, 0}}}, {CapH, {{22, 0}}}, {Wire, {{27, 0}, {48, 0}}},
                 {CoilH, {{48, 0}}}, {Wire, {{69, 0}, {90, 0}}}},
     .labels = {{Capacitance, {12, -18}}, {Inductance, {42, 5}}}},
    // 5: shunt SLC below
    {.kindFlags = 0x0202,
     .strokes = {{Wire, {{0, 0}, {0, 20}}}, {CapDown, {{0, 20}}}, {Wire, {{0, 25}, {0, 44}}},
                 {CoilV, {{0, 44}}}, {Wire, {{0, 65}, {0, 84}}}, {GroundDown, {{0, 84}}}},
     .labels = {{Capacitance, {0, 32}}, {Inductance, {0, 69}}}},
    // 6: shunt SLC above
    {.kindFlags = 0x0402,
     .strokes = {{Wire, {{0, 0}, {0, -20}}}, {CapUp, {{0, -20}}}, {Wire, {{0, -25}, {0, -44}}},
                 {CoilV, {{0, -64}}}, {Wire, {{0, -65}, {0, -84}}}, {GroundUp, {{0, -84}}}},
     .labels = {{Capacitance, {0, -38}}, {Inductance, {0, -77}}}},
    // 7: shunt SLC below, shifted
    {.kindFlags = 0x0802, .baseDrawing = 5, .stretch = 52},
    // 8: series IND
    {.kindFlags = 0x0104,
     .strokes = {{Wire, {{0, 0}, {27, 0}}}, {CoilH, {{27, 0}}}, {Wire, {{48, 0}, {74, 0}}}},
     .labels = {{Inductance, {15, 5}}}},
    // 9: shunt IND below
    {.kindFlags = 0x0204,
     .strokes = {{Wire, {{0, 0}, {0, 32}}}, {CoilV, {{0, 32}}}, {Wire, {{0, 53}, {0, 84}}},
                 {GroundDown, {{0, 84}}}},
     .labels = {{Inductance, {0, 63}}}},
    // 10: shunt IND above
    {.kindFlags = 0x0404,
     .strokes = {{Wire, {{0, 0}, {0, -32}}}, {CoilV, {{0, -52}}}, {Wire, {{0, -53}, {0, -84}}},
                 {GroundUp, {{0, -84}}}},
     .labels = {{Inductance, {0, -68}}}},
    // 11: shunt IND below, shifted
    {.kindFlags = 0x0804, .baseDrawing = 9, .stretch = 52},
    // 12: series PLC
    {.kindFlags = 0x0108,
     .strokes = {{Wire, {{0, 0}, {27, 0}}}, {CoilH, {{27, 0}}}, {Wire, {{48, 0}, {74, 0}}},
                 {Polyline, {{21, 0}, {21, -22}, {34, -22}}}, {CapH, {{34, -22}}},
                 {Polyline, {{39, -22}, {52, -22}, {52, -1}}}},
     .labels = {{Inductance, {15, 5}}, {Capacitance, {15, 15}}}},
    // 13: shunt PLC below
    {.kindFlags = 0x0208, .leadInWhileDrawing = true,
     .strokes = {{Wire, {{0, 0}, {0, 32}}}, {CoilV, {{0, 32}}}, {Wire, {{0, 53}, {0, 84}}},
                 {GroundDown, {{0, 84}}}, {Polyline, {{0, 24}, {19, 24}, {19, 40}}},
                 {CapDown, {{19, 40}}}, {Polyline, {{19, 45}, {19, 61}, {1, 61}}}},
     .labels = {{Capacitance, {0, 64}}, {Inductance, {0, 74}}}},
    // 14: shunt PLC above; its ground stands 2 pixels higher than the others'
    {.kindFlags = 0x0408,
     .strokes = {{Wire, {{0, 0}, {0, -32}}}, {CoilV, {{0, -52}}}, {Wire, {{0, -53}, {0, -86}}},
                 {GroundUp, {{0, -86}}}, {Polyline, {{0, -24}, {19, -24}, {19, -40}}},
                 {CapUp, {{19, -40}}}, {Polyline, {{19, -45}, {19, -61}, {1, -61}}}},
     .labels = {{Capacitance, {0, -82}}, {Inductance, {0, -72}}}},
    // 15: shunt PLC below, shifted
    {.kindFlags = 0x0808, .baseDrawing = 13, .stretch = 52},
    // 16: TX OPEN below
    {.kindFlags = 0x1210, .leadInWhileDrawing = true,
     .strokes = {{Wire, {{0, 0}, {0, 14}}}, {LineBox, {{-6, 15}, {6, 69}}}},
     .labels = {{LineImpedance, {6, 45}}, {ElectricalLength, {6, 55}}, {ReferenceFrequency, {6, 65}},
                {StripWidth, {0, 75}}, {PhysicalLength, {0, 85}}}},
    // 17: TX OPEN above
    {.kindFlags = 0x1410,
     .strokes = {{Wire, {{0, 0}, {0, -14}}}, {LineBox, {{-6, -69}, {6, -15}}}},
     .labels = {{LineImpedance, {6, -75}}, {ElectricalLength, {6, -65}}, {ReferenceFrequency, {6, -55}},
                {StripWidth, {0, -95}}, {PhysicalLength, {0, -85}}}},
    // 18: TX OPEN below, shifted
    {.kindFlags = 0x1810, .baseDrawing = 16, .stretch = 62},
    // 19: TX SHRT below
    {.kindFlags = 0x1220, .leadInWhileDrawing = true,
     .strokes = {{Wire, {{0, 0}, {0, 14}}}, {LineBox, {{-6, 15}, {6, 68}}}, {Wire, {{0, 69}, {0, 84}}},
                 {GroundDown, {{0, 84}}}},
     .labels = {{LineImpedance, {6, 45}}, {ElectricalLength, {6, 55}}, {ReferenceFrequency, {6, 65}},
                {StripWidth, {11, 75}}, {PhysicalLength, {11, 85}}}},
    // 20: TX SHRT above
    {.kindFlags = 0x1420,
     .strokes = {{Wire, {{0, 0}, {0, -14}}}, {LineBox, {{-6, -68}, {6, -15}}}, {Wire, {{0, -69}, {0, -84}}},
                 {GroundUp, {{0, -84}}}},
     .labels = {{LineImpedance, {6, -75}}, {ElectricalLength, {6, -65}}, {ReferenceFrequency, {6, -55}},
                {StripWidth, {11, -85}}, {PhysicalLength, {11, -95}}}},
    // 21: TX SHRT below, shifted
    {.kindFlags = 0x1820, .baseDrawing = 19, .stretch = 62},
    // 22: TX LINE; 75 pixels wide for a pen move of 74, so it overlaps its right neighbour by one
    {.kindFlags = 0x1140,
     .strokes = {{Wire, {{0, 0}, {14, 0}}}, {LineBox, {{15, -6}, {59, 6}}}, {Wire, {{60, 0}, {75, 0}}}},
     .labels = {{LineImpedance, {20, -4}}, {ElectricalLength, {20, 10}}, {ReferenceFrequency, {20, 20}},
                {StripWidth, {17, -28}}, {PhysicalLength, {17, -18}}}},
    // 23: DIST CAP, single or first of a pair: the line box, the plate under it, coil and ground
    {.kindFlags = 0x2280,
     .strokes = {{Wire, {{0, 0}, {14, 0}}}, {LineBox, {{15, -6}, {59, 6}}}, {Wire, {{60, 0}, {75, 0}}},
                 {Plate, {{15, 11}, {59, 11}}}, {Wire, {{37, 12}, {37, 30}}}, {CoilV, {{37, 30}}},
                 {Wire, {{37, 51}, {37, 71}}}, {GroundDown, {{37, 71}}}},
     .labels = {{Capacitance, {0, 90}}, {Inductance, {0, 100}}, {LineImpedance, {20, -4}},
                {ElectricalLength, {39, 90}}, {ReferenceFrequency, {39, 100}}}},
    // 24: DIST CAP, second of a pair: plate, coil and ground above the first one's line box
    {.kindFlags = 0x2480,
     .strokes = {{Plate, {{15, -11}, {59, -11}}}, {Wire, {{37, -12}, {37, -30}}}, {CoilV, {{37, -50}}},
                 {Wire, {{37, -51}, {37, -71}}}, {GroundUp, {{37, -71}}}},
     .labels = {{Capacitance, {10, -95}}, {Inductance, {10, -105}}}},
};
// clang-format on
constexpr int DrawingCount = 25;
static_assert(std::size(SchematicDrawings) == DrawingCount);

// A shifted drawing names a plain one; no chains.
constexpr bool shiftedFormsNamePlainDrawings() {
    for (const SchematicDrawing& d : SchematicDrawings)
        if (d.baseDrawing >= 0 && SchematicDrawings[d.baseDrawing].baseDrawing >= 0) return false;
    return true;
}
static_assert(shiftedFormsNamePlainDrawings());

using LabelOperation = void (*)(int x, int y, int i);
// clang-format off
constexpr LabelOperation LabelOperations[] = {
    nullptr,  // None
    labelCapacitance,
    labelInductance,
    labelLineImpedance,
    labelElectricalLength,
    labelReferenceFrequency,
    labelStripWidth,
    labelPhysicalLength,
};
// clang-format on
static_assert(std::size(LabelOperations) == size_t(PhysicalLength) + 1);

void drawStroke(const Stroke& s, int x, int y) {
    const int x0 = x + s.at[0].dx, y0 = y + s.at[0].dy;
    const int x1 = x + s.at[1].dx, y1 = y + s.at[1].dy;
    switch (s.kind) {
        case End:
            break;
        case Wire:
            drawLine(x0, y0, x1, y1);
            break;
        case Polyline:
            drawLine(x0, y0, x1, y1);
            drawLine(x1, y1, x + s.at[2].dx, y + s.at[2].dy);
            break;
        case LineBox:
            inColour(lineColour, [&] { drawRectangle(false, x0, y0, x1, y1); });
            break;
        case Plate:
            inColour(capacitorColour, [&] { drawLine(x0, y0, x1, y1); });
            break;
        case CapH:
            drawCapH(x0, y0);
            break;
        case CapDown:
            drawCapDown(x0, y0);
            break;
        case CapUp:
            drawCapUp(x0, y0);
            break;
        case CoilH:
            drawCoilH(x0, y0);
            break;
        case CoilV:
            drawCoilV(x0, y0);
            break;
        case GroundDown:
            drawGroundDown(x0, y0);
            break;
        case GroundUp:
            drawGroundUp(x0, y0);
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// Labels: prefix, formatFixed's number (with its sign column) and unit, in the mini-font.
// formatFixed never writes more than its field, and the text is put together with a bounded
// snprintf, so a value too wide for the field shows as stars and nothing overruns.

void drawValueLabel(int x, int y, int colour, const char* prefix, double value, int decimals,
                    const char* unit) {
    char text[LabelLength];
    std::snprintf(text, sizeof text, "%s%s%s", prefix, formatFixed(value, decimals), unit);
    drawMiniText(text, colour, x, y);
}

// The number of decimals a label shows is chosen by comparing its value with thresholds such as
// "at most 999.9". The value compared is the one the user typed, not the stored one, which
// carries the rounding of its unit conversion or of the steps that reached it: 999.9 pF typed
// is held as 999.9e-12 F and reads back as 999.9000000000001 pF. A number field takes at most
// 10 characters, so 10 significant digits hold every value a user can type.
constexpr int TypedDigits = 10;

double asTyped(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*g", TypedDigits, value);
    return std::strtod(text, nullptr);
}

// One threshold of a label's rule: values above `above` take `decimals`.
struct DecimalsAbove {
    double above;
    int decimals;
};

// The decimals of the first threshold (largest first) that the value as typed exceeds, else
// `otherwise`.
template <size_t N>
int labelDecimals(double value, const DecimalsAbove (&rule)[N], int otherwise) {
    const double typed = asTyped(value);
    for (const DecimalsAbove& r : rule)
        if (typed > r.above) return r.decimals;
    return otherwise;
}

constexpr DecimalsAbove InductanceDecimals[] = {{99.99, 1}, {9.99, 2}};          // nH; else 3
constexpr DecimalsAbove CapacitanceDecimals[] = {{999.9, 0}, {99.9, 1}, {9.9, 2}};  // pF; else 3
constexpr DecimalsAbove LineImpedanceDecimals[] = {{99.9, 1}};                   // ohms; else 2
constexpr DecimalsAbove StripWidthDecimals[] = {{9.999, 3}};                     // inches; else 4
constexpr DecimalsAbove PhysicalLengthDecimals[] = {{9.999, 2}};                 // inches; else 3

constexpr double MilsPerInch = 1000.0;
constexpr double LargestCapacitancePf = 99999.0;  // above it a capacitor reads as a short: "INF CAP"
constexpr const char* InchMark = "\"";            // two short strokes in the mini-font
constexpr const char* Omega = "$";
constexpr const char* Lambda = "!";

}  // namespace

// ---------------------------------------------------------------------------------------------
// Primitives

void drawCapH(int px, int py) {
    drawCapacitor(CapacitorH, px, py);
}
void drawCapDown(int px, int py) {
    drawCapacitor(CapacitorDown, px, py);
}
void drawCapUp(int px, int py) {
    drawCapacitor(CapacitorUp, px, py);
}

void drawCoilH(int px, int py) {
    inColour(inductorColour, [&] { drawCoilHumps(CoilHumpsH, px, py); });
}
void drawCoilV(int px, int py) {
    inColour(inductorColour, [&] { drawCoilHumps(CoilHumpsV, px, py); });
}

void drawGroundDown(int px, int py) {
    drawGroundMark(px, py, +1);
}
void drawGroundUp(int px, int py) {
    drawGroundMark(px, py, -1);
}

// ---------------------------------------------------------------------------------------------
// Labels

void labelInductance(int x, int y, int i) {
    const Element* e = elementAt(i);
    if (!e) return;
    const double nH = e->inductance / Nanohenry;
    drawValueLabel(x, y, inductorColour, "", nH, labelDecimals(nH, InductanceDecimals, 3), "NH");
}

void labelCapacitance(int x, int y, int i) {
    const Element* e = elementAt(i);
    if (!e) return;
    const double pF = e->capacitance / Picofarad;
    if (asTyped(pF) > LargestCapacitancePf) {
        drawMiniText("INF CAP", capacitorColour, x, y);
        return;
    }
    drawValueLabel(x, y, capacitorColour, "", pF, labelDecimals(pF, CapacitanceDecimals, 3), "PF");
}

void labelLineImpedance(int x, int y, int i) {
    const Element* e = elementAt(i);
    if (!e) return;
    drawValueLabel(x, y, lineColour, "", e->lineImpedance, labelDecimals(e->lineImpedance, LineImpedanceDecimals, 2),
                   Omega);
}

void labelElectricalLength(int x, int y, int i) {
    const Element* e = elementAt(i);
    if (!e) return;
    drawValueLabel(x, y, lineColour, "", e->electricalLength, 4, Lambda);
}

void labelReferenceFrequency(int x, int y, int i) {
    const Element* e = elementAt(i);
    if (!e) return;
    drawValueLabel(x, y, lineColour, "", e->referenceFrequency, 0, "MHZ");
}

void labelStripWidth(int x, int y, int i) {
    const Element* e = elementAt(i);
    if (!e) return;
    const double inches = e->stripWidth / MilsPerInch;
    drawValueLabel(x, y, lineColour, "W:", inches, labelDecimals(inches, StripWidthDecimals, 4), InchMark);
}

void labelPhysicalLength(int x, int y, int i) {
    const Element* e = elementAt(i);
    if (!e) return;
    const double inches = e->physicalLength / MilsPerInch;
    // "_" has no ink: it sets the colon one column further from the "L".
    drawValueLabel(x, y, lineColour, "L_:", inches, labelDecimals(inches, PhysicalLengthDecimals, 3), InchMark);
}

// ---------------------------------------------------------------------------------------------
// Board labels, in the lower right corner of the schematic frame.

namespace {
struct BoardLabel {
    const char* prefix;  // lower case has no glyph: "Er=" shows as E, a gap, =
    double BoardParameters::*value;
    int decimals;
    const char* unit;
    int x, y;
};
constexpr BoardLabel BoardLabels[] = {
    {"Er=", &BoardParameters::relativePermittivity, 2, "", 570, 259},
    {"H_=", &BoardParameters::dielectricHeight, 1, "MIL", 570, 249},
    {"T=", &BoardParameters::conductorThickness, 1, "MIL", 570, 239},
};
}  // namespace

void drawBoardLabels() {
    for (const BoardLabel& b : BoardLabels)
        drawValueLabel(b.x, b.y, lineColour, b.prefix, circuit.board.*b.value, b.decimals, b.unit);
}

// ---------------------------------------------------------------------------------------------

void drawSchematicElement(int drawingIndex, int x, int y, int i) {
    if (drawingIndex < 0 || drawingIndex >= DrawingCount) return;
    const int savedColour = getColour();
    const int savedX = currentX(), savedY = currentY();

    const SchematicDrawing* d = &SchematicDrawings[drawingIndex];
    if (d->baseDrawing >= 0) {
        drawLine(x + d->stretch, y, x, y);
        d = &SchematicDrawings[d->baseDrawing];
    }
    if (d->leadInWhileDrawing && getColour() != EraseColour) drawLine(x + LeadInLength, y, x, y);
    for (const Stroke& s : d->strokes) drawStroke(s, x, y);
    for (const Label& l : d->labels)
        if (l.kind != None) LabelOperations[size_t(l.kind)](x + l.at.dx, y + l.at.dy, i);

    setColour(savedColour);
    moveTo(savedX, savedY);
}
