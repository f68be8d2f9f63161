// Placeholders with their final signatures.
#include "editor/Palette.h"

void drawElementPalette() {}
void drawPaletteIcon(int, int, int) {}
int paletteEntryAt(int, int) { return -1; }
int paletteEntryForKey(int) { return -1; }
