// Glyphs rendered by FreeType from a face, in one bit: what the desktop draws, and what the
// browser build's font table is made of.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/FontGlyphs.h"

// Sizes the face for the selection's cell; answers the ascender in whole pixels.
int sizeFace(FT_Face face, const FontSelection& selection);
// Renders one character of the sized face (an empty glyph for control characters and for
// characters the face cannot render).
Glyph renderGlyph(FT_Face face, unsigned char code);
