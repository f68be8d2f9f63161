#!/usr/bin/python3
"""zmatch-export's sweeps read by the tools engineers use: its Touchstone files read back by
scikit-rf and compared with scikit-rf's own network of the design; the network ended in a measured
load of 201 points against an independent cascade written here (numpy, textbook two-ports) to
1e-9; and its plots, the SVG parsed with xml.etree and the PNG read with PIL.
    tests/export-sweeps.py PATH/TO/zmatch-export SEEDS_FOLDER
"""
import cmath
import math
import os
import subprocess
import sys
import tempfile
import tomllib
import xml.etree.ElementTree as ET

import numpy as np

# Debian bookworm's scikit-rf 0.15 still names aliases that its numpy 1.24 removed.
for alias, builtin in (("complex", complex), ("float", float), ("int", int)):
    if not hasattr(np, alias):
        setattr(np, alias, builtin)
import skrf  # noqa: E402
from PIL import Image

tool, seeds = os.path.realpath(sys.argv[1]), os.path.realpath(sys.argv[2])
work = tempfile.mkdtemp()
failures = []
ten = os.path.join(seeds, "ten-ohm.zmatch")
lines = os.path.join(seeds, "lines-and-dist-caps.zmatch")


def check(condition, what):
    if not condition:
        failures.append(what)
        print("export sweeps: FAILED:", what)


def run(*args):
    done = subprocess.run([tool, *args], capture_output=True, text=False)
    return done.returncode, done.stdout, done.stderr.decode(errors="replace")


def path(name):
    return os.path.join(work, name)


def design_of(file):
    with open(file, "rb") as f:
        return tomllib.load(f)


# ---- Touchstone: 50 ohms, a sweep with margin, each design frequency exactly ----
def design_frequencies(design):
    return sorted({f["frequency"] for f in design["frequency"]})


for name in (ten, lines):
    design = design_of(name)
    own = design_frequencies(design)
    status, _, err = run("touchstone", name, "-o", path("d.s2p"))
    check(status == 0, f"touchstone {name}: status {status}: {err}")
    net = skrf.Network(path("d.s2p"))
    mhz = net.f / 1e6
    check(np.all(net.z0 == 50), f"{name}: the reference is not 50 ohm by default")
    check(len(mhz) >= 200, f"{name}: only {len(mhz)} points by default")
    check(np.all(np.diff(mhz) > 0), f"{name}: the frequencies do not ascend")
    check(mhz[0] < own[0] and mhz[-1] > own[-1], f"{name}: no margin around {own}: {mhz[0]} to {mhz[-1]}")
    written = [float(line.split()[0]) for line in open(path("d.s2p")) if line[:1].isdigit()]
    check(all(f in written for f in own), f"{name}: a design frequency is not written exactly")
    header = "".join(line for line in open(path("d.s2p")) if line.startswith("!"))
    for words in ("port 1: the source end", "port 2: the load end", "against 50 ohm", os.path.basename(name),
                  "the design: ZO " + str(design["referenceImpedance"]).removesuffix(".0"),
                  "its frequencies (MHz): " + " ".join(f"{f:g}" for f in own)):
        check(words in header, f"{name}: the header lacks \"{words}\": {header}")
    status, _, _ = run("touchstone", name, "--design-frequencies", "--ref", "10", "-o", path("own.s2p"))
    own_net = skrf.Network(path("own.s2p"))
    check(status == 0 and list(own_net.f / 1e6) == own and np.all(own_net.z0 == 10),
          f"{name}: --design-frequencies --ref 10 gave {own_net.f} against {own_net.z0[0]}")

# The 10-ohm network (a shunt 63.662 pF at the source end, a series 31.831 nH to the load) built
# by scikit-rf over the same frequencies: its S-parameters are the file's.
status, _, _ = run("touchstone", ten, "-o", path("ten.s2p"))
net = skrf.Network(path("ten.s2p"))
media = skrf.media.DefinedGammaZ0(frequency=net.frequency, z0=50)
built = media.shunt_capacitor(6.3662e-11) ** media.inductor(3.1831e-08)
check(np.max(np.abs(built.s - net.s)) < 1e-9, f"the 10-ohm network differs from scikit-rf's by {np.max(np.abs(built.s - net.s))}")


