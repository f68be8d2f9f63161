#include "readouts/ReturnLossGraph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "model/Format.h"
#include "model/SmithPoint.h"
#include "platform/Graphics.h"
#include "readouts/Readouts.h"
#include "readouts/TuningColours.h"
#include "ui/MiniFont.h"
#include "ui/Theme.h"

uint8_t graphCycle = 0;

namespace {

constexpr uint16_t DottedLine = 0x8888;
constexpr uint16_t SolidLine = 0xFFFF;

constexpr int LabelCharacters = 8;                         // a label this long starts right at x 180
constexpr int LastLabelLeft = GraphRight - GraphGridStep;  // x 180

constexpr double GraphSpanPixels = GraphRight - GraphLeft;  // 180
constexpr double MinimumSpanMHz = 1.0;

// formatFixed(f, 0) + "MHZ", e.g. " 100.MHZ".
struct FrequencyLabel {
    char text[16];
};
FrequencyLabel frequencyLabel(double mhz) {
    FrequencyLabel label{};
    std::snprintf(label.text, sizeof label.text, "%sMHZ", formatFixed(mhz, 0));
    return label;
}

int frequencyCount() { return heldFrequencyCount(); }

// The row of a return loss (or target) in dB: 320 + 4 dB, held on the bottom edge from 35 dB
// on. NaN counts as off the scale too, so it never becomes a pixel.
int graphRow(double db) {
    const double row = GraphTop + GraphPixelsPerDb * db;
    if (!(row < GraphBottom)) return GraphBottom;
    return truncatePixel(row);
}

void clearGraph() {
    setColour(GraphBackground);
    drawRectangle(true, GraphLeft, GraphTop, GraphRight, GraphBottom);
    drawGraphFrame();
}

}  // namespace

void drawGraphFrame() {
    setColour(GraphFrameColour);
    drawRectangle(false, GraphLeft, GraphTop, GraphRight, GraphBottom);
    setLineStyle(DottedLine);
    for (int y = GraphTop + GraphGridStep; y < GraphBottom; y += GraphGridStep)
        drawLine(GraphLeft, y, GraphRight, y);
    for (int x = GraphLeft + GraphGridStep; x < GraphRight; x += GraphGridStep)
        drawLine(x, GraphTop, x, GraphBottom);
    setLineStyle(SolidLine);
}

int lastFrequencyLabelX(int length) {
    return LastLabelLeft - std::max(0, MiniCharWidth * (length - LabelCharacters));
}

void drawFirstFrequencyLabel() {
    if (frequencyCount() == 0) return;
    const FrequencyLabel label = frequencyLabel(circuit.frequencies[0]);
    int x = 0, y = FrequencyLabelY;
    drawMiniText(label.text, AxisLabelColour, x, y);
}

void drawLastFrequencyLabel() {
    if (frequencyCount() == 0) return;
    const FrequencyLabel label = frequencyLabel(circuit.frequencies[frequencyCount() - 1]);
    int x = lastFrequencyLabelX(int(std::strlen(label.text))), y = FrequencyLabelY;
    drawMiniText(label.text, AxisLabelColour, x, y);
}

void drawReturnLossGraph(double target) {
    // The ninth curve (or the first after a reset) starts the history again.
    const int cycle = graphCycle;
    graphCycle = uint8_t(graphCycle + 1);
    if (cycle == 0 || cycle >= GraphCurves) {
        graphCycle = 1;
        clearGraph();
    }

    // Redrawn every time: the chart refresh clears everything right of x 200, through it.
    drawLastFrequencyLabel();

    setColour(TargetLineColour);
    const int targetRow = graphRow(std::fabs(target));
    drawLine(GraphLeft + 1, targetRow, GraphRight - 1, targetRow);

    const int count = frequencyCount();
    if (count == 0) return;
    const double first = circuit.frequencies[0];
    // Signed, so frequencies entered in descending order still run from the first at the
    // left to the last at the right; closer than 1 MHz counts as 1 MHz.
    double span = circuit.frequencies[count - 1] - first;
    if (std::fabs(span) < MinimumSpanMHz) span = span < 0 ? -MinimumSpanMHz : MinimumSpanMHz;

    setColour(GraphColours[graphCycle - 1]);
    const int node = std::clamp<int>(circuit.elementCount, 0, MaxElements);
    bool penDown = false;  // a point that cannot be computed breaks the curve
    for (int i = 0; i < count; ++i) {
        const double db = returnLossDb(circuit.nodes[node][i], circuit.sourceConjugate[i]);
        const double column = GraphLeft + (GraphSpanPixels / span) * (circuit.frequencies[i] - first);
        if (std::isnan(db) || !std::isfinite(column)) {
            penDown = false;
            continue;
        }
        // Not held inside the frame: frequencies keep their entry order, so one below the
        // first or above the last lies outside it (the surface clips at the screen edge).
        const int px = truncatePixel(column);
        const int py = graphRow(db);
        if (penDown)
            lineTo(px, py);
        else
            moveTo(px, py);
        penDown = true;
        // A single frequency shows as a line across the graph.
        if (count == 1) lineTo(GraphRight, py);
    }
}
