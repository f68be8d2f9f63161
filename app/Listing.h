// The printed circuit listing: one entry per element, from the load side to the source side.
#pragma once

#include <string>

#include "app/MainScreenState.h"

// The text of element `slot`: its placement word, kind and values, each line ending in line
// feed then carriage return.
std::string elementListing(int slot, const MainScreenState& state);

// Sends the listing of every element to printer port 0 as one job; an empty circuit sends
// nothing. A job the printer refuses sets printerReady back to 0, so the loop probes again.
void printCircuit(MainScreenState& state);