# ---- The measured load: every point, against an independent cascade ----
def abcd(element, f_mhz):
    """The element's textbook two-port in ohms; kindFlags: kind in the low byte, 0x0100 series."""
    kind, series = element["kindFlags"] & 0xFF, element["kindFlags"] & 0x0100
    w = 2 * math.pi * f_mhz * 1e6
    z0 = element["lineImpedance"]
    theta = 2 * math.pi * element["electricalLength"] * f_mhz / (element["referenceFrequency"] or 1)
    c, l = element["capacitance"], element["inductance"]
    if kind in (1, 2):  # CAP, SLC: L and C in series
        z = 1j * w * l + 1 / (1j * w * c)
        y = 1 / z
    elif kind in (4, 8):  # IND, PLC: L and C side by side
        y = 1 / (1j * w * l) + 1j * w * c
        z = 1 / y
    elif kind == 16:  # TX OPEN: Y = j tan(theta) / Z0
        y = 1j * math.tan(theta) / z0
    elif kind == 32:  # TX SHRT: Y = -j / (Z0 tan(theta))
        y = -1j / (z0 * math.tan(theta))
    elif kind == 64:  # TX LINE (Pozar, Table 4.1)
        return (math.cos(theta), 1j * z0 * math.sin(theta), 1j * math.sin(theta) / z0, math.cos(theta))
    else:
        raise ValueError(f"kind {kind} is not in this cascade")
    return (1, z, 0, 1) if series else (1, 0, y, 1)


def input_impedance(design, f_mhz, load):
    z = load
    for element in design["element"]:
        a, b, c, d = abcd(element, f_mhz)
        z = (a * z + b) / (c * z + d)
    return z


# The 10-ohm design with a series line and an open stub put in at the source end.
lines_design = open(lines).read()
extra = lines_design[lines_design.index("[[element]]  # 3"):lines_design.index("[[element]]  # 5")]
with open(path("ten-lines.zmatch"), "w") as f:
    f.write(open(ten).read().rstrip() + "\n\n" + extra)
loaded = path("ten-lines.zmatch")
# A measured two-port of 201 points, 50 to 150 MHz: S11 and S22 of two different loads.
frequencies = [50 + 0.5 * k for k in range(201)]
with open(path("device.s2p"), "w") as f:
    f.write("! a measured device\n# MHZ S RI R 50\n")
    for fm in frequencies:
        z_in = complex(8 + 0.02 * fm, 0.3 * (fm - 100))
        z_out = complex(30 - 0.1 * fm, -20 + 0.05 * fm)
        s11, s22 = (z_in - 50) / (z_in + 50), (z_out - 50) / (z_out + 50)
        f.write(f"{fm!r} {s11.real!r} {s11.imag!r} 0.1 0 0.1 0 {s22.real!r} {s22.imag!r}\n")
network = skrf.Network(path("device.s2p"))
# The same file with the line of 100 MHz (line 103) given twice: refused, never cut short there.
with open(path("device.s2p")) as f:
    device_lines = f.readlines()
with open(path("repeated.s2p"), "w") as f:
    f.writelines(device_lines[:103] + device_lines[102:])
