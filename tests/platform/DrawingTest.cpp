// Pixels of the drawing primitives, at the coordinates the screens use.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "platform/Graphics.h"
#include "tests/support/Snapshot.h"

namespace {

using Point = std::pair<int, int>;
using Pixels = std::set<Point>;

// Scans the whole screen with getPixel, so colour 0 counts as unlit; anything drawn in colour 0 is
// invisible to these checks.
Pixels litPixels() {
    Pixels lit;
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            if (getPixel(x, y) != 0) lit.insert({x, y});
    return lit;
}

// Builds an expected set from a predicate over on-screen pixels only, so off-screen points of a
// shape never enter it.
Pixels pixelsWhere(const std::function<bool(int, int)>& inside) {
    Pixels set;
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            if (inside(x, y)) set.insert({x, y});
    return set;
}

// Tests for a positive value because off-screen getPixel answers -1, so a window hanging over the
// screen edge counts only its on-screen pixels.
bool litNear(int x, int y, int distance) {
    for (int dy = -distance; dy <= distance; ++dy)
        for (int dx = -distance; dx <= distance; ++dx)
            if (getPixel(x + dx, y + dy) > 0) return true;
    return false;
}

// Every lit pixel reaches every other through 8-neighbours.
bool eightConnected(const Pixels& pixels) {
    if (pixels.empty()) return true;
    // An empty set counts as connected. Otherwise a depth-first search from the first pixel adds
    // each unreached 8-neighbour that is in the set; the set is connected exactly when the search
    // reaches all of it.
    Pixels reached{*pixels.begin()};
    std::vector<Point> pending{*pixels.begin()};
    while (!pending.empty()) {
        auto [x, y] = pending.back();
        pending.pop_back();
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (pixels.count({x + dx, y + dy}) && reached.insert({x + dx, y + dy}).second)
                    pending.push_back({x + dx, y + dy});
    }
    return reached.size() == pixels.size();
}

// Two corners in whatever order the call takes them; tests take min and max where they need the
// left and top.
struct Box {
    int x1, y1, x2, y2;
};

using DrawingTest = PixelTest;

// Each box is also given with its corners in the other order. Because the expected pixels come
// from min and max, both orders must light the same set. A zero-width box and a single-pixel box
// cover the degenerate cases.
TEST_F(DrawingTest, RectanglesIncludeBothCornersInEitherOrder) {
    const struct {
        bool filled;
        Box box;
    } cases[] = {
        {false, {10, 20, 30, 25}}, {false, {30, 25, 10, 20}}, {true, {10, 20, 30, 25}},
        {true, {30, 20, 10, 25}},  {false, {50, 50, 50, 60}}, {true, {70, 70, 70, 70}},
    };
    for (const auto& c : cases) {
        clearScreen();
        drawRectangle(c.filled, c.box.x1, c.box.y1, c.box.x2, c.box.y2);
        const int left = std::min(c.box.x1, c.box.x2), right = std::max(c.box.x1, c.box.x2);
        const int top = std::min(c.box.y1, c.box.y2), bottom = std::max(c.box.y1, c.box.y2);
        const Pixels expected = pixelsWhere([&](int x, int y) {
            const bool inBox = x >= left && x <= right && y >= top && y <= bottom;
            // An outline is the one-pixel ring on the box's edges; a filled box lights its
            // interior as well.
            const bool onEdge = x == left || x == right || y == top || y == bottom;
            return inBox && (c.filled || onEdge);
        });
        EXPECT_EQ(litPixels(), expected) << "filled " << c.filled << " box " << c.box.x1 << "," << c.box.y1
                                         << " " << c.box.x2 << "," << c.box.y2;
    }
}

TEST_F(DrawingTest, LinesRoundToTheNearestPixelWhicheverEndComesFirst) {
    // y = x / 3 from (100, 200): rounded offsets 0 0 1 1 1 2 2 2 3 3.
    const int offsets[] = {0, 0, 1, 1, 1, 2, 2, 2, 3, 3};
    // place turns the k-th step along the major axis and the rounded minor offset into a pixel.
    // The reversed cases reuse the same place, so a line must light the same pixels whichever end
    // comes first. A slope of one third never lands on a half, so no tie decides a pixel.
    const struct {
        Box line;
        std::function<Point(int, int)> place;  // major step, minor offset -> pixel
    } cases[] = {
        {{100, 200, 109, 203},
         [](int k, int m) {
             return Point{100 + k, 200 + m};
         }},
        {{109, 203, 100, 200},
         [](int k, int m) {
             return Point{100 + k, 200 + m};
         }},
        {{100, 200, 109, 197},
         [](int k, int m) {
             return Point{100 + k, 200 - m};
         }},
        {{300, 100, 303, 109},
         [](int k, int m) {
             return Point{300 + m, 100 + k};
         }},
        {{303, 109, 300, 100},
         [](int k, int m) {
             return Point{300 + m, 100 + k};
         }},
    };
    for (const auto& c : cases) {
        clearScreen();
        drawLine(c.line.x1, c.line.y1, c.line.x2, c.line.y2);
        Pixels expected;
        // One pixel per major step: a ten-step line lights exactly ten pixels, with none doubled
        // where the minor coordinate steps.
        for (int k = 0; k < 10; ++k) expected.insert(c.place(k, offsets[k]));
        EXPECT_EQ(litPixels(), expected)
            << c.line.x1 << "," << c.line.y1 << " to " << c.line.x2 << "," << c.line.y2;
    }
}

TEST_F(DrawingTest, LineToDrawsFromTheCurrentPositionAndMovesItDrawLineDoesNot) {
    moveTo(10, 10);
    lineTo(20, 10);
    lineTo(20, 15);
    EXPECT_EQ(currentX(), 20);
    EXPECT_EQ(currentY(), 15);
    // drawLine draws between its own two ends and leaves the current position at (20, 15), where
    // lineTo left it.
    drawLine(100, 100, 110, 100);
    EXPECT_EQ(currentX(), 20);
    EXPECT_EQ(currentY(), 15);
    const Pixels expected = pixelsWhere([](int x, int y) {
        return (y == 10 && x >= 10 && x <= 20) || (x == 20 && y >= 10 && y <= 15) ||
               (y == 100 && x >= 100 && x <= 110);
    });
    EXPECT_EQ(litPixels(), expected);
}

TEST_F(DrawingTest, EverythingIsClippedToTheScreen) {
    // The diagonal from (-1000, -1000) must enter the screen at (0, 0) on the same course,
    // lighting exactly the pixels with x == y.
    drawLine(-1000, -1000, 2000, 2000);
    EXPECT_EQ(litPixels(), pixelsWhere([](int x, int y) { return x == y; }));

    clearScreen();
    // Lines running far past the screen along its last row and last column keep only those
    // on-screen pixels.
    drawLine(-1000, 479, 5000, 479);
    drawLine(639, -7000, 639, 7000);
    EXPECT_EQ(litPixels(), pixelsWhere([](int x, int y) { return y == 479 || x == 639; }));

    // Shapes far outside leave nothing; lines between the extremes of int keep their course.
    clearScreen();
    drawRectangle(true, 1000, 1000, 2000, 2000);
    drawRectangle(false, -5000, -5000, -10, 300);
    drawEllipse(false, -100000, -100000, 100000, 100000);
    drawEllipse(true, 700, -50, 900, 50);
    drawArc(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0, 100, 100);
    putPixel(-1, 0, 15);
    putPixel(640, 479, 15);
    EXPECT_TRUE(litPixels().empty());
    // INT_MAX - INT_MIN is 2^32 - 1, beyond the range of int. For the second line at x = 0 the
    // fraction of the way along is 2^31 / (2^32 - 1), just over a half, so y is just over 2.5 and
    // rounds to 3 across the whole screen.
    drawLine(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    drawLine(INT_MIN, 0, INT_MAX, 5);
    EXPECT_EQ(litPixels(), pixelsWhere([](int x, int y) { return x == y || y == 3; }));

    clearScreen();
    // A filled ellipse far larger than the screen covers every pixel, and an outline lying just
    // outside the screen adds none.
    drawEllipse(true, -100000, -100000, 100000, 100000);
    drawRectangle(false, -1, -1, 640, 480);
    EXPECT_EQ(litPixels().size(), size_t(ScreenWidth * ScreenHeight));
    // Reads off the screen answer -1, not a colour.
    EXPECT_EQ(getPixel(-1, 0), -1);
    EXPECT_EQ(getPixel(0, 480), -1);
}

TEST_F(DrawingTest, ColoursAreClampedToThePalette) {
    // Colours above 15 become 15 and negative ones become 0, both in setColour and in putPixel's
    // own colour argument.
    const struct { int asked, used; } cases[] = {{7, 7}, {15, 15}, {16, 15}, {200, 15}, {-3, 0}};
    for (const auto& c : cases) {
        setColour(c.asked);
        EXPECT_EQ(getColour(), c.used);
        setColour(c.asked);
        drawLine(5, 5, 5, 5);
        putPixel(6, 5, c.asked);
        EXPECT_EQ(getPixel(5, 5), c.used) << c.asked;
        EXPECT_EQ(getPixel(6, 5), c.used) << c.asked;
    }
}

TEST_F(DrawingTest, DottedMaskLightsOnePixelOfFourFromTheStartOfEachLineAndEdge) {
    // 0x8888 sets one bit in four, and the pattern restarts at the first end of each line, so the
    // line drawn right to left counts from 141. The rectangle's edges run clockwise from its
    // top-left corner, and each edge restarts the pattern at its own first corner.
    setLineStyle(0x8888);
    drawLine(10, 50, 41, 50);    // from the left: 10, 14, ... 38
    drawLine(141, 60, 110, 60);  // from the right: 141, 137, ... 113
    drawRectangle(false, 200, 100, 209, 109);
    // A solid style after the dotted one lights all three pixels, so the mask does not outlast a
    // reset.
    setLineStyle(0xFFFF);
    drawLine(300, 300, 302, 300);

    const Pixels expected = pixelsWhere([](int x, int y) {
        const bool top = y == 100 && (x == 200 || x == 204 || x == 208);
        const bool right = x == 209 && (y == 100 || y == 104 || y == 108);
        const bool bottom = y == 109 && (x == 209 || x == 205 || x == 201);
        const bool left = x == 200 && (y == 109 || y == 105 || y == 101);
        return (y == 50 && x >= 10 && x <= 41 && (x - 10) % 4 == 0) ||
               (y == 60 && x >= 110 && x <= 141 && (141 - x) % 4 == 0) || top || right || bottom || left ||
               (y == 300 && x >= 300 && x <= 302);
    });
    EXPECT_EQ(litPixels(), expected);
}

TEST_F(DrawingTest, EllipseTouchesItsBoxSymmetricallyAndClosesWithoutGaps) {
    // The first four boxes are circles tangent at x = 630, the open-circuit point of the chart
    // mapping. The rest are small, flat, tall and single-pixel boxes.
    const Box boxes[] = {
        {430, 160, 630, 360}, {296, 93, 630, 426}, {563, 226, 630, 293},
        {230, 60, 630, 460},  {10, 10, 24, 24},    {100, 100, 300, 101},
        {50, 50, 51, 150},    {400, 20, 403, 22},  {5, 5, 5, 5},
    };
    for (const Box& b : boxes) {
        clearScreen();
        // Drawn with its corners swapped, so the outline must not depend on their order.
        drawEllipse(false, b.x2, b.y2, b.x1, b.y1);
        const Pixels outline = litPixels();
        SCOPED_TRACE(testing::Message() << "box " << b.x1 << "," << b.y1 << " " << b.x2 << "," << b.y2);
        bool touches[4] = {};
        for (const auto& [x, y] : outline) {
            ASSERT_TRUE(x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2) << x << "," << y;
            // Mirroring any outline pixel about either axis of the box must land on an outline
            // pixel again.
            EXPECT_TRUE(outline.count({b.x1 + b.x2 - x, y}) && outline.count({x, b.y1 + b.y2 - y}))
                << x << "," << y;
            touches[0] |= x == b.x1;
            touches[1] |= x == b.x2;
            touches[2] |= y == b.y1;
            touches[3] |= y == b.y2;
        }
        EXPECT_TRUE(touches[0] && touches[1] && touches[2] && touches[3]);
        EXPECT_TRUE(eightConnected(outline));

        // Closed: filling inside the outline gives exactly the filled ellipse.
        const int cx = (b.x1 + b.x2) / 2, cy = (b.y1 + b.y2) / 2;
        // In flat and tiny boxes the centre lies on the outline itself, so the fill check runs
        // only where the centre is unlit. floodFill's third argument is the boundary colour; the
        // outline is drawn in 15 here, as the last check shows.
        if (getPixel(cx, cy) == 0) {
            floodFill(cx, cy, 15);
            const Pixels filledByFlood = litPixels();
            clearScreen();
            drawEllipse(true, b.x1, b.y1, b.x2, b.y2);
            EXPECT_EQ(litPixels(), filledByFlood);
        }
    }
    clearScreen();
    // The outline passes through the midpoint of each side of its box.
    drawEllipse(false, 430, 160, 630, 360);
    for (const Point& p : {Point{430, 260}, Point{630, 260}, Point{530, 160}, Point{530, 360}})
        EXPECT_EQ(getPixel(p.first, p.second), 15) << p.first << "," << p.second;
}

TEST_F(DrawingTest, ArcsRunCounterClockwiseFromTheStartRayToTheEndRay) {
    // Box 100..200 x 100..200, centre (150, 150).
    const struct {
        Point start, end;
        std::function<bool(int, int)> allowed;
        Point mustHave[2];
    } cases[] = {
        {{200, 150}, {150, 100}, [](int x, int y) { return x >= 150 && y <= 150; }, {{200, 150}, {150, 100}}},
        {{150, 100}, {200, 150}, [](int x, int y) { return x <= 150 || y >= 150; }, {{100, 150}, {150, 200}}},
        {{150, 100}, {150, 200}, [](int x, int) { return x <= 150; }, {{100, 150}, {150, 100}}},
        // Rays meet the circle where they cross it, here at about (108, 178) and (198, 163).
        {{120, 170}, {400, 220}, [](int x, int y) { return x >= 107 && y > 150; }, {{108, 178}, {150, 200}}},
    };
    for (const auto& c : cases) {
        clearScreen();
        drawArc(100, 100, 200, 200, c.start.first, c.start.second, c.end.first, c.end.second);
        const Pixels arc = litPixels();
        SCOPED_TRACE(testing::Message() << "from " << c.start.first << "," << c.start.second);
        // Every arc pixel must lie in the allowed region, and the listed points where the rays
        // cross the outline must be lit.
        for (const auto& [x, y] : arc) EXPECT_TRUE(c.allowed(x, y)) << x << "," << y;
        for (const Point& p : c.mustHave) EXPECT_TRUE(arc.count(p)) << p.first << "," << p.second;
        EXPECT_TRUE(eightConnected(arc));
    }

    // Coinciding rays draw the whole ellipse.
    clearScreen();
    drawEllipse(false, 100, 100, 200, 200);
    const Pixels whole = litPixels();
    clearScreen();
    // From (150, 150) both rays point the same way, (20, -30) and (40, -60), so they coincide and
    // the arc is the whole outline.
    drawArc(100, 100, 200, 200, 170, 120, 190, 90);
    EXPECT_EQ(litPixels(), whole);
}

TEST_F(DrawingTest, SmithGridArcsStopAtTheirEndRaysInsideTheChart) {
    // The arcs must stay within radius 201 of (430, 260), one pixel beyond the chart's 200. They
    // must also stay between their end points' columns, with one pixel to spare on each side.
    const struct {
        Box box;
        Point start, end;
    } arcs[] = {
        {{430, -140, 830, 260}, {430, 59}, {564, 251}},
        {{-370, -1740, 1630, 260}, {246, 183}, {495, 253}},
        {{-370, 260, 1630, 2260}, {495, 267}, {246, 335}},
    };
    for (const auto& a : arcs) {
        clearScreen();
        drawArc(a.box.x1, a.box.y1, a.box.x2, a.box.y2, a.start.first, a.start.second, a.end.first,
                a.end.second);
        SCOPED_TRACE(testing::Message() << "box " << a.box.x1 << "," << a.box.y1);
        // Each end point only needs a lit pixel within two pixels of it in each direction.
        EXPECT_TRUE(litNear(a.start.first, a.start.second, 2));
        EXPECT_TRUE(litNear(a.end.first, a.end.second, 2));
        const Pixels arc = litPixels();
        EXPECT_TRUE(eightConnected(arc));
        const int left = std::min(a.start.first, a.end.first), right = std::max(a.start.first, a.end.first);
        for (const auto& [x, y] : arc) {
            EXPECT_LE((x - 430) * (x - 430) + (y - 260) * (y - 260), 201 * 201) << x << "," << y;
            EXPECT_TRUE(x >= left - 1 && x <= right + 1) << x << "," << y;
        }
    }
}

// Arcs by their definition: the pixels of the ellipse's outline whose centre lies on the
// counter-clockwise sweep from the start ray to the end ray, or within half a pixel of either
// ray (coinciding rays: the whole outline). Worked in doubled units from the box centre, y up.
struct ArcDefinition {
    using Wide = __int128;
    // cx and cy are twice the box centre, so a centre falling between pixels stays integral. sx,
    // sy and ex, ey are the ray directions from it in those doubled units, with y flipped upward.
    // For box 100..200 and start (200, 150): cx = 300, sx = 100, sy = 0.
    int64_t cx, cy, sx, sy, ex, ey;

    ArcDefinition(const Box& box, Point start, Point end)
        : cx(int64_t(box.x1) + box.x2), cy(int64_t(box.y1) + box.y2),
          sx(2 * int64_t(start.first) - cx), sy(cy - 2 * int64_t(start.second)),
          ex(2 * int64_t(end.first) - cx), ey(cy - 2 * int64_t(end.second)) {
        // A ray starting at the centre itself has no direction, so east, (1, 0), is taken in its
        // place.
        if (sx == 0 && sy == 0) sx = 1;
        if (ex == 0 && ey == 0) ex = 1;
    }
    // The z part of the cross product, positive when b lies counter-clockwise of a. Doubled
    // coordinates near the int limits reach about 2^33, so their products need the 128-bit type.
    static Wide cross(int64_t ax, int64_t ay, int64_t bx, int64_t by) { return Wide(ax) * by - Wide(ay) * bx; }
    static bool nearRay(int64_t rx, int64_t ry, int64_t px, int64_t py) {
        // A point is near a ray when it lies ahead of the ray's origin, with a positive dot
        // product, and its distance from the ray's line, |cross| / |r|, is at most one doubled
        // unit, which is half a pixel. Squaring both sides avoids the square root.
        if (Wide(rx) * px + Wide(ry) * py <= 0) return false;
        const double c = double(cross(rx, ry, px, py));
        return c * c <= double(rx) * double(rx) + double(ry) * double(ry);
    }
    bool contains(int x, int y) const {
        const int64_t px = 2 * int64_t(x) - cx, py = cy - 2 * int64_t(y);
        // The sign of turn picks the shape of the sweep. Under half a turn, the point must be past
        // the start and before the end; over half a turn, either suffices. Exactly half a turn
        // takes the side counter-clockwise of the start, and equal directions take the whole
        // outline.
        const Wide turn = cross(sx, sy, ex, ey);
        const bool fromStart = cross(sx, sy, px, py) >= 0, toEnd = cross(px, py, ex, ey) >= 0;
        bool inside;
        if (turn > 0)
            inside = fromStart && toEnd;
        else if (turn < 0)
            inside = fromStart || toEnd;
        else if (Wide(sx) * ex + Wide(sy) * ey < 0)
            inside = fromStart;
        else
            inside = true;
        return inside || nearRay(sx, sy, px, py) || nearRay(ex, ey, px, py);
    }
};

// Copies the raw framebuffer bytes row by row, ScreenWidth bytes per row, matching the y *
// ScreenWidth + x index below.
std::vector<uint8_t> screenCopy() {
    return std::vector<uint8_t>(framebuffer(), framebuffer() + ScreenWidth * ScreenHeight);
}

TEST_F(DrawingTest, ArcsAreTheOutlinePixelsWithinTheirSweepHoweverLargeTheBox) {
    // Seeded boxes from a few pixels to far beyond the screen, placed on and around it, with
    // end points anywhere about them: the arc is drawn by rows near its sweep only, and must
    // not lose a pixel to that.
    std::mt19937 random(20261212);
    // With a fixed seed, every run draws the same 400 cases.
    auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int n = 0; n < 400; ++n) {
        // Sizes cycle with n % 4: one case in four is under 40 pixels, one is up to 700, and two
        // reach up to 40000.
        const int size = n % 4 == 0 ? uniform(1, 40) : n % 4 == 1 ? uniform(40, 700) : uniform(700, 40000);
        // Every fifth box has any height up to twice its width; the rest are within two pixels of
        // square, and a negative height is clamped to 0 below.
        const int width = size, height = n % 5 == 0 ? uniform(1, 2 * size) : size + uniform(-2, 2);
        // The box overlaps the screen's span or reaches its edge, horizontally and vertically.
        const int left = uniform(-width, ScreenWidth), top = uniform(-height, ScreenHeight);
        const Box box{left, top, left + width, top + std::max(height, 0)};
        const int reach = std::max(width, height);
        auto point = [&] {
            // End points fall anywhere within half the box's larger side around the box.
            return Point{uniform(box.x1 - reach / 2, box.x2 + reach / 2), uniform(box.y1 - reach / 2, box.y2 + reach / 2)};
        };
        const Point start = point();
        // Every seventh case uses one point for both rays, which must give the whole outline.
        const Point end = n % 7 == 0 ? start : point();
        SCOPED_TRACE(testing::Message() << "box " << box.x1 << "," << box.y1 << " " << box.x2 << "," << box.y2
                                        << " from " << start.first << "," << start.second << " to "
                                        << end.first << "," << end.second);
        clearScreen();
        drawEllipse(false, box.x1, box.y1, box.x2, box.y2);
        std::vector<uint8_t> expected = screenCopy();
        const ArcDefinition arc(box, start, end);
        // The expected screen is the full outline with every pixel outside the sweep cleared.
        for (int y = 0; y < ScreenHeight; ++y)
            for (int x = 0; x < ScreenWidth; ++x)
                if (expected[size_t(y * ScreenWidth + x)] && !arc.contains(x, y)) expected[size_t(y * ScreenWidth + x)] = 0;
        clearScreen();
        drawArc(box.x1, box.y1, box.x2, box.y2, start.first, start.second, end.first, end.second);
        // ASSERT stops at the first differing case, whose trace names its box and rays.
        ASSERT_TRUE(screenCopy() == expected);
    }
}

TEST_F(DrawingTest, FloodFillStopsAtTheBoundaryColour) {
    // A closed rectangle, with some of the fill colour and another colour already inside.
    setColour(4);
    drawRectangle(false, 10, 10, 60, 40);
    setColour(7);
    drawLine(20, 20, 30, 20);
    setColour(2);
    drawLine(20, 30, 30, 30);
    setColour(7);
    // The fill uses the current colour, 7, and stops at the given boundary colour, 4. The pixels
    // already 7 and the colour-2 line inside both end up 7, so only the boundary colour stops it.
    floodFill(40, 25, 4);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 70; ++x) {
            const bool border = (x == 10 || x == 60) && y >= 10 && y <= 40
                                    ? true
                                    : (y == 10 || y == 40) && x >= 10 && x <= 60;
            const bool inside = x > 10 && x < 60 && y > 10 && y < 40;
            ASSERT_EQ(getPixel(x, y), border ? 4 : inside ? 7 : 0) << x << "," << y;
        }

