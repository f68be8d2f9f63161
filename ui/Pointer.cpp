/*
 * Maps each driver function number onto the pointerDriver routines through pointerCall, whose
 * reference arguments carry the answers back. startPointer must run first: it sets pointerPresent,
 * and the wrappers below check it so that, with no pointer, they do nothing and a read gives zero
 * buttons at (0, 0). The waits poll the pointer and then the keyboard, and report a press only
 * once the buttons are up.
 */
#include "ui/Pointer.h"

int16_t pointerPresent = 0;

void pointerCall(int16_t& function, int16_t& b, int16_t& c, int16_t& d) {
    switch (function) {
    // The reset answers -1 when the driver reset succeeds and 0 when it fails; startPointer takes
    // any non-zero answer as a pointer being present.
    case PointerReset: function = pointerDriverReset() ? -1 : 0; break;
    case PointerShow: pointerDriverShow(); break;
    case PointerHide: pointerDriverHide(); break;
    case PointerRead: {
        const PointerReading r = pointerDriverRead();
        b = int16_t(r.buttons);
        c = int16_t(r.x);
        d = int16_t(r.y);
        break;
    }
    case PointerHorizontalRange: pointerDriverHorizontalRange(c, d); break;
    case PointerVerticalRange: pointerDriverVerticalRange(c, d); break;
    case PointerSpeed: pointerDriverSpeed(c, d); break;
    default: break;
    }
}

namespace {
void call(int16_t function, int16_t c = 0, int16_t d = 0) {
    if (!pointerPresent) return;
    int16_t b = 0;
    pointerCall(function, b, c, d);
}
}  // namespace

void startPointer() {
    int16_t function = PointerReset, b = 0, c = 0, d = 0;
    pointerCall(function, b, c, d);
    // The speed and hide calls below run only once a pointer has answered.
    pointerPresent = function != 0 ? 1 : 0;
    if (!pointerPresent) return;
    int16_t speed = PointerSpeed;
    c = 4;  // mickeys per 8 pixels, horizontally
    d = 6;  // and vertically
    pointerCall(speed, b, c, d);
    hidePointer();
}

void showPointer() { call(PointerShow); }
void hidePointer() { call(PointerHide); }

PointerReading readPointer() {
    if (!pointerPresent) return {};
    int16_t function = PointerRead, b = 0, c = 0, d = 0;
    pointerCall(function, b, c, d);
    return {b, c, d};
}

void confinePointer(int leastX, int greatestX, int leastY, int greatestY) {
    call(PointerHorizontalRange, int16_t(leastX), int16_t(greatestX));
    call(PointerVerticalRange, int16_t(leastY), int16_t(greatestY));
}

void waitForRelease() {
    while (readPointer().buttons != 0) {
        // a pointer that is not there answers no buttons
    }
}

Key readFullKey() {
    Key key;
    key.code = readKey();
    // A first code of 0 or 0xE0 marks an extended key, and the second read gives its code.
    if (key.code == 0 || key.code == 0xE0) {
        key.extended = true;
        key.code = readKey();
    }
    return key;
}

KeyOrClick waitForKeyOrClick(ClickButtons buttons) {
    KeyOrClick answer;
    for (;;) {
        // The pointer is read before the keyboard is checked, so a waiting key wins even while a
        // button is down.
        const PointerReading reading = readPointer();
        if (keyWaiting()) {
            answer.isKey = true;
            answer.key = readFullKey();
            return answer;
        }
        // With LeftOrRight, both buttons down (3) do not end the wait, and polling goes on; with
        // Any they do.
        const bool taken = buttons == ClickButtons::Any ? reading.buttons != 0
                                                        : reading.buttons == 1 || reading.buttons == 2;
        if (taken) {
            answer.click = reading;
            waitForRelease();
            return answer;
        }
    }
}
