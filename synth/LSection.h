// The L-networks in closed form: the two elements that take a load exactly to a target
// impedance at one frequency. The L-section solutions of Pozar, Microwave Engineering, 4th ed.,
// section 5.1 (eqs. 5.3 and 5.6), generalised from a real Z0 to a complex target.
#pragma once

#include <vector>

#include "synth/Ladders.h"

// The part that gives a normalised series reactance x or shunt susceptance b at ω (rad/s):
//     series: L = x Z0 / ω for x ≥ 0, C = −1 / (ω Z0 x) otherwise
//     shunt:  C = b / (ω Z0) for b > 0 (b = 0: open), L = −Z0 / (ω b) otherwise
Placed seriesElement(double x, double w, double reference);
Placed shuntElement(double b, double w, double reference);

struct LSolution {
    Placed first, second;  // from the load
};

// The L-networks that take load z = r + jx to exactly t = rt + jxt (both normalised to
// `reference`) at ω: shunt then series, and series then shunt, each with its two solutions where
// the load lies where that form reaches (none where it does not, one where both meet).
std::vector<LSolution> closedFormL(double r, double x, double rt, double xt, double w, double reference);
