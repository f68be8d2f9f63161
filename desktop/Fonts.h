// The desktop's glyph source: the font files found beside the program (platform/Paths.h,
// fontFolders), rendered by FreeType without anti-aliasing as each glyph is first needed.
#pragma once

#include "platform/FontGlyphs.h"

const GlyphSource& freeTypeGlyphs();
