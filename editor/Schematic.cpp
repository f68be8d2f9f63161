// Placeholders with their final signatures.
#include "editor/Schematic.h"

int inductorColour = 12;
int capacitorColour = 13;
int lineColour = 11;

void drawSchematicElement(int, int, int, int) {}
void drawBoardLabels() {}
void drawCapH(int, int) {}
void drawCapDown(int, int) {}
void drawCapUp(int, int) {}
void drawCoilH(int, int) {}
void drawCoilV(int, int) {}
void drawGroundDown(int, int) {}
void drawGroundUp(int, int) {}
void labelInductance(int, int, int) {}
void labelCapacitance(int, int, int) {}
void labelLineImpedance(int, int, int) {}
void labelElectricalLength(int, int, int) {}
void labelReferenceFrequency(int, int, int) {}
void labelStripWidth(int, int, int) {}
void labelPhysicalLength(int, int, int) {}
