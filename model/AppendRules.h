// What each palette choice appends: the element's kindFlags (kind, shunt bit, family), its
// schematic drawing and where the schematic's pen leaves it, decided by the element before it.
// The editor appends by these rules; the tools that build ladders make their elements by them
// too, so that a ladder of theirs is one the editor could have built.
#pragma once

#include <cstdint>

#include "model/Circuit.h"

// The schematic's main line starts at the load on the right and grows to the left; y never
// changes. Screen pixels, as the element records keep them (schematicX, schematicY).
constexpr int PenStartX = 575;
constexpr int PenY = 360;

// The palette's entries 0..11: keys "1".."9", "A", "B", "C".
constexpr int PaletteEntries = 12;

// The element before the new one decides its form: shunt elements alternate below, above and
// below after a stretch of line, so they never collide; a DIST CAP pairs with a single one.
enum class Previous {
    Any,
    NoShunt,              // no shunt bit (or no element before): hangs below at the pen
    ShuntBelowOrShifted,  // 0x0200 or 0x0800 before: above, at the same pen
    ShuntAbove,           // only 0x0400 before: below again, further left
    SingleDistCap,        // exactly 0x2280 before: the second of a pair
    NotSingleDistCap,
};

struct AppendRule {
    int entry;  // palette entry 0..11
    Previous previous;
    int penMove;  // pixels, negative to the left
    uint16_t kindFlags;
    int drawingIndex;  // the schematic drawing, 0..24
};
// One rule per kindFlags value the editor creates.
extern const AppendRule AppendRules[25];

// The rule for palette entry `entry` after an element with kindFlags `before` (0 for none);
// nullptr for an entry out of range.
const AppendRule* appendRuleFor(int entry, uint16_t before);

// What palette entry `entry` appends after `previous` (the source-end element; nullptr for the
// first element): its kindFlags, its schematic drawing and its anchor, as the editor makes
// them. kindFlags 0 for an entry out of range.
struct AppendedForm {
    uint16_t kindFlags;
    int drawingIndex;
    int16_t schematicX, schematicY;
};
AppendedForm appendedForm(int entry, const Element* previous);
