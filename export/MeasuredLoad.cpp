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

// The loaded input's impedances, or why one point has none.
std::string loadedInputs(const Design& design, const MeasuredLoad& load, std::vector<ComplexOhms>& inputs) {
    inputs = inputImpedances(design, load.frequencies, load.impedances);
    for (size_t k = 0; k < inputs.size(); ++k)
        if (!finite(inputs[k]))
            return "at " + shortestText(load.frequencies[k]) +
                   " MHz the network ended in the measured load has no finite input impedance";
    return "";
}

}  // namespace

std::string loadedTable(const Design& design, const std::string& title, const MeasuredLoad& load, bool json,
                        std::string& problem) {
    ComplexOhms source;
    problem = sweepSource(design, source);
    if (!problem.empty()) return "";
    std::vector<ComplexOhms> inputs;
    problem = loadedInputs(design, load, inputs);
    if (!problem.empty()) return "";
    // The text is made in one piece of about its size: a string grown by doubling would at one
    // moment hold its old and its new copy, three times the rows' size.
    constexpr size_t CsvRowBytes = 128, JsonRowBytes = 256;  // seven numbers of up to 17 digits, names
    std::string out;
    out.reserve(inputs.size() * (json ? JsonRowBytes : CsvRowBytes) + 512);
    if (json)
        out += "{\n  \"design\": " + jsonString(title) + ",\n  \"load\": " + jsonString(load.name) + ",\n  \"sourceR_ohm\": " +
              shortestText(source.real()) + ",\n  \"sourceX_ohm\": " + shortestText(source.imag()) + ",\n  \"points\": [\n";
    else
        out += "frequency_MHz,R_ohm,X_ohm,reflection_magnitude,reflection_angle_deg,VSWR,return_loss_dB\n";
    for (size_t k = 0; k < inputs.size(); ++k) {
        const ComplexOhms g = sourceReflection(inputs[k], source);
        const double magnitude = maths::abs(g);
        const double angle = magnitude == 0 ? 0.0 : maths::arg(g) * 180 / std::numbers::pi;
        const double loss = -20 * maths::log10(magnitude);  // a perfect match: inf
        const bool standing = magnitude < 1;  // VSWR exists only below total reflection
        const double vswr = (1 + magnitude) / (1 - magnitude);
        const std::string lossText = std::isfinite(loss) ? shortestText(loss) : (json ? "null" : "inf");
        const std::string vswrText = standing ? shortestText(vswr) : (json ? "null" : "");
        if (json)
            out += "    {\"frequency_MHz\": " + shortestText(load.frequencies[k]) + ", \"R_ohm\": " +
                   shortestText(inputs[k].real()) + ", \"X_ohm\": " + shortestText(inputs[k].imag()) +
                   ", \"reflection_magnitude\": " + shortestText(magnitude) + ", \"reflection_angle_deg\": " +
                   shortestText(angle) + ", \"VSWR\": " + vswrText + ", \"return_loss_dB\": " + lossText + "}" +
                   (k + 1 < inputs.size() ? "," : "") + "\n";
        else
            out += shortestText(load.frequencies[k]) + "," + shortestText(inputs[k].real()) + "," +
                   shortestText(inputs[k].imag()) + "," + shortestText(magnitude) + "," + shortestText(angle) + "," +
                   vswrText + "," + lossText + "\n";
    }
    if (json) out += "  ]\n}\n";
    return out;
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
    return out + touchstoneEnd(form);
}

std::string loadedTouchstone(const Design& design, const std::string& title, const MeasuredLoad& load,
                             double reference, std::string& problem) {
    return loadedTouchstone(design, title, load, TouchstoneForm{.reference = reference}, problem);
}
