// The title panel below the entry screen's keypad, and the prompt for a drive that is not ready.
#pragma once

#include "platform/DiskError.h"

// Frames, emblem and title lines for the anchor (a, b); the entry screen passes (500, 52).
void drawTitlePanel(int a, int b);

// Set on every call of the handler; the library clears it before it opens its data file.
extern bool diskErrorSeen;

// Critical disk errors while the data file opens: "drive not ready" asks for the diskette on
// the terminal and fails the open so that it can be tried once more; anything else aborts.
CriticalAnswer diskErrorHandler(int drive, int errorCode);
