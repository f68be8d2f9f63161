// Pointer services: the mouse-driver call the screens use, and whether a pointer is there.
#pragma once

#include <cstdint>

#include "platform/Input.h"

enum PointerFunction : int16_t {
    PointerReset = 0,
    PointerShow = 1,
    PointerHide = 2,
    PointerRead = 3,
    PointerHorizontalRange = 7,
    PointerVerticalRange = 8,
    PointerSpeed = 15,
};

// Set once at start-up from the reset's answer; 0 means no pointer, and no screen calls it.
extern int16_t pointerPresent;

// function in, answers back in place: reset answers in function; read gives b buttons, c x, d y;
// ranges take c least and d greatest; speed takes c horizontal and d vertical.
void pointerCall(int16_t& function, int16_t& b, int16_t& c, int16_t& d);

// Start-up: resets the driver, records whether a pointer answered, and if so sets its speed
// and hides it until a screen waits for input.
void startPointer();

// The calls as the screens use them; each does nothing when no pointer is present
// (a read then answers no buttons at (0, 0)).
void showPointer();
void hidePointer();
PointerReading readPointer();
void confinePointer(int leastX, int greatestX, int leastY, int greatestY);

// Polls the pointer until no button is down (at once when there is no pointer).
void waitForRelease();

// One key as the screens take it: an extended key's two codes are read together, and `code`
// is then its scan code.
struct Key {
    int code = 0;
    bool extended = false;
};
Key readFullKey();

// What ended a wait for input: a key, or a pointer press (where it went down, and the buttons
// then down).
struct KeyOrClick {
    bool isKey = false;
    Key key;
    PointerReading click;
};
// Which button states end the wait.
enum class ClickButtons {
    Any,          // any button or both
    LeftOrRight,  // one button alone
};
// Polls the pointer, then the keyboard, until a key is waiting or the buttons down are ones
// `buttons` takes; a press is answered once every button is up again. With no pointer only a
// key ends it.
KeyOrClick waitForKeyOrClick(ClickButtons buttons);
