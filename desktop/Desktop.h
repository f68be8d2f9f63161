// What the desktop adds to the platform for the programs that open a window: the SDL2 window
// with its keyboard and pointer (and the X11 handlers of a lost display), the fonts that FreeType
// renders from the font files, and the printer behind CUPS.
#pragma once

#include <memory>

#include "platform/Backend.h"

// The SDL2 window; useDesktop makes it the program's window.
std::unique_ptr<Backend> makeSdlBackend();

// Makes the SDL2 window the program's window and the font files, rendered by FreeType, its
// glyph source. Called by a program that opens a window (and by the tests that draw as it does)
// before anything else of the platform.
void useDesktop();
