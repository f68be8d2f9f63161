// Pixel tests leave the framebuffer behind as a PNG when they fail, so a person can look.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/IndexedPng.h"

// Writes the framebuffer as an indexed PNG in the VGA palette; false when the file cannot be
// written.
bool writeFramebufferPng(const std::string& path);


// When the running test has failed, writes the framebuffer as "<TestSuite>.<TestName>.png" in
// the current directory. For fixtures that cannot derive from PixelTest.
void snapshotIfFailed();

// Black screen, colour 15, solid lines, position (0, 0): where every test starts drawing.
void resetDrawingState();

// Base fixture for pixel tests: starts from a black screen, colour 15, solid lines, position
// (0, 0); snapshots the framebuffer when the test fails.
class PixelTest : public ::testing::Test {
   protected:
    void SetUp() override;
    void TearDown() override;
};
