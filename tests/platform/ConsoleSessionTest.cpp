/*
 * Checks console redirection and the scripted session harness. captureConsole collects written
 * text into a string and feedConsole supplies keys from one; passing nullptr switches each off
 * again. runScripted runs a body against a script and reports whether the program ended, with what
 * status, whether the script ran out, and what was written.
 */
#include <gtest/gtest.h>

#include "platform/Console.h"
#include "platform/Input.h"
#include "platform/Program.h"
#include "tests/support/Session.h"
#include "ui/Pointer.h"

TEST(Console, CaptureAndFeed) {
    std::string out;
    std::string in = "y";
    captureConsole(&out);
    feedConsole(&in);
    consoleWrite("\nDrive A is not ready. ");
    consoleWrite("\n");
    const int first = consoleReadKey();
    const int second = consoleReadKey();
    captureConsole(nullptr);
    feedConsole(nullptr);
    EXPECT_EQ(out, "\nDrive A is not ready. \n");
    EXPECT_EQ(first, 'y');
    // Once the fed string is used up, a key read yields -1.
    EXPECT_EQ(second, -1);
}

TEST(Session, ReportsHowTheBodyEnded) {
    SessionOutcome ended = runScripted(Script().key('X'), [] {
        EXPECT_NE(pointerPresent, 0);
        if (keyWaiting() && readKey() == 'X') {
            consoleWrite("bye\n");
            endProgram(0);
        }
    });
    EXPECT_TRUE(ended.ended);
    EXPECT_EQ(ended.status, 0);
    EXPECT_FALSE(ended.exhausted);
    EXPECT_EQ(ended.console, "bye\n");

    ScriptedOptions options;
    options.pointer = false;
    options.expectExhausted = true;
    options.idlePollLimit = 10;
    // The second body never returns by itself, so its outcome shows the script running out instead
    // of the program ending.
    SessionOutcome stuck = runScripted(
        Script().click(5, 5).key('a'),
        [] {
            EXPECT_EQ(pointerPresent, 0);
            for (;;)
                if (keyWaiting()) readKey();
        },
        options);
    EXPECT_FALSE(stuck.ended);
    EXPECT_TRUE(stuck.exhausted);
    ASSERT_NE(stuck.backend, nullptr);
    EXPECT_TRUE(stuck.backend->scriptFinished());
}
