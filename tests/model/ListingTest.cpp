#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "model/Listing.h"

namespace {

Element seriesCapacitor(double picofarads) {
    Element e;
    e.kindFlags = uint16_t(Series | Cap);
    e.capacitance = picofarads * Picofarad;
    return e;
}

// The spoken entry is the listing's where that fits; a value too wide for the listing's field
// (which shows asterisks) is written out whole, and what is no number is said in words.
TEST(SpokenListing, WritesOutWhatTheListingCannotShow) {
    struct Case {
        double picofarads;
        const char* listed;
        const char* spoken;
    };
    const Case cases[] = {
        {12.5, "SERIES CAP:  12.500pF\n\r", "SERIES CAP:  12.500pF\n\r"},
        {12345678901.25, "SERIES CAP:  *********pF\n\r", "SERIES CAP:  12345678901.250pF\n\r"},
        {-2e12, "SERIES CAP: -*********pF\n\r", "SERIES CAP: -2000000000000.000pF\n\r"},
        {std::numeric_limits<double>::infinity(), "SERIES CAP:  *********pF\n\r", "SERIES CAP:  infinite pF\n\r"},
        {std::nan(""), "SERIES CAP:  *********pF\n\r", "SERIES CAP:  not a number pF\n\r"},
    };
    for (const Case& c : cases) {
        const Element e = seriesCapacitor(c.picofarads);
        EXPECT_EQ(listingText(e, SeriesWord, ShuntWord), c.listed) << c.picofarads;
        EXPECT_EQ(spokenListingText(e, SeriesWord, ShuntWord), c.spoken) << c.picofarads;
    }
}

}  // namespace
