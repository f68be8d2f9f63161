// The plot of a design: the return loss of the matched input against frequency beside the input
// impedance on a Smith chart, over a sweep, with the design's frequencies marked. One layout on
// the 640x480 screen is written two ways: as an SVG document (vector, text as text) and drawn
// into the framebuffer with the program's own primitives and mini-font for a PNG.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>

#include "design/DesignCircuit.h"
#include "export/Common.h"
#include "export/Plot.h"
#include "export/Touchstone.h"
#include "fonttable/FontTable.h"
#include "maths/Maths.h"
#include "model/SmithPoint.h"
#include "platform/Backend.h"
#include "platform/FontGlyphs.h"
#include "platform/Graphics.h"
#include "platform/Palette.h"
#include "platform/ScriptedBackend.h"
#include "ui/Theme.h"

namespace {

// Colour roles, from the tuning screen's: its graph's frame, curve and target line, the chart's
// grid and its red marks.
constexpr int BackgroundColour = Black;
constexpr int FrameColour = LightBlue;
constexpr int GridColour = DarkGrey;
constexpr int GridLabelColour = LightGrey;
constexpr int CurveColour = LightGreen;
constexpr int MarkerColour = LightRed;
constexpr int TargetColour = Yellow;
constexpr int TextColour = White;
constexpr int LabelColour = LightCyan;

// The return-loss graph, inclusive, left of the chart (which stands where the tuning screen
// has it: smithPoint's centre and radius).
constexpr int GraphLeft = 40, GraphTop = 70, GraphRight = 215, GraphBottom = 400;
constexpr double LeastGraphDb = 20, MostGraphDb = 60, GraphDbStep = 10;
// A single frequency is drawn in the middle of a span of 1 MHz, or of a millionth of itself where
// that is wider: far up, 1 MHz is below the doubles' spacing, and the span would be none.
constexpr double LeastSpanMHz = 1.0;
constexpr double LeastRelativeSpan = 1e-6;
constexpr int MarkerRadius = 3;
constexpr int TextBaseline = 8;  // below a text's top, where the SVG puts its baseline
// The chart's grid: resistance circles and reactance arcs at these normalised values.
constexpr double ChartValues[] = {0.2, 0.5, 1.0, 2.0, 5.0};
constexpr int GridSamples = 181;

struct Point {
    double x, y;
};
enum class ShapeKind { Polyline, Circle, Text };
struct Shape {
    ShapeKind kind;
    const char* role;  // the SVG class: what it shows
    int colour;
    std::vector<Point> points;  // a polyline's points; a circle's centre, a text's top left
    bool dotted = false;
    std::string text;
    std::string data;          // a marker's frequency in MHz
    bool alignRight = false;   // a text that ends at its point
};

std::string mhzText(double f) { return shortestText(f); }

std::string ohmsText(ComplexOhms z) {
    char text[80];
    std::snprintf(text, sizeof text, "%.6g %s j%.6g ohm", z.real(), z.imag() < 0 ? "-" : "+", std::fabs(z.imag()));
    return text;
}

// The return loss against the source: -20 log10 |G|.
double returnLoss(ComplexOhms input, ComplexOhms source) { return -20 * maths::log10(maths::abs(sourceReflection(input, source))); }

bool finite(ComplexOhms z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); }

Point chartPoint(ComplexOhms normalised) {
    const ScreenPoint p = smithPoint(normalised.real(), normalised.imag());
    return {double(p.x), double(p.y)};
}

struct Layout {
    std::vector<Shape> shapes;
    void text(const char* role, int colour, double x, double y, std::string words, bool alignRight = false) {
        shapes.push_back({ShapeKind::Text, role, colour, {{x, y}}, false, std::move(words), "", alignRight});
    }
    void line(const char* role, int colour, std::vector<Point> points, bool dotted = false) {
        if (points.size() >= 2) shapes.push_back({ShapeKind::Polyline, role, colour, std::move(points), dotted, "", ""});
    }
    void marker(const char* role, Point p, double mhz) {
        shapes.push_back({ShapeKind::Circle, role, MarkerColour, {p}, false, "", mhzText(mhz)});
    }
};

