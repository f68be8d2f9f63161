// The vector fonts' glyphs and how text is drawn from them. Two sources provide the glyphs: the
// desktop renders them with FreeType from the font files as they are first needed
// (desktop/Fonts.cpp); the browser build and the programs without a window take them from a
// table rendered the same way at build time (fonttable/FontTable.cpp). Both draw through
// platform/TextDrawing.cpp, so text has the same pixels in either.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct Glyph {
    bool loaded = false;
    int left = 0;  // from the pen to the bitmap's first column
    int top = 0;   // from the baseline up to the bitmap's first row
    int width = 0;
    int rows = 0;
    int advance = 0;           // whole pixels
    std::vector<uint8_t> ink;  // one byte per pixel (1: ink), row by row
};

// One size of one face: the glyphs rendered so far and where the baseline lies.
struct SizedFont {
    int ascender = 0;  // from the cell's top down to the baseline
    std::array<Glyph, 256> glyphs;
};

// What an option string such as "t'helv'h12w7b" asks for.
struct FontSelection {
    std::string typeface = "helv";
    int height = 12;  // the cell, ascender to descender, pixels
    int width = 0;    // the average character, pixels; 0: the face's own proportion
};
FontSelection parseFontOptions(const char* options);

// The glyph source in use: the size the selection resolves to (nullptr without a font), and one
// glyph of it (control characters draw nothing, take no room).
void useFontSelection(const FontSelection& selection);
SizedFont* selectedFont();
const Glyph& glyphOf(SizedFont& font, unsigned char code);

// What a glyph source answers: registerFonts and unregisterFonts (platform/Graphics.h) and the
// three above. A program chooses its source before it draws text; until then there is no font
// (registerFonts answers 0 and text draws nothing).
struct GlyphSource {
    int (*registerFonts)(const char* pattern);
    void (*unregisterFonts)();
    void (*useFontSelection)(const FontSelection& selection);
    SizedFont* (*selectedFont)();
    const Glyph& (*glyphOf)(SizedFont& font, unsigned char code);
};
// The fonts registered with the previous source are let go first.
void useGlyphSource(const GlyphSource& source);
