// The one number-input field, its on-screen keypad, and the prompt strip above the screens.
#pragma once

#include <cstdint>

constexpr int KeypadDigitWidth = 16;
constexpr int KeypadDigitHeight = 19;
// Large digit glyphs, indexed by digit; bit 15 is the leftmost pixel of a row.
extern const uint16_t KeypadDigits[10][KeypadDigitHeight];

// Reads a number typed on the keyboard or clicked on the keypad, showing "label" and the text
// in the keypad's display window; (x, y) anchors the window and the keys' hit rectangles.
// At most m characters follow the sign column. Returns when confirmed, with the value in
// target (0 when nothing was entered); afterwards the pointer is hidden, the font is the
// normal text font and the colour 15.
void inputNumber(int x, int y, const char* label, double& target, int m);

// The keypad's display window of the number field that inputNumber is reading, on the screen
// (inclusive corners); `open` is 0 while no number is being read. The browser's page reads it
// to bring up a touch device's own keyboard when a finger taps the field.
struct NumberFieldWindow {
    int32_t open, left, top, right, bottom;
};
extern NumberFieldWindow numberFieldWindow;

// The keypad box for the anchor (X, Y): frame, display window, key panel and 15 keys.
void drawKeypad(int X, int Y);
// One large digit with its top left at (x, y) in colour 15, ink pixels only.
void drawKeypadDigit(int x, int y, char digit);
// Blanks the prompt strip (10, 5)-(480, 50); the current colour is 0 afterwards.
void clearPromptArea();
