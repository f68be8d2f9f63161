/*
 * Checks a backend driven by a Script. Key tests, key reads and pointer reads take the script's
 * steps in order, and a pointer step blocks the keys behind it until a pointer read takes it.
 * Polls that make no progress, and reads that no step can answer, throw ScriptExhausted; a
 * window-close step ends the program with ProgramEnd. The install helper puts a new backend in
 * place for each test and returns it, so its recorded ranges, window opens and printed text can be
 * checked.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/Printer.h"
#include "platform/Program.h"
#include "platform/ScriptedBackend.h"

namespace {

ScriptedBackend& install(const Script& script, ScriptedOptions options = {}) {
    auto scripted = std::make_unique<ScriptedBackend>(script, options);
    // The reference is taken before ownership moves into installBackend, which leaves scripted
    // empty.
    ScriptedBackend& installed = *scripted;
    installBackend(std::move(scripted));
    return installed;
}

}  // namespace

TEST(ScriptedBackend, KeysWaitBehindAPointerStepUntilThePointerIsRead) {
    install(Script().key('a').pointer(1, 10, 20).key('b'));
    ASSERT_TRUE(keyWaiting());
    EXPECT_EQ(readKey(), 'a');
    // A key test neither skips nor takes the pointer step, so repeating it changes nothing.
    EXPECT_FALSE(keyWaiting());
    EXPECT_FALSE(keyWaiting());
    PointerReading r = pointerDriverRead();
    EXPECT_EQ(r.buttons, 1);
    EXPECT_EQ(r.x, 10);
    EXPECT_EQ(r.y, 20);
    ASSERT_TRUE(keyWaiting());
    EXPECT_EQ(readKey(), 'b');
    // The state of the last step taken persists.
    r = pointerDriverRead();
    EXPECT_EQ(r.buttons, 1);
    EXPECT_EQ(r.x, 10);
}

TEST(ScriptedBackend, WithoutAPointerItsStepsAreSkipped) {
    ScriptedOptions options;
    options.pointer = false;
    // With the pointer off, the click is passed over and 'b' is available right after 'a'.
    install(Script().key('a').click(10, 20).key('b'), options);
    EXPECT_EQ(readKey(), 'a');
    ASSERT_TRUE(keyWaiting());
    EXPECT_EQ(readKey(), 'b');
}

TEST(ScriptedBackend, ExtendedKeyGivesItsSecondCodeAtOnce) {
    install(Script().extended(ScanDown).key('x'));
    ASSERT_TRUE(keyWaiting());
    // An extended key reads as 0 and then its scan code, with no new step between them.
    EXPECT_EQ(readKey(), 0);
    EXPECT_EQ(readKey(), ScanDown);
    EXPECT_EQ(readKey(), 'x');
}

TEST(ScriptedBackend, PollingWithoutTakingAStepThrows) {
    struct Case {
        const char* name;
        Script script;
        bool readPointer;
        const char* message;
    };
    const Case cases[] = {
        {"script used up", Script().key('a'), true, "script ended while the program waits for input"},
        {"pointer step never read", Script().click(5, 5), false, "without taking the script's next step"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedOptions options;
        // A low idlePollLimit lets the thousand polls run past it in both cases: once with the
        // script used up, and once with a click that is never read.
        options.idlePollLimit = 20;
        install(c.script, options);
        try {
            for (int i = 0; i < 1000; ++i) {
                if (keyWaiting()) readKey();
                if (c.readPointer) pointerDriverRead();
            }
            ADD_FAILURE() << "no ScriptExhausted";
        } catch (const ScriptExhausted& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(ScriptedBackend, ReadingAKeyThatNeverComesThrows) {
    install(Script());
    // With no steps at all, or only a pointer step, nothing can answer a key read, so it throws.
    EXPECT_THROW(readKey(), ScriptExhausted);
    install(Script().click(1, 1));
    EXPECT_THROW(readKey(), ScriptExhausted);
}

TEST(ScriptedBackend, RangesClampThePointerAndAreRecorded) {
    ScriptedBackend& scripted = install(Script().pointer(0, 600, 10).pointer(2, 5, 470));
    pointerDriverHorizontalRange(10, 492);
    // The range is stored low then high, and both readings are clamped: (600, 10) becomes (492,
    // 50) and (5, 470) becomes (10, 220).
    pointerDriverVerticalRange(220, 50);  // given the wrong way round, like the driver takes it
    PointerReading r = pointerDriverRead();
    EXPECT_EQ(r.x, 492);
    EXPECT_EQ(r.y, 50);
    r = pointerDriverRead();
    EXPECT_EQ(r.buttons, 2);
    EXPECT_EQ(r.x, 10);
    EXPECT_EQ(r.y, 220);
    EXPECT_EQ(scripted.rangeX[0], 10);
    EXPECT_EQ(scripted.rangeX[1], 492);
    EXPECT_EQ(scripted.rangeY[0], 50);
    EXPECT_EQ(scripted.rangeY[1], 220);
    // A narrower range moves the pointer that rests outside it.
    pointerDriverHorizontalRange(100, 200);
    EXPECT_EQ(pointerDriverRead().x, 100);
}

TEST(ScriptedBackend, GraphicsModeOpensOnceAndClearsTheScreen) {
    ScriptedOptions options;
    // With no display the adapter query fails, yet graphics mode still opens. It clears pixels and
    // the current position set before it, and a second call opens no second window.
    options.display = false;
    ScriptedBackend& scripted = install(Script(), options);
    EXPECT_FALSE(queryAdapter());
    putPixel(5, 5, 12);
    moveTo(300, 200);
    setGraphicsMode();
    EXPECT_TRUE(inGraphicsMode());
    EXPECT_EQ(getPixel(5, 5), 0);
    EXPECT_EQ(currentX(), 0);
    EXPECT_EQ(currentY(), 0);
    setGraphicsMode();
    EXPECT_EQ(scripted.windowOpens, 1);
    restoreStartupMode();
    EXPECT_FALSE(inGraphicsMode());
}

TEST(ScriptedBackend, OnlyPrinterPortZeroIsConnected) {
    ScriptedBackend& scripted = install(Script());
    // Port 1 answers 0 and its byte is dropped, so only port 0's bytes are printed, and its end of
    // job counts one.
    EXPECT_EQ(printerInitialise(0), PrinterSelected);
    EXPECT_EQ(printerInitialise(1), 0);
    printerWrite(0, 'A');
    printerWrite(1, 'B');
    printerWrite(0, '\n');
    printerEndJob(0);
    EXPECT_EQ(scripted.printed, "A\n");
    EXPECT_EQ(scripted.printJobs, 1);
}

TEST(ScriptedBackend, AWindowCloseEndsTheProgramAtTheNextPollWithStatus0) {
    // By a key test and by a pointer read; a key taken before the close is still read; without
    // a pointer the pointer steps go but the close stays.
    for (bool pointer : {true, false}) {
        ScriptedOptions options;
        options.pointer = pointer;
        install(Script().key('a').click(5, 5).windowClose().key('b'), options);
        ASSERT_TRUE(keyWaiting());
        // With a pointer, the step behind 'a' is the click, taken by a pointer read; the key read
        // after it still returns 'a'.
        if (pointer) pointerDriverRead();
        EXPECT_EQ(readKey(), 'a');
        try {
            // The close is the next step: two pointer reads with a pointer, or one key test
            // without, must throw ProgramEnd.
            pointer ? (void)pointerDriverRead(), (void)pointerDriverRead() : (void)keyWaiting();
            ADD_FAILURE() << "the close was not taken";
        } catch (const ProgramEnd& end) {
            EXPECT_EQ(end.status, 0);
        }
    }
}

TEST(ScriptedBackend, StepsAreReportedAsTakenAndMoreAreAskedForWhenTheScriptRunsOut) {
    std::vector<int> seen;
    int asked = 0;
    ScriptedOptions options;
    // Each step taken is logged, keys by their code and pointer steps by their negated buttons, so
    // 'a', 'm' and the pointer log 'a', 'm', -2.
    options.onStep = [&](const ScriptStep& step) { seen.push_back(step.kind == ScriptStep::Key ? step.code : -step.buttons); };
    options.moreSteps = [&](Script& more) {
        // Only the first request adds steps; later ones leave more empty, so the script then stays
        // used up.
        if (++asked == 1) more.key('m').pointer(2, 1, 1);
    };
    install(Script().key('a'), options);
    EXPECT_EQ(readKey(), 'a');
    EXPECT_EQ(readKey(), 'm');
    EXPECT_EQ(pointerDriverRead().buttons, 2);
    EXPECT_EQ(seen, (std::vector<int>{'a', 'm', -2}));
    EXPECT_THROW(readKey(), ScriptExhausted);  // nothing more came
    EXPECT_GE(asked, 2);
}

TEST(ScriptedBackend, APrinterFailingAfterSomeBytesDropsTheRestAndAnswersNotSelected) {
    ScriptedOptions options;
    // After two bytes the printer fails: 'c' and 'd' are dropped, the end of job and the next
    // initialise answer 0, and the one recorded job holds only "ab".
    options.printerFailsAfter = 2;
    ScriptedBackend& backend = install(Script(), options);
    EXPECT_EQ(printerInitialise(0), PrinterSelected);
    for (char c : std::string("abcd")) printerWrite(0, c);
    EXPECT_EQ(printerEndJob(0), 0);
    EXPECT_EQ(printerInitialise(0), 0);
    EXPECT_EQ(backend.printed, "ab");
    ASSERT_EQ(backend.jobs.size(), 1u);
    EXPECT_EQ(backend.jobs[0], "ab");
}
