#include "chart/Overlays.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

#include "chart/Markers.h"
#include "maths/Maths.h"
#include "model/Circuit.h"
#include "model/ElementModels.h"
#include "model/Format.h"
#include "platform/Graphics.h"
#include "ui/MiniFont.h"
#include "ui/Theme.h"

namespace {
constexpr int PanelFace = LightGrey;
constexpr int ValueText = Blue;
constexpr int FirstTraceColour = LightBlue;  // node k in colour k + 9, arcs at frequency f in f + 9
constexpr int QArcColour = LightRed;
constexpr int ReturnLossColour = Yellow;

// Guards of the constant-conductance circle: a resistance that stands in for zero, the least
// parallel-equivalent resistance |z|^2 / r taken, and the parallel-equivalent reactance
// |z|^2 / x of a node on the real axis.
constexpr double LeastResistance = NearZero;
constexpr double LeastParallelResistance = 1e-15;
constexpr double RealAxisParallelReactance = 1e15;

constexpr double LeastQ = 0.001;  // at or below it the Q arcs are not drawn

// Element kinds whose arc is a circle of constant reflection: TX LINE and both DIST CAP halves.
constexpr uint16_t SeriesLine = Series | LineFamily;
constexpr uint16_t DistributedBelow = Distributed | ShuntBelow;
constexpr uint16_t DistributedAbove = Distributed | ShuntAbove;

// The circuit's counts, held to the tables' capacities so that no index leaves them.
int nodeLimit() {
    return std::min<int>(circuit.elementCount, MaxElements);
}

int frequencyLimit() { return heldFrequencyCount(); }

bool isFrequency(int index) {
    return index >= 0 && index < frequencyLimit();
}

// Colour k + 9 for node (or frequency) k; from 7 on that is above 15, drawn as white.
int traceColour(int index) {
    return FirstTraceColour + std::clamp(index, 0, White - FirstTraceColour);
}

// A sample the analysis could not compute holds NaN; it has no place on the chart (its stored
// point, the centre, would read as a perfect match).
bool plotted(const NodeSample& s) {
    return !std::isnan(s.resistance) && !std::isnan(s.reactance);
}

ScreenPoint pointOf(const NodeSample& s) {
    return {s.screenX, s.screenY};
}

// Where the circle of constant normalised resistance v (or, mirrored, conductance v) meets the
// real axis away from the open point, as a reflection coefficient: (v^2 - 1) / (1 + v)^2, that is
// (v - 1) / (v + 1). The circle's centre is (1 + q) / 2 and its radius (1 - q) / 2. When the
// squares of a huge v overflow, the limit 1 is taken.
double realAxisCrossing(double v) {
    const double q = (v * v - 1) / ((1 + v) * (1 + v));
    return std::isnan(q) && std::fabs(v) > 1 ? 1.0 : q;
}

// The same crossing as a pixel column, written as the line's circle is: 430 + 200 (c^2 - 1) /
// (1 + c)^2, the product before the quotient.
double lineCrossingColumn(double c) {
    const double column = ChartCentreX + ChartRadius * (c * c - 1) / ((1 + c) * (1 + c));
    return std::isnan(column) && std::fabs(c) > 1 ? double(OpenX) : column;
}

// Rays from the box centre through a and b (in doubled units, as the surface takes them)
// point the same way: the arc would be empty or, to the surface, a whole turn.
bool sameRay(const PixelBox& box, ScreenPoint a, ScreenPoint b) {
    const int64_t cx = int64_t(box.left) + box.right, cy = int64_t(box.top) + box.bottom;
    const int64_t ax = 2 * a.x - cx, ay = 2 * a.y - cy, bx = 2 * b.x - cx, by = 2 * b.y - cy;
    return ax * by - ay * bx == 0 && ax * bx + ay * by > 0;
}

// -- The element arcs ----------------------------------------------------------------------

enum class ArcCurve { None, ConstantResistance, ConstantConductance, ConstantReflection };

// Series elements move along a circle of constant resistance, shunt elements along one of
// constant conductance, lines and distributed capacitors around one of constant reflection.
ArcCurve arcCurveOf(uint16_t kindFlags) {
    switch (placementOf(kindFlags)) {
        case Placement::Series:
            return ArcCurve::ConstantResistance;
        case Placement::Shunt:
            return ArcCurve::ConstantConductance;
        case Placement::None:
            break;
    }
    switch (kindFlags & FlagsMask) {
        case SeriesLine:
        case DistributedBelow:
        case DistributedAbove:
            return ArcCurve::ConstantReflection;
        default:
            return ArcCurve::None;
    }
}

// Box of the circle whose left or right edge lies on the real axis at reflection q; the
// circle's radius is (1 - q) / 2 of the chart's.
PixelBox axisCircleBox(int left, int right, double q) {
    return {left, truncatePixel(ChartCentreY + (q - 1) * HalfRadius), right,
            truncatePixel(ChartCentreY - (q - 1) * HalfRadius)};
}

// The circle r = r(P); a series element adds reactance, which turns the point clockwise, so the
// counter-clockwise arc runs from the point of greater reactance to the other.
std::optional<ElementArc> constantResistanceArc(const NodeSample& p, const NodeSample& q) {
    const double crossing = realAxisCrossing(p.resistance);
    if (!std::isfinite(crossing)) return {};
    const PixelBox box = axisCircleBox(truncatePixel(ChartCentreX + ChartRadius * crossing), OpenX, crossing);
    if (q.reactance > p.reactance) return ElementArc{box, pointOf(q), pointOf(p)};
    return ElementArc{box, pointOf(p), pointOf(q)};
}

// The node's parallel-equivalent reactance b = r^2 / x + x = |z|^2 / x, whose inverse is minus
// its susceptance; 1e15 on the real axis.
double parallelReactance(const NodeSample& s) {
    return s.reactance == 0 ? RealAxisParallelReactance : s.resistance * s.resistance / s.reactance + s.reactance;
}

// The circle g = g(P), the mirror of a resistance circle: g = r / (r^2 + x^2) = 1 / t with
// t = x^2 / r + r, guarded so that a short, an open and a node on the real axis stay finite.
// A shunt element adds susceptance, which turns the point clockwise: the arc runs from the point
// of greater susceptance (smaller 1 / b) to the other.
std::optional<ElementArc> constantConductanceArc(const NodeSample& p, const NodeSample& q) {
    const double r = p.resistance, x = p.reactance;
    const double w = r > LeastResistance ? r : LeastResistance;
    const double t = x * x / w + r;
    const double g = t > LeastParallelResistance ? 1 / t : 1 / LeastParallelResistance;
    const double crossing = realAxisCrossing(g);
    if (!std::isfinite(crossing)) return {};
    const PixelBox box = axisCircleBox(ShortX, truncatePixel(ChartCentreX - ChartRadius * crossing), crossing);
    if (1 / parallelReactance(q) < 1 / parallelReactance(p)) return ElementArc{box, pointOf(q), pointOf(p)};
    return ElementArc{box, pointOf(p), pointOf(q)};
}

// The circle through the line's real-axis crossings circleMinR and circleMaxR, stored with the
// node the line produced. A line turns the point clockwise, so the arc runs from Q back to P.
std::optional<ElementArc> constantReflectionArc(const NodeSample& p, const NodeSample& q) {
    const double leftColumn = lineCrossingColumn(q.circleMinR);
    const double rightColumn = lineCrossingColumn(q.circleMaxR);
    if (!std::isfinite(leftColumn) || !std::isfinite(rightColumn)) return {};
    const int left = truncatePixel(leftColumn), right = truncatePixel(rightColumn);
    if (right < left) return {};
    const int h = (right - left) / 2;
    return ElementArc{{left, ChartCentreY - h, right, ChartCentreY + h}, pointOf(q), pointOf(p)};
}
}  // namespace

