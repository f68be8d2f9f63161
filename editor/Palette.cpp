// The palette: one row per entry (label, icon origin, icon strokes), boxes laid out from one
// corner rule that both the drawing and the hit test read.
#include "editor/Palette.h"

#include <iterator>

#include "editor/Symbols.h"
#include "platform/Graphics.h"
#include "ui/MiniFont.h"
#include "ui/Theme.h"

namespace {

constexpr int BoxBorder = White;
constexpr int BoxFace = Blue;
constexpr int TabBorder = White;
constexpr int TabLabel = White;
constexpr int IconColour = White;
constexpr int FrameColour = White;
constexpr int NoticeColour = LightBlue;

// ---------------------------------------------------------------------------------------------
// Geometry. Entry e sits in row e / 6, column e % 6; its box's top-left corner is
// (10 + 80 * column, 55 + 90 * row).

constexpr int Columns = 6;
constexpr int FirstBoxX = 10, FirstBoxY = 55;
constexpr int ColumnPitch = 80, RowPitch = 90;
constexpr int BoxWidth = 72, BoxHeight = 82;  // corner to far corner, both inclusive
constexpr int TabWidth = 10, TabHeight = 12;
constexpr int TabTextX = 3, TabTextY = 2;

// The hit rectangle, all bounds strict, relative to the box corner: it stops 3 pixels short of
// the box's right edge and 8 short of its bottom, and starts 5 pixels above its top, so the
// rows' rectangles are 50..130 and 140..220 and the columns' 10 + 80j .. 80 + 80j.
constexpr int HitLeft = 0, HitRight = 70;
constexpr int HitTop = -5, HitBottom = 75;

struct BoxCorner {
    int x, y;
};

constexpr BoxCorner boxCorner(int entry) {
    return {FirstBoxX + ColumnPitch * (entry % Columns), FirstBoxY + RowPitch * (entry / Columns)};
}

// The schematic area below the palette.
constexpr int FrameLeft = 0, FrameTop = 234, FrameRight = 639, FrameBottom = 479;

// The notice lines, at the top left of the schematic frame: what the keys do here. Short
// enough to stay clear of the board labels at x 570.
constexpr int NoticeX = 5;
constexpr int NoticeY[] = {237, 247};
constexpr const char* NoticeLines[] = {
    "Click a box or type its key (1-9, A-C) to add that element at the source end.",
    "BACKSPACE or both buttons: remove the last one.   ESC or the right button: Smith chart.   "
    "X: end the program.",
};
static_assert(std::size(NoticeLines) == std::size(NoticeY));

// ---------------------------------------------------------------------------------------------
// Icons: strokes relative to the icon origin, in the current colour.

enum class IconStrokeKind : uint8_t {
    End,       // the row has no more strokes
    Line,      // point 0 to point 1
    Polyline,  // point 0 through point 1 to point 2
    Arc,       // box corners 0 and 1, from the ray through point 2 to the ray through point 3
    Box,       // rectangle border, corners 0 and 1
    CoilH,     // the horizontal coil, humps from (18, 0) to (38, 0)
    CoilV,     // the vertical coil, humps from (0, 18) to (0, 38)
    Ground,    // the ground mark hanging below point 0
};

struct Point {
    int x, y;
};

struct IconStroke {
    IconStrokeKind kind;
    Point at[4];
};

constexpr Point CoilHStart = {18, 0};
constexpr Point CoilVStart = {0, 18};

constexpr int MaxIconStrokes = 9;

struct PaletteEntry {
    const char* label;  // in the tab; also the key, a letter in either case
    Point iconOrigin;   // from the box corner: series icons run right, shunt icons hang down
    IconStroke icon[MaxIconStrokes];
};

using enum IconStrokeKind;

// clang-format off
constexpr PaletteEntry PaletteEntryTable[] = {
    // 0: series CAP
    {"1", {8, 30},
     {{Line, {{0, 0}, {25, 0}}}, {Line, {{25, -6}, {25, 6}}},
      {Arc, {{30, -25}, {80, 25}, {30, -6}, {30, 6}}}, {Line, {{30, 0}, {55, 0}}}}},
    // 1: shunt CAP
    {"2", {35, 15},
     {{Line, {{0, 0}, {0, 25}}}, {Line, {{-6, 25}, {6, 25}}},
      {Arc, {{-25, 30}, {25, 80}, {6, 30}, {-6, 30}}}, {Line, {{0, 30}, {0, 55}}}, {Ground, {{0, 55}}}}},
    // 2: series IND
    {"3", {8, 30},
     {{Line, {{0, 0}, {18, 0}}}, {CoilH, {}}, {Line, {{38, 0}, {55, 0}}}}},
    // 3: shunt IND
    {"4", {35, 15},
     {{Line, {{0, 0}, {0, 18}}}, {CoilV, {}}, {Line, {{0, 38}, {0, 55}}}, {Ground, {{0, 55}}}}},
    // 4: series SLC
    {"5", {8, 30},
     {{Line, {{0, 0}, {17, 0}}}, {Line, {{17, -6}, {17, 6}}},
      {Arc, {{22, -25}, {72, 25}, {22, -6}, {22, 6}}}, {Line, {{22, 0}, {32, 0}}},
      {Arc, {{32, -7}, {40, 5}, {40, 3}, {32, 0}}}, {Arc, {{37, -7}, {45, 5}, {45, 0}, {37, 3}}},
      {Line, {{45, 0}, {55, 0}}}}},
    // 5: shunt SLC
    {"6", {35, 15},
     {{Line, {{0, 0}, {0, 17}}}, {Line, {{-6, 17}, {6, 17}}},
      {Arc, {{-25, 22}, {25, 72}, {6, 22}, {-6, 22}}}, {Line, {{0, 22}, {0, 32}}},
      {Arc, {{-5, 32}, {7, 40}, {-3, 40}, {0, 32}}}, {Arc, {{-5, 37}, {7, 45}, {0, 45}, {-3, 37}}},
      {Line, {{0, 45}, {0, 55}}}, {Ground, {{0, 55}}}}},
    // 6: series PLC
    {"7", {8, 30},
     {{Line, {{0, 0}, {18, 0}}}, {CoilH, {}}, {Line, {{38, 0}, {55, 0}}},
      {Polyline, {{12, 0}, {12, -17}, {26, -17}}}, {Line, {{26, -22}, {26, -12}}},
      {Arc, {{28, -32}, {58, -2}, {28, -22}, {28, -12}}}, {Polyline, {{29, -17}, {45, -17}, {45, 0}}}}},
    // 7: shunt PLC
    {"8", {35, 15},
     {{Line, {{0, 0}, {0, 18}}}, {CoilV, {}}, {Line, {{0, 38}, {0, 55}}},
      {Polyline, {{0, 12}, {17, 12}, {17, 26}}}, {Line, {{12, 26}, {22, 26}}},
      {Arc, {{2, 28}, {32, 58}, {22, 28}, {12, 28}}}, {Polyline, {{17, 29}, {17, 45}, {0, 45}}},
      {Ground, {{0, 55}}}}},
    // 8: TX OPEN
    {"9", {35, 15},
     {{Line, {{0, 0}, {0, 10}}}, {Box, {{-6, 10}, {6, 45}}}}},
    // 9: TX SHRT
    {"A", {35, 15},
     {{Line, {{0, 0}, {0, 10}}}, {Box, {{-6, 10}, {6, 45}}}, {Line, {{0, 45}, {0, 55}}}, {Ground, {{0, 55}}}}},
    // 10: TX LINE
    {"B", {8, 30},
     {{Line, {{0, 0}, {10, 0}}}, {Box, {{10, -6}, {45, 6}}}, {Line, {{45, 0}, {55, 0}}}}},
    // 11: DIST CAP
    {"C", {8, 30},
     {{Line, {{0, 0}, {10, 0}}}, {Box, {{10, -6}, {44, 6}}}, {Line, {{44, 0}, {55, 0}}},
      {Line, {{10, 10}, {44, 10}}}, {Line, {{27, 10}, {27, 20}}},
      {Arc, {{22, 20}, {34, 28}, {24, 28}, {27, 20}}}, {Arc, {{22, 25}, {34, 33}, {27, 33}, {24, 25}}},
      {Line, {{27, 33}, {27, 43}}}, {Ground, {{27, 43}}}}},
};
// clang-format on
static_assert(std::size(PaletteEntryTable) == PaletteEntries);

void drawIconStroke(const IconStroke& s, int x, int y) {
    const Point* p = s.at;
    switch (s.kind) {
        case End:
            break;
        case Line:
            drawLine(x + p[0].x, y + p[0].y, x + p[1].x, y + p[1].y);
            break;
        case Polyline:
            drawLine(x + p[0].x, y + p[0].y, x + p[1].x, y + p[1].y);
            drawLine(x + p[1].x, y + p[1].y, x + p[2].x, y + p[2].y);
            break;
        case Arc:
            drawArc(x + p[0].x, y + p[0].y, x + p[1].x, y + p[1].y, x + p[2].x, y + p[2].y, x + p[3].x,
                    y + p[3].y);
            break;
        case Box:
            drawRectangle(false, x + p[0].x, y + p[0].y, x + p[1].x, y + p[1].y);
            break;
        case CoilH:
            drawCoilHumps(CoilHumpsH, x + CoilHStart.x, y + CoilHStart.y);
            break;
        case CoilV:
            drawCoilHumps(CoilHumpsV, x + CoilVStart.x, y + CoilVStart.y);
            break;
        case Ground:
            drawGroundMark(x + p[0].x, y + p[0].y, +1);
            break;
    }
}

bool isLetter(char c) {
    return c >= 'A' && c <= 'Z';
}

}  // namespace

