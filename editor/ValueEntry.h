// The value dialogs of the circuit editor: one-field prompts in the strip at the top of the
// screen, each read with the number field and keypad, writing SI and board units into the
// element being entered. Every dialog returns only with valid values; there is no cancel.
//
// Prompts are yellow vector text at (16, 10) and (16, 25); the field is anchored at (492, 52)
// under the keypad the editor drew at (490, 56). Each dialog leaves colour 15 and the normal
// text font selected (what the number field leaves behind).
#pragma once

// The editor's prompt between choices. When a notice is held (below), this call leaves it
// standing instead, once, so that it stays readable until the user's next key or click.
void showSelectPrompt();

// A one-line notice in the prompt strip that the next showSelectPrompt keeps on screen.
void showPromptNotice(const char* text);
// Drops a held notice, so the next showSelectPrompt draws the prompt (a fresh editor screen).
void forgetPromptNotice();

// What the synthesis shows when no strip width reaches the asked impedance.
constexpr const char* OutOfRangeNotice = "*** Out of RANGE ***     Zo too high or low! ";

// The dialogs, each for the element in slot i.
void enterCapacitance(int i);    // capacitance in F: pF typed, or a reactance at a frequency
void enterInductance(int i);     // inductance in H: nH typed, or a reactance at a frequency
void enterLineImpedance(int i);  // lineImpedance, or stripWidth and dimensionEntry; the board once
void enterLineLength(int i);     // physicalLength (inches typed, mils kept) or electricalLength
void enterLineFrequency(int i);  // referenceFrequency, then the line completed from the board
void enterDistCapValues(int i);  // the whole DIST CAP: C, L, and its line unless it is a pair's second
