// The editor's element palette: twelve boxes in two rows of six, one per way of adding an
// element, with a key label in each box's corner and a small icon of the element.
#pragma once

#include "model/AppendRules.h"  // PaletteEntries

// The editor's whole static screen: cleared, the twelve boxes with their tabs and icons, the
// schematic frame and the notice lines. Leaves colour 9 and the notice font selected.
void drawElementPalette();

// The frame of the schematic area and the notice lines at its top left, as drawElementPalette
// draws them; the editor draws them again after erasing an element. Leaves colour 9 and the
// notice font selected.
void drawSchematicFrame();

// The icon of entry 0..11 with its origin at (x, y) in the current colour.
void drawPaletteIcon(int entry, int x, int y);

// The entry whose hit rectangle strictly contains (px, py), or -1. The hit rectangles are not
// the drawn boxes: each ends 3 pixels inside its box's right edge and starts 5 pixels above it.
int paletteEntryAt(int px, int py);

// The entry a key selects ("1".."9", "A"/"a", "B"/"b", "C"/"c"), or -1.
int paletteEntryForKey(int key);