void drawElementPalette() {
    setGraphicsMode();  // clears the screen, origin (0, 0)
    for (int e = 0; e < PaletteEntries; ++e) {
        const PaletteEntry& entry = PaletteEntryTable[e];
        const auto [bx, by] = boxCorner(e);
        setColour(BoxBorder);
        drawRectangle(false, bx, by, bx + BoxWidth, by + BoxHeight);
        setColour(BoxFace);
        drawRectangle(true, bx + 1, by + 1, bx + BoxWidth - 1, by + BoxHeight - 1);
        setColour(TabBorder);
        drawRectangle(false, bx, by, bx + TabWidth, by + TabHeight);
        int tx = bx + TabTextX, ty = by + TabTextY;
        drawMiniText(entry.label, TabLabel, tx, ty);
        setColour(IconColour);
        drawPaletteIcon(e, bx + entry.iconOrigin.x, by + entry.iconOrigin.y);
    }
    drawSchematicFrame();
}

void drawSchematicFrame() {
    setColour(FrameColour);
    drawRectangle(false, FrameLeft, FrameTop, FrameRight, FrameBottom);

    // Left for the caller: the notice colour and font.
    setColour(NoticeColour);
    selectFont(NoticeFont);
    for (size_t n = 0; n < std::size(NoticeLines); ++n) drawTextAt(NoticeX, NoticeY[n], NoticeLines[n]);
}

void drawPaletteIcon(int entry, int x, int y) {
    if (entry < 0 || entry >= PaletteEntries) return;
    for (const IconStroke& s : PaletteEntryTable[entry].icon) drawIconStroke(s, x, y);
}

int paletteEntryAt(int px, int py) {
    for (int e = 0; e < PaletteEntries; ++e) {
        const auto [bx, by] = boxCorner(e);
        if (bx + HitLeft < px && px < bx + HitRight && by + HitTop < py && py < by + HitBottom) return e;
    }
    return -1;
}

int paletteEntryForKey(int key) {
    for (int e = 0; e < PaletteEntries; ++e) {
        const char label = PaletteEntryTable[e].label[0];
        if (key == label || (isLetter(label) && key == label - 'A' + 'a')) return e;
    }
    return -1;
}
