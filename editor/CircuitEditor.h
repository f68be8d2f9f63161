// The screen on which the ladder is built: each palette choice appends one element at the
// source end, backspace (or both buttons) removes the last, ESC (or the right button) returns
// to the caller, "X" ends the program.
#pragma once

#include <cstdint>

#include "model/Circuit.h"

// Runs the editor until the user leaves it. On return elementCount and the trace flags are up
// to date and the pointer may move over the whole screen again; the screen still shows the
// editor. After "X" it does not return (the program ends).
void editCircuit();

// The editor's first drawing, as editCircuit shows it before it waits for a choice: the
// palette, the keypad, the circuit's schematic (and its board), and the select prompt.
void drawEditorEntry();

// The schematic drawing (0..24) of an element with these kindFlags; -1 for a value the editor
// never creates.
int schematicDrawIndex(uint16_t kindFlags);
