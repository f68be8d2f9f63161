// A design: everything of a session worth keeping, in the units the user entered it in. The
// design file (DesignFormat.h) holds one; the session (app/) takes it from and puts it into the
// global Circuit and the tuning screen's state.
#pragma once

#include <cstdint>

#include "model/Circuit.h"

// One analysis frequency with its terminations, in ohms as entered: the source is not
// conjugated.
struct DesignFrequency {
    double frequency = 0.0;  // MHz
    double loadResistance = 0.0;
    double loadReactance = 0.0;
    double sourceResistance = 0.0;
    double sourceReactance = 0.0;
};

// The tuning screen's state worth keeping across runs: selection, step digits, overlays,
// switches. The step sizes follow from the digits. The tuning screen's own state
// (app/MainScreenState.h) begins with these fields.
// How far each value's step digit may move (indices of the step sizes 1000 .. 0.0001).
struct StepDigitRange {
    int16_t least, greatest;
};
constexpr StepDigitRange FirstDigitRange{0, 5};
constexpr StepDigitRange SecondDigitRange{1, 7};
constexpr StepDigitRange ZoDigitRange{1, 4};
constexpr StepDigitRange QDigitRange{2, 4};
constexpr StepDigitRange RlDigitRange{2, 4};

struct DesignTuning {
    int16_t selectedElement = 1;
    int16_t selectedNode = 0;
    int16_t frequencyIndex = 0;
    double qValue = 0.0;
    double returnLossTarget = -20.0;  // dB
    int16_t connectNodes = 1;
    int16_t connectFreqs = 0;
    int16_t lastNodeOnly = 0;
    int16_t continuousStep = 0;  // 0 STEP, 1 CONT
    int16_t firstStepDigit = 3;
    int16_t secondStepDigit = 5;
    int16_t zoStepDigit = 2;
    int16_t qStepDigit = 3;
    int16_t rlStepDigit = 3;
};

struct Design {
    int frequencyCount = 0;
    DesignFrequency frequencies[MaxFrequencies] = {};
    double referenceImpedance = 10.0;  // ZO, ohm
    int elementCount = 0;
    Element elements[MaxElements + 1] = {};  // slots 1..elementCount, as in the Circuit
    BoardParameters board;
    DesignTuning tuning;
};
