// The screen on which the ladder is built.
#pragma once

void editCircuit();
