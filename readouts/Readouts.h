// The tuning screen: its fixed layout, the value readouts, the step markers and buttons, the
// node table and the return-loss graph.
//
// Every readout paints its box in the panel's light grey (the step button: black first) and
// then writes its text in blue in the mini-font, so it can be called again at any time. Numbers
// are right-aligned at 5 pixels a character. Readouts show only elements 1..elementCount,
// nodes 0..elementCount and frequencies 0..frequencyCount - 1; asked for anything else they
// paint their boxes and nothing more.
#pragma once

#include <cstdint>

// Enters the graphics mode (a black screen) and draws borders, faces, captions, the graph's
// frame with its axis labels, and the eight arrow pairs (readouts/MainLayout.h).
void drawMainLayout();

void showCapacitance(double farads);      // in pF, 2 decimals
void showLineImpedance(double ohms);      // 2 decimals
void showInductance(double henries);      // in nH, 4 decimals
void showLineLength(double wavelengths);  // 4 decimals
void showReferenceImpedance();            // circuit.referenceImpedance, 1 decimal
void showFrequency(int frequencyIndex);   // MHz, 0 decimals
void showConnectNodes(int flag);          // "Y" or "N"
void showConnectFreqs(int flag);
void showLastNodeOnly(int flag);
// Placement and kind words and both value fields with their labels; the markers are erased.
void showElement(int element);
// The node's number, then a white cross on the chart at each of its samples; leaves colour 15
// (white) current.
void showNode(int node);
// The node's series resistance and reactance in ohms at every frequency.
void showNodeTable(int node);

// A red underline below the digit centred at x, after erasing the value's underline row;
// they leave colour 4 (red) current.
void markFirstStep(int x);
void markSecondStep(int x);
void markZoStep(int x);
void markQStep(int x);
void markRlStep(int x);

void drawUpdateButton();
void showStepMode(int continuous);  // "STEP" for 0, "CONT" otherwise

// Curves drawn since the graph was last cleared; 0: clear before the next one.
extern uint8_t graphCycle;
// The next curve of the eight-colour history (readouts/ReturnLossGraph.h) and the target line
// at `target` dB (0 or negative).
void drawReturnLossGraph(double target);
