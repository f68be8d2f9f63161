// A Touchstone network turned into a library device: the input and output impedances at up to
// 11 frequencies, each port seen with the other terminated in its own reference.
#pragma once

#include <string>
#include <vector>

#include "library/Touchstone.h"
#include "model/DeviceData.h"

// Z = Zref (1 + S) / (1 - S), the port's impedance from its reflection: the inverse of
// S = (Z - Zref) / (Z + Zref), the reflection of a load Z on a line of impedance Zref. False when
// S = 1 (an open circuit: no finite impedance).
bool impedanceOfReflection(Complex s, double reference, Complex& z);

struct ImportedDevice {
    std::vector<DevicePoint> points;  // as they will be stored: single-precision values
    bool interpolated = false;        // some point lies between two of the file's
    std::string note;                 // which frequencies were taken, for the user
    std::string error;                // empty on success
};

// `wanted`: the frequencies in MHz to take, each within the file's range; none: the whole file
// when it has at most 11 points above 0 Hz, otherwise 11 of them spread evenly by position.
ImportedDevice importNetwork(const TouchstoneNetwork& network, const std::vector<double>& wanted);

// "100", "2.5": a frequency as it prints, without trailing zeros.
std::string megahertzText(double frequency);
