#!/usr/bin/env python3
"""Writes the model of a dual-band antenna as it would come off a network analyser: a Touchstone
file of S11 against 50 ohms at 201 points from 2 to 7 GHz.

The model: two series R-L-C branches in parallel, one resonant at 2450 MHz (20 ohms, 8 nH), the
other at 5500 MHz (35 ohms, 3 nH), behind a feed inductance of 0.4 nH.

    python3 docs/dual-band-antenna.py docs/dual-band-antenna.s1p
"""
import math
import sys

FIRST, STEP, COUNT = 2000.0, 25.0, 201  # MHz
REFERENCE = 50.0  # ohm


def branch(mhz, r, resonance, l):
    w = 2 * math.pi * mhz * 1e6
    c = 1 / ((2 * math.pi * resonance * 1e6) ** 2 * l)
    return complex(r, w * l - 1 / (w * c))


def impedance(mhz):
    w = 2 * math.pi * mhz * 1e6
    parallel = 1 / (1 / branch(mhz, 20, 2450, 8e-9) + 1 / branch(mhz, 35, 5500, 3e-9))
    return parallel + complex(0, w * 0.4e-9)


def main(path):
    with open(path, "w", encoding="ascii") as out:
        out.write("! A dual-band antenna's model (2450 and 5500 MHz), S11 at 201 points\n")
        out.write(f"# MHZ S RI R {REFERENCE:g}\n")
        for k in range(COUNT):
            mhz = FIRST + STEP * k
            z = impedance(mhz)
            s = (z - REFERENCE) / (z + REFERENCE)
            out.write(f"{mhz:g} {s.real:.9f} {s.imag:.9f}\n")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
