// The framebuffer and its drawing primitives. Every primitive clips to the screen before it
// iterates, so boxes and lines that reach far outside cost only their visible part; an arc
// looks only at the rows its sweep can reach.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

#include "maths/Maths.h"
#include "platform/Graphics.h"

namespace {

using i64 = int64_t;
using i128 = __int128;

// Below these sizes the ellipse's integer tests are exact: in 64 bits, and in 128 bits.
constexpr i64 SmallSize = i64(1) << 15;
constexpr i64 ExactSize = i64(1) << 28;

uint8_t pixels[ScreenWidth * ScreenHeight];
int colour = 15;
uint16_t lineMask = 0xFFFF;
int positionX = 0;
int positionY = 0;
uint64_t generation = 0;

int paletteIndex(int c) {
    return std::clamp(c, 0, 15);
}

bool onScreen(i64 x, i64 y) {
    return x >= 0 && x < ScreenWidth && y >= 0 && y < ScreenHeight;
}

void plot(i64 x, i64 y) {
    pixels[y * ScreenWidth + x] = uint8_t(colour);
}

// A horizontal run from xa to xb inclusive on row y, clipped.
void run(i64 xa, i64 xb, i64 y) {
    if (y < 0 || y >= ScreenHeight) return;
    xa = std::max<i64>(xa, 0);
    xb = std::min<i64>(xb, ScreenWidth - 1);
    if (xa > xb) return;
    std::memset(pixels + y * ScreenWidth + xa, colour, size_t(xb - xa + 1));
}

i64 floorDiv(i128 a, i128 b) {  // b > 0
    i128 q = a / b;
    if (a % b != 0 && a < 0) --q;
    return i64(q);
}

// A line with the current colour and the given style mask. The pixels depend only on the end
// points, not on their order, so a line drawn again in colour 0 erases exactly; the style
// pattern still starts at (x1, y1). Along the major axis a, pixel k (0..da) sits at minor
// offset m(k) = floor((2k|db| + da) / 2da), which is Bresenham's choice.
void segment(i64 x1, i64 y1, i64 x2, i64 y2, uint16_t mask) {
    const bool steep = std::llabs(y2 - y1) > std::llabs(x2 - x1);
    i64 a1 = steep ? y1 : x1, b1 = steep ? x1 : y1;
    i64 a2 = steep ? y2 : x2, b2 = steep ? x2 : y2;
    const bool reversed = a2 < a1;
    if (reversed) {
        std::swap(a1, a2);
        std::swap(b1, b2);
    }
    const i64 da = a2 - a1;
    const i64 adb = std::llabs(b2 - b1);
    const i64 sb = b2 < b1 ? -1 : 1;
    const i64 aLimit = (steep ? ScreenHeight : ScreenWidth) - 1;
    const i64 bLimit = (steep ? ScreenWidth : ScreenHeight) - 1;

    // Pixels whose major coordinate is on screen.
    i64 kFirst = std::max<i64>(0, -a1);
    i64 kLast = std::min<i64>(da, aLimit - a1);
    // Minor offsets that are on screen, then the pixels that have them (m(k) never decreases).
    const i64 mLow = sb > 0 ? -b1 : b1 - bLimit;
    const i64 mHigh = sb > 0 ? bLimit - b1 : b1;
    if (mHigh < 0) return;
    if (adb == 0) {
        if (mLow > 0) return;
    } else {
        if (mLow > 0) kFirst = std::max(kFirst, -floorDiv(-i128(2 * mLow - 1) * da, 2 * i128(adb)));
        kLast = std::min(kLast, floorDiv(i128(2 * mHigh + 1) * da - 1, 2 * i128(adb)));
    }
    if (kFirst > kLast) return;

    const i64 twiceDa = 2 * std::max<i64>(da, 1);
    const i128 start = i128(2) * kFirst * adb + da;
    i64 m = i64(start / twiceDa);
    i64 rest = i64(start % twiceDa);
    for (i64 k = kFirst; k <= kLast; ++k) {
        const i64 step = reversed ? da - k : k;
        if (mask & (0x8000u >> (step & 15))) {
            const i64 a = a1 + k, b = b1 + sb * m;
            if (steep)
                plot(b, a);
            else
                plot(a, b);
        }
        rest += 2 * adb;
        if (rest >= twiceDa) {
            rest -= twiceDa;
            ++m;
        }
    }
}

// The ellipse of a box, worked in doubled units about the box centre so that odd and even box
// sizes are handled alike: a pixel column x has offset u = 2x - (x1 + x2), whose parity is that
// of the width w = x2 - x1, and |u| <= w; rows likewise with v and h. A pixel belongs to the
// filled ellipse when (u / (w + 1))^2 + (v / (h + 1))^2 <= 1, the ellipse through the outer
// edges of the box's border pixels. The outline is the set of filled pixels with a 4-neighbour
// outside, which makes it 8-connected, gap-free and symmetric, and exactly the border of the
// filled shape.
struct Ellipse {
    i64 x1, y1, x2, y2;
    i64 w, h;
    i64 cx, cy;  // doubled centre: x1 + x2, y1 + y2
};

Ellipse makeEllipse(int x1, int y1, int x2, int y2) {
    Ellipse e{};
    e.x1 = std::min(x1, x2);
    e.x2 = std::max(x1, x2);
    e.y1 = std::min(y1, y2);
    e.y2 = std::max(y1, y2);
    e.w = e.x2 - e.x1;
    e.h = e.y2 - e.y1;
    e.cx = e.x1 + e.x2;
    e.cy = e.y1 + e.y2;
    return e;
}

// The largest u of the parity of w, at most w, with (u, v) in the filled ellipse, found from
// an estimate s by exact products in T; parity itself when there is none.
template <typename T>
i64 settleWidth(const Ellipse& e, i64 v, i64 s) {
    const i64 parity = e.w & 1;
    const T aa = T(e.w + 1) * (e.w + 1), bb = T(e.h + 1) * (e.h + 1);
    const T limit = aa * bb - T(v) * v * aa;
    auto inside = [&](i64 u) { return T(u) * u * bb <= limit; };
    while (s + 2 <= e.w && inside(s + 2)) s += 2;
    while (s > parity && !inside(s)) s -= 2;
    return s;
}

// Half-width of row v in doubled units, or -1 when the row lies outside the ellipse. `near`, when
// not negative, is the width of a neighbouring row: a start for the exact search that saves the
// square root (over a whole outline the search then takes about one step per row).
i64 halfWidth(const Ellipse& e, i64 v, i64 near = -1) {
    if (std::llabs(v) > e.h) return -1;
    // The middle rows always reach the box sides, and every row holds the centre column(s):
    // very flat or very thin boxes still touch all four edges.
    if (std::llabs(v) <= 1) return e.w;
    const i64 parity = e.w & 1;
    // Settle the last step exactly: in 64 bits while the products fit there (every box on a
    // 640x480 screen and far beyond), else in 128 bits while they fit in those.
    const bool small = e.w < SmallSize && e.h < SmallSize;
    const bool exact = e.w < ExactSize && e.h < ExactSize;
    i64 s = near;
    if (!small || near < 0) {
        const double a = double(e.w + 1), b = double(e.h + 1);
        const double t = 1.0 - (double(v) / b) * (double(v) / b);
        const double reach = t > 0 ? a * std::sqrt(t) : 0.0;
        s = reach >= double(e.w) ? e.w : i64(std::floor((reach - double(parity)) / 2.0)) * 2 + parity;
    }
    if (small)
        s = settleWidth<i64>(e, v, s);
    else if (exact)
        s = settleWidth<i128>(e, v, s);
    return std::clamp(s, parity, e.w);
}

// Rows of the box that are on screen.
std::pair<i64, i64> visibleRows(const Ellipse& e) {
    return {std::max<i64>(e.y1, 0), std::min<i64>(e.y2, ScreenHeight - 1)};
}

// Calls out(xa, xb, y, u0) for each outline run of each row from top to bottom (visible rows
// only), where the run's pixels have doubled offsets u0, u0 + 2, ... and v = 2y - cy.
template <typename Out>
void outlineRuns(const Ellipse& e, std::pair<i64, i64> rows, Out out) {
    const auto [top, bottom] = rows;
    if (top > bottom) return;
    // Each row's outer neighbour is the row above or below it: work every width out once.
    i64 widths[ScreenHeight + 2];
    i64 near = -1;
    for (i64 y = top - 1; y <= bottom + 1; ++y) {
        widths[y - top + 1] = halfWidth(e, 2 * y - e.cy, near);
        near = widths[y - top + 1];
    }
    for (i64 y = top; y <= bottom; ++y) {
        const i64 v = 2 * y - e.cy;
        const i64 s = widths[y - top + 1];
        if (s < 0) continue;
        const i64 outer = widths[y - top + 1 + (v < 0 ? -1 : 1)];
        if (outer < 0) {
            out((e.cx - s) / 2, (e.cx + s) / 2, y, -s);
            continue;
        }
        const i64 inner = std::min(outer + 2, s);
        out((e.cx + inner) / 2, (e.cx + s) / 2, y, inner);
        out((e.cx - s) / 2, (e.cx - inner) / 2, y, -s);
    }
}

// Rays from the box centre in doubled units with y upwards: which pixels lie on the
// counter-clockwise sweep from the start ray to the end ray (both included).
struct Sweep {
    enum { Whole, Narrow, Wide, Half } kind;
    i64 sx, sy, ex, ey;
    bool small;  // rays and pixel offsets below 2^30: every product fits in 64 bits
};

template <typename T>
T cross(i64 ax, i64 ay, i64 bx, i64 by) {
    return T(ax) * by - T(ay) * bx;
}

Sweep makeSweep(const Ellipse& e, int xs, int ys, int xe, int ye) {
    Sweep s{Sweep::Whole, 2 * i64(xs) - e.cx, e.cy - 2 * i64(ys), 2 * i64(xe) - e.cx, e.cy - 2 * i64(ye), false};
    // A ray through the centre itself has no direction; take it as pointing right.
    if (s.sx == 0 && s.sy == 0) s.sx = 1;
    if (s.ex == 0 && s.ey == 0) s.ex = 1;
    const i128 c = cross<i128>(s.sx, s.sy, s.ex, s.ey);
    if (c > 0)
        s.kind = Sweep::Narrow;
    else if (c < 0)
        s.kind = Sweep::Wide;
    else if (i128(s.sx) * s.ex + i128(s.sy) * s.ey < 0)
        s.kind = Sweep::Half;
    constexpr i64 Small = i64(1) << 30;
    s.small = std::max<i64>({std::llabs(s.sx), std::llabs(s.sy), std::llabs(s.ex), std::llabs(s.ey), e.w, e.h}) < Small;
    return s;
}

// Within half a pixel (one doubled unit) of the ray from the centre through (rx, ry), given
// `c`, the cross product of the ray and the pixel's offset (either sign: only its size counts).
template <typename T>
bool nearRay(i64 rx, i64 ry, i64 px, i64 py, T c) {
    if (T(rx) * px + T(ry) * py <= 0) return false;
    const double d = double(c);
    return d * d <= double(rx) * double(rx) + double(ry) * double(ry);
}

template <typename T>
bool inSweepIn(const Sweep& s, i64 px, i64 py) {
    if (s.kind == Sweep::Whole) return true;
    // Each cross product is worked out once per pixel: the side tests and the ray tests share it.
    const T afterStart = cross<T>(s.sx, s.sy, px, py);  // >= 0: counter-clockwise of the start ray
    const T beforeEnd = cross<T>(px, py, s.ex, s.ey);   // >= 0: clockwise of the end ray
    bool inside = false;
    switch (s.kind) {
        case Sweep::Whole:  // answered above
        case Sweep::Half:
            inside = afterStart >= 0;
            break;
        case Sweep::Narrow:
            inside = afterStart >= 0 && beforeEnd >= 0;
            break;
        case Sweep::Wide:
            inside = afterStart >= 0 || beforeEnd >= 0;
            break;
    }
    // The pixel that a ray crosses belongs to the arc even when its centre lies just beyond the
    // ray, so an arc always reaches the outline where its end rays meet it.
    return inside || nearRay<T>(s.sx, s.sy, px, py, afterStart) || nearRay<T>(s.ex, s.ey, px, py, beforeEnd);
}

bool inSweep(const Sweep& s, i64 px, i64 py) {
    return s.small ? inSweepIn<i64>(s, px, py) : inSweepIn<i128>(s, px, py);
}

// The rows that can hold pixels of the sweep. An outline pixel p lies within one pixel (two
// doubled units) of a point b of the ellipse, so its direction differs from b's by at most
// asin(2 / |p|), and a pixel of the sweep points at most asin(1 / |p|) beyond an end ray, with
// |p| at least the shorter semi-axis less one pixel. The rows of b over the widened sweep are
// those of the ellipse's points between its end directions, or up to the top (bottom) when the
// sweep passes straight up (down): the row of the ellipse point is monotonic between them.
// Small ellipses, and those too large for exact outlines, take every row.
std::pair<i64, i64> sweepRows(const Ellipse& e, const Sweep& s) {
    const auto visible = visibleRows(e);
    constexpr i64 LeastWindowedSize = 64;
    if (s.kind == Sweep::Whole || std::min(e.w, e.h) < LeastWindowedSize || std::max(e.w, e.h) >= ExactSize)
        return visible;
    constexpr double TwoPi = 2 * std::numbers::pi;
    const double a = double(e.w + 1), b = double(e.h + 1);  // semi-axes in doubled units
    const double start = maths::atan2(double(s.sy), double(s.sx));
    double length = maths::atan2(double(s.ey), double(s.ex)) - start;
    if (length < 0) length += TwoPi;
    // The kind comes from exact products; trust it over the rounded angles.
    if (s.kind == Sweep::Wide && length < TwoPi / 2) return visible;
    const double widen = 4 / (std::min(a, b) - 4);
    if (length + 2 * widen >= TwoPi) return visible;
    const double from = start - widen, to = start + length + widen;
    // Whether the widened sweep passes the direction `angle` (taken modulo a turn).
    auto passes = [&](double angle) {
        const double offset = std::fmod(std::fmod(angle - from, TwoPi) + TwoPi, TwoPi);
        return offset <= to - from;
    };
    // v of the ellipse point in direction phi.
    auto rowOf = [&](double phi) {
        const double c = maths::cos(phi) / a, d = maths::sin(phi) / b;
        return maths::sin(phi) / std::sqrt(c * c + d * d);
    };
    const double high = passes(TwoPi / 4) ? b : std::max(rowOf(from), rowOf(to));
    const double low = passes(3 * TwoPi / 4) ? -b : std::min(rowOf(from), rowOf(to));
    constexpr double Margin = 4;  // doubled units: the pixel's distance from b, and rounding
    const i64 top = i64(std::floor((double(e.cy) - high - Margin) / 2));
    const i64 bottom = i64(std::ceil((double(e.cy) - low + Margin) / 2));
    return {std::max(visible.first, top), std::min(visible.second, bottom)};
}

bool fillable(int x, int y, int boundary, const std::vector<uint8_t>& seen) {
    const int i = y * ScreenWidth + x;
    return !seen[size_t(i)] && pixels[i] != boundary;
}

}  // namespace

