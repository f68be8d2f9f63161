/*
 * Helpers for pixel tests: a failed test's framebuffer goes to a PNG named after the test, and
 * each drawing test starts from the same cleared state.
 */
#include "tests/support/Snapshot.h"

#include <cstdio>

#include "platform/Graphics.h"
#include "platform/IndexedPng.h"

bool writeFramebufferPng(const std::string& path) {
    return writeIndexedPng(path, framebuffer(), ScreenWidth, ScreenHeight);
}

void snapshotIfFailed() {
    if (!::testing::Test::HasFailure()) return;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!test) return;
    std::string name = std::string(test->test_suite_name()) + "." + test->name() + ".png";
    // For example "Suite/Param.Case/0.png" becomes "Suite_Param.Case_0.png": one file in the
    // current directory, not a path into folders.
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
