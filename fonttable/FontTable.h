// The fonts of the browser build and of the programs without a window: the glyphs of every size
// the screens select, rendered from the desktop's font file at build time
// (desktop/FontTableWriter.cpp, run by zmatch-font-table) into a source file compiled in here.
#pragma once

#include <cstdint>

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

// The table as a glyph source (platform/FontGlyphs.h): one face, at the sizes the screens
// select; another size gets the nearest height. Registering answers 1 whatever the pattern.
const GlyphSource& tableGlyphSource();
