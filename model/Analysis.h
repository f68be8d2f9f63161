// Brings every stored result of the circuit up to date, from scratch.
#pragma once

// Renormalises the load and source to the current reference impedance, walks the ladder from
// the load to the source side at every frequency, and stores each sample's chart pixel.
void analyseCircuit();
