// The 16 colours of the standard VGA palette by name, and the three vector-font option strings.
// Screens name their own roles from these (a panel face, a readout's text) at the top of their
// files, so that a bare number never stands for a colour.
#pragma once

enum PaletteColour : int {
    Black = 0,
    Blue = 1,
    Green = 2,
    Cyan = 3,
    Red = 4,
    Magenta = 5,
    Brown = 6,
    LightGrey = 7,
    DarkGrey = 8,
    LightBlue = 9,
    LightGreen = 10,
    LightCyan = 11,
    LightRed = 12,
    LightMagenta = 13,
    Yellow = 14,
    White = 15,
};

// Vector fonts: cell height h and character width w in pixels, b best fit.
constexpr const char* NoticeFont = "t'helv'h10w5b";  // the maker's notice lines
constexpr const char* TextFont = "t'helv'h12w7b";    // prompts and questions
constexpr const char* FieldFont = "t'helv'h15w8b";   // the number field and the keypad's words
