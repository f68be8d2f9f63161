// Shared by the tuning screen's pixel tests: a scripted backend (no window), a fresh circuit,
// and pixel helpers that compare a region with a reference drawn by hand.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "model/Circuit.h"
#include "platform/Backend.h"
#include "platform/Graphics.h"
#include "platform/ScriptedBackend.h"
#include "readouts/MainLayout.h"
#include "readouts/Readouts.h"
#include "tests/support/Snapshot.h"
#include "ui/MiniFont.h"

class TuningScreenTest : public PixelTest {
   protected:
    void SetUp() override {
        installBackend(std::make_unique<ScriptedBackend>(Script{}));
        PixelTest::SetUp();
        resetCircuit();
        graphCycle = 0;
    }
};

// A circuit with no elements at these frequencies: 50 + j0 ohm load and source, ZO 50.
inline void useFrequencies(std::initializer_list<double> mhz) {
    resetCircuit();
    createTerminations(int(mhz.size()));
    circuit.referenceImpedance = circuit.storedReference = 50;
    int i = 0;
    for (double f : mhz) {
        circuit.frequencies[i] = f;
        circuit.nodes[0][i] = {1, 0};
        circuit.sourceConjugate[i] = {1, 0};
        ++i;
    }
}

inline std::vector<int> pixelsOf(const ScreenBox& b) {
    std::vector<int> out;
    for (int y = b.top; y <= b.bottom; ++y)
        for (int x = b.left; x <= b.right; ++x) out.push_back(getPixel(x, y));
    return out;
}

inline void fillBox(const ScreenBox& b, int colour) {
    setColour(colour);
    drawRectangle(true, b.left, b.top, b.right, b.bottom);
}

struct TextAt {
    const char* text;
    int x, y;
};

// What `draw` makes of the region, which is then put back as it was: a reference drawn by hand
// on the same background as the real drawing.
inline std::vector<int> drawnBy(const ScreenBox& region, const std::function<void()>& draw) {
    const std::vector<int> saved = pixelsOf(region);
    draw();
    std::vector<int> result = pixelsOf(region);
    size_t k = 0;
    for (int y = region.top; y <= region.bottom; ++y)
        for (int x = region.left; x <= region.right; ++x) putPixel(x, y, saved[k++]);
    return result;
}

inline void drawTexts(std::initializer_list<TextAt> texts, int colour = 1) {
    for (TextAt t : texts) drawMiniText(t.text, colour, t.x, t.y);
}

// The region filled with `background`, then each text in `colour` at its place.
inline std::vector<int> referenceOf(const ScreenBox& region, int background,
                                    std::initializer_list<TextAt> texts, int colour = 1) {
    return drawnBy(region, [&] {
        fillBox(region, background);
        drawTexts(texts, colour);
    });
}

// Leftmost column in the box that holds the colour, or -1.
inline int firstColumnOf(int colour, const ScreenBox& b) {
    for (int x = b.left; x <= b.right; ++x)
        for (int y = b.top; y <= b.bottom; ++y)
            if (getPixel(x, y) == colour) return x;
    return -1;
}
