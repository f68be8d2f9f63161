#!/usr/bin/env python3
"""The export tool's tables as a script reads them: Python's csv and json modules.

Each output is one table (the node table by default, the element table with --elements), its
CSV and its JSON holding the same rows under the same column names, which name their units.
Reflections are taken against the source: the 10-ohm example (ZO 10, matched to a 50-ohm
source) shows |G| 0 and VSWR 1 at its input, where ZO once gave VSWR 5; the same design with a
load of -10 ohms shows |G| > 1, a negative return loss and an empty VSWR (null in JSON).

    tests/export-tables.py PATH/TO/zmatch-export SEEDS_FOLDER
"""
import csv
import io
import json
import math
import re
import os
import sys
import tempfile

from export_checks import Checks

TOOL, SEEDS = sys.argv[1], sys.argv[2]
checks = Checks("export tables", TOOL)
fail, export, failures = checks.fail, checks.export, checks.failures

# One name for each quantity in every table: the loaded table is the node table's input with the
# source and the load beside it.
REFLECTION = ["reflection_magnitude", "reflection_angle_deg", "VSWR", "return_loss_dB"]
NODE_COLUMNS = ["node", "frequency_MHz", "R_ohm", "X_ohm", "source_R_ohm", "source_X_ohm", *REFLECTION]
LOADED_COLUMNS = ["frequency_MHz", "R_ohm", "X_ohm", "source_R_ohm", "source_X_ohm", "load_R_ohm", "load_X_ohm",
                  *REFLECTION]
ELEMENT_COLUMNS = ["element", "kind", "placement", "kind_flags", "listing", "quantity", "value", "unit"]
TEXT_COLUMNS = {"kind", "placement", "kind_flags", "listing", "quantity", "unit"}
# A number written as -0, in a CSV cell or a JSON value.
NEGATIVE_ZERO = re.compile(r"(^|[,:] ?)-0(\.0*)?(e[-+]?\d+)?(?=[,}\n]|$)", re.MULTILINE)


def read(design, *options):
    """The table as csv.reader and json.loads see it: (header, CSV rows, JSON document)."""
    text, json_text = export("table", design, *options), export("table", design, *options, "--json")
    for what, written in (("CSV", text), ("JSON", json_text)):
        if NEGATIVE_ZERO.search(written):
            fail(f"table {os.path.basename(design)} {' '.join(options)}: -0 in its {what}: "
                 f"{NEGATIVE_ZERO.search(written).group(0)!r}")
    rows = list(csv.reader(io.StringIO(text, newline="")))
    return rows[0], rows[1:], json.loads(json_text)


def csv_value(column, cell):
    """A CSV cell as the JSON holds it: text stays, "" and infinities are null, numbers are numbers."""
    if column in TEXT_COLUMNS:
        return cell
    if cell == "" or math.isinf(float(cell)):
        return None
    return float(cell)


def check_table(design, options, columns, name):
    where = f"table {os.path.basename(design)} {' '.join(options)}".strip()
    header, rows, document = read(design, *options)
    if header != columns:
        fail(f"{where}: columns {header}")
    if not rows or any(len(r) != len(columns) for r in rows):
        fail(f"{where}: not one table: rows of {sorted({len(r) for r in rows})} cells")
    if document.get("table") != name or document.get("design") != os.path.basename(design):
        fail(f"{where} --json: {document.get('table')!r} of {document.get('design')!r}")
    if len(document["rows"]) != len(rows):
        fail(f"{where}: {len(rows)} CSV rows, {len(document['rows'])} in JSON")
    for row, entry in zip(rows, document["rows"]):
        if list(entry) != columns:
            fail(f"{where} --json: keys {list(entry)}")
            break
        want = {c: csv_value(c, cell) for c, cell in zip(columns, row)}
        if want != entry:
            fail(f"{where}: CSV {want} against JSON {entry}")
            break
    return [dict(zip(columns, r)) for r in rows]


