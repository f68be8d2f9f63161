// Keyboard and pointer as the PC delivered them.
#pragma once

// Keyboard: a non-blocking test for a waiting key and a read of one code without echo.
// Typed characters arrive as ASCII, ESC as 27, ENTER as 13, backspace as 8; an extended key
// (arrows, Home, End, PgUp, PgDn, Ins, Del, F1-F10) arrives as 0 followed by its scan code.
// Plain key codes with a meaning of their own.
constexpr int KeyBackspace = 8;
constexpr int KeyEnter = 13;
constexpr int KeyEscape = 27;

bool keyWaiting();
int readKey();

// Scan codes of the extended keys.
enum ScanCode : int {
    ScanF1 = 59, ScanF10 = 68, ScanHome = 71, ScanUp = 72, ScanPgUp = 73, ScanLeft = 75,
    ScanRight = 77, ScanEnd = 79, ScanDown = 80, ScanPgDn = 81, ScanIns = 82, ScanDel = 83,
};

// The pointer driver: two buttons (bit 0 left, bit 1 right), positions in screen pixels.
struct PointerReading {
    int buttons = 0;
    int x = 0;
    int y = 0;
};
bool pointerDriverReset();  // true when a pointer is there
void pointerDriverShow();
void pointerDriverHide();
PointerReading pointerDriverRead();
void pointerDriverHorizontalRange(int least, int greatest);
void pointerDriverVerticalRange(int least, int greatest);
void pointerDriverSpeed(int horizontal, int vertical);
