/*
 * Parses a tolerance option into capacitance and inductance fractions, and finds the worst return
 * loss a ladder keeps when each toleranced value sits at its low or high end. parseTolerance takes
 * either one percentage for both kinds or a comma list with at most one C item and one L item.
 * cornerReturnLoss works on a copy of the ladder and keeps a pointer into that copy for each value
 * it swings. It scores a corner by writing nominal × (1 ± fraction) through those pointers and
 * then calling ladderReturnLoss. With up to MostCornerValues values it tries every corner; with
 * more, it runs a one-flip-at-a-time descent.
 */
#include "synth/Tolerance.h"


#include "model/ShortestReal.h"
#include <algorithm>
#include <cstdint>

namespace {

// "N" or "N%", N from 0 to 50, as a fraction.
bool parsePercent(std::string_view text, double& fraction) {
    // Only one trailing '%' is stripped, so "5%" and "5" reach wholeNumber as the same text.
    if (!text.empty() && text.back() == '%') text.remove_suffix(1);
    const std::optional<double> number = wholeNumber(text);
    if (!number) return false;
    const double percent = *number;
    // Written negated so that NaN fails too; "50" gives 0.5, while "51" is refused.
    if (!(percent >= 0 && percent <= GreatestTolerance * 100)) return false;
    fraction = percent / 100;
    return true;
}

}  // namespace

std::string parseTolerance(const std::string& text, Tolerance& t) {
    const std::string bad = "--tolerance: '" + text + "' is not a percentage from 0 to 50 (2%), or one per kind (C5%,L2%)";
    // Resets both kinds first, so a kind left out of a per-kind list keeps zero tolerance.
    t = Tolerance{};
    if (!text.empty() && (text[0] == 'C' || text[0] == 'c' || text[0] == 'L' || text[0] == 'l')) {
        bool seen[2] = {false, false};
        size_t start = 0;
        // Uses <= so that a trailing comma yields an empty last item, which is refused. For
        // "C5%,L2%" the items are "C5%" (start 0, comma 3) and then "L2%" (start 4, the missing
        // comma clamped to 7). Start then becomes 8 and the loop ends.
        while (start <= text.size()) {
            const size_t comma = std::min(text.find(',', start), text.size());
            const std::string_view item = std::string_view(text).substr(start, comma - start);
            if (item.empty()) return bad;
            const bool capacitor = item[0] == 'C' || item[0] == 'c';
            if (!capacitor && item[0] != 'L' && item[0] != 'l') return bad;
            // Indexed by the bool: slot 1 is capacitance and slot 0 is inductance, so "C1,C2" is
            // refused as a repeat.
            if (seen[capacitor]) return bad;
            seen[capacitor] = true;
            if (!parsePercent(item.substr(1), capacitor ? t.capacitance : t.inductance)) return bad;
            start = comma + 1;
        }
        return "";
    }
    // Text that does not begin with a kind letter is one percentage that applies to both kinds.
    if (!parsePercent(text, t.capacitance)) return bad;
    t.inductance = t.capacitance;
    return "";
}

double cornerReturnLoss(const MatchProblem& p, const std::vector<Element>& ladder, const Tolerance& t) {
    struct Value {
        double* value;
        double nominal, fraction;
    };
    // The pointers in values point into this copy's elements, so corner must not grow after this
    // point; the caller's ladder is never written.
    std::vector<Element> corner = ladder;
    std::vector<Value> values;
    for (Element& e : corner) {
        const ElementKind kind = elementKind(e.kindFlags);
        // Slc and Plc swing both values, DistCap swings only its capacitance, and a kind with zero
        // tolerance adds nothing.
        if ((kind == Cap || kind == Slc || kind == Plc || kind == DistCap) && t.capacitance > 0)
            values.push_back({&e.capacitance, e.capacitance, t.capacitance});
        if ((kind == Ind || kind == Slc || kind == Plc) && t.inductance > 0)
            values.push_back({&e.inductance, e.inductance, t.inductance});
    }
    // Bit k of highs puts value k at its high end. With two values, highs = 2 puts value 0 low and
    // value 1 high.
    auto at = [&](uint32_t highs) {
        for (size_t k = 0; k < values.size(); ++k)
            *values[k].value = values[k].nominal * (1 + ((highs >> k & 1) ? values[k].fraction : -values[k].fraction));
        return ladderReturnLoss(p, corner.data(), int(corner.size()));
    };
    if (values.empty()) return ladderReturnLoss(p, corner.data(), int(corner.size()));
    if (int(values.size()) <= MostCornerValues) {
        // A lower return loss is the worse one here, so the minimum is kept. With 12 values this
        // tries 4096 corners.
        double worst = MaxReturnLoss;
        for (uint32_t highs = 0; highs < (1u << values.size()); ++highs) worst = std::min(worst, at(highs));
        return worst;
    }
    // Too many corners: from every value low, flip one value at a time while that lowers the worst.
    std::vector<bool> high(values.size(), false);
    auto score = [&] {
        for (size_t k = 0; k < values.size(); ++k)
            *values[k].value = values[k].nominal * (1 + (high[k] ? values[k].fraction : -values[k].fraction));
        return ladderReturnLoss(p, corner.data(), int(corner.size()));
    };
    // The descent starts with every value at its low end.
    double worst = score();
    for (bool lowered = true; lowered;) {
        lowered = false;
        for (size_t k = 0; k < values.size(); ++k) {
            high[k] = !high[k];
            const double s = score();
            // The 1e-9 margin stops a flip that moves the score only by rounding from counting as
            // a drop, so the loop can end.
            if (s < worst - 1e-9) {
                worst = s;
                lowered = true;
            } else {
                high[k] = !high[k];
            }
        }
    }
    // This is a corner that no single flip can lower, which may lie above the true worst corner.
    return worst;
}
