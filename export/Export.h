// zmatch-export's work: a design file out to the tools engineers use next. A SPICE netlist with
// a test bench or a subcircuit to include, the network's own S-parameters as Touchstone, the node
// table and the element list as CSV or JSON, the screens as PNG pictures, and the capacitors and
// inductors rounded to a standard series.
// Every number comes from the program's own analysis (model/) and drawing; the tool's main
// only parses its command line.
// Each output has its own file; this header gathers them for the tool's main and its tests.
#pragma once

#include "export/Common.h"
#include "export/MeasuredLoad.h"
#include "export/Output.h"
#include "export/Picture.h"
#include "export/Plot.h"
#include "export/Spice.h"
#include "export/Standard.h"
#include "export/Table.h"
#include "export/Touchstone.h"
