// Reads text in the program's mini-font off a picture of the 640x480 screen, so that a script
// can compare the numbers a window shows with those it expects.
//   read_mini_text SCREEN.ppm X0 X1 Y [R G B]
// prints the characters whose ink (colour R G B, by default the readouts' blue 0 0 170) lies in
// columns X0..X1 of the 8 rows from Y, left to right; "?" for ink that is no character.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/MiniFont.h"

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

// The next number of a PPM header, past white space and "#" comments.
bool headerNumber(std::FILE* f, int& value) {
    int c = std::fgetc(f);
    for (;;) {
        while (c == ' ' || c == '\t' || c == '\n' || c == '\r') c = std::fgetc(f);
        if (c != '#') break;
        while (c != '\n' && c != EOF) c = std::fgetc(f);
    }
    if (c < '0' || c > '9') return false;
    value = 0;
    while (c >= '0' && c <= '9' && value < 100000) {
        value = value * 10 + (c - '0');
        c = std::fgetc(f);
    }
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';  // one white space ends the header
}

bool readPpm(const char* path, Picture& p) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    int maxValue = 0;
    const bool ok = std::fgetc(f) == 'P' && std::fgetc(f) == '6' && headerNumber(f, p.width) &&
                    headerNumber(f, p.height) && headerNumber(f, maxValue) && maxValue == 255 && p.width > 0 &&
                    p.height > 0 && p.width <= 4096 && p.height <= 4096;
    if (ok) {
        p.rgb.resize(size_t(p.width) * size_t(p.height) * 3);
        if (std::fread(p.rgb.data(), 1, p.rgb.size(), f) != p.rgb.size()) p.rgb.clear();
    }
    std::fclose(f);
    return ok && !p.rgb.empty();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 8) {
        std::fprintf(stderr, "usage: read_mini_text SCREEN.ppm X0 X1 Y [R G B]\n");
        return 2;
    }
    Picture p;
    if (!readPpm(argv[1], p)) {
        std::fprintf(stderr, "read_mini_text: %s is not a binary PPM picture\n", argv[1]);
        return 1;
    }
    const int x0 = std::atoi(argv[2]), x1 = std::atoi(argv[3]), y = std::atoi(argv[4]);
    const int ink[3] = {argc == 8 ? std::atoi(argv[5]) : 0, argc == 8 ? std::atoi(argv[6]) : 0,
                        argc == 8 ? std::atoi(argv[7]) : 170};
    auto inked = [&](int x, int row) {
        if (x < 0 || x >= p.width || row < 0 || row >= p.height) return false;
        const unsigned char* c = &p.rgb[(size_t(row) * size_t(p.width) + size_t(x)) * 3];
        return c[0] == ink[0] && c[1] == ink[1] && c[2] == ink[2];
    };
    auto columnInked = [&](int x) {
        for (int r = 0; r < MiniFontHeight; ++r)
            if (inked(x, y + r)) return true;
        return false;
    };
    std::string text;
    for (int x = x0; x <= x1;) {
        if (!columnInked(x)) {
            ++x;
            continue;
        }
        // The widest glyph whose whole box matches the picture with its first ink at x, and
        // the column after it blank.
        int best = -1, bestOrigin = 0;
        for (int code = MiniFontFirst + 1; code <= MiniFontLast; ++code) {
            const MiniGlyph& g = MiniFont[code - MiniFontFirst];
            if (g.width == 0) continue;
            int first = -1;
            for (int k = 0; k < g.width && first < 0; ++k)
                for (int r = 0; r < MiniFontHeight; ++r)
                    if (g.rows[r] >> (g.width - 1 - k) & 1) first = k;
            if (first < 0) continue;
            const int origin = x - first;
            bool match = !columnInked(origin + g.width);
            for (int k = 0; k < g.width && match; ++k)
                for (int r = 0; r < MiniFontHeight && match; ++r)
                    match = inked(origin + k, y + r) == bool(g.rows[r] >> (g.width - 1 - k) & 1);
            if (match && (best < 0 || g.width > MiniFont[best - MiniFontFirst].width)) {
                best = code;
                bestOrigin = origin;
            }
        }
        if (best < 0) {
            text += '?';
            ++x;
            continue;
        }
        text += char(best);
        x = bestOrigin + MiniFont[best - MiniFontFirst].width + 1;
    }
    std::printf("%s\n", text.c_str());
    return 0;
}
