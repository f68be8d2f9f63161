/*
 * Turns the SDL keycode of a key that types no character into PC key codes by searching a fixed
 * table in order. Plain keys give one code; extended keys give 0 and then the scan code. Keypad
 * keys marked as cursor keys give nothing while NumLock is on, so their digit comes through text
 * input instead.
 */
#include "desktop/KeyTable.h"

#include <SDL.h>

#include "platform/Input.h"

namespace {

// One row per SDL keycode. The first row that matches decides, and both Enter keys give KeyEnter.
struct KeyRow {
    SDL_Keycode keycode;
    int code;  // a plain code, or the scan code of an extended key
    bool extended;
    bool keypadCursor;  // a keypad key that is a cursor key only with NumLock off
};

// clang-format off
const KeyRow keyTable[] = {
    {SDLK_ESCAPE, KeyEscape, false, false},
    {SDLK_RETURN, KeyEnter, false, false},
    {SDLK_KP_ENTER, KeyEnter, false, false},
    {SDLK_BACKSPACE, KeyBackspace, false, false},
    {SDLK_UP, ScanUp, true, false},
    {SDLK_DOWN, ScanDown, true, false},
    {SDLK_LEFT, ScanLeft, true, false},
    {SDLK_RIGHT, ScanRight, true, false},
    {SDLK_HOME, ScanHome, true, false},
    {SDLK_END, ScanEnd, true, false},
    {SDLK_PAGEUP, ScanPgUp, true, false},
    {SDLK_PAGEDOWN, ScanPgDn, true, false},
    {SDLK_INSERT, ScanIns, true, false},
    {SDLK_DELETE, ScanDel, true, false},
    {SDLK_F1, ScanF1, true, false},
    {SDLK_F2, ScanF1 + 1, true, false},
    {SDLK_F3, ScanF1 + 2, true, false},
    {SDLK_F4, ScanF1 + 3, true, false},
    {SDLK_F5, ScanF1 + 4, true, false},
    {SDLK_F6, ScanF1 + 5, true, false},
    {SDLK_F7, ScanF1 + 6, true, false},
    {SDLK_F8, ScanF1 + 7, true, false},
    {SDLK_F9, ScanF1 + 8, true, false},
    {SDLK_F10, ScanF10, true, false},
    {SDLK_KP_8, ScanUp, true, true},
    {SDLK_KP_2, ScanDown, true, true},
    {SDLK_KP_4, ScanLeft, true, true},
    {SDLK_KP_6, ScanRight, true, true},
    {SDLK_KP_7, ScanHome, true, true},
    {SDLK_KP_1, ScanEnd, true, true},
    {SDLK_KP_9, ScanPgUp, true, true},
    {SDLK_KP_3, ScanPgDn, true, true},
    {SDLK_KP_0, ScanIns, true, true},
    {SDLK_KP_PERIOD, ScanDel, true, true},
};
// clang-format on

}  // namespace

PcKey pcKeyFor(int keycode, bool numLock) {
    for (const KeyRow& row : keyTable) {
        if (row.keycode != keycode) continue;
        if (row.keypadCursor && numLock) return {};  // the digit arrives as text
        // For example, SDLK_F2 gives a count of 2 with the codes 0 and ScanF1 + 1.
        if (row.extended) return {2, {0, row.code}};
        return {1, {row.code, 0}};
    }
    // Any keycode not in the table gives a count of 0, letters included, since those keys reach
    // the program as text.
    return {};
}
