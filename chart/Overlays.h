// What the chart shows over its grid: node traces, element arcs, the Q arcs and the
// return-loss circle.
#pragma once

void drawTraces(int connectNodes, int connectFreqs, int lastNodeOnly, int frequencyIndex);
void drawQOverlay(double qValue);
void drawReturnLossOverlay(double returnLossTarget, int frequencyIndex);
void drawReturnLossCircle(double returnLossTarget, int frequencyIndex);
