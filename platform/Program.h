// Ending the program from anywhere: every screen can quit at once. The exception unwinds to
// the entry point, which releases the circuit, closes the window and returns the status.
#pragma once

// The program's name: its window's title, its print jobs, its folders.
constexpr const char* ProgramName = "zmatch";

struct ProgramEnd {
    int status = 0;
};

[[noreturn]] void endProgram(int status = 0);

// The screens whose quit key ends the program at once call this first, while the circuit still
// holds what the user completed there, so that the session can keep it. Nothing by default.
extern void (*programEnding)();
inline void announceProgramEnd() {
    if (programEnding) programEnding();
}
