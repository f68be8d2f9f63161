#include "ui/NumberField.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Graphics.h"
#include "platform/Input.h"
#include "ui/Pointer.h"
#include "ui/ScreenWords.h"
#include "ui/Theme.h"

const uint16_t KeypadDigits[10][KeypadDigitHeight] = {
    {0x03C0, 0x1C38, 0x381C, 0x700E, 0x700E, 0xE007, 0xE007, 0xE007, 0xE007, 0xE007, 0xE007, 0xE007, 0xE007,
     0xE007, 0x700E, 0x700E, 0x381C, 0x1C38, 0x03C0},  // 0
    {0x0180, 0x0380, 0x1F80, 0x0380, 0x0380, 0x0380, 0x0380, 0x0380, 0x0380, 0x0380, 0x0380, 0x0380, 0x0380,
     0x0380, 0x0380, 0x0380, 0x0380, 0x0380, 0x1FF0},  // 1
    {0x07E0, 0x181C, 0x200E, 0x6007, 0x7807, 0x3807, 0x000F, 0x001E, 0x003C, 0x0070, 0x01C0, 0x0380, 0x0600,
     0x0C01, 0x1801, 0x3003, 0x7007, 0x7FFF, 0x7FFF},  // 2
    {0x07C0, 0x1838, 0x201C, 0x600E, 0x780E, 0x380E, 0x001C, 0x0038, 0x01F0, 0x003C, 0x001E, 0x000E, 0x000F,
     0x000F, 0x380F, 0x780E, 0x601E, 0x303C, 0x0FF0},  // 3
    {0x0004, 0x000C, 0x001C, 0x003C, 0x007C, 0x00DC, 0x019C, 0x031C, 0x061C, 0x0C1C, 0x181C, 0x301C, 0x601C,
     0x7FFF, 0x001C, 0x001C, 0x001C, 0x001C, 0x00FF},  // 4
    {0x3FFE, 0x3FFC, 0x3000, 0x3000, 0x3000, 0x3000, 0x3000, 0x33F0, 0x3C1C, 0x380E, 0x3006, 0x0007, 0x0007,
     0x0007, 0x1C07, 0x3C06, 0x300E, 0x181C, 0x07F0},  // 5
    {0x03F0, 0x0E0C, 0x1806, 0x381E, 0x701C, 0x7000, 0xE000, 0xE3E0, 0xEC1C, 0xF80E, 0xF006, 0xF007, 0xE007,
     0xE007, 0x7007, 0x7006, 0x380E, 0x1C1C, 0x03C0},  // 6
    {0x7FFF, 0x7FFE, 0x700C, 0x6018, 0x4030, 0x4060, 0x00C0, 0x01C0, 0x0180, 0x0380, 0x0300, 0x0700, 0x0700,
     0x0700, 0x0700, 0x0700, 0x0700, 0x0700, 0x0300},  // 7
    {0x03F0, 0x0E0C, 0x1C06, 0x1C02, 0x1C02, 0x1E06, 0x0F0C, 0x0798, 0x03E0, 0x01F0, 0x0678, 0x0C3C, 0x181E,
     0x300F, 0x3007, 0x3007, 0x1806, 0x0C0C, 0x03F0},  // 8
    {0x03E0, 0x1C18, 0x380C, 0x300E, 0x7006, 0x7007, 0x7007, 0x7007, 0x3007, 0x180F, 0x1C1F, 0x07E7, 0x0007,
     0x0006, 0x1C06, 0x3C04, 0x3008, 0x1830, 0x07C0},  // 9
};

