#include "platform/Program.h"

void endProgram(int status) { throw ProgramEnd{status}; }

void (*onPoll)() = nullptr;

void (*onAbruptEnd)() = nullptr;
