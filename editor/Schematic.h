// The ladder as a schematic in the lower half of the editor screen: one symbol per element with
// its values beside it in the mini-font, and the board's parameters in the lower right corner.
// Drawing an element again with every colour 0 erases it.
#pragma once

#include <cstdint>

// Element colours: 12, 13 and 11 while the editor draws, all 0 while it erases.
extern int inductorColour;   // coils and inductance labels
extern int capacitorColour;  // capacitor plates and capacitance labels
extern int lineColour;       // line boxes, line labels and the board labels

// Draws element i's symbol (drawing index 0..24) for the pen (x, y), then its labels from the
// element's current values. Leaves the pen (current position) and the current colour alone.
void drawSchematicElement(int drawingIndex, int x, int y, int i);

// Er, H and T of the board, in lineColour.
void drawBoardLabels();

// The schematic's symbol pieces, each at a point: capacitors in capacitorColour, coils in
// inductorColour (both restore the current colour), ground marks in the current colour.
void drawCapH(int px, int py);
void drawCapDown(int px, int py);
void drawCapUp(int px, int py);
void drawCoilH(int px, int py);
void drawCoilV(int px, int py);
void drawGroundDown(int px, int py);
void drawGroundUp(int px, int py);

// Value labels of element i with their text's top left at (x, y).
void labelInductance(int x, int y, int i);
void labelCapacitance(int x, int y, int i);
void labelLineImpedance(int x, int y, int i);
void labelElectricalLength(int x, int y, int i);
void labelReferenceFrequency(int x, int y, int i);
void labelStripWidth(int x, int y, int i);
void labelPhysicalLength(int x, int y, int i);
