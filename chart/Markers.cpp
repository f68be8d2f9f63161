// Placeholders with their final signatures.
#include "chart/Markers.h"

void drawCrossMarker(int, int) {}
void drawSmallMarker(int, int) {}
