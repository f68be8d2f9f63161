/*
 * Keeps 32-bit window pixels in step with the 640x480 framebuffer at a whole-number scale.
 * picturePlacement fixes the centred, scaled area. update then either repaints everything with
 * black margins, or compares each framebuffer row with the copy in shown_, converts only the span
 * that differs through convertSpan, and joins runs of changed rows into rectangles via windowRect.
 * shown_ starts as all zeros, so until a whole update a pixel counts as changed only where it
 * differs from index 0.
 */
#include "platform/WindowPicture.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/Graphics.h"

namespace {

// Framebuffer columns [first, last] of one row, converted and widened to `scale` pixels each,
// repeated on `scale` window rows, cut at the window's edges.
void convertSpan(const uint8_t* row, int y, int first, int last, const PixelRect& area,
                 const WindowPixels& window) {
    // area.w is always ScreenWidth times a whole scale, so this division is exact.
    const int scale = area.w / ScreenWidth;
    const int left = std::max(0, area.x + first * scale);
    const int right = std::min(window.width, area.x + (last + 1) * scale);  // exclusive
    const int top = area.y + y * scale;
    if (left >= right || top >= window.height) return;
    auto* target = reinterpret_cast<uint32_t*>(window.pixels + std::ptrdiff_t(top) * window.pitch);
    // wx starts at the unclipped position, so columns left of the window are stepped over without
    // being written.
    int wx = area.x + first * scale;
    for (int x = first; x <= last && wx < right; ++x) {
        const uint32_t value = window.colours[row[x] & 15];
        for (int k = 0; k < scale; ++k, ++wx)
            if (wx >= left && wx < right) target[wx] = value;
    }
    const size_t bytes = size_t(right - left) * sizeof(uint32_t);
    // The converted row is copied down onto the next scale-1 window rows, stopping at the window's
    // bottom edge.
    for (int k = 1; k < scale && top + k < window.height; ++k)
        std::memcpy(window.pixels + std::ptrdiff_t(top + k) * window.pitch + std::ptrdiff_t(left) * 4,
                    window.pixels + std::ptrdiff_t(top) * window.pitch + std::ptrdiff_t(left) * 4, bytes);
}

// The window rectangle of framebuffer rows [top, bottom] and columns [first, last].
PixelRect windowRect(const PixelRect& area, int first, int last, int top, int bottom,
                     const WindowPixels& window) {
    const int scale = area.w / ScreenWidth;
    const int x0 = std::max(0, area.x + first * scale),
              x1 = std::min(window.width, area.x + (last + 1) * scale);
    const int y0 = std::max(0, area.y + top * scale),
              y1 = std::min(window.height, area.y + (bottom + 1) * scale);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

}  // namespace

PixelRect picturePlacement(int width, int height) {
    // For example, a 1920x1080 window gives min(3, 2) = 2, an area of 1280x960 at (320, 60). A
    // 600x400 window gives scale 1 and offsets max(0, -20) = 0.
    const int scale = std::max(1, std::min(width / ScreenWidth, height / ScreenHeight));
    return {std::max(0, (width - ScreenWidth * scale) / 2), std::max(0, (height - ScreenHeight * scale) / 2),
            ScreenWidth * scale, ScreenHeight * scale};
}

ShownPicture::ShownPicture() : shown_(size_t(ScreenWidth) * ScreenHeight) {}

const std::vector<PixelRect>& ShownPicture::update(const uint8_t* frame, const WindowPixels& window,
                                                   bool whole) {
    changed_.clear();
    // A window with no pixels gets no rectangles, and shown_ is left as it was.
    if (window.width <= 0 || window.height <= 0) return changed_;
    const PixelRect area = picturePlacement(window.width, window.height);
    if (whole) {
        // The margins in colour 0, black.
        for (int y = 0; y < window.height; ++y)
            std::fill_n(reinterpret_cast<uint32_t*>(window.pixels + std::ptrdiff_t(y) * window.pitch),
                        window.width, window.colours[0]);
        for (int y = 0; y < ScreenHeight; ++y)
            convertSpan(frame + y * ScreenWidth, y, 0, ScreenWidth - 1, area, window);
        // Later partial updates compare against this copy.
        std::memcpy(shown_.data(), frame, shown_.size());
        changed_.push_back({0, 0, window.width, window.height});
        return changed_;
    }
    // Runs of changed rows, each with the union of its rows' changed columns.
    int runTop = -1, runFirst = ScreenWidth, runLast = -1;
    // bottom is inclusive. The run's rectangle is emitted unless clipping empties it, and then the
    // run is reset.
    auto closeRun = [&](int bottom) {
        if (runTop < 0) return;
        const PixelRect r = windowRect(area, runFirst, runLast, runTop, bottom, window);
        if (r.w > 0 && r.h > 0) changed_.push_back(r);
        runTop = -1, runFirst = ScreenWidth, runLast = -1;
    };
    for (int y = 0; y < ScreenHeight; ++y) {
        const uint8_t* row = frame + y * ScreenWidth;
        uint8_t* old = shown_.data() + y * ScreenWidth;
        if (std::memcmp(row, old, ScreenWidth) == 0) {
            closeRun(y - 1);
            continue;
        }
        // memcmp found a difference, so both scans stop inside the row.
        int first = 0, last = ScreenWidth - 1;
        while (row[first] == old[first]) ++first;
        while (row[last] == old[last]) --last;
        convertSpan(row, y, first, last, area, window);
        // Only the converted span is recorded, and it holds all of the row's differences.
        std::memcpy(old + first, row + first, size_t(last - first + 1));
        if (runTop < 0) runTop = y;
        runFirst = std::min(runFirst, first);
        runLast = std::max(runLast, last);
    }
    // Closes a run that reaches the last row.
    closeRun(ScreenHeight - 1);
    return changed_;
}
