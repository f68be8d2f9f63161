// Microstrip lines on the circuit's one board (Hammerstad and Jensen, with their thickness
// correction): strip width <-> characteristic impedance, physical <-> electrical length.
#pragma once

#include "model/Circuit.h"

double microstripShapeFactor(double u);

// One strip of width W (mils) on the board. Not finite (NaN or infinite) when the model has no
// answer for it: a width or height of 0, or values beyond its reach.
struct MicrostripLine {
    double impedance;  // ohm
    double effectivePermittivity;
    double inverseVelocity;  // s/cm
};
MicrostripLine microstripLine(double width, const BoardParameters& board);

// From the slot's stripWidth and the board: lineImpedance and inverseVelocity.
void analyseMicrostrip(int slot);

// From the slot's lineImpedance (the target), electricalLength and referenceFrequency: the
// stripWidth that gives that impedance, the impedance and inverseVelocity it gives, and the
// physicalLength. False when no width within the step limits reaches the target (physicalLength
// is then unchanged, and the caller shows the out-of-range message). passes, when given,
// receives the count of passes of the search.
bool synthesiseMicrostrip(int slot, int* passes = nullptr);
