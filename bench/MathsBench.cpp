// Each maths function against the C library's on the same arguments, drawn over the ranges the
// program's models use: the time per call (ns/call) of ours and of the library's.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "maths/Maths.h"

namespace {

// One function under test. Both pointers take (x, second); the one-argument functions ignore the
// second value.
struct Function {
    const char* name;
    double (*ours)(double, double);
    double (*library)(double, double);
    double low, high;     // the first argument's range
    double second = 0.7;  // the second argument, where there is one
};

// Captureless lambdas convert to the plain function pointers. The log, log10 and pow ranges keep x
// positive, and pow raises x to 0.7528. atan2 and hypot take the constant 0.7 as their other
// argument.
const Function functions[] = {
    {"sin", [](double x, double) { return maths::sin(x); }, [](double x, double) { return std::sin(x); }, -20, 20},
    {"cos", [](double x, double) { return maths::cos(x); }, [](double x, double) { return std::cos(x); }, -20, 20},
    {"tan", [](double x, double) { return maths::tan(x); }, [](double x, double) { return std::tan(x); }, -20, 20},
    {"atan", [](double x, double) { return maths::atan(x); }, [](double x, double) { return std::atan(x); }, -20, 20},
    {"atan2", [](double x, double y) { return maths::atan2(x, y); }, [](double x, double y) { return std::atan2(x, y); }, -20, 20},
    {"hypot", [](double x, double y) { return maths::hypot(x, y); }, [](double x, double y) { return std::hypot(x, y); }, -20, 20},
    {"exp", [](double x, double) { return maths::exp(x); }, [](double x, double) { return std::exp(x); }, -20, 20},
    {"log", [](double x, double) { return maths::log(x); }, [](double x, double) { return std::log(x); }, 1e-3, 1e3},
    {"log10", [](double x, double) { return maths::log10(x); }, [](double x, double) { return std::log10(x); }, 1e-3, 1e3},
    {"pow", [](double x, double y) { return maths::pow(x, y); }, [](double x, double y) { return std::pow(x, y); }, 1e-3, 1e3, 0.7528},
    {"sinh", [](double x, double) { return maths::sinh(x); }, [](double x, double) { return std::sinh(x); }, -5, 5},
    {"cosh", [](double x, double) { return maths::cosh(x); }, [](double x, double) { return std::cosh(x); }, -5, 5},
    {"tanh", [](double x, double) { return maths::tanh(x); }, [](double x, double) { return std::tanh(x); }, -5, 5},
    {"asinh", [](double x, double) { return maths::asinh(x); }, [](double x, double) { return std::asinh(x); }, -20, 20},
};

void run(benchmark::State& state, double (*f)(double, double), const Function& function) {
    // The fixed seed gives ours and the library's the same 1024 arguments, drawn before timing
    // starts.
    std::mt19937_64 random(1);
    std::uniform_real_distribution<double> draw(function.low, function.high);
    std::vector<double> xs(1024);
    for (double& x : xs) x = draw(random);
    for (auto _ : state) {
        double sum = 0;
        // Summing the results and passing the sum to DoNotOptimize keeps every call from being
        // optimised away.
        for (double x : xs) sum += f(x, function.second);
        benchmark::DoNotOptimize(sum);
    }
    // kIsRate divides the value by the elapsed seconds, and kInvert inverts the result, giving
    // nanoseconds per call. For example, 1000 iterations of 1024 calls in 0.01 s give 1.024e-3 /
    // 0.01 = 0.1024 calls per ns, that is 9.77 ns per call.
    state.counters["ns/call"] = benchmark::Counter(double(state.iterations() * xs.size()) * 1e-9,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Runs during static initialisation, before the benchmarks start. It registers "ours/" and
// "library/" for each of the 14 entries, 28 benchmarks in all. Each entry binds its pointer and a
// reference into the static table, which lives for the whole run.
const bool registered = [] {
    for (const Function& f : functions) {
        benchmark::RegisterBenchmark((std::string("ours/") + f.name).c_str(), run, f.ours, f);
        benchmark::RegisterBenchmark((std::string("library/") + f.name).c_str(), run, f.library, f);
    }
    return true;
}();

}  // namespace
