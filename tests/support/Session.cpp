/*
 * Runs one test body as a whole program session. It installs a new scripted backend, resets the
 * circuit, pointer, fonts and drawing state, and points console output and input at local strings.
 * The two ways a session stops early become fields of the outcome, and any other exception passes
 * through.
 */
#include "tests/support/Session.h"
#include "tests/support/Snapshot.h"

#include <gtest/gtest.h>

#include <memory>

#include "model/Circuit.h"
#include "platform/Console.h"
#include "platform/Graphics.h"
#include "platform/Program.h"
#include "ui/Pointer.h"

SessionOutcome runScripted(const Script& script, std::function<void()> body, ScriptedOptions options) {
    SessionOutcome outcome;
    auto scripted = std::make_unique<ScriptedBackend>(script, options);
    // The raw pointer is taken before ownership moves, so the outcome can still reach the backend
    // afterwards.
    outcome.backend = scripted.get();
    installBackend(std::move(scripted));

    resetCircuit();
    startPointer();
    registerFonts("*.FON");
    selectFont("t'helv'h12w7b");
    resetDrawingState();

    std::string console;
    std::string consoleInput = options.consoleInput;
    captureConsole(&console);
    feedConsole(&consoleInput);
    try {
        body();
    } catch (const ProgramEnd& end) {
        outcome.ended = true;
        outcome.status = end.status;
    } catch (const ScriptExhausted& stuck) {
        outcome.exhausted = true;
        outcome.exhaustedMessage = stuck.what();
    } catch (...) {
        captureConsole(nullptr);
        feedConsole(nullptr);
        throw;
    }
    captureConsole(nullptr);
    feedConsole(nullptr);
    outcome.console = std::move(console);

    if (outcome.exhausted && !options.expectExhausted) ADD_FAILURE() << outcome.exhaustedMessage;
    return outcome;
}