    // A diamond of diagonal lines is 8-connected: the 4-connected fill does not leak through.
    clearScreen();
    setColour(15);
    moveTo(300, 200);
    for (const Point& p : {Point{350, 250}, Point{300, 300}, Point{250, 250}, Point{300, 200}})
        lineTo(p.first, p.second);
    setColour(9);
    // The fill spreads only to 4-neighbours, so the diagonal steps of the 8-connected edges hold
    // it in.
    floodFill(300, 250, 15);
    EXPECT_EQ(getPixel(300, 250), 9);
    EXPECT_EQ(getPixel(340, 250), 9);
    EXPECT_EQ(getPixel(0, 0), 0);
    EXPECT_EQ(getPixel(349, 249), 15);  // the edge itself
    EXPECT_EQ(getPixel(326, 224), 0);   // just outside it
    EXPECT_EQ(getPixel(345, 240), 0);

    // Without a boundary the fill reaches the screen edges; a seed off screen or on the boundary
    // does nothing.
    clearScreen();
    setColour(3);
    // With no pixel of colour 12 anywhere, the fill from a corner reaches every pixel.
    floodFill(639, 479, 12);
    EXPECT_EQ(litPixels().size(), size_t(ScreenWidth * ScreenHeight));
    setColour(5);
    // Seeds off the screen, and a seed already of the boundary colour 3, change nothing, as the
    // checks below show.
    floodFill(-1, 10, 12);
    floodFill(10, 480, 12);
    floodFill(10, 10, 3);
    EXPECT_EQ(getPixel(10, 10), 3);
    EXPECT_EQ(getPixel(0, 0), 3);
}

