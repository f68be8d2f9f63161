// Placeholders with their final signatures: the command table comes with the next round of
// work; until then a command changes nothing.
#include "app/Commands.h"

void dispatchCommand(MainScreenState&, int, int, int) {}

void refreshChart(double, double, int, int) {}
