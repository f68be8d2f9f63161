// Placeholders with their final signatures: the tuning screen's readouts come with the
// next round of work. Until then the loop runs end to end on a blank tuning screen.
#include "readouts/Readouts.h"

#include "platform/Graphics.h"

uint8_t graphCycle = 0;

void drawMainLayout() { setGraphicsMode(); }

void showCapacitance(double) {}
void showLineImpedance(double) {}
void showInductance(double) {}
void showLineLength(double) {}
void showReferenceImpedance() {}
void showFrequency(int) {}
void showConnectNodes(int) {}
void showConnectFreqs(int) {}
void showLastNodeOnly(int) {}
void showElement(int) {}
void showNode(int) {}
void showNodeTable(int) {}

void markFirstStep(int) {}
void markSecondStep(int) {}
void markZoStep(int) {}
void markQStep(int) {}
void markRlStep(int) {}

void drawUpdateButton() {}
void showStepMode(int) {}

void drawReturnLossGraph(double) { ++graphCycle; }