// A curve broken where a point cannot be drawn.
void addCurve(Layout& layout, const char* role, const std::vector<Point>& points, const std::vector<bool>& drawn) {
    std::vector<Point> run;
    for (size_t k = 0; k <= points.size(); ++k) {
        if (k < points.size() && drawn[k]) {
            run.push_back(points[k]);
            continue;
        }
        if (run.size() == 1) run.push_back(run.front());  // a lone point still shows
        layout.line(role, CurveColour, run);
        run.clear();
    }
}

Layout plotLayout(const Design& design, const std::string& title, const PlotSweep& sweep) {
    Layout l;
    const size_t n = sweep.frequencies.size();
    std::vector<double> losses(n);
    double deepest = 0;
    for (size_t k = 0; k < n; ++k) {
        losses[k] = finite(sweep.inputs[k]) ? returnLoss(sweep.inputs[k], sweep.sources[k]) : NAN;
        if (std::isfinite(losses[k])) deepest = std::max(deepest, losses[k]);
    }
    const double target = std::fabs(design.tuning.returnLossTarget);
    deepest = std::max(deepest, target);
    const double bottomDb = std::clamp(std::ceil(deepest / GraphDbStep) * GraphDbStep, LeastGraphDb, MostGraphDb);

    double first = n ? sweep.frequencies.front() : 0, last = n ? sweep.frequencies.back() : 0;
    const double middle = first + (last - first) / 2;
    const double leastSpan = std::max(LeastSpanMHz, middle * LeastRelativeSpan);
    if (last - first < leastSpan) {
        first = middle - leastSpan / 2;
        last = middle + leastSpan / 2;
    }
    auto column = [&](double f) { return GraphLeft + (GraphRight - GraphLeft) * (f - first) / (last - first); };
    // Down from 0 dB at the top; a negative return loss is held at the top, a deep one at the bottom.
    auto row = [&](double db) { return GraphTop + (GraphBottom - GraphTop) * std::clamp(db, 0.0, bottomDb) / bottomDb; };

    l.text("title", TextColour, 8, 6, title + ": return loss and input impedance, " + sweep.loadNote);

    // The graph: frame, grid every 10 dB, axes' words.
    l.text("axis", LabelColour, GraphLeft - 30, GraphTop - 24, "return loss (dB)");
    l.text("axis", LabelColour, GraphLeft - 30, GraphTop - 14, "against the source");
    for (double db = GraphDbStep; db < bottomDb; db += GraphDbStep)
        l.line("grid", GridColour, {{double(GraphLeft), row(db)}, {double(GraphRight), row(db)}}, true);
    for (double db = 0; db <= bottomDb; db += GraphDbStep) {
        const std::string words = shortestText(db);
        l.text("axis", LabelColour, GraphLeft - 4, row(db) - 5, words, true);
    }
    l.line("frame", FrameColour,
           {{double(GraphLeft), double(GraphTop)}, {double(GraphRight), double(GraphTop)},
            {double(GraphRight), double(GraphBottom)}, {double(GraphLeft), double(GraphBottom)},
            {double(GraphLeft), double(GraphTop)}});
    const std::string from = mhzText(first), to = mhzText(last);
    l.text("axis", LabelColour, GraphLeft, GraphBottom + 5, from);
    l.text("axis", LabelColour, GraphRight, GraphBottom + 5, to, true);
    l.text("axis", LabelColour, (GraphLeft + GraphRight) / 2 - 30, GraphBottom + 17, "frequency (MHz)");
    if (design.tuning.returnLossTarget != 0) {
        l.line("target", TargetColour, {{double(GraphLeft), row(target)}, {double(GraphRight), row(target)}});
        l.text("target", TargetColour, GraphLeft + 3, row(target) - 10, "target " + shortestText(target) + " dB");
    }
    ComplexOhms source = n ? sweep.sources.front() : ComplexOhms{};
    bool oneSource = true;
    for (const ComplexOhms& s : sweep.sources) oneSource = oneSource && s == source;
    l.text("source", TextColour, 8, GraphBottom + 35,
           oneSource ? "source " + ohmsText(source) : std::string("each design frequency's own source"));
    l.text("legend", MarkerColour, 8, GraphBottom + 47, "marked in red: the design's frequencies");

    std::vector<Point> lossPoints(n), chartPoints(n);
    std::vector<bool> lossDrawn(n), chartDrawn(n);
    for (size_t k = 0; k < n; ++k) {
        lossPoints[k] = {column(sweep.frequencies[k]), row(losses[k])};
        lossDrawn[k] = !std::isnan(losses[k]);
        chartDrawn[k] = finite(sweep.inputs[k]);
        if (chartDrawn[k]) chartPoints[k] = chartPoint(sweep.inputs[k] / design.referenceImpedance);
    }

    // The chart: its outline, resistance circles and reactance arcs traced through smithPoint.
    l.text("axis", LabelColour, ChartCentreX - ChartRadius, GraphTop - 24,
           "input impedance, normalised to ZO " + shortestText(design.referenceImpedance) + " ohm");
    auto traced = [&](auto impedanceAt) {
        std::vector<Point> points;
        for (int s = 0; s < GridSamples; ++s) {
            const double t = (s + 0.5) / GridSamples;  // 0..1, open at both ends
            points.push_back(chartPoint(impedanceAt(t)));
        }
        return points;
    };
    const double halfTurn = std::numbers::pi / 2;
    l.line("grid", GridColour, traced([&](double t) { return ComplexOhms(maths::tan(t * halfTurn), 0); }));
    for (double v : ChartValues) {
        l.line("grid", GridColour, traced([&](double t) { return ComplexOhms(v, maths::tan((2 * t - 1) * halfTurn)); }));
        for (double sign : {1.0, -1.0})
            l.line("grid", GridColour, traced([&](double t) { return ComplexOhms(maths::tan(t * halfTurn), sign * v); }));
    }
    l.line("frame", FrameColour, traced([&](double t) { return ComplexOhms(0, maths::tan((2 * t - 1) * halfTurn)); }));
    for (double v : ChartValues) {
        const Point p = chartPoint(ComplexOhms(v, 0));
        l.text("axis", GridLabelColour, p.x + 2, p.y + 2, shortestText(v));
    }

    // Only a sweep of close points traces the curves; lines between the design's own frequencies
    // would show a return loss and a path that nothing computed (the load is known at them
    // alone), so those are their marks only.
    if (sweep.traced) {
        addCurve(l, "return-loss curve", lossPoints, lossDrawn);
        addCurve(l, "smith curve", chartPoints, chartDrawn);
    }

    // The design's frequencies: a dotted line on the graph, a mark where the sweep holds them.
    for (double f : designFrequenciesAscending(design)) {
        if (f < first || f > last) continue;
        l.line("design-frequency", MarkerColour, {{column(f), double(GraphTop)}, {column(f), double(GraphBottom)}}, true);
        const auto at = std::find(sweep.frequencies.begin(), sweep.frequencies.end(), f);
        if (at == sweep.frequencies.end()) continue;
        const size_t k = size_t(at - sweep.frequencies.begin());
        if (lossDrawn[k]) l.marker("design-frequency return-loss", lossPoints[k], f);
        if (chartDrawn[k]) {
            l.marker("design-frequency smith", chartPoints[k], f);
            l.text("design-frequency smith", MarkerColour, chartPoints[k].x + 5, chartPoints[k].y + 2, mhzText(f) + " MHz");
        }
    }
    return l;
}

