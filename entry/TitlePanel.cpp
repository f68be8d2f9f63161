#include "entry/TitlePanel.h"

#include <cstdio>

#include "platform/Console.h"
#include "platform/Graphics.h"
#include "ui/Theme.h"

bool diskErrorSeen = false;

namespace {
constexpr int PanelColour = LightBlue;
constexpr int TitleColour = White;

struct PlacedText {
    int x;
    int y;
    const char* text;
};

constexpr PlacedText TitleLines[] = {
    {528, 370, "TERVANE'S"},
    {528, 385, "IMPEDANCE"},
    {528, 400, "MATCHING"},
    {528, 415, "PROGRAM"},
};
constexpr PlacedText CreditLines[] = {
    {510, 440, "RF matching tools"},
    {550, 453, "zmatch team"},
};

// A small Smith chart: a light-blue rim, the real axis, the unit-resistance circle, the two
// unit-reactance arcs and the match point at the centre. Everything stays inside the 126-pixel square at
// (a+5, b+178); the chart's inside stays black.
void drawEmblem(int a, int b) {
    const int cx = a + 67;   // centre of the square (a+5 .. a+130)
    const int cy = b + 240;  // (b+178 .. b+303)
    constexpr int rim = 60;
    constexpr int r = 52;  // the chart's unit circle

    setColour(PanelColour);
    drawEllipse(false, cx - rim, cy - rim, cx + rim, cy + rim);
    drawEllipse(false, cx - r, cy - r, cx + r, cy + r);
    floodFill(cx, cy - (rim + r) / 2, PanelColour);  // the rim between the two circles

    drawLine(cx - r, cy, cx + r, cy);
    drawEllipse(false, cx, cy - r / 2, cx + r, cy + r / 2);
    // x = +1 and x = -1: quarter circles of radius r centred above and below the open end.
    drawArc(cx, cy - 2 * r, cx + 2 * r, cy, cx, cy - r, cx + r, cy);
    drawArc(cx, cy, cx + 2 * r, cy + 2 * r, cx + r, cy, cx, cy + r);

    // The match point.
    drawEllipse(true, cx - 3, cy - 3, cx + 3, cy + 3);
}
}  // namespace

void drawTitlePanel(int a, int b) {
    setColour(PanelColour);
    drawRectangle(false, a - 3, b + 170, a + 138, b + 425);
    drawRectangle(false, a - 1, b + 172, a + 136, b + 423);
    drawEmblem(a, b);

    setColour(TitleColour);
    for (const PlacedText& line : TitleLines) drawTextAt(line.x, line.y, line.text);
    selectFont(NoticeFont);
    for (const PlacedText& line : CreditLines) drawTextAt(line.x, line.y, line.text);
    selectFont(TextFont);
}

CriticalAnswer diskErrorHandler(int drive, int errorCode) {
    diskErrorSeen = true;
    restoreStartupMode();
    if ((errorCode & 0xFF) == DiskDriveNotReady) {
        const char letter = drive >= 0 && drive < 26 ? char('A' + drive) : '?';
        char text[160];
        std::snprintf(text, sizeof text,
                      "\n\nDrive %c is not ready. \n      Insert the PRAX diskette and hit any key "
                      "to continue:",
                      letter);
        consoleWrite(text);
        consoleReadKey();
        return CriticalAnswer::Fail;
    }
    consoleWrite("Unknown critical error. Aborting...\n");
    return CriticalAnswer::Abort;
}
