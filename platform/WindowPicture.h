// The window's picture of the framebuffer: where it lies in a window of any size (the largest
// whole scale that fits, centred, black margins), and keeping 32-bit window pixels in step
// with the framebuffer by converting only what changed since the last frame shown.
#pragma once

#include <cstdint>
#include <vector>

struct PixelRect {
    int x, y, w, h;
};

// Where the 640x480 picture lies in a window of that size: the largest whole scale that fits
// (at least 1; a window smaller than the picture shows its top left part), centred.
PixelRect picturePlacement(int width, int height);

// 32-bit window pixels: `pitch` bytes from one row to the next; `colours` holds the window's
// pixel value of each of the 16 palette colours.
struct WindowPixels {
    uint8_t* pixels;
    int pitch;
    int width, height;
    uint32_t colours[16];
};

class ShownPicture {
   public:
    ShownPicture();

    // Brings the window pixels in step with the framebuffer and answers the window rectangles
    // that changed (empty when nothing did). `whole`: the window's pixels are new or unknown
    // (a new window, a resize, another pixel format): everything is drawn, margins black.
    // Otherwise only the rows that differ from the frame last shown are converted, each run of
    // such rows as one rectangle spanning the columns that differ.
    const std::vector<PixelRect>& update(const uint8_t* frame, const WindowPixels& window, bool whole);

   private:
    std::vector<uint8_t> shown_;  // the framebuffer as last converted
    std::vector<PixelRect> changed_;
};
