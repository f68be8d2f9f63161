// Whole sessions under the scripted backend: a fresh circuit, pointer and fonts as at start-up,
// the console captured, and the body run until it returns, ends the program or runs out of
// script.
#pragma once

#include <functional>
#include <string>

#include "platform/ScriptedBackend.h"

struct SessionOutcome {
    bool ended = false;      // the body ended the program (ProgramEnd)
    int status = 0;          // its exit status
    bool exhausted = false;  // the program polled past its script
    std::string exhaustedMessage;
    std::string console;                 // everything written to the console
    ScriptedBackend* backend = nullptr;  // stays installed until the next session
};

// A session whose script runs out is a test failure unless options.expectExhausted is set.
SessionOutcome runScripted(const Script& script, std::function<void()> body, ScriptedOptions options = {});