for design_file in (ten, loaded):
    design = design_of(design_file)
    for port in (1, 2):
        status, out, err = run("table", design_file, "--load", path("device.s2p"), "--load-port", str(port))
        check(status == 0, f"table --load --load-port {port}: status {status}: {err}")
        lines_out = out.decode().splitlines()
        check(lines_out[0] == "frequency_MHz,R_ohm,X_ohm,source_R_ohm,source_X_ohm,load_R_ohm,load_X_ohm,"
              "reflection_magnitude,reflection_angle_deg,VSWR,return_loss_dB", f"table --load: columns {lines_out[0]}")
        rows = [dict(zip(lines_out[0].split(","), line.split(","))) for line in lines_out[1:]]
        check(len(rows) == 201, f"table --load: {len(rows)} rows, not 201")
        worst = 0.0
        for k, row in enumerate(rows):
            s = network.s[k, port - 1, port - 1]
            load = 50 * (1 + s) / (1 - s)  # Z = Zref (1 + S) / (1 - S)
            mhz = float(row["frequency_MHz"])
            expected = input_impedance(design, mhz, load)
            got = complex(float(row["R_ohm"]), float(row["X_ohm"]))
            worst = max(worst, abs(got - expected) / abs(expected))
            check(mhz == frequencies[k], f"table --load: point {k} at {mhz} MHz, not {frequencies[k]}")
            written_load = complex(float(row["load_R_ohm"]), float(row["load_X_ohm"]))
            check(abs(written_load - load) <= 1e-12 * abs(load) and row["source_R_ohm"] == "50" and
                  row["source_X_ohm"] == "0", f"table --load at {mhz} MHz: load {written_load}, not {load}, or "
                  f"source {row['source_R_ohm']} {row['source_X_ohm']}")
            # The reflection against the 50-ohm source: G = (Z - conj(Zs)) / (Z + Zs).
            g = (expected - 50) / (expected + 50)
            magnitude, loss = float(row["reflection_magnitude"]), float(row["return_loss_dB"])
            if k % 50 == 0:
                check(abs(magnitude - abs(g)) < 1e-9 and abs(loss + 20 * math.log10(abs(g))) < 1e-7,
                      f"table --load at {mhz} MHz: |G| {magnitude} and return loss {loss}, expected {abs(g)}")
        print(f"export sweeps: {os.path.basename(design_file)} on S{port}{port} of 201 points: worst relative error {worst:.3g}")
        check(worst < 1e-9, f"{os.path.basename(design_file)} --load-port {port}: relative error {worst}")
# The loaded input as a one-port file, and a part of the file.
status, _, _ = run("touchstone", loaded, "--load", path("device.s2p"), "--from", "75", "--to", "125", "-o", path("in.s1p"))
one = skrf.Network(path("in.s1p"))
check(status == 0 and one.nports == 1 and list(one.f / 1e6) == [f for f in frequencies if 75 <= f <= 125],
      f"touchstone --load --from 75 --to 125: {one.nports} ports, {len(one.f)} points")
design = design_of(loaded)
expected = np.array([(z - 50) / (z + 50) for z in
                     (input_impedance(design, fm, 50 * (1 + s) / (1 - s))
                      for fm, s in zip(frequencies, network.s[:, 0, 0])) ])[50:151]
check(np.max(np.abs(one.s[:, 0, 0] - expected)) < 1e-9, "the loaded input's S11 differs from the cascade's")


# ---- Every Touchstone form read back to the RI file's numbers ----
# Debian's scikit-rf 0.15 reads the 2.0 keywords but for [Two-Port Data Order], which it takes for
# data: the line is checked here (21_12, the order of 1.1 that the values keep) and left out of
# what scikit-rf reads. [Number of Frequencies] is checked against the lines of data.
def read_form(file, ports, version):
    text = open(file).read()
    if version == "2":
        keywords = [line.split("]")[0] + "]" for line in text.splitlines() if line.startswith("[")]
        wanted = ["[Version]", "[Number of Ports]"] + (["[Two-Port Data Order]"] if ports == 2 else []) + \
                 ["[Number of Frequencies]", "[Network Data]", "[End]"]
        check(keywords == wanted, f"{file}: the 2.0 keywords are {keywords}")
        check(f"[Number of Ports] {ports}\n" in text, f"{file}: [Number of Ports] is not {ports}")
        count = sum(1 for line in text.splitlines() if line[:1].isdigit())
        check(f"[Number of Frequencies] {count}\n" in text, f"{file}: [Number of Frequencies] is not its {count} lines")
        check(ports == 1 or "[Two-Port Data Order] 21_12\n" in text, f"{file}: the two-port's data order is not 21_12")
        text = "".join(line + "\n" for line in text.splitlines() if not line.startswith("[Two-Port Data Order]"))
    plain = file + ".read.s%dp" % ports
    with open(plain, "w") as f:
        f.write(text)
    return skrf.Network(plain)


forms = [(fmt, unit, version) for fmt in ("ri", "ma", "db") for unit in ("hz", "khz", "mhz", "ghz")
         for version in ("1", "2")]
