// The closed-form L-networks against the textbook: Pozar, Microwave Engineering, 4th ed.,
// section 5.1, eqs. 5.3a-b (shunt element next to the load) and 5.6a-b (series element next to
// the load), for a real Z0; that section's Example 5.1 as printed; and a complex target reached
// through the two elements in complex arithmetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "synth/LSection.h"

namespace {

// One L section in ohms and siemens: the element next to the load, then the other.
struct Section {
    bool shuntFirst;
    double first, second;  // X in ohm or B in S, whichever each element is
};

double reactance(const Placed& p, double w) {
    return p.entry == SeriesInductor ? w * p.value : -1 / (w * p.value);
}
double susceptance(const Placed& p, double w) {
    return p.entry == ShuntCapacitor ? w * p.value : -1 / (w * p.value);
}

Section sectionOf(const LSolution& s, double w) {
    const bool shuntFirst = s.first.entry == ShuntCapacitor || s.first.entry == ShuntInductor;
    if (shuntFirst) return {true, susceptance(s.first, w), reactance(s.second, w)};
    return {false, reactance(s.first, w), susceptance(s.second, w)};
}

// Pozar's solutions for load R + jX on a line of Z0, both signs, where they are real.
std::vector<Section> pozar(double r, double x, double z0) {
    std::vector<Section> out;
    const double d = r * r + x * x;
    if (d - z0 * r >= 0)
        for (double sign : {1.0, -1.0}) {
            const double b = (x + sign * std::sqrt(r / z0) * std::sqrt(d - z0 * r)) / d;  // 5.3a
            out.push_back({true, b, 1 / b + x * z0 / r - z0 / (b * r)});                    // 5.3b
        }
    if (r <= z0)
        for (double sign : {1.0, -1.0})
            out.push_back({false, sign * std::sqrt(r * (z0 - r)) - x,  // 5.6b
                           sign * std::sqrt((z0 - r) / r) / z0});      // 5.6a
    return out;
}

bool near(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b)); }

}  // namespace

TEST(LSection, EveryFormMatchesPozarsSolutionsForARealZ0) {
    const double w = 2 * std::numbers::pi * 100e6;
    struct Case {
        double r, x, z0;
    };
    const Case cases[] = {
        {200, -100, 100},  // Example 5.1's load
        {10, 0, 50},       // below Z0: series first only
        {200, 0, 50},      // above: shunt first only
        {150, 150, 50},
        {5, -10, 50},
        {25, 40, 50},      // outside both circles: both forms
        {30, -60, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "load " << c.r << " + j" << c.x << " on " << c.z0 << " ohm");
        const std::vector<Section> expected = pozar(c.r, c.x, c.z0);
        const std::vector<LSolution> found = closedFormL(c.r / c.z0, c.x / c.z0, 1, 0, w, c.z0);
        ASSERT_EQ(found.size(), expected.size());
        for (const Section& e : expected) {
            int matches = 0;
            for (const LSolution& s : found) {
                const Section f = sectionOf(s, w);
                matches += f.shuntFirst == e.shuntFirst && near(f.first, e.first) && near(f.second, e.second);
            }
            EXPECT_EQ(matches, 1) << (e.shuntFirst ? "shunt" : "series") << " first " << e.first << ", " << e.second;
        }
    }
}

TEST(LSection, AComplexTargetIsReachedExactly) {
    // Normalised loads and targets at 100 MHz on 50 ohm: every solution, cascaded from the load,
    // gives the target.
    const double w = 2 * std::numbers::pi * 100e6, z0 = 50;
    struct Case {
        std::complex<double> load, target;
        size_t solutions;
    };
    const Case cases[] = {
        {{0.2, 0.5}, {1.0, -0.6}, 4},  // outside both circles of the target: both forms
        {{3.0, -1.0}, {0.8, 0.4}, 2},  // shunt first only
        {{0.3, 0.0}, {0.6, -0.9}, 2},  // series first only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "load " << c.load << " to " << c.target);
        const std::vector<LSolution> found =
            closedFormL(c.load.real(), c.load.imag(), c.target.real(), c.target.imag(), w, z0);
        EXPECT_EQ(found.size(), c.solutions);
        for (const LSolution& s : found) {
            std::complex<double> z = c.load;
            for (const Placed& p : {s.first, s.second}) {
                const bool shunt = p.entry == ShuntCapacitor || p.entry == ShuntInductor;
                if (shunt)
                    z = 1.0 / (1.0 / z + std::complex<double>(0, susceptance(p, w) * z0));
                else
                    z += std::complex<double>(0, reactance(p, w) / z0);
            }
            EXPECT_NEAR(z.real(), c.target.real(), 1e-9);
            EXPECT_NEAR(z.imag(), c.target.imag(), 1e-9);
        }
    }
}

TEST(LSection, PozarsExampleGivesThePartsPrinted) {
    // 200 - j100 ohm to 100 ohm at 500 MHz: C = 0.92 pF then L = 38.8 nH, or L = 46.1 nH then
    // C = 2.61 pF, the shunt element next to the load. The book rounds b and x to two decimals
    // before working out the parts, so they agree within a percent.
    const double w = 2 * std::numbers::pi * 500e6;
    const std::vector<LSolution> found = closedFormL(2, -1, 1, 0, w, 100);
    struct Printed {
        int entry;
        double value;
    };
    const Printed printed[2][2] = {{{ShuntCapacitor, 0.92e-12}, {SeriesInductor, 38.8e-9}},
                                   {{ShuntInductor, 46.1e-9}, {SeriesCapacitor, 2.61e-12}}};
    ASSERT_EQ(found.size(), 2u);
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(testing::Message() << "solution " << k + 1);
        const Placed parts[2] = {found[k].first, found[k].second};
        for (int j = 0; j < 2; ++j) {
            EXPECT_EQ(parts[j].entry, printed[k][j].entry);
            EXPECT_NEAR(parts[j].value, printed[k][j].value, 0.01 * printed[k][j].value);
        }
    }
}
