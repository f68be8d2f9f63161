#include "tests/support/Snapshot.h"

#include <png.h>

#include <cstdio>

#include "platform/Graphics.h"
#include "platform/Palette.h"

bool writeIndexedPng(const std::string& path, const uint8_t* indices, int width, int height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = 16;
    return png_image_write_to_file(&image, path.c_str(), 0, indices, width, vgaPalette) != 0;
}

bool writeFramebufferPng(const std::string& path) {
    return writeIndexedPng(path, framebuffer(), ScreenWidth, ScreenHeight);
}

void snapshotIfFailed() {
    if (!::testing::Test::HasFailure()) return;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!test) return;
    std::string name = std::string(test->test_suite_name()) + "." + test->name() + ".png";
    for (char& c : name)  // parameterised tests carry '/' in their names
        if (c == '/') c = '_';
    if (writeFramebufferPng(name)) std::printf("Framebuffer written to %s\n", name.c_str());
}

void resetDrawingState() {
    clearScreen();
    setColour(15);
    setLineStyle(0xFFFF);
    moveTo(0, 0);
}

void PixelTest::SetUp() {
    resetDrawingState();
}

void PixelTest::TearDown() {
    snapshotIfFailed();
}