for what, args, ports in (("ten-ohm", ["touchstone", ten], 2), ("lines", ["touchstone", lines, "--z0", "75"], 2),
                          ("loaded", ["touchstone", loaded, "--load", path("device.s2p")], 1)):
    status, _, err = run(*args, "-o", path(f"{what}-ri.s{ports}p"))
    check(status == 0, f"{what}: status {status}: {err}")
    ri = skrf.Network(path(f"{what}-ri.s{ports}p"))
    for fmt, unit, version in forms:
        name = path(f"{what}-{fmt}-{unit}-{version}.s{ports}p")
        status, _, err = run(*args, "--format", fmt, "--unit", unit, "--version", version, "-o", name)
        check(status == 0, f"{what} --format {fmt} --unit {unit} --version {version}: status {status}: {err}")
        net = read_form(name, ports, version)
        option = next(line for line in open(name) if line.startswith("#")).split()
        check(option[1:4] == [unit.upper(), "S", fmt.upper()], f"{name}: the option line is {option}")
        check(np.all(net.z0 == ri.z0[0, 0]), f"{name}: the reference {net.z0[0, 0]} is not {ri.z0[0, 0]}")
        check(np.max(np.abs(net.f / ri.f - 1)) < 1e-15, f"{name}: the frequencies differ from the RI file's")
        worst = np.max(np.abs(net.s - ri.s))
        check(worst < 1e-12, f"{name}: the S-parameters differ from the RI file's by {worst}")
    # Frequencies in any unit are the decimal they are: 100 MHz is 100000000 Hz and 0.1 GHz.
    hz = [line.split()[0] for line in open(path(f"{what}-ri-hz-1.s{ports}p")) if line[:1].isdigit()]
    check(all("." not in f and "e" not in f for f in hz), f"{what}: frequencies in Hz that are not whole: {hz[:5]}")
# A magnitude of 0 has no dB: an ideal short's S21 is refused in DB form, not written as a number.
short = open(ten).read().replace("inductance = 3.1831e-08", "inductance = 0.0").replace("kindFlags = 0x0104", "kindFlags = 0x0204")
with open(path("short.zmatch"), "w") as f:
    f.write(short)
status, out, err = run("touchstone", path("short.zmatch"), "--format", "db")
check(status == 1 and out == b"" and "S21 is 0, which has no value in dB" in err, f"an ideal short in dB: {status} {err}")
# The file's name tells its ports: a two-port is refused as .s1p, the loaded one-port as .s2p.
for args, words in ((["touchstone", ten, "-o", path("two.s1p")], "the network is a two-port: name it .s2p"),
                    (["touchstone", ten, "--load", path("device.s2p"), "-o", path("one.S2P")],
                     "the loaded input is a one-port: name it .s1p")):
    status, _, err = run(*args)
    check(status == 2 and words in err and not os.path.exists(args[-1]), f"{args}: {status} {err}")
# Bad requests: a clear message, their status, nothing written.
for args, status_wanted, words in (
        (["--load", path("none.s1p")], 1, "cannot be read"),
        (["--load", path("device.s2p"), "--from", "20"], 2, "lies outside the load file's 50 to 150 MHz"),
        (["--load", path("device.s2p"), "--to", "151"], 2, "lies outside"),
        (["--load", path("device.s2p"), "--points", "5"], 2, "--points does not belong to table"),
        (["--load", path("device.s2p"), "--load-port", "3"], 2, "--load-port: 1 or 2"),
        (["--load", path("repeated.s2p")], 2, "repeated.s2p: line 104: frequencies must ascend (100 after 100)"),
        (["--load", lines], 2, "")):
    status, _, err = run("table", ten, *args, "-o", path("refused.csv"))
    check(status == status_wanted and words in err and not os.path.exists(path("refused.csv")),
          f"table {args}: status {status}, said: {err}")
status, _, err = run("table", lines, "--load", path("device.s2p"))
check(status == 1 and "source differs between its frequencies" in err, f"a design of several sources: {status} {err}")

# ---- Plots ----
status, _, err = run("plot", ten, "--load", path("device.s2p"), "-o", path("plot.svg"))
check(status == 0, f"plot -o plot.svg: status {status}: {err}")
svg = ET.parse(path("plot.svg")).getroot()
ns = {"s": "http://www.w3.org/2000/svg"}
check(svg.tag == "{http://www.w3.org/2000/svg}svg", f"the SVG's root is {svg.tag}")


def points_of(element):
    return [tuple(map(float, p.split(","))) for p in element.get("points").split()]


