// The platform's free functions, each handed to the current backend.
#include "platform/Backend.h"

#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/Printer.h"
#include "platform/Program.h"
#include "platform/ScriptedBackend.h"

namespace {
// Deliberately never destroyed at exit: the process can end from inside the display library
// (Xlib calls exit() when the X server goes away), and tearing the window down from a static
// destructor then waits for ever on the dead connection. Every normal way out of the program
// has closed the window already.
Backend* current = nullptr;
WindowBackendMaker makeWindow = nullptr;
}  // namespace

void useWindowBackend(WindowBackendMaker make) {
    makeWindow = make;
}

void installBackend(std::unique_ptr<Backend> replacement) {
    // The old backend goes first, so that its window is closed before another one opens.
    delete current;
    current = replacement.release();
}

Backend& backend() {
    if (!current) {
        ScriptedOptions noDisplay;
        noDisplay.display = false;
        current = makeWindow ? makeWindow().release() : new ScriptedBackend(Script{}, noDisplay);
    }
    return *current;
}

// Modes: the graphics mode is the window; the mode found at start-up is no window.
bool queryAdapter() {
    return backend().displayAvailable();
}

void setGraphicsMode() {
    // Cleared first, so the first picture a new window shows is the empty screen.
    clearScreen();
    moveTo(0, 0);
    Backend& b = backend();
    if (!b.windowOpen()) b.openWindow();
}

void restoreStartupMode() {
    Backend& b = backend();
    if (b.windowOpen()) b.closeWindow();
}

void setWindowTitle(const char* title) {
    backend().setWindowTitle(title);
}

bool inGraphicsMode() {
    return backend().windowOpen();
}

// Keyboard and pointer.
bool keyWaiting() {
    if (onPoll) onPoll();
    return backend().keyWaiting();
}
int readKey() {
    return backend().readKey();
}

bool pointerDriverReset() {
    return backend().pointerReset();
}
void pointerDriverShow() {
    backend().pointerShow();
}
void pointerDriverHide() {
    backend().pointerHide();
}
PointerReading pointerDriverRead() {
    if (onPoll) onPoll();
    return backend().pointerRead();
}
void pointerDriverHorizontalRange(int least, int greatest) {
    backend().pointerHorizontalRange(least, greatest);
}
void pointerDriverVerticalRange(int least, int greatest) {
    backend().pointerVerticalRange(least, greatest);
}
void pointerDriverSpeed(int horizontal, int vertical) {
    backend().pointerSpeed(horizontal, vertical);
}

// Printer: only port 0 is connected; any other port answers "not selected" and takes nothing.
uint8_t printerInitialise(int port) {
    return port == 0 ? backend().printerInitialise() : 0;
}
uint8_t printerWrite(int port, char byte) {
    return port == 0 ? backend().printerWrite(byte) : 0;
}
uint8_t printerEndJob(int port) {
    return port == 0 ? backend().printerEndJob() : 0;
}
