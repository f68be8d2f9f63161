/*
 * Picks what a palette choice appends from a fixed table of 25 rules, each pairing a palette entry
 * and a condition on the element before with the kindFlags, drawing and pen move to use.
 * appendRuleFor scans the table for the first rule whose entry matches and whose condition holds
 * for the previous kindFlags. appendedForm turns that rule into the new element's form, anchoring
 * it at the previous element's schematic position, or at the pen's start for the first element.
 */
#include "model/AppendRules.h"

#include <iterator>

namespace {

// Each condition holds when the helper's answer for `before` equals the very form that condition's
// rules append. For example, the NoShunt rules append ShuntBelow, and NoShunt holds when
// nextShuntBit(before) gives ShuntBelow. So for a given entry, the helper's answer alone selects
// the rule.
bool previousMatches(Previous p, uint16_t before) {
    switch (p) {
        case Previous::Any: return true;
        case Previous::NoShunt: return nextShuntBit(before) == ShuntBelow;
        case Previous::ShuntBelowOrShifted: return nextShuntBit(before) == ShuntAbove;
        case Previous::ShuntAbove: return nextShuntBit(before) == ShuntBelowShifted;
        case Previous::SingleDistCap: return nextDistCapFlags(before) == DistCapSecond;
        case Previous::NotSingleDistCap: return nextDistCapFlags(before) == DistCapFirst;
    }
    // Reached only for a Previous value outside the listed enumerators, which then matches no
    // rule.
    return false;
}

}  // namespace

// clang-format off
const AppendRule AppendRules[25] = {
    // "1" series CAP
    {0,  Previous::Any,                 -74, Series | Cap,                            0},
    // "2" shunt CAP
    {1,  Previous::NoShunt,               0, ShuntBelow | Cap,                        1},
    {1,  Previous::ShuntBelowOrShifted,   0, ShuntAbove | Cap,                        2},
    {1,  Previous::ShuntAbove,          -52, ShuntBelowShifted | Cap,                 3},
    // "3" series IND
    {2,  Previous::Any,                 -74, Series | Ind,                            8},
    // "4" shunt IND
    {3,  Previous::NoShunt,               0, ShuntBelow | Ind,                        9},
    {3,  Previous::ShuntBelowOrShifted,   0, ShuntAbove | Ind,                       10},
    {3,  Previous::ShuntAbove,          -52, ShuntBelowShifted | Ind,                11},
    // "5" series SLC
    {4,  Previous::Any,                 -90, Series | Slc,                            4},
    // "6" shunt SLC
    {5,  Previous::NoShunt,               0, ShuntBelow | Slc,                        5},
    {5,  Previous::ShuntBelowOrShifted,   0, ShuntAbove | Slc,                        6},
    {5,  Previous::ShuntAbove,          -52, ShuntBelowShifted | Slc,                 7},
    // "7" series PLC
    {6,  Previous::Any,                 -74, Series | Plc,                           12},
    // "8" shunt PLC
    {7,  Previous::NoShunt,             -10, ShuntBelow | Plc,                       13},
    {7,  Previous::ShuntBelowOrShifted,   0, ShuntAbove | Plc,                       14},
    {7,  Previous::ShuntAbove,          -52, ShuntBelowShifted | Plc,                15},
    // "9" TX OPEN
    {8,  Previous::NoShunt,             -10, LineFamily | ShuntBelow | TxOpen,       16},
    {8,  Previous::ShuntBelowOrShifted,   0, LineFamily | ShuntAbove | TxOpen,       17},
    {8,  Previous::ShuntAbove,          -62, LineFamily | ShuntBelowShifted | TxOpen,18},
    // "A" TX SHRT
    {9,  Previous::NoShunt,             -10, LineFamily | ShuntBelow | TxShrt,       19},
    {9,  Previous::ShuntBelowOrShifted,   0, LineFamily | ShuntAbove | TxShrt,       20},
    {9,  Previous::ShuntAbove,          -62, LineFamily | ShuntBelowShifted | TxShrt,21},
    // "B" TX LINE
    {10, Previous::Any,                 -74, LineFamily | Series | TxLine,           22},
    // "C" DIST CAP
    {11, Previous::SingleDistCap,         0, DistCapSecond,                          24},
    {11, Previous::NotSingleDistCap,    -75, DistCapFirst,                           23},
};
// clang-format on
static_assert(std::size(AppendRules) == std::size(KindFlagsValues), "one rule per kindFlags value the editor creates");

// Linear scan in table order, so the first match wins. An entry with no rules, such as 12 or -1,
// falls through to nullptr.
const AppendRule* appendRuleFor(int entry, uint16_t before) {
    for (const AppendRule& rule : AppendRules)
        if (rule.entry == entry && previousMatches(rule.previous, before)) return &rule;
    return nullptr;
}

AppendedForm appendedForm(int entry, const Element* previous) {
    // With no previous element, the conditions are tested against kindFlags 0.
    const AppendRule* rule = appendRuleFor(entry, previous ? previous->kindFlags : 0);
    // kindFlags 0 and drawing -1 mark an entry with no rule; callers should check kindFlags before
    // using the form.
    if (!rule) return {0, -1, 0, 0};
    // The pen moves from the previous element's anchor. For example, a first series CAP lands at x
    // = 575 - 74 = 501, y = 360, and a series IND after it lands at 501 - 74 = 427.
    const int x = previous ? previous->schematicX : PenStartX;
    const int y = previous ? previous->schematicY : PenY;
    return {rule->kindFlags, rule->drawingIndex, int16_t(x + rule->penMove), int16_t(y)};
}