curves = {c.get("class"): points_of(c) for c in svg.findall("s:polyline", ns) if "curve" in c.get("class")}
check(len(curves.get("return-loss curve", [])) == 201, "the return-loss curve does not hold the file's 201 points")
check(len(curves.get("smith curve", [])) == 201, "the Smith chart's curve does not hold the file's 201 points")
markers = {c.get("class"): c for c in svg.findall("s:circle", ns)}
check(set(markers) == {"design-frequency return-loss", "design-frequency smith"} and
      all(m.get("data-mhz") == "100" for m in markers.values()), f"the design frequency's markers: {markers}")
# The Smith marker where the chart puts 100 MHz: column 430 + trunc(200 Re G), row 260 - trunc(200 Im G)
# for G = (z - 1) / (z + 1), z normalised to ZO 10 ohm.
s = network.s[100, 0, 0]
z = input_impedance(design_of(ten), 100.0, 50 * (1 + s) / (1 - s)) / 10
g = (z - 1) / (z + 1)
smith = markers.get("design-frequency smith")
check(smith is not None and (float(smith.get("cx")), float(smith.get("cy"))) ==
      (430 + math.trunc(200 * g.real), 260 - math.trunc(200 * g.imag)), f"the Smith marker of 100 MHz is not at G = {g}")
# The deepest return loss of this match lies at its design frequency.
rl = curves.get("return-loss curve", [(0, 0)])
check(max(rl, key=lambda p: p[1])[0] == float(markers["design-frequency return-loss"].get("cx")),
      "the return loss is not deepest at the design frequency")
check(svg.find("s:polyline[@class='target']", ns) is not None, "no target line")
texts = " | ".join(t.text for t in svg.iter("{http://www.w3.org/2000/svg}text"))
for words in ("ten-ohm.zmatch", "device.s2p (S11) (201 points)", "return loss (dB)", "against the source",
              "frequency (MHz)", "ZO 10 ohm", "source 50 + j0 ohm", "target 20 dB", "100 MHz", "50", "150"):
    check(words in texts, f"the SVG lacks the text \"{words}\": {texts}")

status, _, err = run("plot", ten, "--load", path("device.s2p"), "-o", path("plot.png"))
check(status == 0, f"plot -o plot.png: status {status}: {err}")
png = Image.open(path("plot.png"))
check(png.size == (640, 480) and png.mode == "P", f"the PNG is {png.size} {png.mode}")
rgb = png.convert("RGB")
light_green, light_red, yellow = (85, 255, 85), (255, 85, 85), (255, 255, 85)


def near(x, y, colour, reach=1):
    return any(rgb.getpixel((int(x) + dx, int(y) + dy)) == colour
               for dx in range(-reach, reach + 1) for dy in range(-reach, reach + 1)
               if 0 <= int(x) + dx < 640 and 0 <= int(y) + dy < 480)


for name in ("return-loss curve", "smith curve"):
    curve = curves.get(name, [])
    missed = [p for p in curve[::10] if not near(*p, light_green)]
    check(curve and not missed, f"the PNG has no curve colour at {len(missed)} points of the {name}: {missed[:3]}")
for m in markers.values():
    check(near(float(m.get("cx")) + 3, float(m.get("cy")), light_red), f"no marker colour at the PNG's {m.get('class')}")
target = svg.find("s:polyline[@class='target']", ns)
if target is not None:
    x, y = points_of(target)[0]
    check(near(x + 20, y, yellow, 0), "no target line in the PNG")

# Without --load: the design's own frequencies, each marked; no path invented between them.
status, out, err = run("plot", lines)
svg = ET.fromstring(out)
marked = sorted(float(c.get("data-mhz")) for c in svg.findall("s:circle[@class='design-frequency smith']", ns))
check(status == 0 and marked == [100.0, 150.0, 200.0], f"plot of the design's frequencies: {status} {err} {marked}")
for curve in ("smith curve", "return-loss curve"):
    check(svg.find(f"s:polyline[@class='{curve}']", ns) is None, f"a {curve} drawn between the design's own frequencies")
status, _, err = run("plot", ten, "--from", "90", "-o", path("p.svg"))
check(status == 2 and "go with --load" in err and not os.path.exists(path("p.svg")), f"plot --from without --load: {status} {err}")

if failures:
    print(f"export sweeps: {len(failures)} failed")
    sys.exit(1)
print("export sweeps: all passed")
