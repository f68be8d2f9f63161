// The desktop's glyph source: the font files found beside the program, rendered by FreeType
// without anti-aliasing as each glyph is first needed.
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

#include "desktop/FontRaster.h"
#include "desktop/Fonts.h"
#include "platform/FontGlyphs.h"
#include "platform/Graphics.h"
#include "platform/Paths.h"

namespace {

struct FontFile {
    std::string path;  // canonical, so that one file is loaded once
    std::string name;  // file name in lower case, to match a typeface
    FT_Face face = nullptr;
};

struct FontState {
    FT_Library library = nullptr;
    std::vector<FontFile> files;
    std::map<std::tuple<size_t, int, int>, SizedFont> sized;
    FontSelection selection{"helv", 12, 7};  // until the first selectFont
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

int freeTypeRegister(const char* pattern) {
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

void freeTypeUnregister() {
    fonts.release();
}

void freeTypeUseSelection(const FontSelection& selection) {
    fonts.selection = selection;
    fonts.current = nullptr;
}

SizedFont* freeTypeSelected() {
    if (fonts.files.empty()) return nullptr;
    if (fonts.current) return fonts.current;
    const FontSelection& s = fonts.selection;
    fonts.currentFile = fileForTypeface(s.typeface);
    auto [it, fresh] = fonts.sized.try_emplace({fonts.currentFile, s.height, s.width});
    if (fresh) it->second.ascender = sizeFace(fonts.files[fonts.currentFile].face, s);
    fonts.current = &it->second;
    return fonts.current;
}

const Glyph& freeTypeGlyph(SizedFont& font, unsigned char code) {
    Glyph& g = font.glyphs[code];
    if (g.loaded) return g;
    FT_Face face = fonts.files[fonts.currentFile].face;
    sizeFace(face, fonts.selection);  // the face is shared between sizes
    g = renderGlyph(face, code);
    return g;
}

}  // namespace

const GlyphSource& freeTypeGlyphs() {
    static const GlyphSource source{freeTypeRegister, freeTypeUnregister, freeTypeUseSelection, freeTypeSelected, freeTypeGlyph};
    return source;
}