const uint8_t* framebuffer() {
    return pixels;
}

void (*textDrawnWatch)(const char* text) = nullptr;

uint64_t framebufferGeneration() {
    return generation;
}

int getPixel(int x, int y) {
    return onScreen(x, y) ? pixels[y * ScreenWidth + x] : -1;
}

void putPixel(int x, int y, int c) {
    ++generation;
    if (onScreen(x, y)) pixels[y * ScreenWidth + x] = uint8_t(paletteIndex(c));
}

void clearScreen() {
    ++generation;
    std::memset(pixels, 0, sizeof pixels);
}

void setColour(int c) {
    colour = paletteIndex(c);
}
int getColour() {
    return colour;
}
void setLineStyle(uint16_t mask) {
    lineMask = mask;
}

void moveTo(int x, int y) {
    positionX = x;
    positionY = y;
}

void lineTo(int x, int y) {
    drawLine(positionX, positionY, x, y);
    moveTo(x, y);
}

int currentX() {
    return positionX;
}
int currentY() {
    return positionY;
}

void drawLine(int x1, int y1, int x2, int y2) {
    ++generation;
    segment(x1, y1, x2, y2, lineMask);
}

void drawRectangle(bool filled, int x1, int y1, int x2, int y2) {
    ++generation;
    if (filled) {
        const i64 top = std::max(std::min(y1, y2), 0), bottom = std::min(std::max(y1, y2), ScreenHeight - 1);
        for (i64 y = top; y <= bottom; ++y) run(std::min(x1, x2), std::max(x1, x2), y);
        return;
    }
    // Four edges, the style pattern restarting at each.
    const int corners[5][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
    for (int i = 0; i < 4; ++i)
        segment(corners[i][0], corners[i][1], corners[i + 1][0], corners[i + 1][1], lineMask);
}

void drawEllipse(bool filled, int x1, int y1, int x2, int y2) {
    ++generation;
    const Ellipse e = makeEllipse(x1, y1, x2, y2);
    if (filled) {
        const auto [top, bottom] = visibleRows(e);
        for (i64 y = top; y <= bottom; ++y) {
            const i64 s = halfWidth(e, 2 * y - e.cy);
            if (s >= 0) run((e.cx - s) / 2, (e.cx + s) / 2, y);
        }
        return;
    }
    outlineRuns(e, visibleRows(e), [](i64 xa, i64 xb, i64 y, i64) { run(xa, xb, y); });
}

void drawArc(int x1, int y1, int x2, int y2, int xStart, int yStart, int xEnd, int yEnd) {
    ++generation;
    const Ellipse e = makeEllipse(x1, y1, x2, y2);
    const Sweep sweep = makeSweep(e, xStart, yStart, xEnd, yEnd);
    outlineRuns(e, sweepRows(e, sweep), [&](i64 xa, i64 xb, i64 y, i64 u0) {
        const i64 first = std::max<i64>(xa, 0), last = std::min<i64>(xb, ScreenWidth - 1);
        const i64 v = e.cy - 2 * y;
        for (i64 x = first; x <= last; ++x)
            if (inSweep(sweep, u0 + 2 * (x - xa), v)) plot(x, y);
    });
}

void floodFill(int x, int y, int boundaryColour) {
    if (!onScreen(x, y)) return;
    const int boundary = paletteIndex(boundaryColour);
    if (pixels[y * ScreenWidth + x] == boundary) return;
    ++generation;
    // A pixel is filled once: the region may already hold the fill colour, so "seen" cannot be
    // read from the pixels themselves.
    std::vector<uint8_t> seen(size_t(ScreenWidth) * ScreenHeight, 0);
    std::vector<std::pair<int, int>> pending{{x, y}};
    while (!pending.empty()) {
        auto [px, py] = pending.back();
        pending.pop_back();
        if (!fillable(px, py, boundary, seen)) continue;
        int left = px, right = px;
        while (left > 0 && fillable(left - 1, py, boundary, seen)) --left;
        while (right < ScreenWidth - 1 && fillable(right + 1, py, boundary, seen)) ++right;
        for (int i = left; i <= right; ++i) seen[size_t(py * ScreenWidth + i)] = 1;
        run(left, right, py);
        for (int ny : {py - 1, py + 1}) {
            if (ny < 0 || ny >= ScreenHeight) continue;
            bool inRun = false;
            for (int i = left; i <= right; ++i) {
                const bool open = fillable(i, ny, boundary, seen);
                if (open && !inRun) pending.push_back({i, ny});
                inRun = open;
            }
        }
    }
}
