#!/usr/bin/python3
"""Writes tests/maths/HardCases.inc: arguments on which the maths functions are hardest to get
right, each with the function's correctly rounded value, computed here once with mpmath at
several thousand bits and rounded to a double by Python's exact conversion.

The arguments: the doubles nearest the multiples of pi/2 (found over every binade up to the
largest double), the logarithm and powers near 1, exp's thresholds, results among the subnormals
whose double would round twice, and the largest arguments of atan and pow.
usage: /usr/bin/python3 tests/maths/hard_cases.py > tests/maths/HardCases.inc
       /usr/bin/python3 tests/maths/hard_cases.py --check tests/maths/HardCases.inc"""
import random
import sys
from fractions import Fraction

import mpmath
from mpmath import mp, mpf

mp.prec = 3000  # enough for the remainder of the largest double near a multiple of pi/2
SMALLEST_NORMAL = Fraction(1, 2**1022)
H = float.fromhex


def exact(v):  # an mpf as a Fraction
    sign, man, exp, _ = v._mpf_
    return (-1) ** sign * Fraction(man) * Fraction(2) ** exp


def nearest(v):  # the double nearest an mpf, subnormals included, rounded once
    f = exact(mpf(v))
    if abs(f) >= Fraction(2) ** 1024 - Fraction(2) ** 970:  # beyond the largest double and a half unit
        return float("inf") if f > 0 else float("-inf")
    return float(f)


def round_bits(f, bits):  # a positive Fraction rounded to `bits` significant bits, any exponent
    e = f.numerator.bit_length() - f.denominator.bit_length()
    if Fraction(2) ** e > f:
        e -= 1
    unit = Fraction(2) ** (e - bits + 1)
    return round(f / unit) * unit


def rounds_twice_wrongly(v):  # a subnormal result whose 53-bit value rounds the other way
    f = exact(v)
    return 0 < f < SMALLEST_NORMAL and float(round_bits(f, 53)) != float(f)


# Near multiples of pi/2. Below 2^20 pi/2: the double nearest k pi/2 for every k, in fixed
# point. Above: in each binade of doubles m 2^e (2^52 <= m < 2^53), the m whose m 2^e 2/pi is
# nearest a whole number, from the continued fraction of 2^e 2/pi mod 1 (best approximations).
FIXED = 2400
HALF_PI = int(mp.pi / 2 * 2**FIXED)
TWO_OVER_PI = int(2 / mp.pi * 2**FIXED)


def nearest_to_multiples(limit_bits):
    half_pi = HALF_PI >> (FIXED - 200)  # 200 bits after the point are plenty here
    best = []
    for k in range(1, 1 << limit_bits):
        v = k * half_pi
        shift = v.bit_length() - 53
        m = (v + (1 << (shift - 1))) >> shift
        best.append((abs((m << shift) - v), k, Fraction(m << shift, 1 << 200)))
    best.sort()
    return [float(x) for _, _, x in best[:6]] + [float(x) for _, k, x in best[6:] if k >= 1 << 19][:4]


