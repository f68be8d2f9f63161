// The browser build's fonts: the glyphs of every size the screens select, rendered from the
// desktop's font file at build time (FontTableWriter.cpp, run by zmatch-font-table) into a
// source file compiled into the program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/FontGlyphs.h"

struct FontTableGlyph {
    int16_t left, top, width, rows, advance;
    uint32_t ink;  // index of the first ink byte in fontTableInk (one byte per pixel)
};

struct FontTableSize {
    int16_t height, width, ascender;
    uint32_t firstGlyph;  // 256 glyphs from here in fontTableGlyphs, by character code
};

extern const FontTableSize fontTableSizes[];
extern const int fontTableSizeCount;
extern const FontTableGlyph fontTableGlyphs[];
extern const uint8_t fontTableInk[];

// Writes the table's source to `output` (beside it first, then renamed): the glyphs of the font
// file for each option string ("t'helv'h12w7b"), one size each. Answers "" or the problem.
std::string writeFontTable(const std::string& fontFile, const std::vector<std::string>& selections,
                           const std::string& output);
