#include "desktop/FontRaster.h"

#include <cmath>
#include <cstdlib>
#include FT_TRUETYPE_TABLES_H

namespace {

// Sets the face's size for a cell of `height` pixels (ascender to descender) whose average
// character is about `width` pixels wide (0: the face's own proportion).
void setCellSize(FT_Face face, int height, int width) {
    if (!FT_IS_SCALABLE(face)) {
        // Bitmap faces: the fixed size nearest in height.
        int best = 0;
        for (int i = 1; i < face->num_fixed_sizes; ++i)
            if (std::abs(face->available_sizes[i].height - height) <
                std::abs(face->available_sizes[best].height - height))
                best = i;
        FT_Select_Size(face, best);
        return;
    }
    const double units = face->units_per_EM;
    double cell = double(face->ascender) - double(face->descender);
    if (cell <= 0) cell = units;
    const double emHeight = height * units / cell;
    double emWidth = emHeight;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (width > 0 && os2 && os2->xAvgCharWidth > 0) emWidth = width * units / os2->xAvgCharWidth;
    FT_Set_Char_Size(face, FT_F26Dot6(std::lround(emWidth * 64)), FT_F26Dot6(std::lround(emHeight * 64)), 72,
                     72);
}

}  // namespace

int sizeFace(FT_Face face, const FontSelection& selection) {
    setCellSize(face, selection.height, selection.width);
    return int((face->size->metrics.ascender + 32) >> 6);
}

Glyph renderGlyph(FT_Face face, unsigned char code) {
    Glyph g;
    g.loaded = true;
    if (code < 32) return g;  // control characters draw nothing and take no room
    // FreeType's own hinter keeps the bold stems two pixels wide at these small sizes; the
    // font's bytecode hints, rendered in one bit, thin them to one and drop pixels from round
    // letters.
    if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_FORCE_AUTOHINT) != 0) return g;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = int(bm.width);
    g.rows = int(bm.rows);
    g.advance = int((slot->advance.x + 32) >> 6);
    g.ink.assign(size_t(g.width) * size_t(g.rows), 0);
    for (int row = 0; row < g.rows; ++row) {
        const unsigned char* line = bm.buffer + ptrdiff_t(row) * bm.pitch;
        for (int col = 0; col < g.width; ++col) {
            const bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (line[col >> 3] >> (7 - (col & 7))) & 1
                                                                : line[col] >= 128;
            g.ink[size_t(row) * size_t(g.width) + size_t(col)] = on;
        }
    }
    return g;
}
