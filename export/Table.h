// The node table and the element table, as CSV or JSON.
#pragma once

#include <string>

#include "design/Design.h"
#include "export/MeasuredLoad.h"

// One table per output, each column named alike in every table and naming its unit. The node
// table: every node at every frequency, R and X in ohms, the
// source's impedance there, and against the source the reflection G = (Z - Zs*) / (Z + Zs)
// (magnitude, angle in degrees), VSWR and the return loss -20 log10 |G| in dB, so that a node
// matched to the source shows |G| 0 and VSWR 1. A negative resistance may reflect more than it
// receives: |G| > 1, a negative return loss, and no VSWR (an empty cell, null in JSON). The
// element table: each value of each element, with its unit, the element's kind and whether it
// stands in series or shunt, as words. Column names name their units; JSON
// holds {"design", "table", "rows"} with each row keyed by the same names. Infinite numbers are
// inf in CSV and null in JSON; any other number that is not finite answers "" with `problem`
// naming the node or element and the quantity. No number is written as -0.
enum class TableKind { Nodes, Elements };
std::string tableCsv(const Design& design, TableKind kind, std::string& problem);
std::string tableJson(const Design& design, const std::string& title, TableKind kind, std::string& problem);

// The loaded input at every point of the load: frequency_MHz, the input's R_ohm and X_ohm, the
// source's and the load's impedances (source_R_ohm, source_X_ohm, load_R_ohm, load_X_ohm), and
// the reflection against the source, VSWR and the return loss as in the node table. CSV, or
// JSON {"design", "table": "loaded", "load", "rows"}; "" with `problem` set when a point has
// no finite input impedance.
std::string loadedTable(const Design& design, const std::string& title, const MeasuredLoad& load, bool json,
                        std::string& problem);
