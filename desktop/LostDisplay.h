// The X server going away, or another client destroying the window, would otherwise end the
// program inside Xlib's default handlers (a raw error text and status 1) before the design is
// saved. These handlers tell the backend instead, which saves and ends the program itself.
#pragma once

// Replaces Xlib's handlers of a broken connection and of protocol errors. `lost` gets a plain
// account of what happened and must not return: Xlib cannot go on after either.
void catchLostDisplay(void (*lost)(const char* what));