namespace {

// ---- The keypad drawing ----

// A key: straight edges joined by quarter arcs of radius 7, filled in light blue.
void drawKey(int kx, int ky, int width) {
    constexpr int Height = 33, R = 7;
    const int right = kx + width, bottom = ky + Height;
    setColour(15);
    drawLine(kx + R, ky, right - R, ky);
    drawLine(kx + R, bottom, right - R, bottom);
    drawLine(kx, ky + R, kx, bottom - R);
    drawLine(right, ky + R, right, bottom - R);
    // Each arc runs counter-clockwise from its start ray to its end ray.
    drawArc(kx, ky, kx + 2 * R, ky + 2 * R, kx + R, ky, kx, ky + R);
    drawArc(right - 2 * R, ky, right, ky + 2 * R, right, ky + R, right - R, ky);
    drawArc(kx, bottom - 2 * R, kx + 2 * R, bottom, kx, bottom - R, kx + R, bottom);
    drawArc(right - 2 * R, bottom - 2 * R, right, bottom, right - R, bottom, right, bottom - R);
    setColour(9);
    floodFill(kx + R, ky + R, 15);
}

// What each key of the 4 x 4 grid shows; the enter key spans the last two columns of row 4.
enum class KeyFace { Digit, CE, BS, PlusMinus, Point, Enter, None };
struct KeypadKey {
    KeyFace face;
    char digit;
};
const KeypadKey KeypadKeys[4][4] = {
    {{KeyFace::Digit, '7'}, {KeyFace::Digit, '8'}, {KeyFace::Digit, '9'}, {KeyFace::CE, 0}},
    {{KeyFace::Digit, '4'}, {KeyFace::Digit, '5'}, {KeyFace::Digit, '6'}, {KeyFace::BS, 0}},
    {{KeyFace::Digit, '1'}, {KeyFace::Digit, '2'}, {KeyFace::Digit, '3'}, {KeyFace::PlusMinus, 0}},
    {{KeyFace::Digit, '0'}, {KeyFace::Point, 0}, {KeyFace::Enter, 0}, {KeyFace::None, 0}},
};

void drawKeyFace(const KeypadKey& key, int X, int Y, int kx, int ky) {
    setColour(15);
    switch (key.face) {
        case KeyFace::Digit:
            drawKeypadDigit(kx + 5, ky + 7, key.digit);
            break;
        case KeyFace::CE:
        case KeyFace::BS:
            selectFont(FieldFont);
            drawTextAt(X + 104, key.face == KeyFace::CE ? Y + 16 : Y + 55,
                       key.face == KeyFace::CE ? "CE" : "BS");
            selectFont(TextFont);
            break;
        case KeyFace::PlusMinus:
            drawLine(X + 105, Y + 96, X + 115, Y + 96);
            drawLine(X + 110, Y + 91, X + 110, Y + 101);
            drawLine(X + 105, Y + 111, X + 125, Y + 91);
            drawLine(X + 115, Y + 106, X + 125, Y + 106);
            break;
        case KeyFace::Point:
            drawEllipse(true, X + 49, Y + 139, X + 53, Y + 143);
            break;
        case KeyFace::Enter:
            moveTo(X + 116, Y + 131);
            lineTo(X + 116, Y + 141);
            lineTo(X + 96, Y + 141);
            moveTo(X + 96, Y + 136);
            lineTo(X + 81, Y + 141);
            lineTo(X + 96, Y + 146);
            lineTo(X + 96, Y + 136);
            floodFill(X + 91, Y + 141, 15);
            break;
        case KeyFace::None:
            break;
    }
}

// ---- The edit text ----

constexpr int EditSize = 20;
// Sign column, at most this many characters, and the terminating NUL fill the buffer.
constexpr int EditLimit = EditSize - 2;

struct EditText {
    char text[EditSize];
    int cursor;  // where the next character goes
    int limit;   // characters allowed after the sign column
};

void clearEdit(EditText& e) {
    std::memset(e.text, 0, sizeof e.text);
    e.text[0] = ' ';
    e.text[1] = '0';
    e.cursor = 1;
}

// At the limit the cursor stays put, so a further character replaces the last one.
void putChar(EditText& e, char c) {
    e.text[e.cursor] = c;
    if (e.cursor < e.limit) ++e.cursor;
}

void putPoint(EditText& e) {
    if (e.cursor == 1) putChar(e, '0');
    if (e.text[e.cursor - 1] == '.') return;
    putChar(e, '.');
}

void backspace(EditText& e) {
    const int length = static_cast<int>(std::strlen(e.text));
    if (length - 1 < 2) {
        clearEdit(e);
        return;
    }
    e.text[length - 1] = '\0';
    e.cursor = length - 1;
}

void toggleSign(EditText& e) {
    e.text[0] = e.text[0] == '-' ? ' ' : '-';
}

// The keypad's display window, where the field shows its text: its frame from the anchor.
constexpr int WindowLeft = 0, WindowTop = -48, WindowRight = 136, WindowBottom = -9;

// ---- Keys and clicks ----

enum class FieldAction { Put, Point, Confirm, Backspace, Clear, Sign };
// A click counts when strictly inside (x + left, y + top)-(x + right, y + bottom); a key by
// its code. The first matching row wins.
struct FieldRule {
    int left, top, right, bottom;
    int key;
    FieldAction action;
};
// clang-format off
const FieldRule FieldRules[] = {
    {0, 0, 30, 37, '7', FieldAction::Put},
    {35, 0, 65, 37, '8', FieldAction::Put},
    {70, 0, 100, 37, '9', FieldAction::Put},
    {0, 42, 30, 79, '4', FieldAction::Put},
    {35, 42, 65, 79, '5', FieldAction::Put},
    {70, 42, 100, 79, '6', FieldAction::Put},
    {0, 84, 30, 121, '1', FieldAction::Put},
    {35, 84, 65, 121, '2', FieldAction::Put},
    {70, 84, 100, 121, '3', FieldAction::Put},
    {0, 126, 30, 163, '0', FieldAction::Put},
    {35, 126, 65, 163, '.', FieldAction::Point},
    {70, 126, 135, 163, KeyEnter, FieldAction::Confirm},
    {105, 42, 135, 79, KeyBackspace, FieldAction::Backspace},
    {105, 0, 135, 37, KeyEscape, FieldAction::Clear},
    {105, 84, 135, 121, '-', FieldAction::Sign},
};
// clang-format on

struct FieldEvent {
    bool click;
    int key;
    int px, py;
};

// Polls the pointer, then the keyboard, until a key or a left-button press. A click is
// reported where the button went down, once every button is up again.
FieldEvent waitForEvent() {
    for (;;) {
        const PointerReading p = readPointer();
        if (keyWaiting()) return {false, readFullKey().code, 0, 0};
        if (p.buttons == 1) {
            waitForRelease();
            return {true, 0, p.x, p.y};
        }
    }
}

const FieldRule* matchRule(const FieldEvent& ev, int x, int y) {
    for (const FieldRule& r : FieldRules) {
        const bool hit =
            ev.click ? x + r.left < ev.px && ev.px < x + r.right && y + r.top < ev.py && ev.py < y + r.bottom
                     : ev.key == r.key;
        if (hit) return &r;
    }
    return nullptr;
}

void showField(int x, int y, const char* label, const EditText& e, int colour) {
    setColour(0);
    drawRectangle(true, x + 1, y - 40, x + 130, y - 10);
    setColour(colour);
    char shown[64];
    std::snprintf(shown, sizeof shown, "%s%s", label ? label : "", e.text);
    drawTextAt(x + 7, y - 35, shown);
    // In words: the sign column's blank is no part of the number.
    screenWords.fieldOpen = true;
    screenWords.fieldLabel = label ? label : "";
    screenWords.fieldText = e.text[0] == ' ' ? e.text + 1 : e.text;
    screenWordsChanged();
}
}  // namespace