def main():
    ten = os.path.join(SEEDS, "ten-ohm.zmatch")
    lines = os.path.join(SEEDS, "lines-and-dist-caps.zmatch")
    with tempfile.TemporaryDirectory() as work:
        negative = os.path.join(work, "negative.zmatch")
        with open(ten) as f:
            text = f.read()
        with open(negative, "w") as f:
            f.write(text.replace("loadResistance = 10.0", "loadResistance = -10.0", 1))
        # A load written with a reactance of -0 ohm: written back as 0.
        signed_zero = os.path.join(work, "signed-zero.zmatch")
        with open(signed_zero, "w") as f:
            f.write(text.replace("loadReactance = 0.0", "loadReactance = -0.0", 1))
        # A measured load of three points for the loaded table.
        load = os.path.join(work, "load.s1p")
        with open(load, "w") as f:
            f.write("# MHZ S RI R 50\n90 -0.6 0.1\n100 -0.6667 0\n110 -0.5 -0.2\n")

        for design in (ten, lines, negative, signed_zero):
            check_table(design, [], NODE_COLUMNS, "nodes")
            elements = check_table(design, ["--elements"], ELEMENT_COLUMNS, "elements")
            units = {r["unit"] for r in elements}
            if not units <= {"F", "H", "ohm", "wavelengths", "MHz", "mil"}:
                fail(f"{design}: element units {units}")
            # Each element's kind and where it stands, in words.
            for r in elements:
                flags = int(r["kind_flags"], 16)
                kind = {1: "CAP", 2: "SLC", 4: "IND", 8: "PLC", 16: "TX OPEN", 32: "TX SHRT", 64: "TX LINE",
                        128: "DIST CAP"}[flags & 0xFF]
                # Shunt: to ground at one end (a part, an L-C, a stub); a line in the path is in series.
                shunt = flags & 0xFF00 in (0x0200, 0x0400, 0x0800, 0x1200, 0x1400, 0x1800)
                if r["kind"] != kind or r["placement"] != ("shunt" if shunt else "series"):
                    fail(f"{design}: element {r['element']} ({r['kind_flags']}) is {r['kind']} {r['placement']}")
            if design == lines:
                continue  # its sources differ between its frequencies: no sweep of a load
            loaded = check_table(design, ["--load", load], LOADED_COLUMNS, "loaded")
            if [float(r["frequency_MHz"]) for r in loaded] != [90, 100, 110]:
                fail(f"{design}: the loaded table's frequencies {[r['frequency_MHz'] for r in loaded]}")
        # The loaded table's load is the file's: Z = 50 (1 + S) / (1 - S).
        for r, s in zip(check_table(ten, ["--load", load], LOADED_COLUMNS, "loaded"), (-0.6 + 0.1j, -0.6667, -0.5 - 0.2j)):
            z = 50 * (1 + s) / (1 - s)
            if abs(complex(float(r["load_R_ohm"]), float(r["load_X_ohm"])) - z) > 1e-12 * abs(z):
                fail(f"the loaded table's load at {r['frequency_MHz']} MHz: {r['load_R_ohm']} {r['load_X_ohm']}, not {z}")

        # The 10-ohm example's input, matched to its 50-ohm source (ZO 10).
        nodes = check_table(ten, [], NODE_COLUMNS, "nodes")
        top = max(int(r["node"]) for r in nodes)
        for r in nodes:
            if int(r["node"]) != top:
                continue
            g, vswr, loss = float(r["reflection_magnitude"]), float(r["VSWR"]), float(r["return_loss_dB"])
            if not (g < 1e-6 and abs(vswr - 1) < 1e-5 and loss > 100):
                fail(f"the matched input: |G| {g}, VSWR {vswr}, return loss {loss} dB")
            if (float(r["source_R_ohm"]), float(r["source_X_ohm"])) != (50, 0):
                fail(f"the matched input's source: {r['source_R_ohm']} {r['source_X_ohm']}")
        # The load of 10 ohms on the 50-ohm source: G = -2/3, VSWR 5, 20 log10(1.5) dB.
        load = next(r for r in nodes if r["node"] == "0")
        if abs(float(load["reflection_magnitude"]) - 2 / 3) > 1e-12 or abs(float(load["VSWR"]) - 5) > 1e-9:
            fail(f"the 10-ohm load: {load}")

        # A negative resistance: |G| > 1 at every node here, a negative return loss, no VSWR.
        nodes = check_table(negative, [], NODE_COLUMNS, "nodes")
        document = json.loads(export("table", negative, "--json"))
        for r, entry in zip(nodes, document["rows"]):
            g, loss = float(r["reflection_magnitude"]), float(r["return_loss_dB"])
            if not (g > 1 and loss < 0 and r["VSWR"] == "" and entry["VSWR"] is None):
                fail(f"negative resistance at node {r['node']}: |G| {g}, return loss {loss}, VSWR {r['VSWR']!r}")
            if abs(loss + 20 * math.log10(g)) > 1e-9 * abs(loss):
                fail(f"negative resistance at node {r['node']}: return loss {loss} is not -20 log10 {g}")
        load = nodes[0]
        if abs(float(load["reflection_magnitude"]) - 1.5) > 1e-12:
            fail(f"the -10-ohm load: |G| {load['reflection_magnitude']}, expected (-10 - 50) / (-10 + 50)")

    if failures:
        print(f"export tables: {len(failures)} failed")
        sys.exit(1)
    print("export tables: all passed")


main()
