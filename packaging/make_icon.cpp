// Draws the program's emblem — the small Smith chart of the title panel: a light-blue rim, the
// real axis, the unit-resistance circle, the two unit-reactance arcs and the match point on
// black — as square PNG icons, smoothed, transparent outside the rim.
//   make_icon FOLDER SIZE...   writes FOLDER/SIZExSIZE/apps/zmatch.png for every size
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Colour {
    double r, g, b;
};
constexpr Colour PanelBlue{0x55 / 255.0, 0x55 / 255.0, 0xFF / 255.0};  // palette colour 9
constexpr Colour Black{0, 0, 0};

// The emblem's proportions, in units of the rim's outer radius (the title panel's 60 pixels).
constexpr double RimRadius = 1.0;
constexpr double ChartRadius = 52.0 / 60.0;
constexpr double MatchPointRadius = 3.5 / 60.0;
constexpr double LineWidth = 1.6 / 60.0;  // at least one pixel at every size, below
constexpr int Subsamples = 8;             // per pixel and axis
constexpr int LargestSize = 1024;

// Distance from p to the circle of centre c and radius r.
double toCircle(double px, double py, double cx, double cy, double r) {
    return std::abs(std::hypot(px - cx, py - cy) - r);
}

// The emblem's colour at a point (x right, y up, rim radius 1), and whether the point is on it.
bool emblemAt(double x, double y, double halfLine, Colour& colour) {
    const double d = std::hypot(x, y);
    if (d > RimRadius) return false;
    colour = PanelBlue;
    if (d >= ChartRadius - halfLine) return true;  // the rim and the chart's edge
    const double r = ChartRadius;
    const bool onLine = std::abs(y) <= halfLine                      // real axis
                        || toCircle(x, y, r / 2, 0, r / 2) <= halfLine  // r = 1
                        || toCircle(x, y, r, r, r) <= halfLine          // x = +1
                        || toCircle(x, y, r, -r, r) <= halfLine         // x = -1
                        || d <= MatchPointRadius;
    if (!onLine) colour = Black;
    return true;
}

// RGBA rows of one icon: every pixel the mean of its subsamples, colour weighted by coverage.
std::vector<uint8_t> drawIcon(int size) {
    std::vector<uint8_t> rgba(size_t(size) * size_t(size) * 4);
    const double half = size / 2.0;
    const double scale = half - 0.5;  // the rim just inside the square
    const double halfLine = std::max(LineWidth, 1.0 / scale) / 2;
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            double r = 0, g = 0, b = 0, covered = 0;
            for (int sy = 0; sy < Subsamples; ++sy)
                for (int sx = 0; sx < Subsamples; ++sx) {
                    const double x = (px + (sx + 0.5) / Subsamples - half) / scale;
                    const double y = (half - (py + (sy + 0.5) / Subsamples)) / scale;
                    Colour c{};
                    if (!emblemAt(x, y, halfLine, c)) continue;
                    r += c.r;
                    g += c.g;
                    b += c.b;
                    covered += 1;
                }
            uint8_t* p = &rgba[(size_t(py) * size_t(size) + size_t(px)) * 4];
            if (covered > 0) {
                p[0] = uint8_t(std::lround(255 * r / covered));
                p[1] = uint8_t(std::lround(255 * g / covered));
                p[2] = uint8_t(std::lround(255 * b / covered));
            }
            p[3] = uint8_t(std::lround(255 * covered / (Subsamples * Subsamples)));
        }
    return rgba;
}

bool writePng(const std::string& path, int size, const std::vector<uint8_t>& rgba) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(size), png_uint_32(size), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int row = 0; row < size; ++row) png_write_row(png, &rgba[size_t(row) * size_t(size) * 4]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_icon FOLDER SIZE...\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    for (int k = 2; k < argc; ++k) {
        char* end = nullptr;
        const long size = std::strtol(argv[k], &end, 10);
        if (*end != '\0' || size < 1 || size > LargestSize) {
            std::fprintf(stderr, "make_icon: '%s' is not a size from 1 to %d\n", argv[k], LargestSize);
            return 2;
        }
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path apps = folder / name / "apps";
        std::error_code error;
        std::filesystem::create_directories(apps, error);
        const std::string path = (apps / "zmatch.png").string();
        if (error || !writePng(path, int(size), drawIcon(int(size)))) {
            std::fprintf(stderr, "make_icon: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
