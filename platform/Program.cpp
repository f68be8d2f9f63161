/*
 * Ends the program by throwing ProgramEnd, and defines the program-wide hooks, each null until
 * set.
 */
#include "platform/Program.h"

void endProgram(int status) { throw ProgramEnd{status}; }

void (*onPoll)() = nullptr;
double (*pollDueIn)() = nullptr;
void (*onLeaving)() = nullptr;
void (*onAbruptEnd)() = nullptr;
