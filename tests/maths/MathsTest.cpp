// The maths functions against the C library's long double functions (64-bit significands: a
// reference 2^11 times finer than a double's last bit), over arguments drawn across each
// function's range, and the special values the C library gives.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <complex>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "maths/Maths.h"

namespace {

// How far `value` is from `reference`, in units of the last place of the double nearest it.
double ulpsFrom(double value, long double reference) {
    // The reference rounded to a double gives both the result a correctly rounded function should
    // return and the scale of its last place.
    const double nearest = double(reference);
    // When the reference overflows to infinity, only that same infinity counts; any other value is
    // infinitely far.
    if (std::isinf(nearest)) return value == nearest ? 0 : HUGE_VAL;
    // The unit is the gap above |nearest|, or the smallest subnormal for a zero reference. For
    // nearest = 1 the gap is 2^-52, so a value of 1 against a reference of 1 + 2^-54 is 0.25 units
    // off.
    const double ulp = nearest == 0 ? DBL_TRUE_MIN : std::nextafter(std::fabs(nearest), HUGE_VAL) - std::fabs(nearest);
    // The difference is taken in long double, so the reference's extra bits count. A correctly
    // rounded value is at most about half a unit away.
    return double(std::fabs((long double)value - reference) / ulp);
}

// Arguments of both signs (if asked) whose magnitudes are spread evenly over [low, high] on a
// logarithmic scale, and some evenly on a linear one.
std::vector<double> arguments(double low, double high, bool negative, int count = 40000) {
    // A fixed seed draws the same arguments on every run, so a failure reproduces.
    std::mt19937_64 random(20261213);
    // exponent draws log2 of the magnitude, so each binade is equally likely. For example, [1e-10,
    // 10] spans about 36.5 binades, from -33.2 to 3.3.
    std::uniform_real_distribution<double> exponent(std::log2(low), std::log2(high)), linear(low, high);
    std::vector<double> xs;
    for (int k = 0; k < count; ++k) {
        double x = k % 4 == 0 ? linear(random) : std::exp2(exponent(random));
        // Only odd k are negated, and the linear draws fall on k divisible by 4. So linear
        // arguments stay positive, and every negative argument is log-spaced.
        if (negative && k % 2 == 1) x = -x;
        xs.push_back(x);
    }
    return xs;
}

// One sweep: our function, the long double function it is held against, the magnitude range, and
// whether negated arguments are drawn too.
struct Case {
    std::string name;
    std::function<double(double)> ours;
    std::function<long double(long double)> reference;
    double low, high;
    bool negative;
};

TEST(Maths, EveryFunctionIsCorrectlyRoundedForNearlyEveryArgument) {
    // exp stops at 709, and sinh and cosh at 710, just below where the results overflow: near
    // 709.78 and 710.48. pow(1.1, x) up to 7400 reaches about e^705.3. In the x/3 case, x/3 is
    // rounded to a double before widening, so both sides see the same second argument.
    const std::vector<Case> cases = {
        {"sin", [](double x) { return maths::sin(x); }, sinl, 1e-10, 10, true},
        {"sin of large", [](double x) { return maths::sin(x); }, sinl, 10, 1e6, true},
        {"sin of huge", [](double x) { return maths::sin(x); }, sinl, 1e6, 1e300, true},
        {"cos", [](double x) { return maths::cos(x); }, cosl, 1e-10, 10, true},
        {"cos of huge", [](double x) { return maths::cos(x); }, cosl, 1e6, 1e300, true},
        {"tan", [](double x) { return maths::tan(x); }, tanl, 1e-10, 10, true},
        {"tan of huge", [](double x) { return maths::tan(x); }, tanl, 10, 1e25, true},
        {"atan", [](double x) { return maths::atan(x); }, atanl, 1e-10, 1e20, true},
        {"exp", [](double x) { return maths::exp(x); }, expl, 1e-12, 709, true},
        {"log", [](double x) { return maths::log(x); }, logl, 1e-300, 1e300, false},
        {"log near 1", [](double x) { return maths::log(x); }, logl, 0.99, 1.01, false},
        {"log10", [](double x) { return maths::log10(x); }, log10l, 1e-300, 1e300, false},
        {"sinh", [](double x) { return maths::sinh(x); }, sinhl, 1e-10, 710, true},
        {"cosh", [](double x) { return maths::cosh(x); }, coshl, 1e-10, 710, true},
        {"tanh", [](double x) { return maths::tanh(x); }, tanhl, 1e-10, 30, true},
        {"asinh", [](double x) { return maths::asinh(x); }, asinhl, 1e-10, 1e300, true},
        {"atan2 of (x, 0.7)", [](double x) { return maths::atan2(x, 0.7); },
         [](long double x) { return atan2l(x, 0.7); }, 1e-6, 1e6, true},
        {"atan2 of (0.3, x)", [](double x) { return maths::atan2(0.3, x); },
         [](long double x) { return atan2l(0.3, x); }, 1e-6, 1e6, true},
        {"hypot of (x, 1.3)", [](double x) { return maths::hypot(x, 1.3); },
         [](long double x) { return hypotl(x, 1.3); }, 1e-10, 1e10, true},
        {"hypot of (x, x/3)", [](double x) { return maths::hypot(x, x / 3); },
         [](long double x) { return hypotl(x, (long double)(double(x) / 3)); }, 1e-300, 1e300, true},
        {"pow of (x, 0.7528)", [](double x) { return maths::pow(x, 0.7528); },
         [](long double x) { return powl(x, 0.7528); }, 1e-300, 1e300, false},
        {"pow of (1.1, x)", [](double x) { return maths::pow(1.1, x); },
         [](long double x) { return powl(1.1, x); }, 1e-10, 7400, true},
        {"pow of (x, -3)", [](double x) { return maths::pow(x, -3); },
         [](long double x) { return powl(x, -3.0L); }, 1e-100, 1e100, true},
    };
    for (const Case& c : cases) {
        double worst = 0;
        int misrounded = 0;
        const std::vector<double> xs = arguments(c.low, c.high, c.negative);
        for (double x : xs) {
            const long double reference = c.reference(x);
            const double value = c.ours(x);
            const double error = ulpsFrom(value, reference);
            if (error > worst) worst = error;
            // Any difference from the reference's nearest double counts as a misrounding, as far
            // as the long double reference can tell.
            if (value != double(reference)) ++misrounded;
        }
        // A misrounded value within 0.6 units still passes this bound. The count below then allows
        // fewer than 400 of the 40000 arguments, at most 399, to misround.
        EXPECT_LT(worst, 0.6) << c.name;
        EXPECT_LT(misrounded, int(xs.size()) / 100) << c.name << ": misrounded " << misrounded;
    }
}

// Arguments where the rounding is hardest to get right (near multiples of pi/2 up to the largest
// double, log and pow near 1, exp's thresholds, subnormal results, the largest arguments), with
// the correctly rounded values that tests/maths/hard_cases.py computed at high precision.
TEST(Maths, HardCasesAreCorrectlyRounded) {
    struct Hard {
        std::string function;
        double x, y, expected;
    };
    // The rows are {function, x, y, expected} from the included file; one-argument functions
    // ignore y.
    const std::vector<Hard> cases = {
#include "tests/maths/HardCases.inc"
    };
    const std::map<std::string, std::function<double(double, double)>> functions = {
        {"sin", [](double x, double) { return maths::sin(x); }},
        {"cos", [](double x, double) { return maths::cos(x); }},
        {"tan", [](double x, double) { return maths::tan(x); }},
        {"atan", [](double x, double) { return maths::atan(x); }},
        {"exp", [](double x, double) { return maths::exp(x); }},
        {"log", [](double x, double) { return maths::log(x); }},
        {"log10", [](double x, double) { return maths::log10(x); }},
        {"asinh", [](double x, double) { return maths::asinh(x); }},
        {"pow", [](double x, double y) { return maths::pow(x, y); }},
        {"hypot", [](double x, double y) { return maths::hypot(x, y); }},
    };
    for (const Hard& c : cases) {
        // map::at throws on a function name that is not in the map, so such a row fails the test
        // instead of being skipped.
        const double value = functions.at(c.function)(c.x, c.y);
        // Equality alone would accept 0 for -0, so the sign bits are compared too. Hexfloat output
        // shows every bit of a mismatch.
        EXPECT_TRUE(value == c.expected && std::signbit(value) == std::signbit(c.expected))
            << c.function << "(" << std::hexfloat << c.x << ", " << c.y << ") = " << value << ", not " << c.expected;
    }
}

// Where sin's pairs come out a unit off the correctly rounded value (their series' tail is
// summed in doubles: about one argument in 300 with a remainder near pi/4), the digits are still
// theirs: the tools write them. The quick sine in front of the pairs must give the same ones,
// not the correctly rounded ones, and must leave to the pairs the arguments whose rounding it
// cannot tell from theirs.
TEST(Maths, SineKeepsThePairsDigitsWhereTheyAreAUnitOff) {
    struct Kept {
        double x, expected;
    };
    const Kept cases[] = {
        {0x1.8c9cfbcac1c8cp-1, 0x1.661f04ac7dea6p-1},   {0x1.767800b9c4d9ep-1, 0x1.55f70f3f7fe0ap-1},
        {-0x1.5ba85f5ab595ep-1, -0x1.418d2229c4d63p-1}, {0x1.4bb05777a9a19p-1, 0x1.34f85a706ff5ep-1},
        {0x1.5cd9cf0180dap-1, 0x1.427a98cab66ap-1},     {-0x1.8bb720382a175p-1, -0x1.657a9a8093208p-1},
        {0x1.361f99e8fc0a1p-1, 0x1.23814a68db057p-1},   {-0x1.8dc1b5e091d83p-1, -0x1.66effe9170492p-1},
        {0x1.2a0fdaa221adep+1, 0x1.73e30174eefcp-1},    {0x1.a80ce6f16fb7ap+838, -0x1.80f2b396840d4p-1},
        // The two sums that take in the tail round differently; the quick bound must cover that.
        {-0x1.80162c8146e06p-1, -0x1.5d0ffa87ac01p-1},
    };
    for (const Kept& c : cases) {
        EXPECT_EQ(maths::sin(c.x), c.expected) << std::hexfloat << "sin(" << c.x << ")";
        // The imaginary part of polar(1, x) is sin x, so polar's sine is held to the same digits
        // as sin itself.
        EXPECT_EQ(maths::polar(1, c.x).imag(), c.expected) << std::hexfloat << "polar(1, " << c.x << ")";
    }
}

TEST(Maths, ExactResultsAreExact) {
    // For negative k, and for k above 22, stod gives only the double nearest 10^k. An exact
    // integer then depends on correct rounding.
    for (int k = -307; k <= 308; ++k) EXPECT_EQ(maths::log10(std::stod("1e" + std::to_string(k))), k) << k;
    // Up to 10^22 every power of ten is exactly a double, since 5^22 is about 2.4e15 and fits in
    // 53 bits; pow must be exact there.
    for (int k = 0; k <= 22; ++k) EXPECT_EQ(maths::pow(10, k), std::stod("1e" + std::to_string(k))) << k;
    // Every seventh power of two from the smallest subnormal, 2^-1074, up to 2^1019 (that is,
    // -1074 + 7·299), each exactly representable.
    for (int k = -1074; k <= 1023; k += 7) EXPECT_EQ(maths::pow(2, k), std::ldexp(1.0, k)) << k;
    EXPECT_EQ(maths::hypot(3, 4), 5);
    // 0x3p1000 is 3·2^1000: the 3-4-5 triangle near the top of the range, where squaring either
    // side would overflow.
    EXPECT_EQ(maths::hypot(-0x3p1000, 0x4p1000), 0x5p1000);
    EXPECT_EQ(maths::exp(0), 1);
    EXPECT_EQ(maths::log(1), 0);
    // The double nearest pi/4, taken from long double atan.
    EXPECT_EQ(maths::atan2(1, 1), double(std::atan(1.0L)));
    EXPECT_EQ(maths::pow(-2, 3), -8);
    // The exact square of the double 0.1 rounds to the product 0.1*0.1, which is a different
    // double from 0.01.
    EXPECT_EQ(maths::pow(0.1, 2), 0.1 * 0.1);
}

TEST(Maths, SpecialValuesAreTheCLibrarys) {
    const double inf = HUGE_VAL, nan = NAN, pi = 3.141592653589793;
    struct Special {
        const char* call;
        double value, expected;
    };
    // The smallest subnormal is about e^-744.44 and half of it is about e^-745.13, so exp(-746)
    // rounds to 0. sinh(-800) is past the overflow point, so it gives -inf.
    const std::vector<Special> specials = {
        {"sin(-0)", maths::sin(-0.0), -0.0}, {"sin(inf)", maths::sin(inf), nan}, {"cos(nan)", maths::cos(nan), nan},
        {"tan(-0)", maths::tan(-0.0), -0.0}, {"atan(-inf)", maths::atan(-inf), -pi / 2},
        {"atan2(0, -0)", maths::atan2(0.0, -0.0), pi}, {"atan2(-0, -1)", maths::atan2(-0.0, -1), -pi},
        {"atan2(-0, 0)", maths::atan2(-0.0, 0.0), -0.0}, {"atan2(1, 0)", maths::atan2(1, 0), pi / 2},
        {"atan2(-1, -0)", maths::atan2(-1, -0.0), -pi / 2}, {"atan2(inf, -inf)", maths::atan2(inf, -inf), 3 * pi / 4},
        {"atan2(-inf, inf)", maths::atan2(-inf, inf), -pi / 4}, {"atan2(1, -inf)", maths::atan2(1, -inf), pi},
        {"atan2(1e300, 1e-300)", maths::atan2(1e300, 1e-300), pi / 2},
        {"atan2(1e-300, -1e300)", maths::atan2(1e-300, -1e300), pi},
        {"atan2(nan, 1)", maths::atan2(nan, 1), nan}, {"hypot(nan, inf)", maths::hypot(nan, inf), inf},
        {"hypot(nan, 1)", maths::hypot(nan, 1), nan}, {"hypot(1e-320, 0)", maths::hypot(1e-320, 0), 1e-320},
        {"exp(-inf)", maths::exp(-inf), 0}, {"exp(710)", maths::exp(710), inf}, {"exp(-746)", maths::exp(-746), 0},
        {"exp(nan)", maths::exp(nan), nan}, {"log(0)", maths::log(0.0), -inf}, {"log(-1)", maths::log(-1), nan},
        {"log(inf)", maths::log(inf), inf}, {"log10(-0)", maths::log10(-0.0), -inf},
        {"pow(nan, 0)", maths::pow(nan, 0), 1}, {"pow(1, nan)", maths::pow(1, nan), 1},
        {"pow(-1, inf)", maths::pow(-1, inf), 1}, {"pow(0.5, -inf)", maths::pow(0.5, -inf), inf},
        {"pow(2, -inf)", maths::pow(2, -inf), 0}, {"pow(-0, -3)", maths::pow(-0.0, -3), -inf},
        {"pow(-0, 3)", maths::pow(-0.0, 3), -0.0}, {"pow(0, -2)", maths::pow(0.0, -2), inf},
        {"pow(-inf, 3)", maths::pow(-inf, 3), -inf}, {"pow(-inf, -2)", maths::pow(-inf, -2), 0},
        {"pow(-2, 0.5)", maths::pow(-2, 0.5), nan}, {"pow(10, 400)", maths::pow(10, 400), inf},
        {"pow(-10, 401)", maths::pow(-10, 401), -inf}, {"pow(10, -400)", maths::pow(10, -400), 0},
        {"sinh(-inf)", maths::sinh(-inf), -inf}, {"sinh(-800)", maths::sinh(-800), -inf},
        {"cosh(-inf)", maths::cosh(-inf), inf}, {"tanh(-inf)", maths::tanh(-inf), -1}, {"tanh(-0)", maths::tanh(-0.0), -0.0},
        {"asinh(-inf)", maths::asinh(-inf), -inf},
    };
    for (const Special& s : specials) {
        // NaN never equals itself, so a NaN expectation accepts a NaN of either sign. Any other
        // value must match, including the sign of a zero.
        if (std::isnan(s.expected))
            EXPECT_TRUE(std::isnan(s.value)) << s.call << " = " << s.value;
        else {
            EXPECT_EQ(s.value, s.expected) << s.call;
            EXPECT_EQ(std::signbit(s.value), std::signbit(s.expected)) << s.call;
        }
    }
}

TEST(Maths, ComplexFunctionsAgreeWithTheLongDoubleOnes) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> part(-20, 20);
    double worst = 0;
    for (int k = 0; k < 20000; ++k) {
        // The real part lies in [-20, 20] and the imaginary part in [-5, 5]. Every fifth argument
        // has a zero imaginary part, so it lies on the real axis.
        const maths::Complex z(part(random), k % 5 == 0 ? 0.0 : part(random) / 4);
        const std::complex<long double> zl(z.real(), z.imag());
        const std::complex<long double> root = std::sqrt(zl), s = std::sin(zl), c = std::cos(zl);
        // Each part within a unit of the larger part's last place.
        auto check = [&](maths::Complex ours, std::complex<long double> reference) {
            const long double scale = std::max(std::fabs(reference.real()), std::fabs(reference.imag()));
            const double ulp = std::nextafter(double(scale), HUGE_VAL) - double(scale);
            worst = std::max({worst, double(std::fabs(ours.real() - reference.real()) / ulp),
                              double(std::fabs(ours.imag() - reference.imag()) / ulp)});
        };
        check(maths::sqrt(z), root);
        check(maths::sin(z), s);
        check(maths::cos(z), c);
        // abs and arg are held to 0.52 units of their own last place, close to correct rounding.
        EXPECT_LE(ulpsFrom(maths::abs(z), std::abs(zl)), 0.52);
        EXPECT_LE(ulpsFrom(maths::arg(z), std::arg(zl)), 0.52);
        // Every third angle is scaled by 1e5 to reach large arguments. polar must equal r·cos and
        // r·sin built from maths' own cos and sin, bit for bit.
        const double angle = z.real() * (k % 3 == 0 ? 1e5 : 1);
        EXPECT_EQ(maths::polar(z.imag(), angle), maths::Complex(z.imag() * maths::cos(angle), z.imag() * maths::sin(angle)));
    }
    EXPECT_LT(worst, 2);
    EXPECT_EQ(maths::sqrt({4, 0}), maths::Complex(2, 0));
    EXPECT_EQ(maths::sqrt({-4, 0}), maths::Complex(0, 2));
    // The sign of the zero imaginary part picks the side of the cut: -4 - 0i gives -2i, while -4 +
    // 0i gives 2i.
    EXPECT_EQ(maths::sqrt({-4, -0.0}), maths::Complex(0, -2));
    EXPECT_EQ(maths::sqrt({0, 0}), maths::Complex(0, 0));
    // At 1e308 + 1e308i, squaring either part overflows a double, so the real part is checked
    // against std::sqrt's.
    EXPECT_EQ(maths::sqrt({1e308, 1e308}).real(), std::sqrt(std::complex<double>(1e308, 1e308)).real());
    // cos(800i): the real part is expected to overflow to inf, and the imaginary part to be -0
    // rather than NaN.
    EXPECT_EQ(maths::cos({0, 800}), maths::Complex(HUGE_VAL, -0.0));
    EXPECT_EQ(maths::polar(2, 0), maths::Complex(2, 0));
    // An infinite angle makes the parts NaN, even for a modulus of 1.
    EXPECT_TRUE(std::isnan(maths::polar(1, HUGE_VAL).real()));
}

