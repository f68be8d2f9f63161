#include "tests/support/Snapshot.h"

#include <png.h>

#include <cstdio>

#include "platform/Graphics.h"
#include "platform/Palette.h"

bool writeFramebufferPng(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, ScreenWidth, ScreenHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[16];
    for (int i = 0; i < 16; ++i) palette[i] = {vgaPalette[i][0], vgaPalette[i][1], vgaPalette[i][2]};
    png_set_PLTE(png, info, palette, 16);
    png_write_info(png, info);
    for (int y = 0; y < ScreenHeight; ++y) png_write_row(png, framebuffer() + y * ScreenWidth);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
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
