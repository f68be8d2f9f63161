// The impedance entry screen: analysis frequencies, and at each the load and the source, typed
// in or (the load) taken from the device library, shown in series and parallel form and
// editable in a table.
#pragma once

#include <string>

// Runs the screen. With no elements the whole dialog runs; with elements the stored values are
// shown (back in ohms) and only the table can be edited. On leaving, the load and the source
// are normalised to the reference impedance (the source conjugated). "X" ends the program.
void enterImpedances();

// Set when a design with terminations but no elements was opened: the next run of the screen
// shows them in its table, as with elements, instead of asking anew. That run clears it.
extern bool keepStoredTerminations;

// Frames, notice lines and captions.
void drawEntryLayout();
// The parallel form of row i's load / source in the current colour.
void showLoadParallel(int i);
void showSourceParallel(int i);

// Table texts: "%7.2f", or ">99999" for a series value above 99999 (so a large negative value
// is written out) and for a parallel value whose magnitude is above 99999.
std::string seriesText(double value);
std::string parallelText(double value);
