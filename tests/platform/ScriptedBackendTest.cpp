#include <gtest/gtest.h>

#include <memory>

#include "platform/Backend.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/Printer.h"
#include "platform/ScriptedBackend.h"

namespace {

ScriptedBackend& install(const Script& script, ScriptedOptions options = {}) {
    auto scripted = std::make_unique<ScriptedBackend>(script, options);
    ScriptedBackend& installed = *scripted;
    installBackend(std::move(scripted));
    return installed;
}

}  // namespace

TEST(ScriptedBackend, KeysWaitBehindAPointerStepUntilThePointerIsRead) {
    install(Script().key('a').pointer(1, 10, 20).key('b'));
    ASSERT_TRUE(keyWaiting());
    EXPECT_EQ(readKey(), 'a');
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
    install(Script().key('a').click(10, 20).key('b'), options);
    EXPECT_EQ(readKey(), 'a');
    ASSERT_TRUE(keyWaiting());
    EXPECT_EQ(readKey(), 'b');
}

TEST(ScriptedBackend, ExtendedKeyGivesItsSecondCodeAtOnce) {
    install(Script().extended(ScanDown).key('x'));
    ASSERT_TRUE(keyWaiting());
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
    EXPECT_THROW(readKey(), ScriptExhausted);
    install(Script().click(1, 1));
    EXPECT_THROW(readKey(), ScriptExhausted);
}

TEST(ScriptedBackend, RangesClampThePointerAndAreRecorded) {
    ScriptedBackend& scripted = install(Script().pointer(0, 600, 10).pointer(2, 5, 470));
    pointerDriverHorizontalRange(10, 492);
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
    EXPECT_EQ(printerInitialise(0), PrinterSelected);
    EXPECT_EQ(printerInitialise(1), 0);
    printerWrite(0, 'A');
    printerWrite(1, 'B');
    printerWrite(0, '\n');
    printerEndJob(0);
    EXPECT_EQ(scripted.printed, "A\n");
    EXPECT_EQ(scripted.printJobs, 1);
}
