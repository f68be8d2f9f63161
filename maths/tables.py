#!/usr/bin/env python3
"""Writes maths/Tables.inc: the constants and tables of the maths functions, each a pair of
doubles (high part, low part) whose sum is the value to about 106 bits, and the bits of 2/pi.
Everything is computed here in exact integer arithmetic (fixed point with 320 bits), with no
library, and rounded to doubles by Python's correctly rounded conversion.
usage: python3 maths/tables.py > maths/Tables.inc"""
from fractions import Fraction

BITS = 320
ONE = 1 << BITS


def div(a, b):
    return (a << BITS) // b


def atan_inverse(n):  # atan(1/n), fixed point
    total, term, k, n2 = 0, ONE // n, 0, n * n
    while term:
        total += term // (2 * k + 1) if k % 2 == 0 else -(term // (2 * k + 1))
        term //= n2
        k += 1
    return total


PI = 4 * (4 * atan_inverse(5) - atan_inverse(239))  # Machin


def atanh_fixed(x):  # x fixed point, |x| < 1/2
    total, term, k, x2 = 0, x, 0, (x * x) >> BITS
    while term:
        total += term // (2 * k + 1)
        term = (term * x2) >> BITS
        k += 1
    return total


def log_fraction(y):  # log of the Fraction y in [1, 2]
    z = (y - 1) / (y + 1)
    return 2 * atanh_fixed((z.numerator << BITS) // z.denominator)


LN2 = log_fraction(Fraction(2))
LN10 = 3 * LN2 + log_fraction(Fraction(5, 4))


def atan_fraction(x):  # atan of a Fraction in [0, 1], Euler's series
    if x == 1:
        return PI // 4
    num, den = x.numerator, x.denominator
    # sum_n (2^2n (n!)^2 / (2n+1)!) x^(2n+1) / (1+x^2)^(n+1)
    y = Fraction(num * num, num * num + den * den)  # x^2 / (1 + x^2)
    term = div(num * den, num * num + den * den)  # x / (1 + x^2)
    total, n = 0, 0
    while term:
        total += term
        n += 1
        term = term * (2 * n) * y.numerator // ((2 * n + 1) * y.denominator)
    return total


def exp_fixed(x):  # x fixed point, |x| < 1
    total, term, k = 0, ONE, 0
    while term:
        total += term
        k += 1
        term = (term * x >> BITS) // k
    return total


def pair(fixed):
    value = Fraction(fixed, ONE)
    high = float(value)
    low = float(value - Fraction(high))
    return high, low


def high_bits(fixed, bits):  # the value rounded to `bits` significant bits, and the rest
    value = Fraction(fixed, ONE)
    e = value.numerator.bit_length() - value.denominator.bit_length()
    scale = Fraction(2) ** (bits - 1 - e)
    high = Fraction(round(value * scale)) / scale
    return float(high), float(value - high)


def emit_pairs(name, values, comment):
    print(f"// {comment}")
    print(f"inline constexpr DoublePair {name}[] = {{")
    for v in values:
        h, l = pair(v)
        print(f"    {{{h.hex()}, {l.hex()}}},")
    print("};")


print("// Written by maths/tables.py; do not edit.")
h, l = pair(PI)
print(f"inline constexpr DoublePair Pi = {{{h.hex()}, {l.hex()}}};")
h, l = pair(PI // 2)
print(f"inline constexpr DoublePair HalfPi = {{{h.hex()}, {l.hex()}}};")
h, l = pair(div(1 << BITS, PI) * 2)
print(f"inline constexpr DoublePair TwoOverPi = {{{h.hex()}, {l.hex()}}};")
parts, rest = [], PI // 2
for bits in (33, 33, 33):
    h, _ = high_bits(rest, bits)
    parts.append(h)
    rest -= int(Fraction(h) * ONE)
parts.append(float(Fraction(rest, ONE)))
print("// pi/2 in four parts, the first three of 33 bits, so that k times any of them is exact for k < 2^20.")
print(f"inline constexpr double HalfPiParts[] = {{{', '.join(p.hex() for p in parts)}}};")
h, l = high_bits(LN2, 36)
print("// ln 2 with a high part of 36 bits: k times it is exact for |k| < 2^17.")
print(f"inline constexpr DoublePair Ln2Split = {{{h.hex()}, {l.hex()}}};")
h, l = pair(LN2)
print(f"inline constexpr DoublePair Ln2 = {{{h.hex()}, {l.hex()}}};")
h, l = pair(LN10)
print(f"inline constexpr DoublePair Ln10 = {{{h.hex()}, {l.hex()}}};")
h, l = pair(div(ONE, LN10))
print(f"inline constexpr DoublePair InverseLn10 = {{{h.hex()}, {l.hex()}}};")
h, l = pair(div(ONE, LN2))
print(f"inline constexpr DoublePair InverseLn2 = {{{h.hex()}, {l.hex()}}};")
h = float(Fraction(1, 6))
print(f"inline constexpr DoublePair Sixth = {{{h.hex()}, {float(Fraction(1, 6) - Fraction(h)).hex()}}};")
emit_pairs("AtanTable", [atan_fraction(Fraction(k, 1024)) for k in range(1025)], "atan(k/1024), k = 0..1024")
emit_pairs("LogTable", [log_fraction(Fraction(128 + j, 128)) for j in range(129)], "log(1 + j/128), j = 0..128")
# The quick logarithm's table: for m in [1 + i/512, 1 + (i+1)/512), a 1/c of 10 bits (k/1024) near
# 1/m, so that m/c - 1 is exact in a double, and log c. The first is 1, so that log x near 1
# has no table part to cancel.
quick_inverse = [1024] + [round(Fraction(1024 * 1024, 1025 + 2 * i)) for i in range(1, 512)]
print("// For m in [1 + i/512, 1 + (i+1)/512): 1/c = k/1024 (k of at most 10 bits) near 1/m, and log c.")
print("inline constexpr double QuickLogInverse[] = {")
for i in range(0, 512, 8):
    print("    " + " ".join(f"{float(Fraction(k, 1024)).hex()}," for k in quick_inverse[i:i + 8]))
print("};")
emit_pairs("QuickLogTable", [log_fraction(Fraction(1024, k)) for k in quick_inverse], "log c = log(1024/k) for the k above")
emit_pairs("ExpTable", [exp_fixed(LN2 * j // 64) for j in range(64)], "2^(j/64), j = 0..63")


def two_over_pi_words(words):  # the bits of 2/pi after the point, 64 to a word
    bits = 64 * words + 64
    one = 1 << bits

    def atan_inv(n):
        total, term, k = 0, one // n, 0
        while term:
            total += (1 if k % 2 == 0 else -1) * (term // (2 * k + 1))
            term //= n * n
            k += 1
        return total
    pi = 4 * (4 * atan_inv(5) - atan_inv(239))
    fraction = ((2 * one) << bits) // pi  # 2/pi, fixed point with `bits` bits; 2/pi < 1
    fraction >>= 64  # drop the guard word
    return [(fraction >> (64 * (words - 1 - i))) & ((1 << 64) - 1) for i in range(words)]


print("// The bits of 2/pi after the point, most significant first (2/pi = 0.a0a1a2... in base 2^64).")
print("inline constexpr uint64_t TwoOverPiBits[] = {")
w = two_over_pi_words(20)
for i in range(0, 20, 4):
    print("    " + " ".join(f"0x{x:016x}u," for x in w[i:i + 4]))
print("};")
