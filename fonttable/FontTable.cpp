// The glyph source of the browser build and of the programs without a window: the table
// rendered at build time from the desktop's font file. It holds one face, at the sizes the
// screens select; another size gets the nearest height.
#include "fonttable/FontTable.h"

#include <cstdlib>
#include <vector>

#include "platform/Graphics.h"

namespace {

struct TableFonts {
    std::vector<SizedFont> sizes;  // as in fontTableSizes; empty while none is registered
    FontSelection selection{"helv", 12, 7};
    SizedFont* current = nullptr;
};
TableFonts fonts;

SizedFont unpack(const FontTableSize& size) {
    SizedFont font;
    font.ascender = size.ascender;
    for (int code = 0; code < 256; ++code) {
        const FontTableGlyph& t = fontTableGlyphs[size.firstGlyph + uint32_t(code)];
        Glyph& g = font.glyphs[size_t(code)];
        g.loaded = true;
        g.left = t.left;
        g.top = t.top;
        g.width = t.width;
        g.rows = t.rows;
        g.advance = t.advance;
        g.ink.assign(fontTableInk + t.ink, fontTableInk + t.ink + size_t(t.width) * size_t(t.rows));
    }
    return font;
}

int tableRegister(const char* pattern) {
    if (!pattern || !*pattern) return 0;
    if (fonts.sizes.empty())
        for (int i = 0; i < fontTableSizeCount; ++i) fonts.sizes.push_back(unpack(fontTableSizes[i]));
    fonts.current = nullptr;
    return 1;
}

void tableUnregister() {
    fonts.sizes.clear();
    fonts.current = nullptr;
}

void tableUseSelection(const FontSelection& selection) {
    fonts.selection = selection;
    fonts.current = nullptr;
}

SizedFont* tableSelected() {
    if (fonts.sizes.empty()) return nullptr;
    if (fonts.current) return fonts.current;
    int best = 0;
    auto distance = [&](int i) {
        const FontTableSize& s = fontTableSizes[i];
        return std::abs(s.height - fonts.selection.height) * 1000 + std::abs(s.width - fonts.selection.width);
    };
    for (int i = 1; i < fontTableSizeCount; ++i)
        if (distance(i) < distance(best)) best = i;
    fonts.current = &fonts.sizes[size_t(best)];
    return fonts.current;
}

const Glyph& tableGlyph(SizedFont& font, unsigned char code) {
    return font.glyphs[code];
}

}  // namespace

const GlyphSource& tableGlyphSource() {
    static const GlyphSource source{tableRegister, tableUnregister, tableUseSelection, tableSelected, tableGlyph};
    return source;
}
