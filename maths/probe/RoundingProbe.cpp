// Compiled with the build's own flags and run when the build is configured: it fails where the
// compiler would fuse a product into a sum (floating-point contraction, e.g. -ffp-contract=fast
// on a processor with fused multiply-add) or reorder sums (-ffast-math), either of which gives
// the maths functions other digits.
#include <cstdio>

#include "maths/Pairs.h"

// Read at run time, so that nothing is worked out while compiling.
volatile double One = 1, Step = 0x1p-30, Tiny = 0x1p-60;

int main() {
    const double x = One + Step, z = -(One + 2 * Step);
    const double sum = x * x + z;  // x * x rounds to 1 + 2^-29, which z cancels; fused: 2^-60
    if (sum != 0) {
        std::puts("products are fused into sums (floating-point contraction)");
        return 1;
    }
    if (maths::twoSum(One, Tiny).low != Tiny) {
        std::puts("sums are reordered (associative floating-point arithmetic)");
        return 1;
    }
    return 0;
}
