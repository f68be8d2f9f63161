#!/usr/bin/env python3
"""The export tool's subcircuits in circuits of the user's own, run by ngspice and by gnucap.

Pairs of random designs (an input match and an output match) are exported with `spice --subckt
NAME`; a circuit of this test's own, whose node names (in, load, hl, n1, src, ...) are those that
the subcircuits use inside, includes both files unchanged and drives each instance with 1 A into
its source end, its load side ended in the design's load. The voltage there is the input
impedance, which must be the table's (the program's own analysis) within 1e-6 relative, in both
simulators. Only the driving lines differ between them (ngspice's .control, gnucap's .print and
.ac); no .option gives the subcircuits' nodes a DC path: they carry their own, and ngspice finds
its operating point without meeting a singular matrix.

Also: what a subcircuit file may hold (comments on their own lines, nothing that ends or controls
a simulation), its default name, and the test bench built on the same subcircuit.

    tests/export-netlist.py PATH/TO/zmatch-export PATH/TO/random_designs
"""
import csv
import math
import os
import re
import subprocess
import sys
import tempfile

from export_checks import Checks

TOOL, GENERATOR = sys.argv[1], sys.argv[2]
BOUND = 1e-6
checks = Checks("export netlist", TOOL)
fail, export, failures = checks.fail, checks.export, checks.failures


def input_impedances(design):
    """The table's input node: {frequency number: (MHz, R, X, load R, load X)}, each node's rows in
    the design's frequency order."""
    rows = list(csv.DictReader(export("table", design).splitlines()))
    last = max(int(r["node"]) for r in rows)
    loads = [(float(r["R_ohm"]), float(r["X_ohm"])) for r in rows if r["node"] == "0"]
    inputs = [r for r in rows if int(r["node"]) == last]
    return {k + 1: (float(r["frequency_MHz"]), float(r["R_ohm"]), float(r["X_ohm"]), *loads[k])
            for k, r in enumerate(inputs)}


def check_subcircuit_text(text, name, where):
    """Comments on their own lines, one .subckt NAME src load ... .ends NAME, nothing else."""
    lines = text.splitlines()
    statements = [l for l in lines if l.strip() and not l.startswith("*")]
    if not lines or not lines[0].startswith("* " + name + ":"):
        fail(f"{where}: does not open with its name in a comment: {lines[:1]}")
    if "* Ports: src (the source end), load (the load end)" not in text:
        fail(f"{where}: no comment names the ports")
    if statements[0] != f".subckt {name} src load" or statements[-1] != f".ends {name}":
        fail(f"{where}: not one subcircuit {name}: {statements[0]} ... {statements[-1]}")
    for l in statements[1:-1]:
        if ";" in l or l.startswith(".") or l.split()[0].lower() in ("quit", "exit"):
            fail(f"{where}: a line that is not an element of the network: {l}")


# Each instance's load: R in series with an inductor (X > 0) or a capacitor (X < 0) that gives X
# at the frequency; every node of the test's own gets 1e15 ohms to ground for a DC path.
def load_lines(tag, node, inner, mhz, r, x):
    w = 2 * math.pi * mhz * 1e6
    out = [f"Rdc{tag} {node} 0 1e15"]
    if x == 0:
        out.append(f"Rl{tag} {node} 0 {r!r}")
    else:
        out.append(f"Rl{tag} {node} {inner} {r!r}")
        out.append(f"Rdc{tag}i {inner} 0 1e15")
        out.append(f"Ll{tag} {inner} 0 {x / w!r}" if x > 0 else f"Cl{tag} {inner} 0 {-1 / (w * x)!r}")
    return out


# The two instances: the input match between nodes in and load (its load's inner node hl), the
# output match between n1 and src (inner node o4): names the subcircuits also use inside.
INSTANCES = [("in", "load", "hl", "input_match"), ("n1", "src", "o4", "output_match")]


def circuit(files, points, measured):
    """The test's own circuit at the frequency of instance `measured`; points[k] = (MHz, R, X, ...)
    of each instance's load."""
    lines = ["* two matches of zmatch in a circuit of the test's own"]
    lines += [f".include {f}" for f in files]
    for k, (source, load, inner, name) in enumerate(INSTANCES):
        mhz, _, _, lr, lx = points[k]
        lines += [f"* {name}: driven at {source}, ended at {load}",
                  f"I{k} 0 {source} DC 0 AC 1", f"Rdc{k}s {source} 0 1e15",
                  f"X{k} {source} {load} {name}"]
        lines += load_lines(str(k), load, inner, mhz, lr, lx)
    return lines, points[measured][0] * 1e6, INSTANCES[measured][0]


