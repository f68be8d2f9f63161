// The tuning screen's state, owned by the main loop for the whole run.
#pragma once

#include <cstdint>

#include "design/Design.h"

// Step sizes by digit index: a step index names a decimal digit of a value.
constexpr double StepSizes[8] = {1000, 100, 10, 1, 0.1, 0.01, 0.001, 0.0001};

// x of the centre of each digit of a value's readout, indexed like StepSizes.
constexpr int16_t firstMarkerX[8] = {87, 92, 97, 102, 110, 115, 120, 125};
constexpr int16_t secondMarkerX[8] = {152, 157, 162, 167, 175, 180, 185, 190};
constexpr int16_t zoMarkerX[8] = {407, 412, 417, 422, 430, 435, 440, 445};
constexpr int16_t qMarkerX[8] = {220, 225, 230, 235, 242, 247, 252, 257};
constexpr int16_t rlMarkerX[8] = {135, 142, 147, 152, 160, 165, 170, 175};

// The fields a design keeps (DesignTuning: selection, step digits, overlays, switches), then
// what follows from them or lasts only for the run.
struct MainScreenState : DesignTuning {
    double firstStep = StepSizes[3];
    double secondStep = StepSizes[5];
    double zoStep = StepSizes[2];
    double qStep = StepSizes[3];
    double rlStep = StepSizes[3];
    int16_t printerReady = 0;  // 0x10 once the printer answered selected
    int16_t quitRequested = 0;
    int16_t chordSeen = 0;     // 3 when both buttons were down during a release wait
    int16_t skipEntryScreen = 0;
    char seriesWord[8] = {};
    char shuntWord[7] = {};
};