TEST_F(DrawingTest, KeypadKeyAndArrowFillStayInsideTheirOutlines) {
    // One key of the number pad and the enter arrow's triangle, as the keypad draws them.
    const int kx = 496, ky = 62;
    setColour(1);
    // The key is a rounded outline of four lines and four quarter arcs over a background of colour
    // 1. Filling inside it must leave the background outside the corner arcs untouched.
    drawRectangle(true, kx - 5, ky - 5, kx + 31, ky + 38);
    setColour(15);
    drawLine(kx + 7, ky, kx + 19, ky);
    drawLine(kx + 7, ky + 33, kx + 19, ky + 33);
    drawLine(kx, ky + 7, kx, ky + 26);
    drawLine(kx + 26, ky + 7, kx + 26, ky + 26);
    // Each corner arc's rays point at the ends of the neighbouring straight edges, so the arcs
    // join them; this one runs counter-clockwise from its top point to its left point.
    drawArc(kx, ky, kx + 14, ky + 14, kx + 7, ky, kx, ky + 7);
    drawArc(kx + 12, ky, kx + 26, ky + 14, kx + 26, ky + 7, kx + 19, ky);
    drawArc(kx, ky + 19, kx + 14, ky + 33, kx, ky + 26, kx + 7, ky + 33);
    drawArc(kx + 12, ky + 19, kx + 26, ky + 33, kx + 19, ky + 33, kx + 26, ky + 26);
    setColour(9);
    floodFill(kx + 7, ky + 7, 15);
    EXPECT_EQ(getPixel(kx + 13, ky + 16), 9);
    EXPECT_EQ(getPixel(kx + 3, ky + 3), 9);  // inside the rounded corner
    EXPECT_EQ(getPixel(kx, ky), 1);          // outside it
    EXPECT_EQ(getPixel(kx + 26, ky + 33), 1);
    EXPECT_EQ(getPixel(kx - 1, ky + 16), 1);

    const int X = 500, Y = 200;
    setColour(15);
    moveTo(X + 96, Y + 136);
    for (const Point& p : {Point{X + 81, Y + 141}, Point{X + 96, Y + 146}, Point{X + 96, Y + 136}})
        lineTo(p.first, p.second);
    // The triangle is filled in its own outline colour, 15, so the boundary and the fill match.
    // Only rows below 150 belong to it, since the key above ends at row 100.
    floodFill(X + 91, Y + 141, 15);
    EXPECT_EQ(getPixel(X + 91, Y + 141), 15);
    EXPECT_EQ(getPixel(X + 95, Y + 138), 15);
    for (const auto& [x, y] : litPixels()) {
        if (y > 150) {
            EXPECT_TRUE(x >= X + 81 && x <= X + 96 && y >= Y + 136 && y <= Y + 146) << x << "," << y;
        }
    }
}

TEST_F(DrawingTest, EveryDrawingCallMarksTheFramebufferChanged) {
    const std::function<void()> calls[] = {
        [] { clearScreen(); },
        [] { putPixel(1, 1, 3); },
        [] { drawLine(0, 0, 5, 5); },
        [] { lineTo(9, 9); },
        [] { drawRectangle(false, 1, 1, 4, 4); },
        [] { drawRectangle(true, 1, 1, 4, 4); },
        [] { drawEllipse(false, 1, 1, 9, 9); },
        [] { drawEllipse(true, 1, 1, 9, 9); },
        [] { drawArc(1, 1, 9, 9, 9, 5, 5, 1); },
        [] { floodFill(300, 300, 15); },
    };
    // Each call is checked on its own: the generation after it must exceed the one before.
    for (const auto& call : calls) {
        const uint64_t before = framebufferGeneration();
        call();
        EXPECT_GT(framebufferGeneration(), before);
    }
}

}  // namespace
