// The vector fonts' free functions, each handed to the glyph source in use.
#include "platform/FontGlyphs.h"
#include "platform/Graphics.h"

namespace {

// Before a program chooses a source: no font file, so no glyph is ever asked for.
int noFontRegister(const char*) { return 0; }
void noFontUnregister() {}
void noFontUseSelection(const FontSelection&) {}
SizedFont* noFontSelected() { return nullptr; }
const Glyph& noFontGlyph(SizedFont& font, unsigned char code) { return font.glyphs[code]; }

constexpr GlyphSource NoFonts{noFontRegister, noFontUnregister, noFontUseSelection, noFontSelected, noFontGlyph};
const GlyphSource* source = &NoFonts;

}  // namespace

void useGlyphSource(const GlyphSource& replacement) {
    if (source == &replacement) return;
    source->unregisterFonts();
    source = &replacement;
}

int registerFonts(const char* pattern) { return source->registerFonts(pattern); }
void unregisterFonts() { source->unregisterFonts(); }
void useFontSelection(const FontSelection& selection) { source->useFontSelection(selection); }
SizedFont* selectedFont() { return source->selectedFont(); }
const Glyph& glyphOf(SizedFont& font, unsigned char code) { return source->glyphOf(font, code); }