std::optional<ElementArc> elementArc(int element, int frequencyIndex) {
    const int n = nodeLimit();
    if (element < 1 || element > n || !isFrequency(frequencyIndex)) return {};
    // A DIST CAP pair draws one arc, at its second half, from the pair's result back to the
    // node between the halves (which holds the pair's input point).
    if (element + 1 <= n && circuit.elements[element + 1].kindFlags == DistCapSecond) return {};
    const NodeSample& p = circuit.nodes[element - 1][frequencyIndex];
    const NodeSample& q = circuit.nodes[element][frequencyIndex];
    if (!plotted(p) || !plotted(q)) return {};

    std::optional<ElementArc> arc;
    switch (arcCurveOf(circuit.elements[element].kindFlags)) {
        case ArcCurve::ConstantResistance:
            arc = constantResistanceArc(p, q);
            break;
        case ArcCurve::ConstantConductance:
            arc = constantConductanceArc(p, q);
            break;
        case ArcCurve::ConstantReflection:
            arc = constantReflectionArc(p, q);
            break;
        case ArcCurve::None:
            break;
    }
    // An element that leaves the point where it was (a 50-ohm line on a 50-ohm load, a
    // half-wave line) traces nothing; the surface would take equal rays as a whole turn.
    if (!arc || arc->start == arc->end || sameRay(arc->box, arc->start, arc->end)) return {};
    return arc;
}

// -- Traces --------------------------------------------------------------------------------

namespace {
// Node k's marker at every frequency, joined in frequency order when connectFreqs is set.
void drawNodeMarkers(int k, int connectFreqs) {
    bool joined = false;  // a line may start from the previous marker
    for (int i = 0; i < frequencyLimit(); ++i) {
        setColour(traceColour(k));
        const NodeSample& s = circuit.nodes[k][i];
        if (!plotted(s)) continue;
        if (connectFreqs && joined)
            lineTo(s.screenX, s.screenY);
        else
            moveTo(s.screenX, s.screenY);
        drawSmallMarker(s.screenX, s.screenY);
        moveTo(s.screenX, s.screenY);
        joined = true;
    }
}
}  // namespace