// Infinities and NaN in the complex functions, as C's csqrt, csin and ccos give them (where C
// leaves the sign of a part open, `anySign` says so).
TEST(Maths, ComplexSpecialValuesAreCs) {
    const double inf = HUGE_VAL, nan = NAN;
    struct Special {
        const char* call;
        maths::Complex value, expected;
        bool anySign = false;
    };
    const std::vector<Special> specials = {
        {"sqrt(1 + i inf)", maths::sqrt({1, inf}), {inf, inf}},
        {"sqrt(nan - i inf)", maths::sqrt({nan, -inf}), {inf, -inf}},
        {"sqrt(-inf + i 2)", maths::sqrt({-inf, 2}), {0, inf}},
        {"sqrt(inf - i 2)", maths::sqrt({inf, -2}), {inf, -0.0}},
        {"sqrt(inf + i nan)", maths::sqrt({inf, nan}), {inf, nan}},
        {"sqrt(-inf + i nan)", maths::sqrt({-inf, nan}), {nan, inf}, true},
        {"sqrt(nan + i 1)", maths::sqrt({nan, 1}), {nan, nan}},
        {"sqrt(1 + i nan)", maths::sqrt({1, nan}), {nan, nan}},
        {"sin(inf + i 0)", maths::sin({inf, 0.0}), {nan, 0}, true},
        {"sin(nan - i 0)", maths::sin({nan, -0.0}), {nan, 0}, true},
        {"sin(inf + i inf)", maths::sin({inf, inf}), {nan, inf}, true},
        {"sin(nan + i inf)", maths::sin({nan, inf}), {nan, inf}, true},
        {"sin(inf + i 2)", maths::sin({inf, 2}), {nan, nan}},
        {"sin(-0 + i nan)", maths::sin({-0.0, nan}), {-0.0, nan}},
        {"sin(2 + i nan)", maths::sin({2, nan}), {nan, nan}},
        {"sin(2 + i inf)", maths::sin({2, inf}), {inf, -inf}},
        {"sin(0 - i inf)", maths::sin({0.0, -inf}), {0.0, -inf}},
        {"cos(inf + i 0)", maths::cos({inf, 0.0}), {nan, 0}, true},
        {"cos(nan + i 0)", maths::cos({nan, 0.0}), {nan, 0}, true},
        {"cos(inf + i inf)", maths::cos({inf, inf}), {inf, nan}, true},
        {"cos(nan - i inf)", maths::cos({nan, -inf}), {inf, nan}},
        {"cos(inf + i 2)", maths::cos({inf, 2}), {nan, nan}},
        {"cos(0 + i nan)", maths::cos({0.0, nan}), {nan, 0}, true},
        {"cos(2 + i nan)", maths::cos({2, nan}), {nan, nan}},
        {"cos(0 + i inf)", maths::cos({0.0, inf}), {inf, -0.0}},
        {"cos(2 - i inf)", maths::cos({2, -inf}), {-inf, inf}},
    };
    // As in the real test, a NaN expectation accepts any NaN. anySign drops the sign check for
    // both parts of the row, since each row has one flag.
    auto same = [](double value, double expected, bool anySign) {
        if (std::isnan(expected)) return std::isnan(value);
        return value == expected && (anySign || std::signbit(value) == std::signbit(expected));
    };
    for (const Special& s : specials) {
        EXPECT_TRUE(same(s.value.real(), s.expected.real(), s.anySign) && same(s.value.imag(), s.expected.imag(), s.anySign))
            << s.call << " = " << s.value << ", not " << s.expected;
    }
}

}  // namespace
