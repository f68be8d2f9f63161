// The tuning screen's colour roles, in one place for its layout, its readouts and its graph
// (the chart's own roles are in chart/Overlays.cpp), and the pitch its numbers are aligned at.
#pragma once

#include "ui/Theme.h"

// Panels and buttons.
constexpr int PanelBorder = Red;
constexpr int PanelFace = LightGrey;
constexpr int ButtonBorder = PanelBorder;  // the UPDATE button is drawn as one of the panels
constexpr int ButtonBackground = Black;    // the STEP / CONT button, under its word
constexpr int ArrowOutline = Blue;
constexpr int ArrowFill = LightCyan;

// Text and marks on the panels.
constexpr int CaptionColour = Blue;
constexpr int ReadoutText = Blue;
constexpr int MarkerRed = Red;  // the step markers
constexpr int ShownNodeColour = White;

// The return-loss graph.
constexpr int GraphFrameColour = LightBlue;
constexpr int GraphBackground = Black;
constexpr int AxisLabelColour = LightCyan;
constexpr int TargetLineColour = Yellow;

