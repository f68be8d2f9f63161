#include "model/Listing.h"

#include <cmath>
#include <cstdio>
#include <iterator>

#include "model/Format.h"

namespace {

// The values an entry shows, in the units it shows them in.
enum ListingValue { NoValue, Cp, Ln, Zo, Len, Freq };

double listingValue(const Element& e, ListingValue value) {
    switch (value) {
        case Cp: return e.capacitance / Picofarad;
        case Ln: return e.inductance / Nanohenry;
        case Zo: return e.lineImpedance;
        case Len: return e.electricalLength;
        case Freq: return e.referenceFrequency;
        case NoValue: break;
    }
    return 0;
}

// A piece of text, then a value with its count of decimals.
struct ListingPart {
    const char* text;
    ListingValue value = NoValue;
    int decimals = 0;
};

struct ListingEntry {
    ElementKind kind;
    ListingPart parts[10];  // up to the first part with neither text nor value
};

// The open stub has no blank before "Ohm" and before "lambda", where the other lines have one.
constexpr ListingEntry ListingEntries[] = {
    {Cap, {{"CAP: ", Cp, 3}, {"pF\n\r"}}},
    {Slc, {{"SLC; CAP: ", Cp, 3}, {"pF; IND: ", Ln, 3}, {"nH\n\r"}}},
    {Ind, {{"IND: ", Ln, 3}, {"nH\n\r"}}},
    {Plc, {{"PLC; IND: ", Ln, 3}, {"nH; CAP: ", Cp, 3}, {"pF\n\r"}}},
    {TxOpen, {{"OPEN TX LINE; Zo:", Zo, 1}, {"Ohm; LENGTH: ", Len, 3}, {"lambda @: ", Freq, 1}, {"MHz\n\r"}}},
    {TxShrt,
     {{"SHORTED TX LINE; Zo:", Zo, 1}, {" Ohm; LENGTH: ", Len, 3}, {" lambda @ Freq: ", Freq, 1}, {"MHz\n\r"}}},
    {TxLine,
     {{"SERIES TX LINE; Zo:", Zo, 1}, {" Ohm; LENGTH: ", Len, 3}, {" lambda @ Freq: ", Freq, 1}, {"MHz\n\r"}}},
    {DistCap,
     {{"DIST. CAP; C:", Cp, 3},
      {"pF; L: ", Ln, 3},
      {"nH\n\r          Zo:", Zo, 1},
      {" Ohm; LENGTH: ", Len, 3},
      {" lambda @ Freq: ", Freq, 1},
      {"MHz\n\r"}}},
};
static_assert(std::size(ListingEntries) == std::size(ElementKinds));

const ListingEntry* listingEntry(ElementKind kind) {
    for (const ListingEntry& entry : ListingEntries)
        if (entry.kind == kind) return &entry;
    return nullptr;
}

// The number as the listing shows it where it fits; otherwise written out whole with its
// decimals, however wide, and words for what is no number.
std::string wholeNumber(double value, int decimals) {
    const std::string fitted = formatFixed(value, decimals);
    if (fitted.find('*') == std::string::npos) return fitted;
    if (std::isnan(value)) return " not a number ";
    if (std::isinf(value)) return value > 0 ? " infinite " : " minus infinite ";
    // The sign column, as in the listing.
    std::string text(size_t(std::snprintf(nullptr, 0, "% .*f", decimals, value)), '\0');
    std::snprintf(text.data(), text.size() + 1, "% .*f", decimals, value);
    return text;
}

using NumberText = std::string (*)(double value, int decimals);

std::string listingWith(const Element& e, std::string_view seriesWord, std::string_view shuntWord,
                        NumberText number) {
    std::string text;
    // Plain series or plain shunt elements say so; lines and DIST CAPs carry a family bit too
    // and their text says where they sit.
    const uint16_t placement = e.kindFlags & FlagsMask;
    if (placement == Series)
        text += seriesWord;
    else if (placement == ShuntBelow || placement == ShuntAbove || placement == ShuntBelowShifted)
        text += shuntWord;

    const ListingEntry* entry = listingEntry(elementKind(e.kindFlags));
    if (!entry) return text;  // an unknown kind sends its prefix alone
    for (const ListingPart& part : entry->parts) {
        if (!part.text && part.value == NoValue) break;
        if (part.text) text += part.text;
        if (part.value != NoValue) text += number(listingValue(e, part.value), part.decimals);
    }
    return text;
}

}  // namespace

std::string listingText(const Element& e, std::string_view seriesWord, std::string_view shuntWord) {
    return listingWith(e, seriesWord, shuntWord, [](double value, int decimals) -> std::string {
        return formatFixed(value, decimals);
    });
}

std::string spokenListingText(const Element& e, std::string_view seriesWord, std::string_view shuntWord) {
    return listingWith(e, seriesWord, shuntWord, wholeNumber);
}
