// Vector text through FreeType: glyphs rendered without anti-aliasing, in the current colour,
// setting only the ink pixels.
#include <dirent.h>
#include <fnmatch.h>
#include <ft2build.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include "platform/Graphics.h"
#include "platform/Paths.h"

namespace {

struct Glyph {
    bool loaded = false;
    int left = 0;  // from the pen to the bitmap's first column
    int top = 0;   // from the baseline up to the bitmap's first row
    int width = 0;
    int rows = 0;
    int advance = 0;           // whole pixels
    std::vector<uint8_t> ink;  // one byte per pixel, row by row
};

struct FontFile {
    std::string path;  // canonical, so that one file is loaded once
    std::string name;  // file name in lower case, to match a typeface
    FT_Face face = nullptr;
};

// One size of one face: the glyphs already rendered and where the baseline lies.
struct SizedFont {
    int ascender = 0;
    std::array<Glyph, 256> glyphs;
};

struct Selection {
    std::string typeface = "helv";
    int height = 12;
    int width = 7;
};

struct FontState {
    FT_Library library = nullptr;
    std::vector<FontFile> files;
    std::map<std::tuple<size_t, int, int>, SizedFont> sized;
    Selection selection;
    SizedFont* current = nullptr;  // the selection resolved; nullptr until first needed
    size_t currentFile = 0;

    ~FontState() { release(); }

    void release() {
        sized.clear();
        current = nullptr;
        for (FontFile& f : files) FT_Done_Face(f.face);
        files.clear();
        if (library) FT_Done_FreeType(library);
        library = nullptr;
    }
};

FontState fonts;

std::string lowerCase(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The files in the pattern's folder whose names match its last part with letters of either case,
// as on the system the font files were named for ("*.FON" finds helvb.fon); sorted by name.
std::vector<std::string> matchingFiles(const std::string& pattern) {
    const size_t slash = pattern.rfind('/');
    const std::string prefix = slash == std::string::npos ? std::string{} : pattern.substr(0, slash + 1);
    const std::string namePattern = pattern.substr(prefix.size());
    std::vector<std::string> found;
    DIR* folder = opendir(prefix.empty() ? "." : prefix.c_str());
    if (!folder) return found;
    while (const dirent* entry = readdir(folder))
        // FNM_PERIOD: a wildcard does not match a leading dot, as in a shell's pattern.
        if (fnmatch(namePattern.c_str(), entry->d_name, FNM_CASEFOLD | FNM_PERIOD) == 0)
            found.push_back(prefix + entry->d_name);
    closedir(folder);
    std::sort(found.begin(), found.end());
    return found;
}

// Loads a font file unless it is loaded already; true when it is usable.
bool loadFont(const std::string& file) {
    char resolved[PATH_MAX];
    if (!realpath(file.c_str(), resolved)) return false;
    const std::string path(resolved);
    for (const FontFile& f : fonts.files)
        if (f.path == path) return true;
    if (!fonts.library && FT_Init_FreeType(&fonts.library) != 0) {
        fonts.library = nullptr;
        return false;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(fonts.library, path.c_str(), 0, &face) != 0) return false;
    if (!FT_IS_SCALABLE(face) && face->num_fixed_sizes == 0) {
        FT_Done_Face(face);
        return false;
    }
    const size_t slash = path.rfind('/');
    fonts.files.push_back({path, lowerCase(path.substr(slash + 1)), face});
    return true;
}

// The face for a typeface name: the first file whose name begins with it, else the first file.
size_t fileForTypeface(const std::string& typeface) {
    const std::string wanted = lowerCase(typeface);
    for (size_t i = 0; i < fonts.files.size(); ++i)
        if (!wanted.empty() && fonts.files[i].name.compare(0, wanted.size(), wanted) == 0) return i;
    return 0;
}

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

SizedFont* currentFont() {
    if (fonts.files.empty()) return nullptr;
    if (fonts.current) return fonts.current;
    const Selection& s = fonts.selection;
    fonts.currentFile = fileForTypeface(s.typeface);
    auto [it, fresh] = fonts.sized.try_emplace({fonts.currentFile, s.height, s.width});
    if (fresh) {
        FT_Face face = fonts.files[fonts.currentFile].face;
        setCellSize(face, s.height, s.width);
        it->second.ascender = int((face->size->metrics.ascender + 32) >> 6);
    }
    fonts.current = &it->second;
    return fonts.current;
}

const Glyph& glyphFor(SizedFont& font, unsigned char code) {
    Glyph& g = font.glyphs[code];
    if (g.loaded) return g;
    g.loaded = true;
    if (code < 32) return g;  // control characters draw nothing and take no room
    FT_Face face = fonts.files[fonts.currentFile].face;
    const Selection& s = fonts.selection;
    setCellSize(face, s.height, s.width);  // the face is shared between sizes
    // FreeType's own hinter keeps the bold stems two pixels wide at these small sizes; the
    // font's bytecode hints, rendered in one bit, thin them to one and drop pixels from round
    // letters.
    if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_FORCE_AUTOHINT) != 0)
        return g;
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

int registerFonts(const char* pattern) {
    if (!pattern || !*pattern) return 0;
    // The first folder that holds any matching file gives all the fonts, so that a folder of
    // the user's own replaces the installed fonts rather than mixing with them.
    std::vector<std::string> found;
    if (pattern[0] == '/') {
        found = matchingFiles(pattern);
    } else {
        for (const std::string& folder : fontFolders()) {
            found = matchingFiles(folder + "/" + pattern);
            if (!found.empty()) break;
        }
    }
    int count = 0;
    for (const std::string& file : found)
        if (loadFont(file)) ++count;
    fonts.current = nullptr;
    return count;
}

void unregisterFonts() {
    fonts.release();
}

void selectFont(const char* options) {
    if (!options) return;
    Selection s;
    s.width = 0;  // no "w": the face's own proportion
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
    fonts.selection = s;
    fonts.current = nullptr;
}

void drawText(const char* text) {
    if (text && textDrawnWatch) textDrawnWatch(text);
    SizedFont* font = text ? currentFont() : nullptr;
    if (!font) return;
    const int colour = getColour();
    // Wide enough that no position, however far off the screen, can overflow.
    int64_t penX = currentX();
    const int64_t top = currentY();
    const int64_t baseline = top + font->ascender;
    const bool rowsVisible = baseline > -ScreenHeight && baseline < 2 * ScreenHeight;
    for (const char* p = text; *p; ++p) {
        const Glyph& g = glyphFor(*font, static_cast<unsigned char>(*p));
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
    SizedFont* font = text ? currentFont() : nullptr;
    if (!font) return 0;
    int width = 0;
    for (const char* p = text; *p && width < INT_MAX / 2; ++p)
        width += glyphFor(*font, static_cast<unsigned char>(*p)).advance;
    return width;
}
