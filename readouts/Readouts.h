// The tuning screen: its fixed layout, the value readouts, the step markers and buttons, the
// node table and the return-loss graph.
#pragma once

#include <cstdint>

void drawMainLayout();

void showCapacitance(double farads);
void showLineImpedance(double ohms);
void showInductance(double henries);
void showLineLength(double wavelengths);
void showReferenceImpedance();
void showFrequency(int frequencyIndex);
void showConnectNodes(int flag);
void showConnectFreqs(int flag);
void showLastNodeOnly(int flag);
void showElement(int element);
void showNode(int node);
void showNodeTable(int node);

void markFirstStep(int x);
void markSecondStep(int x);
void markZoStep(int x);
void markQStep(int x);
void markRlStep(int x);

void drawUpdateButton();
void showStepMode(int continuous);

// Curves drawn since the graph was last cleared; 0: clear before the next one.
extern uint8_t graphCycle;
void drawReturnLossGraph(double target);