def ngspice(lines, hz, node, work):
    path = os.path.join(work, "ngspice.cir")
    with open(path, "w") as f:
        f.write("\n".join(lines + [".control", "set numdgt=16", f"ac lin 1 {hz!r} {hz!r}",
                                   f"let zr = real(v({node}))", f"let zi = imag(v({node}))",
                                   "print zr zi", "quit 0", ".endc", ".end"]) + "\n")
    run = subprocess.run(["ngspice", "-b", path], capture_output=True, text=True, timeout=30)
    # A node without a DC path leaves ngspice a singular matrix at the operating point, which it
    # only gets past by falling back to other methods, with warnings that name the node.
    if "singular matrix" in run.stdout + run.stderr:
        fail("ngspice met a singular matrix: " + re.search(r".*singular matrix.*", run.stdout + run.stderr)[0])
    found = dict(re.findall(r"^(z[ri]) = (\S+)$", run.stdout, re.M))
    if "zr" not in found or "zi" not in found:
        raise RuntimeError("ngspice printed no impedance: " + (run.stdout + run.stderr)[-600:])
    return complex(float(found["zr"]), float(found["zi"]))


# gnucap writes numbers with SI letters: 57.287u, 1.5K, 2.1Meg.
SCALE = {"f": 1e-15, "p": 1e-12, "n": 1e-9, "u": 1e-6, "m": 1e-3, "K": 1e3, "Meg": 1e6, "G": 1e9, "T": 1e12}


def gnucap_number(text):
    m = re.fullmatch(r"([-+]?[0-9.]+(?:[eE][-+]?[0-9]+)?)(Meg|[fpnumKGT])?", text)
    if not m:
        raise RuntimeError("gnucap number " + text)
    return float(m.group(1)) * SCALE.get(m.group(2), 1)


def gnucap(lines, hz, node, work):
    path = os.path.join(work, "gnucap.ckt")
    with open(path, "w") as f:
        f.write("\n".join(lines + [".options numdgt=16", f".print ac vr({node}) vi({node})",
                                   f".ac {hz!r} {hz!r} 1", ".end"]) + "\n")
    run = subprocess.run(["gnucap", "-b", path], capture_output=True, text=True, timeout=30,
                         stdin=subprocess.DEVNULL)
    out = run.stdout.splitlines()
    for k, l in enumerate(out):
        if l.startswith("#Freq") and k + 1 < len(out):
            words = out[k + 1].split()
            return complex(gnucap_number(words[1]), gnucap_number(words[2]))
    raise RuntimeError("gnucap printed no impedance: " + (run.stdout + run.stderr)[-600:])


def main():
    with tempfile.TemporaryDirectory() as work:
        subprocess.run([GENERATOR, "20261213", "24", work], check=True)
        designs = sorted(os.path.join(work, f) for f in os.listdir(work) if f.endswith("-exact.zmatch"))
        pairs = list(zip(designs[0::2], designs[1::2]))
        worst = {"ngspice": 0.0, "gnucap": 0.0}
        anchored = 0
        for a, b in pairs:
            files, points = [], []
            for design, (_, _, _, name) in zip((a, b), INSTANCES):
                text = export("spice", design, "--subckt", name)
                check_subcircuit_text(text, name, os.path.basename(design))
                anchored += "\nRdc1 " in text
                path = design[:-len(".zmatch")] + ".inc"
                with open(path, "w") as f:
                    f.write(text)
                files.append(path)
                points.append(input_impedances(design))
            for measured in (0, 1):
                for k in points[measured]:
                    # The other instance at its own first frequency: only the measured one counts.
                    at = [points[i][k] if i == measured else next(iter(points[i].values())) for i in (0, 1)]
                    lines, hz, node = circuit(files, at, measured)
                    want = complex(at[measured][1], at[measured][2])
                    for simulator, run in (("ngspice", ngspice), ("gnucap", gnucap)):
                        got = run(lines, hz, node, work)
                        error = abs(got - want) / abs(want)
                        worst[simulator] = max(worst[simulator], error)
                        if not error <= BOUND:
                            fail(f"{simulator}: {os.path.basename((a, b)[measured])} at frequency {k}: "
                                 f"{got} against the table's {want} (relative error {error:.3g})")
        print(f"export netlist: {len(pairs)} pairs of matches in one circuit each: worst relative error "
              f"{worst['ngspice']:.3g} in ngspice, {worst['gnucap']:.3g} in gnucap; "
              f"{anchored} subcircuits gave nodes without a DC path their own")
        if anchored == 0:
            fail("no design had a node without a DC path: the anchors went untested")

        # The name by default: the design's file name; the test bench is built on the same text.
        design = designs[1]
        default = export("spice", design, "--subckt")
        check_subcircuit_text(default, "zm_" + os.path.basename(design)[:-7].replace("-", "_"), "default name")
        bench = export("spice", design)
        if default not in bench:
            fail("the test bench does not hold the subcircuit that --subckt writes")
        for l in bench.splitlines():
            if ";" in l and not l.startswith("*"):
                fail("the test bench holds an in-line comment: " + l)
        named = export("spice", design, "--subckt=stage2")
        check_subcircuit_text(named, "stage2", "--subckt=stage2")
        bad = subprocess.run([TOOL, "spice", design, "--subckt=2nd"], capture_output=True, text=True)
        if bad.returncode != 2 or "--subckt: a name" not in bad.stderr or bad.stdout:
            fail(f"--subckt=2nd: status {bad.returncode}, said {bad.stderr!r}")
    if failures:
        print(f"export netlist: {len(failures)} failed")
        sys.exit(1)
    print("export netlist: all passed")


main()
