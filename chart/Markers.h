// The two small crosses that mark points on the Smith chart.
#pragma once

// A 5x5 cross in the current colour.
void drawCrossMarker(int x, int y);
// Erases a 5x5 cross in black, then draws a 3x3 cross in the current colour; the current
// colour is unchanged afterwards.
void drawSmallMarker(int x, int y);
