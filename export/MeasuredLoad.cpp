// The design's network ended in a measured load at every point of its Touchstone file: the input
// impedance, its reflection against the source and the return loss, as a table or a one-port
// Touchstone file. Nothing is invented between the file's points.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

#include "design/DesignCircuit.h"
#include "export/Common.h"
#include "export/MeasuredLoad.h"
#include "export/Touchstone.h"
#include "library/DeviceImport.h"
#include "library/Touchstone.h"
#include "maths/Maths.h"
#include "model/AbcdCascade.h"

// ---------------------------------------------------------------------------------------------
// The network ended in the load

std::vector<ComplexOhms> inputImpedances(const Design& design, const std::vector<double>& frequencies,
                                         const std::vector<ComplexOhms>& loads) {
    std::vector<ComplexOhms> inputs(frequencies.size());
    for (size_t k = 0; k < frequencies.size(); ++k) {
        // Each section turns the impedance at its load end into Zin = (A Z + B) / (C Z + D).
        ComplexOhms z = loads[k];
        for (int j = 1; j <= design.elementCount; ++j) {
            const bool pair = startsPair(design, j);
            const textbook::Abcd m =
                textbook::elementMatrix(design.elements[j], pair ? &design.elements[j + 1] : nullptr, frequencies[k]);
            z = textbook::through(m, z);
            if (pair) ++j;
        }
        inputs[k] = z;
    }
    return inputs;
}

ComplexOhms sourceReflection(ComplexOhms input, ComplexOhms source) {
    return (input - std::conj(source)) / (input + source);
}

namespace {

bool finite(ComplexOhms z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); }

}  // namespace

std::string loadedInputs(const Design& design, const MeasuredLoad& load, std::vector<ComplexOhms>& inputs) {
    inputs = inputImpedances(design, load.frequencies, load.impedances);
    for (size_t k = 0; k < inputs.size(); ++k)
        if (!finite(inputs[k]))
            return "at " + shortestText(load.frequencies[k]) +
                   " MHz the network ended in the measured load has no finite input impedance";
    return "";
}

std::string loadedTouchstone(const Design& design, const std::string& title, const MeasuredLoad& load,
                             const TouchstoneForm& form, std::string& problem) {
    std::vector<ComplexOhms> inputs;
    problem = loadedInputs(design, load, inputs);
    if (!problem.empty()) return "";
    const double reference = form.reference;
    std::string out;
    out.reserve(inputs.size() * 64 + 256);
    const std::string comments =
        "! " + title + ": the input of zmatch's matching network ended in the measured load " + load.name + "\n" +
        "! port 1: the source end; S11 against " + shortestText(reference) + " ohm; the design's ZO is " +
        shortestText(design.referenceImpedance) + " ohm\n";
    out += touchstoneHeader(comments, 1, inputs.size(), form);
    for (size_t k = 0; k < inputs.size(); ++k) {
        // S11 = (Z - R) / (Z + R) against the real reference R.
        const ComplexOhms s = (inputs[k] - reference) / (inputs[k] + reference);
        if (!finite(s)) {
            problem = "at " + shortestText(load.frequencies[k]) + " MHz S11 is not finite: nothing is written";
            return "";
        }
        if (!addTouchstonePoint(out, load.frequencies[k], {&s, 1}, form, problem)) return "";
    }
    out += touchstoneEnd(form);
    return out;
}

std::string loadedTouchstone(const Design& design, const std::string& title, const MeasuredLoad& load,
                             double reference, std::string& problem) {
    return loadedTouchstone(design, title, load, TouchstoneForm{.reference = reference}, problem);
}
