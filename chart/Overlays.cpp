// Placeholders with their final signatures: the traces and overlays come with the next
// round of work.
#include "chart/Overlays.h"

void drawTraces(int, int, int, int) {}
void drawQOverlay(double) {}
void drawReturnLossOverlay(double, int) {}
void drawReturnLossCircle(double, int) {}
