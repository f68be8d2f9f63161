// Ending the program from anywhere: every screen can quit at once. The exception unwinds to
// the entry point, which releases the circuit, closes the window and returns the status.
#pragma once

// The program's name: its window's title, its print jobs, its folders.
constexpr const char* ProgramName = "zmatch";

struct ProgramEnd {
    int status = 0;
};

[[noreturn]] void endProgram(int status = 0);

// Called at every poll of the keyboard or the pointer, where the program waits for input: the
// design session writes a save there that waited for its turn. Nothing by default.
extern void (*onPoll)();

// How long (s) the program may sit waiting for input before it wants a poll all the same: a
// save held back for its turn is written at a poll, and a backend that sleeps until input
// arrives (the browser's) wakes for it. Nothing is due by default.
extern double (*pollDueIn)();

// Called at the poll after a backend learned that its window may be taken away without a word
// (the browser's tab hidden or closed): the design session writes what it holds back.
extern void (*onLeaving)();

// Called when the program must end at once, without unwinding to its entry point (the
// desktop's display is gone): what the program keeps on every way out is written here. Set by
// the main loop while it runs; nothing otherwise.
extern void (*onAbruptEnd)();
