// Text in the selected vector font: the ink pixels of each glyph in the current colour, the
// pen moving on by whole-pixel advances. The glyphs come from the build's glyph source.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>

#include "platform/FontGlyphs.h"
#include "platform/Graphics.h"

namespace {

// A number after a letter of the option string; `fallback` when it has none.
int optionNumber(const char*& p, int fallback) {
    if (!std::isdigit(static_cast<unsigned char>(*p))) return fallback;
    long value = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        if (value < 1000) value = value * 10 + (*p - '0');
        ++p;
    }
    return int(value);
}

}  // namespace

FontSelection parseFontOptions(const char* options) {
    FontSelection s;
    for (const char* p = options; *p;) {
        const char c = char(std::tolower(static_cast<unsigned char>(*p++)));
        if (c == 't' && *p == '\'') {
            const char* end = std::strchr(p + 1, '\'');
            if (!end) break;
            s.typeface.assign(p + 1, end);
            p = end + 1;
        } else if (c == 'h') {
            s.height = optionNumber(p, s.height);
        } else if (c == 'w') {
            s.width = optionNumber(p, s.width);
        }
        // "b" (best fit) always holds: scalable faces fit every size.
    }
    // Sizes beyond the screen are of no use and would only cost memory.
    s.height = std::clamp(s.height, 1, ScreenHeight);
    s.width = std::clamp(s.width, 0, ScreenWidth);
    return s;
}

void selectFont(const char* options) {
    if (options) useFontSelection(parseFontOptions(options));
}

void drawText(const char* text) {
    if (text && textDrawnWatch) textDrawnWatch(text);
    SizedFont* font = text ? selectedFont() : nullptr;
    if (!font) return;
    const int colour = getColour();
    // Wide enough that no position, however far off the screen, can overflow.
    int64_t penX = currentX();
    const int64_t top = currentY();
    const int64_t baseline = top + font->ascender;
    const bool rowsVisible = baseline > -ScreenHeight && baseline < 2 * ScreenHeight;
    for (const char* p = text; *p; ++p) {
        const Glyph& g = glyphOf(*font, static_cast<unsigned char>(*p));
        if (rowsVisible && penX > -ScreenWidth && penX < 2 * ScreenWidth)
            for (int row = 0; row < g.rows; ++row)
                for (int col = 0; col < g.width; ++col)
                    if (g.ink[size_t(row) * size_t(g.width) + size_t(col)])
                        putPixel(int(penX + g.left + col), int(baseline - g.top + row), colour);
        penX += g.advance;
    }
    moveTo(int(std::clamp<int64_t>(penX, INT_MIN, INT_MAX)), int(top));
}

void drawTextAt(int x, int y, const char* text) {
    moveTo(x, y);
    drawText(text);
}

int textWidth(const char* text) {
    SizedFont* font = text ? selectedFont() : nullptr;
    if (!font) return 0;
    int width = 0;
    for (const char* p = text; *p && width < INT_MAX / 2; ++p)
        width += glyphOf(*font, static_cast<unsigned char>(*p)).advance;
    return width;
}
