// The node table and the element table, as CSV or JSON.
#pragma once

#include <string>

#include "design/Design.h"

// One table per output. The node table: every node at every frequency, R and X in ohms, the
// source's impedance there, and against the source the reflection G = (Z - Zs*) / (Z + Zs)
// (magnitude, angle in degrees), VSWR and the return loss -20 log10 |G| in dB, so that a node
// matched to the source shows |G| 0 and VSWR 1. A negative resistance may reflect more than it
// receives: |G| > 1, a negative return loss, and no VSWR (an empty cell, null in JSON). The
// element table: each value of each element, with its unit. Column names name their units; JSON
// holds {"design", "table", "rows"} with each row keyed by the same names. Infinite numbers are
// inf in CSV and null in JSON; any other number that is not finite answers "" with `problem`
// naming the node or element and the quantity.
enum class TableKind { Nodes, Elements };
std::string tableCsv(const Design& design, TableKind kind, std::string& problem);
std::string tableJson(const Design& design, const std::string& title, TableKind kind, std::string& problem);
