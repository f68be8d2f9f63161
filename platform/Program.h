// Ending the program from anywhere: every screen can quit at once. The exception unwinds to
// the entry point, which releases the circuit, closes the window and returns the status.
#pragma once

struct ProgramEnd {
    int status = 0;
};

[[noreturn]] void endProgram(int status = 0);