std::string xmlText(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

std::string colourText(int colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", vgaPalette[colour][0], vgaPalette[colour][1], vgaPalette[colour][2]);
    return text;
}

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

}  // namespace

PlotSweep designPlotSweep(const Design& design) {
    PlotSweep sweep;
    std::vector<const DesignFrequency*> own;
    for (int i = 0; i < design.frequencyCount; ++i) own.push_back(&design.frequencies[i]);
    std::stable_sort(own.begin(), own.end(), [](auto a, auto b) { return a->frequency < b->frequency; });
    std::vector<ComplexOhms> loads;
    for (const DesignFrequency* f : own) {
        sweep.frequencies.push_back(f->frequency);
        loads.push_back({f->loadResistance, f->loadReactance});
        sweep.sources.push_back({f->sourceResistance, f->sourceReactance});
    }
    sweep.inputs = inputImpedances(design, sweep.frequencies, loads);
    sweep.loadNote = "the design's load at its frequencies";
    return sweep;
}

std::string measuredPlotSweep(const Design& design, const MeasuredLoad& load, PlotSweep& sweep) {
    ComplexOhms source;
    const std::string problem = sweepSource(design, source);
    if (!problem.empty()) return problem;
    sweep.frequencies = load.frequencies;
    sweep.inputs = inputImpedances(design, load.frequencies, load.impedances);
    sweep.sources.assign(load.frequencies.size(), source);
    sweep.traced = true;
    sweep.loadNote = "load " + load.name + " (" + std::to_string(load.frequencies.size()) + " points)";
    return "";
}

