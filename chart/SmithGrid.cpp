#include "chart/SmithGrid.h"

#include "platform/Graphics.h"
#include "ui/MiniFont.h"
#include "ui/Theme.h"

const float ChartGridValues[ChartGridSize] = {0.0f, 0.2f, 0.5f, 1.0f, 2.0f, 5.0f};

namespace {
constexpr int GridColour = LightGrey;
constexpr int LabelColour = White;
constexpr int LabelBackground = Black;  // cleared under a resistance circle's label
constexpr int NoticeColour = LightBlue;
constexpr ScreenPoint OpenCircuit{OpenX, ChartCentreY};

struct GridLabel {
    const char* text;
    int x, upperY, lowerY;
};
const GridLabel GridLabels[ChartGridSize] = {
    {"", 0, 0, 0},         {"0.2", 232, 179, 336}, {"0.5", 298, 93, 422},
    {"1.0", 425, 53, 462}, {"2.0", 550, 93, 422},  {"5.0", 618, 179, 336},
};

// The arcs of 0.2, 0.5 and 1.0 stop where they meet the resistance circle 2 or 5, a pixel or
// two inside it; those of 2.0 and 5.0 run into the open-circuit point.
struct ArcEnd {
    double r, x;
    int dx, dy;
};
const ArcEnd ArcEnds[ChartGridSize] = {{0, 0, 0, 0},    {2, 0.2, -2, 1}, {5, 0.5, -1, 1},
                                       {5, 1.0, -1, 1}, {0, 0, 0, 0},    {0, 0, 0, 0}};

struct NoticeLine {
    int x, y;
    const char* text;
};
const NoticeLine NoticeLines[] = {
    {230, 470, "zmatch"}, {475, 470, "impedance matching"}, {540, 460, "Smith chart"}};

ScreenPoint at(int x, int y) {
    return {int16_t(x), int16_t(y)};
}

void drawLabel(const char* text, ScreenPoint p) {
    int x = p.x, y = p.y;
    drawMiniText(text, LabelColour, x, y);
}
}  // namespace

ChartGridGeometry chartGridGeometry() {
    ChartGridGeometry g{};
    for (int i = 0; i < ChartGridSize; ++i) {
        ChartGridLine& line = g.lines[i];
        const float v = ChartGridValues[i];
        const double vv = double(v) * v;
        line.value = v;
        line.label = GridLabels[i].text;

        // The circle r = v runs from the open point to the real axis at reflection
        // q = (v - 1) / (v + 1), here (v^2 - 1) / (1 + v)^2; its radius is (1 - q) / 2.
        const double q = (vv - 1) / ((1 + double(v)) * (1 + double(v)));
        const int left = truncatePixel(ChartCentreX + ChartRadius * q);
        line.circleBox = {left, truncatePixel(ChartCentreY + (q - 1) * HalfRadius), OpenX,
                          truncatePixel(ChartCentreY - (q - 1) * HalfRadius)};
        if (i == 0) continue;
        line.labelBox = {left - 15, 255, left - 1, 265};
        line.circleLabel = at(left - 14, 256);

        // The circle x = +-v has its centre at 1 +- j / v and radius 1 / v (diameter k); it
        // meets the outer circle at (jv - 1) / (jv + 1) = (v^2 - 1 + 2jv) / (v^2 + 1).
        const float k = float(2 / double(v));
        const int halfWidth = truncatePixel(HalfRadius * double(k));     // one circle's radius
        const int halfHeight = truncatePixel(ChartRadius * double(k));   // the +v and -v circles
        line.arcBox = {OpenX - halfWidth, ChartCentreY - halfHeight, OpenX + halfWidth, ChartCentreY + halfHeight};
        const int ex = ChartCentreX + truncatePixel(ChartRadius * (vv - 1) / (vv + 1));
        const double rise = 2 * ChartRadius * double(v) / (vv + 1);
        line.upperUnit = at(ex, ChartCentreY - truncatePixel(rise + 1));
        line.lowerUnit = at(ex, ChartCentreY + truncatePixel(rise - 1));
        const ArcEnd& end = ArcEnds[i];
        if (end.r > 0) {
            const ScreenPoint s = smithPoint(end.r, end.x);
            line.upperEnd = at(s.x + end.dx, s.y + end.dy);
            line.lowerEnd = at(line.upperEnd.x, 519 - s.y);
        } else {
            line.upperEnd = line.lowerEnd = OpenCircuit;
        }
        line.upperLabel = at(GridLabels[i].x, GridLabels[i].upperY - 4);
        line.lowerLabel = at(GridLabels[i].x, GridLabels[i].lowerY);
    }
    return g;
}

void drawSmithGrid() {
    const int remembered = getColour();
    const ChartGridGeometry g = chartGridGeometry();
    setColour(GridColour);
    drawLine(ShortX, ChartCentreY, OpenX, ChartCentreY);

    for (int i = 1; i < ChartGridSize; ++i) {
        const ChartGridLine& line = g.lines[i];
        const PixelBox& b = line.arcBox;
        drawArc(b.left, b.top, b.right, ChartCentreY, line.upperUnit.x, line.upperUnit.y, line.upperEnd.x,
                line.upperEnd.y);
        drawArc(b.left, ChartCentreY, b.right, b.bottom, line.lowerEnd.x, line.lowerEnd.y, line.lowerUnit.x,
                line.lowerUnit.y);
        drawLabel(line.label, line.upperLabel);
        drawLabel(line.label, line.lowerLabel);
    }

    for (int i = 0; i < ChartGridSize; ++i) {
        const ChartGridLine& line = g.lines[i];
        setColour(GridColour);
        drawEllipse(false, line.circleBox.left, line.circleBox.top, line.circleBox.right,
                    line.circleBox.bottom);
        if (i == 0) continue;
        setColour(LabelBackground);
        drawRectangle(true, line.labelBox.left, line.labelBox.top, line.labelBox.right, line.labelBox.bottom);
        drawLabel(line.label, line.circleLabel);
    }

    drawLabel("0", at(224, 256));
    drawLabel("%", at(631, 256));  // the mini-font's infinity sign

    setColour(NoticeColour);
    selectFont(NoticeFont);
    for (const NoticeLine& notice : NoticeLines) drawTextAt(notice.x, notice.y, notice.text);
    setColour(remembered);
}
