// How each element kind moves a normalised impedance, and the reflection-coefficient helpers
// the line models are built on. All pure functions; angles in degrees, frequencies in MHz,
// impedances normalised to the chart reference unless the name says ohms.
#pragma once

#include <cstdint>

#include "model/Circuit.h"

constexpr double NearZero = 1e-30;         // stands in for an exact zero before a division
constexpr double OpenCircuitValue = 1e30;  // resistance and reactance of an open circuit

struct Reflection {
    double magnitude;
    double angle;  // degrees, in (-360, 360), not reduced
};

struct NormalisedImpedance {
    double resistance;
    double reactance;
};

// A node reached through a line: the new impedance and where the constant-reflection circle
// of that line meets the real axis (low and high side), all normalised to the chart reference.
struct LineResult {
    double resistance;
    double reactance;
    double circleMinR;
    double circleMaxR;
};

// The normalised reactance and susceptance of a lumped element or a stub (be = -1 / xe).
struct ElementImmittance {
    double reactance;
    double susceptance;
};

double inductiveReactance(double inductance, double frequency);    // ohms; 1e-30 for L = 0
double capacitiveReactance(double capacitance, double frequency);  // ohms; -1e30 for C = 0
double guardedMagnitude(double a, double b);

Reflection impedanceToReflection(double r, double x);
NormalisedImpedance reflectionToImpedance(double magnitude, double angle);

// A lossless line of impedance lineOhms that turns the reflection coefficient by rotation degrees.
LineResult rotateOnLine(double r0, double x0, double lineOhms, double rotation, double reference);

// CAP, SLC, IND, PLC, TX OPEN and TX SHRT at frequency f; other kinds give (0, 0).
ElementImmittance elementImmittance(const Element& element, double frequency, double reference);

// The parallel form of a series R + jX, in the units given (the entry table gives ohms), as the
// impedance table shows it. The usual series-to-parallel conversion, with Q = X / R:
// Rp = R (1 + Q^2), Xp = X (1 + 1 / Q^2); the reactance is answered with its sign turned, -Xp.
// A reactance of 0 gives ParallelOpenReactance.
constexpr double ParallelOpenReactance = 999999.0;  // "open": no parallel reactance
struct ParallelForm {
    double resistance;
    double reactance;
};
ParallelForm parallelForm(double resistance, double reactance);

enum class Placement { Series, Shunt, None };
Placement placementOf(uint16_t kindFlags);
NormalisedImpedance placeSeries(double r0, double x0, double reactance);
NormalisedImpedance placeShunt(double r0, double x0, double susceptance);

// The series line (TX LINE) applied to the load-side impedance.
LineResult transmissionLine(const Element& line, double r0, double x0, double frequency, double reference);

// A line section loaded with one capacitor (second == nullptr) or with the capacitors of a pair;
// the section's impedance, length and reference frequency are those of `first`.
LineResult distributedCapacitor(const Element& first, const Element* second, double r0, double x0,
                                double frequency, double reference);

// How far the tuning steps move an element's values: F, H, ohms, wavelengths. The least
// capacitance is NearZero, not 0: the models divide by it.
struct ValueRange {
    double least, greatest;
};
constexpr ValueRange CapacitanceRange{NearZero, 9.99999e-9};
constexpr ValueRange InductanceRange{0, 9.999999e-7};
constexpr ValueRange LineImpedanceRange{0.01, 9999.99};
constexpr ValueRange ElectricalLengthRange{0, 999.9999};