void drawTraces(int connectNodes, int connectFreqs, int lastNodeOnly, int frequencyIndex) {
    const int n = nodeLimit();
    for (int k = 0; k <= n; ++k) {
        if (circuit.traceFlags[k] != 0) drawNodeMarkers(k, connectFreqs);
        // Only the load and the last node: after node 0 go on with node n.
        if (lastNodeOnly && k == 0) k = std::max(0, n - 1);
    }

    if (!connectNodes || lastNodeOnly || !isFrequency(frequencyIndex)) return;
    for (int i = 1; i <= n; ++i) {
        if (circuit.traceFlags[i - 1] != 0) setColour(traceColour(frequencyIndex));
        if (const auto arc = elementArc(i, frequencyIndex))
            drawArc(arc->box.left, arc->box.top, arc->box.right, arc->box.bottom, arc->start.x, arc->start.y,
                    arc->end.x, arc->end.y);
    }
}

// -- Overlays ------------------------------------------------------------------------------

namespace {
// Paints the value box, then the text right-aligned in its field, in the mini-font.
void drawValueBox(const OverlayValueBox& value, const char* text) {
    setColour(PanelFace);
    drawRectangle(true, value.box.left, value.box.top, value.box.right, value.box.bottom);
    const int length = int(std::strlen(text));
    const int x = value.fieldLeft + std::max(0, (value.fieldChars - length) * MiniCharWidth);
    // Cut at the box, as every readout's text is.
    drawMiniTextClipped(text, ValueText, x, value.box.top,
                        {value.box.left, value.box.top, value.box.right, value.box.bottom});
}
}  // namespace

void drawQOverlay(double qValue) {
    drawValueBox(QValueBox, formatFixed(qValue, 1));
    if (!(qValue > LeastQ)) return;
    // x / r = +-Q is the circle through the short and open points centred at -+j / Q, of
    // radius sqrt(1 + 1 / Q^2); the upper arc belongs to +Q, the lower to -Q.
    const double d = 1 / qValue;
    const double s = std::sqrt(1 + maths::pow(1 / qValue, 2));
    const int left = truncatePixel(ChartCentreX - ChartRadius * s + 1);
    const int right = truncatePixel(ChartCentreX + ChartRadius * s + 1);
    setColour(QArcColour);
    drawArc(left, truncatePixel(ChartCentreY - ChartRadius * (s - d)), right,
            truncatePixel(ChartCentreY + ChartRadius * (s + d)), OpenX, ChartCentreY, ShortX, ChartCentreY);
    drawArc(left, truncatePixel(ChartCentreY - ChartRadius * (s + d)), right,
            truncatePixel(ChartCentreY + ChartRadius * (s - d)), ShortX, ChartCentreY, OpenX, ChartCentreY);
}

std::optional<PixelBox> returnLossCircleBox(double returnLossTarget, int frequencyIndex) {
    if (!isFrequency(frequencyIndex)) return {};
    const double g = maths::pow(10, returnLossTarget / 20);  // reflection magnitude of the target
    const NodeSample& target = circuit.sourceConjugate[frequencyIndex];
    const Reflection source = impedanceToReflection(target.resistance, target.reactance);
    const double m = source.magnitude;
    // Reflections whose mismatch against the target point m equals g: centre at distance
    // m (1 - g^2) / (1 - g^2 m^2) towards the target point, radius g (1 - m^2) / (1 - g^2 m^2).
    const double l = g * g, s = m * m;
    double c, p;
    if (l == 1) {
        p = 1;
        c = 0;
    } else if (s == 1) {
        c = 1;
        p = 0;
    } else {
        const double o = (1 + l) / (1 - l) + (1 + s) / (1 - s);
        c = 2 * (m / (1 - s)) / o;
        p = 2 * (g / (1 - l)) / o;
    }
    const double beta = source.angle * std::numbers::pi / 180;
    const double cx = c * maths::cos(beta), cy = c * maths::sin(beta);
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(p)) return {};
    return PixelBox{truncatePixel((cx - p) * ChartRadius + ChartCentreX + 1),
                    truncatePixel(ChartCentreY - (cy + p) * ChartRadius + 1),
                    truncatePixel((cx + p) * ChartRadius + ChartCentreX + 1),
                    truncatePixel((p - cy) * ChartRadius + ChartCentreY + 1)};
}

void drawReturnLossOverlay(double returnLossTarget, int frequencyIndex) {
    drawValueBox(ReturnLossValueBox, formatFixed(returnLossTarget, 1));
    drawReturnLossCircle(returnLossTarget, frequencyIndex);
}

void drawReturnLossCircle(double returnLossTarget, int frequencyIndex) {
    const int remembered = getColour();
    const std::optional<PixelBox> box = returnLossCircleBox(returnLossTarget, frequencyIndex);
    setColour(ReturnLossColour);
    for (int i = 0; i < frequencyLimit(); ++i)
        if (plotted(circuit.sourceConjugate[i]))
            drawSmallMarker(circuit.sourceConjugate[i].screenX, circuit.sourceConjugate[i].screenY);
    if (box) drawEllipse(false, box->left, box->top, box->right, box->bottom);
    setColour(remembered);
}
