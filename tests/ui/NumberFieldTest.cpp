/*
 * Pixel tests for the numeric keypad drawing and for the number-entry field that runs on it.
 * KeypadTest draws the keypad at each of two anchors in SetUp, then reads framebuffer pixels at
 * offsets from the anchor. The field tests hand inputNumber a Script of keys, clicks and pointer
 * moves through runScripted. runField draws the keypad first, runs the field, and records the
 * value, colour, font, pointer state and range in a FieldResult. It then redraws the expected text
 * over the display window and compares the two pixel by pixel.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Graphics.h"
#include "platform/ScriptedBackend.h"
#include "tests/support/Session.h"
#include "tests/support/Snapshot.h"
#include "ui/NumberField.h"
#include "ui/Pointer.h"

namespace {
// The font the field draws its text in. The tests tell it apart from TextFont only by comparing
// textWidth results, which differ between the two fonts.
constexpr const char* FieldFont = "t'helv'h15w8b";
// The font expected to be selected again after drawKeypad and after inputNumber return.
constexpr const char* TextFont = "t'helv'h12w7b";

// The point that both drawKeypad and inputNumber are placed by; every probe below is an offset
// from it.
struct Anchor {
    int x, y;
};
// gtest prints a parameterised test's Anchor with this function in failure messages, for example
// "(500, 52)".
void PrintTo(const Anchor& a, std::ostream* os) {
    *os << "(" << a.x << ", " << a.y << ")";
}

// Scans the inclusive rectangle row by row and stops at the first pixel of the colour. It is used
// where text is drawn in a font whose exact glyph shapes the test does not pin down.
bool anyPixel(int x1, int y1, int x2, int y2, int colour) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (getPixel(x, y) == colour) return true;
    // An empty rectangle (x1 > x2 or y1 > y2) runs no iterations and gives false.
    return false;
}

// ---- The keypad drawing, at the anchors of both screens ----

class KeypadTest : public PixelTest, public ::testing::WithParamInterface<Anchor> {
   protected:
    // The base setup comes first. Fonts are registered before drawing because the keypad's CE and
    // BS labels are drawn in the field font.
    void SetUp() override {
        PixelTest::SetUp();
        registerFonts("*.FON");
        drawKeypad(GetParam().x, GetParam().y);
    }
};

// Each probe pairs an offset with its expected colour. The outer frame reaches from (-3, -51) to
// (138, 167), and one pixel beyond it on each corner must stay colour 0.
TEST_P(KeypadTest, FrameWindowAndPanel) {
    const int X = GetParam().x, Y = GetParam().y;
    struct Probe {
        int dx, dy, colour;
    };
    const Probe probes[] = {
        {-3, -51, 15},  {138, 167, 15}, {-3, 167, 15}, {138, -51, 15},  // outer frame
        {-4, -52, 0},   {139, 168, 0},                                  // nothing beyond it
        {-2, -50, 9},   {137, 166, 9},  {-1, -49, 9},  {136, -7, 9},    // frame inside
        {0, -48, 15},   {136, -9, 15},                                  // display window
        {1, -47, 0},    {135, -10, 0},  {68, -30, 0},  {0, -6, 15},
        {135, 165, 15}, {137, 100, 9},                               // key panel
        {1, -5, 1},     {134, 164, 1},  {3, 3, 1},     {35, 20, 1},  // panel between keys
        {67, 45, 1},    {20, 42, 1},    {131, 150, 1},
    };
    // A single assertion serves every probe, so the offset is streamed into the message to show
    // which probe failed.
    for (const Probe& p : probes) EXPECT_EQ(getPixel(X + p.dx, Y + p.dy), p.colour) << p.dx << ", " << p.dy;
}

// Each key: rounded outline in white, filled light blue, its corners left in the panel blue.
TEST_P(KeypadTest, KeysHaveRoundedOutlinesAndFill) {
    // Keys lie on a 4 by 4 grid: the first at anchor + (6, 6), a pitch of 32 across and 39 down,
    // each key 33 high. For example, row 2, column 1 starts at (X + 38, Y + 84).
    const int X = GetParam().x, Y = GetParam().y;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            if (i == 3 && j == 3) continue;  // covered by the double-width enter key
            const int kx = X + 6 + 32 * j, ky = Y + 6 + 39 * i;
            // The enter key at row 3, column 2 spans two columns: one pitch plus one key width, 32
            // + 26 = 58.
            const int w = i == 3 && j == 2 ? 58 : 26;
            const std::string at = "key " + std::to_string(i) + "," + std::to_string(j);
            // Points seven pixels in from the corners along each straight edge lie on the outline.
            EXPECT_EQ(getPixel(kx + 7, ky), 15) << at;
            EXPECT_EQ(getPixel(kx + w - 7, ky + 33), 15) << at;
            EXPECT_EQ(getPixel(kx, ky + 7), 15) << at;
            EXPECT_EQ(getPixel(kx + w, ky + 26), 15) << at;
            EXPECT_EQ(getPixel(kx + 2, ky + 2), 15) << at;  // the top-left arc at 45 degrees
            EXPECT_EQ(getPixel(kx + w - 2, ky + 31), 15) << at;
            // The four bounding-box corners lie outside the rounded outline, so the panel colour 1
            // shows there.
            for (auto [cx, cy] : {std::pair{kx, ky}, {kx + w, ky}, {kx, ky + 33}, {kx + w, ky + 33}})
                EXPECT_EQ(getPixel(cx, cy), 1) << at << " corner " << cx << "," << cy;
            // Two inner points must hold the fill colour 9.
            EXPECT_EQ(getPixel(kx + 3, ky + 29), 9) << at;
            EXPECT_EQ(getPixel(kx + w - 2, ky + 5), 9) << at;
        }
    // The enter key is one key: no edges where two single keys would meet.
    EXPECT_EQ(getPixel(X + 96, Y + 128), 9);
    // Row 3 starts at Y + 123, so Y + 128 is inside the keys. X + 96 is where column 2's single
    // key would end, X + 102 where column 3's would begin, and X + 99 the gap between them. All
    // three must be fill.
    EXPECT_EQ(getPixel(X + 99, Y + 128), 9);
    EXPECT_EQ(getPixel(X + 102, Y + 128), 9);
}

// Each digit glyph at its key's top left + (5, 7): ink in white, the key's fill elsewhere.
TEST_P(KeypadTest, DigitsSitOnTheirKeys) {
    // Each digit is listed with its grid row and column.
    const int X = GetParam().x, Y = GetParam().y;
    const struct {
        char digit;
        int row, column;
    } keys[] = {{'7', 0, 0}, {'8', 0, 1}, {'9', 0, 2}, {'4', 1, 0}, {'5', 1, 1},
                {'6', 1, 2}, {'1', 2, 0}, {'2', 2, 1}, {'3', 2, 2}, {'0', 3, 0}};
    for (const auto& k : keys) {
        // For '5' at row 1, column 1: gx = X + 6 + 32 + 5 = X + 43 and gy = Y + 6 + 39 + 7 = Y +
        // 52.
        const int gx = X + 6 + 32 * k.column + 5, gy = Y + 6 + 39 * k.row + 7;
        // KeypadDigits is indexed by the digit's value. Each glyph row is a 16-bit mask whose
        // leftmost pixel is bit 15, so column c is read as bit 15 - c.
        const uint16_t* rows = KeypadDigits[k.digit - '0'];
        // ASSERT_EQ ends the test at the first wrong pixel, so a misplaced glyph reports once
        // instead of once per pixel.
        for (int r = 0; r < KeypadDigitHeight; ++r)
            for (int c = 0; c < KeypadDigitWidth; ++c)
                ASSERT_EQ(getPixel(gx + c, gy + r), (rows[r] >> (15 - c)) & 1 ? 15 : 9)
                    << k.digit << " row " << r << " column " << c;
    }
}

// Checks the symbol keys: the text labels only for some white ink, the drawn symbols at fixed
// probes.
TEST_P(KeypadTest, SymbolsOnTheirKeys) {
    const int X = GetParam().x, Y = GetParam().y;
    // "CE" and "BS" in the field font, inside their keys.
    EXPECT_TRUE(anyPixel(X + 104, Y + 16, X + 126, Y + 31, 15));
    EXPECT_TRUE(anyPixel(X + 104, Y + 55, X + 126, Y + 70, 15));
    struct Probe {
        int dx, dy, colour;
    };
    // The decimal point key (row 3, column 1) spans X + 38 to X + 64 and Y + 123 to Y + 156, and
    // its point is centred at (51, 141). The enter arrow lies on the double-width key beside it.
    const Probe probes[] = {
        {49, 141, 15},  {53, 141, 15},  {51, 139, 15},  {51, 143, 15}, {51, 141, 15},  // point
        {47, 141, 9},   {51, 145, 9},   {105, 96, 15},  {115, 96, 15}, {110, 91, 15}, {110, 101, 15},  // plus
        {105, 111, 15}, {115, 101, 15}, {125, 91, 15},   // slash
        {115, 106, 15}, {125, 106, 15}, {112, 108, 9},   // minus
        {116, 131, 15}, {116, 141, 15}, {106, 141, 15},  // enter arrow
        {96, 136, 15},  {96, 146, 15},  {81, 141, 15},   // its head, filled
        {91, 141, 15},  {90, 139, 15},  {90, 143, 15},  {85, 137, 9},  {98, 136, 9},
    };
    for (const Probe& p : probes) EXPECT_EQ(getPixel(X + p.dx, Y + p.dy), p.colour) << p.dx << ", " << p.dy;
    // The drawing leaves the normal text font selected.
    const int width = textWidth("CE BS 123");
    selectFont(TextFont);
    EXPECT_EQ(width, textWidth("CE BS 123"));
    selectFont(FieldFont);
    EXPECT_NE(width, textWidth("CE BS 123"));
}

// Both anchors run every KeypadTest. The name generator builds names such as "At500_52", because
// gtest names may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(BothScreens, KeypadTest, ::testing::Values(Anchor{500, 52}, Anchor{490, 56}),
                         [](const auto& info) {
                             return "At" + std::to_string(info.param.x) + "_" + std::to_string(info.param.y);
                         });

using PromptAreaTest = PixelTest;

// The screen is painted colour 3 and colour 12 is selected beforehand. Cleared pixels then show as
// 0, untouched ones stay 3, and the current colour's reset to 0 is visible.
TEST_F(PromptAreaTest, ClearsItsRectangleAndLeavesColourZero) {
    setColour(3);
    drawRectangle(true, 0, 0, 639, 100);
    setColour(12);
    clearPromptArea();
    EXPECT_EQ(getColour(), 0);
    // The probes pin the cleared rectangle to x 10..480 and y 5..50. The pixel just outside each
    // edge must keep colour 3.
    EXPECT_EQ(getPixel(10, 5), 0);
    EXPECT_EQ(getPixel(480, 50), 0);
    EXPECT_EQ(getPixel(200, 30), 0);
    EXPECT_EQ(getPixel(9, 5), 3);
    EXPECT_EQ(getPixel(481, 50), 3);
    EXPECT_EQ(getPixel(10, 4), 3);
    EXPECT_EQ(getPixel(480, 51), 3);
}

// ---- The field under scripted input ----

// What one field session left behind.
struct FieldResult {
    // NaN compares unequal to every value, so a session that never stores a result fails every
    // EXPECT_EQ on it.
    double value = NAN;
    bool shownAsExpected = false;
    int colourAfter = -1;
    // The defaults for fieldFontAfter and pointerVisible are the values the tests reject, so a
    // field that never reached these checks cannot pass by default.
    bool fieldFontAfter = true;
    bool pointerVisible = true;
    int rangeX[2] = {}, rangeY[2] = {};
};

// Runs the field at the anchor in colour 14 with the label "R:". Afterwards compares the
// display window with the expected text drawn afresh the same way.
FieldResult runField(const Script& script, const std::string& shown, int m = 10, Anchor anchor = {500, 52},
                     bool pointer = true) {
    // The lambda below writes into result; runField returns it after runScripted finishes.
    FieldResult result;
    ScriptedOptions options;
    options.pointer = pointer;
    const SessionOutcome outcome = runScripted(
        script,
        [&] {
            // The keypad is drawn before the field runs, as the program shows them together.
            drawKeypad(anchor.x, anchor.y);
            setColour(14);
            double value = 12345;  // overwritten on confirm
            inputNumber(anchor.x, anchor.y, "R:", value, m);
            result.value = value;
            result.colourAfter = getColour();
            // The width is measured in the font inputNumber left selected and compared with
            // TextFont's width. Unequal widths mean the field font was still selected. TextFont is
            // selected from here on.
            const int width = textWidth("0123456789");
            selectFont(TextFont);
            result.fieldFontAfter = width != textWidth("0123456789");

            // At anchor (500, 52) the window is x 501..630 and y 12..42.
            const int x1 = anchor.x + 1, y1 = anchor.y - 40, x2 = anchor.x + 130, y2 = anchor.y - 10;
            // The window is copied row by row before the expected text is drawn over it.
            std::vector<int> window;
            for (int y = y1; y <= y2; ++y)
                for (int x = x1; x <= x2; ++x) window.push_back(getPixel(x, y));
            // The expected screen is rebuilt the same way the field draws it: the window blanked,
            // then "R:" plus the expected text in colour 14 and the field font, at anchor + (7,
            // -35).
            setColour(0);
            drawRectangle(true, x1, y1, x2, y2);
            setColour(14);
            selectFont(FieldFont);
            drawTextAt(anchor.x + 7, anchor.y - 35, ("R:" + shown).c_str());
            selectFont(TextFont);
            // i walks the saved pixels in the same row-major order they were stored in. One
            // differing pixel turns the result false.
            size_t i = 0;
            result.shownAsExpected = true;
            for (int y = y1; y <= y2; ++y)
                for (int x = x1; x <= x2; ++x) result.shownAsExpected &= window[i++] == getPixel(x, y);
        },
        options);
    // An unfinished script means the field confirmed early and left steps unread.
    EXPECT_TRUE(outcome.backend->scriptFinished()) << "the field returned before the script ended";
    // The pointer's visibility and range are read from the backend after the session, as the field
    // left them.
    result.pointerVisible = outcome.backend->pointerVisible;
    std::copy(outcome.backend->rangeX, outcome.backend->rangeX + 2, result.rangeX);
    std::copy(outcome.backend->rangeY, outcome.backend->rangeY + 2, result.rangeY);
    return result;
}

// One scripted typing case. shown is the text expected after the label; its first character is the
// sign place, a space or '-'.
struct KeyCase {
    const char* name;
    Script script;
    int m;
    double value;
    const char* shown;
};

TEST(InputNumber, TypedKeys) {
    // Each case's m is passed to runField and on to inputNumber. For example, "limit replaces the
    // last" types 1234567 with 6 and expects 123457: the seventh digit takes the sixth's place.
    const KeyCase cases[] = {
        {"enter at once", Script().enter(), 10, 0, " 0"},
        {"point first puts a zero", Script().keys(".").enter(), 10, 0, " 0."},
        {"point then digits", Script().keys(".25").enter(), 10, 0.25, " 0.25"},
        {"second point in a row ignored", Script().keys("1..5").enter(), 10, 1.5, " 1.5"},
        {"later point accepted", Script().keys("1.2.3").enter(), 10, 1.2, " 1.2.3"},
        {"limit replaces the last", Script().keys("1234567").enter(), 6, 123457, " 123457"},
        {"backspace at the limit", Script().keys("1234567").key(8).enter(), 6, 12345, " 12345"},
        {"backspace then type", Script().keys("123").key(8).keys("9").enter(), 10, 129, " 129"},
        {"backspace the only digit", Script().keys("5").key(8).keys("7").enter(), 10, 7, " 7"},
        {"backspace clears the sign", Script().keys("-5").key(8).enter(), 10, 0, " 0"},
        {"escape clears", Script().keys("-12").escape().keys("3").enter(), 10, 3, " 3"},
        {"minus", Script().keys("5-").enter(), 10, -5, "-5"},
        {"minus twice", Script().keys("-5-").enter(), 10, 5, " 5"},
        {"other keys do nothing", Script().keys("a+ /").key(9).keys("4").enter(), 10, 4, " 4"},
        {"extended keys are one key", Script().extended(ScanDel).extended(ScanLeft).keys("8").enter(), 10, 8,
         " 8"},
        {"two-digit field", Script().keys("123").enter(), 2, 13, " 13"},
    };
    for (const KeyCase& c : cases) {
        // Labels every failure with the case's name, since all cases share one test.
        SCOPED_TRACE(c.name);
        const FieldResult r = runField(c.script, c.shown, c.m);
        // The comparison is exact on doubles; each expected value is written so that it parses to
        // the same double.
        EXPECT_EQ(r.value, c.value);
        EXPECT_TRUE(r.shownAsExpected);
    }
}

TEST(InputNumber, MinusAloneGivesNegativeZero) {
    const FieldResult r = runField(Script().keys("-").enter(), "-0");
    // -0 compares equal to 0, so only signbit shows that the minus was kept.
    EXPECT_EQ(r.value, 0);
    EXPECT_TRUE(std::signbit(r.value));
    EXPECT_TRUE(r.shownAsExpected);
}

// Lengths beyond what the text buffer can hold are cut to it; none below one.
TEST(InputNumber, LengthIsClampedToTheBuffer) {
    // Thirty nines with 100 show eighteen. The literal 999999999999999999.0 rounds to the nearest
    // double, 1e18, the same double the field's value must be.
    const FieldResult wide =
        runField(Script().keys(std::string(30, '9')).enter(), " " + std::string(18, '9'), 100);
    EXPECT_EQ(wide.value, 999999999999999999.0);
    EXPECT_TRUE(wide.shownAsExpected);
    // With 0 the field keeps one digit. "12" therefore ends as " 2", the second digit replacing
    // the first, as at any limit.
    const FieldResult none = runField(Script().keys("12").enter(), " 2", 0);
    EXPECT_EQ(none.value, 2);
    EXPECT_TRUE(none.shownAsExpected);
}

TEST(InputNumber, LeavesPointerHiddenAndConfinedAndTheTextState) {
    const FieldResult r = runField(Script().keys("3").enter(), " 3");
    EXPECT_FALSE(r.pointerVisible);
    // The expected pointer range for anchor (500, 52).
    EXPECT_EQ(r.rangeX[0], 492);
    EXPECT_EQ(r.rangeX[1], 630);
    EXPECT_EQ(r.rangeY[0], 50);
    EXPECT_EQ(r.rangeY[1], 220);
    // The field was started in colour 14 but leaves colour 15 selected.
    EXPECT_EQ(r.colourAfter, 15);
    EXPECT_FALSE(r.fieldFontAfter);

    // Without a pointer the keyboard alone works and no range is set.
    const FieldResult keys = runField(Script().click(515, 70).keys("4").enter(), " 4", 10, {500, 52}, false);
    EXPECT_EQ(keys.value, 4);
    EXPECT_EQ(keys.rangeX[0], 0);
    EXPECT_EQ(keys.rangeX[1], 639);
}

// The centre of each key's hit rectangle, relative to the field anchor.
struct Spot {
    int dx, dy;
};
// Offsets added to the anchor by clicks(). They are not the centres of the drawn keys. Clear, Back
// and Sign are the right-hand column's rows 0 to 2.
constexpr Spot Seven{15, 18}, Eight{50, 18}, Nine{85, 18}, Four{15, 60}, Five{50, 60}, Six{85, 60},
    One{15, 102}, Two{50, 102}, Three{85, 102}, Zero{15, 144}, Point{50, 144}, Enter{110, 144}, Back{120, 60},
    Clear{120, 18}, Sign{120, 102};

// Builds one left click per spot, in order, at the anchor plus the spot.
Script clicks(Anchor a, std::initializer_list<Spot> spots) {
    Script s;
    for (const Spot& p : spots) s.click(a.x + p.dx, a.y + p.dy);
    return s;
}

TEST(InputNumber, ClicksOnKeys) {
    // The same spots are used at two anchors, so the hit rectangles must move with the anchor.
    for (Anchor a : {Anchor{500, 52}, Anchor{492, 52}}) {
        SCOPED_TRACE(a.x);
        const FieldResult digits =
            runField(clicks(a, {Seven, Eight, Nine, Four, Five, Six, One, Two, Three, Zero, Enter}),
                     " 7894561230", 10, a);
        EXPECT_EQ(digits.value, 7894561230.0);
        EXPECT_TRUE(digits.shownAsExpected);

        const FieldResult edit =
            runField(clicks(a, {Nine, Nine, Clear, Point, Five, Five, Back, Sign, Enter}), "-0.5", 10, a);
        EXPECT_EQ(edit.value, -0.5);
        EXPECT_TRUE(edit.shownAsExpected);
    }
}

// Hit rectangles are strict: their edges, the gaps between them, the display window, the
// right button and both buttons change nothing.
TEST(InputNumber, ClicksOutsideKeysChangeNothing) {
    const Anchor a{500, 52};
    Script s;
    s.keys("1");
    // Around "7": dx 0 and 30 and dy 0 and 37 miss. The clicks at (1, 1) and (29, 36) then hit, so
    // the hit rectangle covers 1..29 by 1..36.
    const std::vector<std::pair<int, int>> misses = {
        {a.x, a.y + 18},       {a.x + 30, a.y + 18},   {a.x + 15, a.y},
        {a.x + 15, a.y + 37},  {a.x + 32, a.y + 18},   {a.x + 15, a.y + 40},
        {a.x + 102, a.y + 18}, {a.x + 120, a.y + 124}, {a.x + 60, a.y - 20},
    };
    for (auto [x, y] : misses) s.click(x, y);
    s.rightClick(a.x + 15, a.y + 18).chord(a.x + 50, a.y + 18);
    // Buttons 2 and 3 are pressed and released over Clear. Had the release counted, the "1" would
    // be lost and the field would show " 77".
    s.pointer(2, a.x + 120, a.y + 18).pointer(3, a.x + 120, a.y + 18).pointer(0, a.x + 120, a.y + 18);
    s.click(a.x + 1, a.y + 1).click(a.x + 29, a.y + 36);  // just inside "7"
    s.enter();
    const FieldResult r = runField(s, " 177", 10, a);
    EXPECT_EQ(r.value, 177);
    EXPECT_TRUE(r.shownAsExpected);
}

// The click counts where the button went down, after it comes up again.
TEST(InputNumber, ClickCountsWhereTheButtonWentDown) {
    const Anchor a{500, 52};
    Script s;
    // Button 1 goes down on Eight and is dragged through Six onto Enter before release. The result
    // 82 shows the key under the press counted and enter did not fire; had it fired, the field
    // would have returned before the script ended.
    s.pointer(1, a.x + 50, a.y + 18).pointer(1, a.x + 85, a.y + 60).pointer(1, a.x + 110, a.y + 144);
    s.pointer(0, a.x + 110, a.y + 144);  // released on the enter key
    s.keys("2").enter();
    const FieldResult r = runField(s, " 82", 10, a);
    EXPECT_EQ(r.value, 82);
    EXPECT_TRUE(r.shownAsExpected);
}

// Starting the field blanks its text area; the rest of the window stays.
TEST(InputNumber, StartsWithTheLabelAndZero) {
    // No keypad is drawn here; colour 3 under the window shows which pixels the field itself
    // blanks.
    const SessionOutcome outcome = runScripted(Script().enter(), [] {
        setColour(3);
        drawRectangle(true, 480, 0, 639, 60);
        setColour(10);
        double value = 1;
        inputNumber(500, 52, "Freq:", value, 5);
        // An immediate enter stores 0, whatever value was passed in.
        EXPECT_EQ(value, 0);
        // The blanked text area is x 501..630 by y 12..42, and each neighbouring pixel outside it
        // keeps colour 3.
        EXPECT_EQ(getPixel(501, 12), 0);
        EXPECT_EQ(getPixel(630, 42), 0);
        EXPECT_EQ(getPixel(500, 12), 3);
        EXPECT_EQ(getPixel(631, 42), 3);
        EXPECT_EQ(getPixel(501, 11), 3);
        EXPECT_EQ(getPixel(501, 43), 3);
        EXPECT_TRUE(anyPixel(507, 17, 520, 35, 10));  // the label in the caller's colour
    });
    // The field returned on its enter step rather than by the session running out of script.
    EXPECT_FALSE(outcome.exhausted);
}
}  // namespace
