/*
 * Builds candidate ladders the way the editor does: each palette entry takes the form appendedForm
 * gives it after the element before. A lumped ladder then takes its capacitor or inductor values,
 * clamped to the editor's ranges.
 */
#include "synth/Ladders.h"

#include <algorithm>

#include "model/ElementModels.h"
#include "model/AppendRules.h"
#include "model/ElementModels.h"

bool inLineFamily(uint16_t kindFlags) { return (kindFlags & LineFamily) != 0; }

// The editor keeps a capacitor as an L-C pair with no inductance and an inductor with the least
// capacitance.
std::vector<Element> editorLadder(const std::vector<int>& entries, double lineFrequency) {
    std::vector<Element> ladder;
    ladder.reserve(entries.size());
    for (int entry : entries) {
        // The form depends on the previous element, so entries must be appended in order from the
        // load; the first one has no previous element.
        const AppendedForm form = appendedForm(entry, ladder.empty() ? nullptr : &ladder.back());
        Element e{};
        e.kindFlags = form.kindFlags;
        e.schematicX = form.schematicX;
        e.schematicY = form.schematicY;
        if (elementKind(e.kindFlags) == Ind) e.capacitance = NearZero;
        // Only stubs and lines are given lineFrequency; lumpedLadder passes 0.
        if (inLineFamily(e.kindFlags)) e.referenceFrequency = lineFrequency;
        ladder.push_back(e);
    }
    return ladder;
}

void setValue(Element& e, double value) {
    // Any kind other than Cap takes its value as an inductance.
    if (elementKind(e.kindFlags) == Cap)
        e.capacitance = std::clamp(value, CapacitanceRange.least, CapacitanceRange.greatest);
    else
        e.inductance = std::clamp(value, InductanceRange.least, InductanceRange.greatest);
}

std::vector<Element> lumpedLadder(const std::vector<Placed>& placed) {
    std::vector<int> entries;
    for (const Placed& p : placed) entries.push_back(p.entry);
    std::vector<Element> ladder = editorLadder(entries, 0);
    for (size_t k = 0; k < placed.size(); ++k) setValue(ladder[k], placed[k].value);
    return ladder;
}
