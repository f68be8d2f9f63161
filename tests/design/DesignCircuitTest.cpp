// A design into the circuit and back, as opening a file and saving it again do.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "design/DesignCircuit.h"
#include "design/DesignFormat.h"
#include "model/Circuit.h"

namespace {

// Every design at the corners of the file's ranges (ZO, the load's and the source's values),
// with and without an element, comes back from the normalised form as a design the reader takes,
// each termination within a rounding of what was read.
TEST(DesignCircuit, ADesignAtTheLimitsOfTheFileComesBackAsOneThatReads) {
    const double references[] = {0.01, 999};
    const double loads[] = {1e39, -1e39, 3e-300};
    const double sourceResistances[] = {1e-9, 1e10};
    const double sourceReactances[] = {1e10, -1e10};
    int designs = 0;
    for (const double zo : references)
        for (const double load : loads)
            for (const double sourceR : sourceResistances)
                for (const double sourceX : sourceReactances)
                    for (const int elements : {0, 1}) {
                        Design d;
                        d.referenceImpedance = zo;
                        d.frequencyCount = 1;
                        d.frequencies[0] = {100, load, -load, sourceR, sourceX};
                        d.elementCount = elements;
                        if (elements) d.elements[1] = {.kindFlags = 0x0104, .capacitance = 1e-30, .inductance = 31.831e-9};
                        const std::string opened = writeDesign(d);
                        ASSERT_TRUE(readDesign(opened).ok) << readDesign(opened).problem;
                        SCOPED_TRACE(opened);
                        ++designs;

                        putDesignInCircuit(d);
                        const DesignReading back = readDesign(writeDesign(designFromCircuit(d.tuning)));
                        EXPECT_TRUE(back.ok) << back.problem;
                        if (!back.ok) continue;
                        const DesignFrequency &was = d.frequencies[0], &is = back.design.frequencies[0];
                        for (const auto value : {&DesignFrequency::loadResistance, &DesignFrequency::loadReactance,
                                                 &DesignFrequency::sourceResistance, &DesignFrequency::sourceReactance})
                            EXPECT_NEAR(is.*value, was.*value, std::abs(was.*value) * 1e-15);
                    }
    EXPECT_EQ(designs, 48);
    releaseElements();
    discardTerminations();
}

}  // namespace
