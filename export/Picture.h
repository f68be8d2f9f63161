// The program's screens drawn without a window, as PNG pictures.
#pragma once

#include <string>

#include "design/Design.h"

enum class PictureScreen { Tuning, Editor };
constexpr int MaxPictureScale = 3;

// Draws the screen as `zmatch DESIGN` shows it when opened (the tuning screen), or the circuit
// editor's first drawing of its schematic, into the framebuffer, without a window. Answers ""
// or why it cannot be drawn.
std::string drawPicture(const Design& design, PictureScreen screen);

// The framebuffer as a PNG file's bytes, each pixel `scale` times in both directions; "" when
// it cannot be made.
std::string framebufferPng(int scale);