void drawKeypadDigit(int x, int y, char digit) {
    if (digit < '0' || digit > '9') return;
    const uint16_t* rows = KeypadDigits[digit - '0'];
    for (int r = 0; r < KeypadDigitHeight; ++r)
        for (int k = 0; k < KeypadDigitWidth; ++k)
            if (rows[r] & (0x8000u >> k)) putPixel(x + k, y + r, 15);
}

void drawKeypad(int X, int Y) {
    setColour(15);
    drawRectangle(false, X - 3, Y - 51, X + 138, Y + 167);
    setColour(9);
    drawRectangle(true, X - 2, Y - 50, X + 137, Y + 166);
    setColour(15);
    drawRectangle(false, X + WindowLeft, Y + WindowTop, X + WindowRight, Y + WindowBottom);
    setColour(0);
    drawRectangle(true, X + WindowLeft + 1, Y + WindowTop + 1, X + WindowRight - 1, Y + WindowBottom - 1);
    setColour(15);
    drawRectangle(false, X, Y - 6, X + 135, Y + 165);
    setColour(1);
    drawRectangle(true, X + 1, Y - 5, X + 134, Y + 164);

    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const KeypadKey& key = KeypadKeys[i][j];
            if (key.face == KeyFace::None) continue;
            const int kx = X + 6 + 32 * j, ky = Y + 6 + 39 * i;
            drawKey(kx, ky, key.face == KeyFace::Enter ? 58 : 26);
            drawKeyFace(key, X, Y, kx, ky);
        }
}

void clearPromptArea() {
    setColour(0);
    drawRectangle(true, 10, 5, 480, 50);
}

NumberFieldWindow numberFieldWindow{};

void inputNumber(int x, int y, const char* label, double& target, int m) {
    confinePointer(492, 630, 50, 220);
    // The display window as drawKeypad frames it for the anchor (x, y); closed on every return.
    numberFieldWindow = {1, x + WindowLeft, y + WindowTop, x + WindowRight, y + WindowBottom};
    struct Closing {
        ~Closing() {
            numberFieldWindow.open = 0;
            screenWords.fieldOpen = false;
            screenWordsChanged();
        }
    } closing;

    const int colour = getColour();
    selectFont(FieldFont);
    EditText edit{};
    // A longer field could not fit the buffer; a shorter one could not hold a digit.
    edit.limit = m < 1 ? 1 : m > EditLimit ? EditLimit : m;
    clearEdit(edit);
    showField(x, y, label, edit, colour);
    showPointer();

    for (;;) {
        const FieldEvent ev = waitForEvent();
        const FieldRule* rule = matchRule(ev, x, y);
        if (rule) {
            switch (rule->action) {
                case FieldAction::Put:
                    putChar(edit, static_cast<char>(rule->key));
                    break;
                case FieldAction::Point:
                    putPoint(edit);
                    break;
                case FieldAction::Backspace:
                    backspace(edit);
                    break;
                case FieldAction::Clear:
                    clearEdit(edit);
                    break;
                case FieldAction::Sign:
                    toggleSign(edit);
                    break;
                case FieldAction::Confirm:
                    // strtod skips the leading blank and stops at whatever cannot continue a number.
                    target = std::strtod(edit.text, nullptr);
                    hidePointer();
                    selectFont(TextFont);
                    setColour(15);
                    return;
            }
        }
        showField(x, y, label, edit, colour);
    }
}
