// What stands behind the platform's free functions: the SDL2 window, the browser's canvas, or
// the scripted stand-in that tests use. One backend is current at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Input.h"

class Backend {
public:
    virtual ~Backend() = default;

    virtual bool displayAvailable() = 0;
    virtual void openWindow() = 0;
    virtual void closeWindow() = 0;
    virtual bool windowOpen() const = 0;
    virtual void setWindowTitle(const std::string& title) { (void)title; }

    virtual bool keyWaiting() = 0;
    virtual int readKey() = 0;

    virtual bool pointerReset() = 0;
    virtual void pointerShow() = 0;
    virtual void pointerHide() = 0;
    virtual PointerReading pointerRead() = 0;
    virtual void pointerHorizontalRange(int least, int greatest) = 0;
    virtual void pointerVerticalRange(int least, int greatest) = 0;
    virtual void pointerSpeed(int horizontal, int vertical) = 0;

    virtual uint8_t printerInitialise() = 0;
    virtual uint8_t printerWrite(char byte) = 0;
    virtual uint8_t printerEndJob() = 0;  // the status after the job was handed on
};

// Installs a backend; the previous one is destroyed. Without one, the program's window is used.
void installBackend(std::unique_ptr<Backend> backend);
Backend& backend();

// The program's window, made at the first platform call when no backend was installed: set by
// the programs that have one (the desktop's SDL2 window, desktop/SdlBackend.h; the page's
// canvas). A program that sets none has no display: the scripted stand-in, answering that no
// window can be opened.
using WindowBackendMaker = std::unique_ptr<Backend> (*)();
void useWindowBackend(WindowBackendMaker make);

// The browser build's window: the page's canvas (WebBackend.cpp).
std::unique_ptr<Backend> makeWebBackend();
