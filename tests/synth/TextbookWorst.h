// The worst return loss of a ladder over a design's frequencies by the textbook cascade of ABCD
// matrices, for the synthesis tests to judge the tool's figures by: the power-wave reflection
// between the source and the network's input, held to MaxReturnLoss as the table is.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "design/Design.h"
#include "model/AbcdCascade.h"
#include "synth/Objective.h"

inline double textbookWorst(const Design& d, const std::vector<Element>& ladder) {
    double worst = MaxReturnLoss;
    for (int i = 0; i < d.frequencyCount; ++i) {
        const DesignFrequency& f = d.frequencies[i];
        textbook::Abcd m{1, 0, 0, 1};
        for (const Element& e : ladder) m = textbook::elementMatrix(e, nullptr, f.frequency) * m;
        const textbook::Complex zin = textbook::through(m, {f.loadResistance, f.loadReactance});
        const textbook::Complex zs(f.sourceResistance, f.sourceReactance);
        worst = std::min(worst, -20 * std::log10(std::abs((zin - std::conj(zs)) / (zin + zs))));
    }
    return worst;
}