def best_in_binade(e):  # the m in [2^52, 2^53) with m 2^e 2/pi nearest a whole number
    alpha = Fraction(TWO_OVER_PI << max(e, 0), 1 << (FIXED - min(e, 0))) % 1
    # Denominators of the convergents and some intermediate fractions, up to 2^53.
    q_prev, q, x = 0, 1, alpha
    candidates = []
    while x != 0 and q < 1 << 53:
        x = 1 / x
        a = int(x)
        x -= a
        steps = set(range(1, min(a, 16) + 1)) | {a - 1, a, -(-((1 << 52) - q_prev) // q)}
        candidates += [q_prev + t * q for t in steps if 1 <= t <= a and q_prev + t * q < 1 << 53]
        q_prev, q = q, q_prev + a * q
    best = None
    for d in candidates:
        for m in (d * -(-(1 << 52) // d), d * (((1 << 53) - 1) // d)):  # multiples of d in the binade
            if (1 << 52) <= m < (1 << 53):
                frac = (m * alpha) % 1
                dist = min(frac, 1 - frac)
                if best is None or dist < best[0]:
                    best = (dist, m)
    return best


def nearest_to_multiples_everywhere():
    found = []
    for e in range(-32, 971):
        b = best_in_binade(e)
        if b and float(Fraction(b[1]) * Fraction(2) ** e) > 2**20 * 1.5707963267948966:
            found.append((b[0], float(Fraction(b[1]) * Fraction(2) ** e)))
    found.sort()
    return [x for _, x in found[:8]] + [found[-1][1]]


cases = []  # (function, x, y)
for x in nearest_to_multiples(20) + nearest_to_multiples_everywhere():
    for f in ("sin", "cos", "tan"):
        cases += [(f, x, 0.0), (f, -x, 0.0)]

# The logarithm and powers near 1, where pow multiplies log x by up to 745 / |log x|.
rng = random.Random(20261213)
for _ in range(12):
    cases.append(("log", 1 + rng.choice((1, -1)) * 2.0 ** rng.uniform(-52, -6), 0.0))
for _ in range(24):  # |log x| from 2^-12 to 2^-6: the series' terms are largest there
    x = 1 + rng.choice((1, -1)) * 2.0 ** rng.uniform(-12, -6)
    cases.append(("pow", x, float(rng.uniform(600, 744) / mpmath.log(x)) * rng.choice((1, -1))))
for x in (1 + 2**-52, 1 - 2**-53, 1 + 2**-8, 1 - 2**-9, H("0x1.fffffffffffffp-1"), H("0x1.0000000000001p+0")):
    cases += [("log", x, 0.0), ("log10", x, 0.0)]

# exp's thresholds: the largest finite result, the smallest normal one, the smallest subnormal
# and the first that rounds to zero.
for x in (709.782712893384, 709.7827128933841, -708.3964185322641, -708.3964185322642, -745.1332191019411,
          -745.1332191019412, -744.4400719213812, H("0x1.62e42fefa39efp+9")):
    cases.append(("exp", x, 0.0))

# Subnormal results whose double would round twice (searched with a fixed seed).
found = {"exp": 0, "pow": 0, "hypot": 0}
while min(found.values()) < 4:
    x = -rng.uniform(708.4, 745)
    if found["exp"] < 4 and rounds_twice_wrongly(mpmath.exp(x)):
        cases.append(("exp", x, 0.0))
        found["exp"] += 1
    b = rng.uniform(0.05, 0.95)
    y = float(mpmath.log(mpf(2) ** -rng.uniform(1022.1, 1073)) / mpmath.log(b))
    if found["pow"] < 4 and rounds_twice_wrongly(mpf(b) ** mpf(y)):
        cases.append(("pow", b, y))
        found["pow"] += 1
    u, v = rng.randrange(1, 1 << 52) * 2.0**-1074, rng.randrange(1, 1 << 51) * 2.0**-1074
    if found["hypot"] < 4 and rounds_twice_wrongly(mpmath.sqrt(mpf(u) ** 2 + mpf(v) ** 2)):
        cases.append(("hypot", u, v))
        found["hypot"] += 1

# The largest arguments: atan near pi/2 and powers of -1.
for x in (2.0**60, 2.0**997, H("0x1.8p1000"), H("0x1.fffffffffffffp1023")):
    cases += [("atan", x, 0.0), ("atan", -x, 0.0), ("pow", -1.0, x), ("pow", -1.0, -x)]
cases += [("pow", -1.0, 2.0**53 + 2), ("pow", -1.0, 2.0**53 - 1), ("asinh", H("0x1.fffffffffffffp1023"), 0.0)]

cases = list(dict.fromkeys(cases))  # each once, in order

FUNCTIONS = {
    "sin": lambda x, y: mpmath.sin(x), "cos": lambda x, y: mpmath.cos(x), "tan": lambda x, y: mpmath.tan(x),
    "atan": lambda x, y: mpmath.atan(x), "exp": lambda x, y: mpmath.exp(x), "log": lambda x, y: mpmath.log(x),
    "log10": lambda x, y: mpmath.log10(x),
    "pow": lambda x, y: (1 - 2 * int(y % 2)) if x == -1 else mpmath.power(x, y),
    "hypot": lambda x, y: mpmath.sqrt(x * x + y * y), "asinh": lambda x, y: mpmath.asinh(x),
}


def table():
    lines = ["// Written by tests/maths/hard_cases.py; do not edit. {function, x, y, correctly rounded f}"]
    for f, x, y in cases:
        value = nearest(FUNCTIONS[f](mpf(x), mpf(y)))
        text = {float("inf"): "HUGE_VAL", float("-inf"): "-HUGE_VAL"}.get(value) or value.hex()
        lines.append(f'{{"{f}", {x.hex()}, {y.hex()}, {text}}},')
    return "\n".join(lines) + "\n"


if len(sys.argv) == 3 and sys.argv[1] == "--check":
    with open(sys.argv[2]) as f:
        if f.read() != table():
            sys.exit(f"hard_cases.py: {sys.argv[2]} is not what this script writes")
else:
    sys.stdout.write(table())
