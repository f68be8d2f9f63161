// The window's picture of the framebuffer: its placement in windows of every shape, and the
// window pixels after updates of only the changed rows, against a picture scaled whole.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/Graphics.h"
#include "platform/WindowPicture.h"

namespace {

struct Placement {
    int width, height;
    PixelRect expected;
};

TEST(WindowPicture, TheLargestWholeScaleThatFitsIsCentred) {
    const Placement cases[] = {
        {640, 480, {0, 0, 640, 480}},     {1280, 960, {0, 0, 1280, 960}},
        {1300, 980, {10, 10, 1280, 960}}, {1279, 960, {319, 240, 640, 480}},
        {2000, 960, {360, 0, 1280, 960}}, {1280, 1500, {0, 270, 1280, 960}},
        {1925, 1445, {2, 2, 1920, 1440}}, {600, 400, {0, 0, 640, 480}},  // too small: top left
    };
    for (const Placement& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const PixelRect r = picturePlacement(c.width, c.height);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.w, c.expected.w);
        EXPECT_EQ(r.h, c.expected.h);
        EXPECT_EQ(r.w * ScreenHeight, r.h * ScreenWidth);  // the aspect is kept
    }
}

// Window pixels with a row pitch wider than the row; the padding must never be written.
struct Window {
    static constexpr uint32_t Padding = 0xDEADBEEF;
    static constexpr int PaddingPixels = 5;
    int width, height, stride;
    std::vector<uint32_t> pixels;
    WindowPixels target;

    Window(int w, int h)
        : width(w), height(h), stride(w + PaddingPixels), pixels(size_t(stride) * h, Padding) {
        target = {reinterpret_cast<uint8_t*>(pixels.data()), stride * 4, w, h, {}};
        for (int c = 0; c < 16; ++c) target.colours[c] = 0xFF000000u | uint32_t(c * 0x10203);
    }
    uint32_t at(int x, int y) const { return pixels[size_t(y) * stride + x]; }
};

// What the window must show, worked out pixel by pixel: the framebuffer pixel under each, or
// the black of colour 0 in the margins.
void expectShows(const Window& w, const std::vector<uint8_t>& frame) {
    const int scale = std::max(1, std::min(w.width / ScreenWidth, w.height / ScreenHeight));
    const int left = std::max(0, (w.width - ScreenWidth * scale) / 2);
    const int top = std::max(0, (w.height - ScreenHeight * scale) / 2);
    int wrong = 0;
    for (int y = 0; y < w.height; ++y) {
        const int fy = (y - top) / scale;
        for (int x = 0; x < w.width; ++x) {
            const int fx = (x - left) / scale;
            const bool inside = x >= left && y >= top && fx < ScreenWidth && fy < ScreenHeight;
            const uint32_t expected = w.target.colours[inside ? frame[size_t(fy) * ScreenWidth + fx] : 0];
            if (w.at(x, y) != expected && ++wrong <= 3)
                ADD_FAILURE() << "window pixel (" << x << ", " << y << ")";
        }
        for (int x = w.width; x < w.stride; ++x)
            if (w.at(x, y) != Window::Padding && ++wrong <= 3)
                ADD_FAILURE() << "padding written in row " << y;
    }
    EXPECT_EQ(wrong, 0);
}

bool covered(const std::vector<PixelRect>& rects, int x, int y) {
    for (const PixelRect& r : rects)
        if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) return true;
    return false;
}

TEST(WindowPicture, UpdatesOfTheChangedRowsShowTheWholeFramebuffer) {
    std::mt19937 random(17);
    for (const auto& [width, height] : {std::pair{640, 480}, {1300, 980}, {1925, 1445}}) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        Window window(width, height);
        std::vector<uint8_t> frame(size_t(ScreenWidth) * ScreenHeight);
        for (uint8_t& p : frame) p = uint8_t(random() % 16);
        ShownPicture shown;
        shown.update(frame.data(), window.target, true);
        expectShows(window, frame);
        for (int round = 0; round < 8; ++round) {
            SCOPED_TRACE(testing::Message() << "round " << round);
            // Boxes of every size, single pixels in the corners and on the edges, and (in round
            // 0) nothing at all; a pixel set to the colour it had is no change.
            if (round > 0) {
                for (int box = 0; box < round % 4; ++box) {
                    const int x0 = int(random() % ScreenWidth), y0 = int(random() % ScreenHeight);
                    const int x1 = std::min(ScreenWidth - 1, x0 + int(random() % 200));
                    const int y1 = std::min(ScreenHeight - 1, y0 + int(random() % 100));
                    const uint8_t colour = uint8_t(random() % 16);
                    for (int y = y0; y <= y1; ++y)
                        std::memset(&frame[size_t(y) * ScreenWidth + x0], colour, size_t(x1 - x0 + 1));
                }
                for (const auto& [x, y] : {std::pair{0, 0},
                                          {ScreenWidth - 1, 0},
                                          {0, ScreenHeight - 1},
                                          {ScreenWidth - 1, ScreenHeight - 1},
                                          {int(random() % ScreenWidth), 0}})
                    if (random() % 2) frame[size_t(y) * ScreenWidth + x] = uint8_t(random() % 16);
            }
            const std::vector<uint32_t> before = window.pixels;
            const std::vector<PixelRect> rects = shown.update(frame.data(), window.target, false);
            expectShows(window, frame);
            if (round == 0) {
                EXPECT_TRUE(rects.empty());
            }
            // Every window pixel that changed lies in a rectangle answered for the window to send.
            int missed = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    if (window.at(x, y) != before[size_t(y) * window.stride + x] && !covered(rects, x, y))
                        ++missed;
            EXPECT_EQ(missed, 0);
            for (const PixelRect& r : rects) {
                EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= width &&
                            r.y + r.h <= height);
            }
        }
    }
}

}  // namespace