std::string plotSvg(const Design& design, const std::string& title, const PlotSweep& sweep) {
    const Layout layout = plotLayout(design, title, sweep);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1280\" height=\"960\" viewBox=\"0 0 " +
                      std::to_string(ScreenWidth) + " " + std::to_string(ScreenHeight) + "\">\n";
    out += "<title>" + xmlText(title) + "</title>\n";
    out += "<rect class=\"background\" x=\"0\" y=\"0\" width=\"" + std::to_string(ScreenWidth) + "\" height=\"" +
           std::to_string(ScreenHeight) + "\" fill=\"" + colourText(BackgroundColour) + "\"/>\n";
    for (const Shape& s : layout.shapes) {
        const std::string colour = colourText(s.colour);
        const std::string role = "class=\"" + std::string(s.role) + "\"";
        switch (s.kind) {
            case ShapeKind::Polyline: {
                out += "<polyline " + role + " fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"1\"" +
                       (s.dotted ? " stroke-dasharray=\"1 3\"" : "") + " points=\"";
                for (size_t k = 0; k < s.points.size(); ++k) {
                    if (k) out += ' ';  // in steps: GCC 12 warns (-Wrestrict, wrongly) at "literal" + a temporary
                    out += number(s.points[k].x);
                    out += ',';
                    out += number(s.points[k].y);
                }
                out += "\"/>\n";
                break;
            }
            case ShapeKind::Circle:
                out += "<circle " + role + " data-mhz=\"" + s.data + "\" cx=\"" + number(s.points[0].x) + "\" cy=\"" +
                       number(s.points[0].y) + "\" r=\"" + std::to_string(MarkerRadius) + "\" fill=\"none\" stroke=\"" +
                       colour + "\"/>\n";
                break;
            case ShapeKind::Text:
                out += "<text " + role + " x=\"" + number(s.points[0].x) + "\" y=\"" + number(s.points[0].y + TextBaseline) +
                       "\"" + (s.alignRight ? " text-anchor=\"end\"" : "") +
                       " font-family=\"Liberation Sans, Helvetica, Arial, sans-serif\" font-size=\"10\" fill=\"" + colour +
                       "\">" + xmlText(s.text) + "</text>\n";
                break;
        }
    }
    return out + "</svg>\n";
}

std::string drawPlot(const Design& design, const std::string& title, const PlotSweep& sweep) {
    installBackend(std::make_unique<ScriptedBackend>(Script{}));
    useGlyphSource(tableGlyphSource());
    unregisterFonts();
    registerFonts("*.FON");
    selectFont(NoticeFont);
    clearScreen();
    const Layout layout = plotLayout(design, title, sweep);
    for (const Shape& s : layout.shapes) {
        setColour(s.colour);
        setLineStyle(s.dotted ? 0x8888 : 0xFFFF);
        const int x = truncatePixel(s.points[0].x), y = truncatePixel(s.points[0].y);
        switch (s.kind) {
            case ShapeKind::Polyline:
                for (size_t k = 1; k < s.points.size(); ++k)
                    drawLine(truncatePixel(s.points[k - 1].x), truncatePixel(s.points[k - 1].y),
                             truncatePixel(s.points[k].x), truncatePixel(s.points[k].y));
                break;
            case ShapeKind::Circle:
                drawEllipse(false, x - MarkerRadius, y - MarkerRadius, x + MarkerRadius, y + MarkerRadius);
                break;
            case ShapeKind::Text:
                drawTextAt(s.alignRight ? x - textWidth(s.text.c_str()) : x, y, s.text.c_str());
                break;
        }
    }
    setLineStyle(0xFFFF);
    return "";
}
