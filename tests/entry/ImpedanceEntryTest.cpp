/*
 * Drives the impedance entry screen through scripted keys and clicks, then checks both the pixels
 * it draws and the terminations it leaves in the shared circuit. A plain test first pins down the
 * series-to-parallel conversion and the number texts of the table. The EntrySession fixture then
 * runs whole sessions of enterImpedances through runScripted, with device libraries written by the
 * LibraryDirectory helpers. Each check on stored values reads circuit after the session returns.
 * TearDown clears the file opener first, so a failing opener installed by one test does not reach
 * the next.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "entry/ImpedanceEntry.h"
#include "model/Circuit.h"
#include "model/ElementModels.h"
#include "platform/DiskError.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "tests/entry/LibraryFiles.h"
#include "tests/support/Session.h"
#include "tests/support/Snapshot.h"

namespace {

// The two table rows sit 30 pixels apart, and each row's parallel-form line is drawn 12 pixels
// below its series line, as the checks below use.
constexpr int RowY0 = 144, RowY1 = 174;  // series lines of rows 0 and 1; parallel lines 12 lower

// ---- Parallel form and table texts ----

TEST(ParallelForm, SeriesToParallelAndTheTableTexts) {
    // A series impedance r + jx and the parallel resistance and reactance expected for it.
    struct Case {
        double r, x, rp, xp;
    };
    // The cases fix the sign convention. For 10 + j20, |Z|² = 500, so the resistance is 500 / 10 =
    // 50 and the reactance is -(500 / 20) = -25, the negated parallel value. Zero reactance must
    // give 999999, and zero resistance must give a resistance of 0.
    for (const Case& k : {Case{25, 25, 50, -50}, Case{25, -25, 50, 50}, Case{50, 0, 50, 999999},
                          Case{10, 20, 50, -25}, Case{0, 5, 0, -5}}) {
        const ParallelForm p = parallelForm(k.r, k.x);
        EXPECT_DOUBLE_EQ(p.resistance, k.rp) << k.r << " + j" << k.x;
        EXPECT_NEAR(p.reactance, k.xp, 1e-9) << k.r << " + j" << k.x;
    }
    struct Text {
        double value;
        const char* series;
        const char* parallel;
    };
    // Positive values above 99999 become ">99999" in both texts, while -100000 is written in full
    // by the series text but capped by the parallel text.
    for (const Text& t : {Text{50, "  50.00", "  50.00"}, Text{-50, " -50.00", " -50.00"},
                          Text{99999, "99999.00", "99999.00"}, Text{99999.01, ">99999", ">99999"},
                          Text{100000, ">99999", ">99999"}, Text{-100000, "-100000.00", ">99999"}}) {
        EXPECT_EQ(seriesText(t.value), t.series) << t.value;
        EXPECT_EQ(parallelText(t.value), t.parallel) << t.value;
    }
}

// ---- Whole sessions of the screen ----

class EntrySession : public LibraryDirectory {
   protected:
    void TearDown() override {
        setFileOpener({});
        LibraryDirectory::TearDown();
        snapshotIfFailed();
    }
    // ZPT7777 of 2 points between devices of 3 and 1.
    static void writeSampleLibrary() {
        // The point blocks are written in the same order and counts as the index records, so
        // ZPT7777's two points follow the three of 7R1001.
        writeLibrary(indexRecord("7R1001", "3") + indexRecord("ZPT7777", "2") + indexRecord("WD3001", "1") +
                         endRecord(),
                     pointBytes(pointsOf(0, 3)) + pointBytes(pointsOf(1, 2)) + pointBytes(pointsOf(2, 1)));
    }
    // Each session starts enterImpedances with nothing else set up, and runScripted feeds it the
    // script and returns the outcome.
    static SessionOutcome run(const Script& script, ScriptedOptions options = {}) {
        return runScripted(
            script, [] { enterImpedances(); }, options);
    }
    // Terminations as stored on leaving, with the reference impedance of 10 ohms.
    static void expectStored(const std::vector<double>& frequencies, const std::vector<Impedance>& loads,
                             const std::vector<Impedance>& sources) {
        // ASSERT rather than EXPECT, so a wrong count stops the test before the loop reads rows
        // that were never stored.
        ASSERT_EQ(circuit.frequencyCount, int(frequencies.size()));
        for (size_t i = 0; i < frequencies.size(); ++i) {
            EXPECT_DOUBLE_EQ(circuit.frequencies[i], frequencies[i]) << "row " << i;
            // Values are divided by the 10-ohm reference, so a load of 25 + j25 is expected as 2.5
            // + j2.5.
            EXPECT_DOUBLE_EQ(circuit.nodes[0][i].resistance, loads[i].resistance / 10) << "row " << i;
            EXPECT_DOUBLE_EQ(circuit.nodes[0][i].reactance, loads[i].reactance / 10) << "row " << i;
            EXPECT_DOUBLE_EQ(circuit.sourceConjugate[i].resistance, sources[i].resistance / 10)
                << "row " << i;
            // The source is stored conjugated, so 25 + j25 is expected as 2.5 - j2.5.
            EXPECT_DOUBLE_EQ(circuit.sourceConjugate[i].reactance, -sources[i].reactance / 10) << "row " << i;
        }
    }
};

TEST_F(EntrySession, LayoutFramesAndCaptions) {
    ScriptedOptions options;
    options.expectExhausted = true;  // stop at the first question
    run(Script(), options);
    struct Probe {
        int x, y, colour;
    };
    const Probe frames[] = {
        {1, 42, 15},   {495, 90, 15},  {1, 92, 15},  {87, 477, 15}, {89, 92, 15},  {292, 477, 15},
        {294, 92, 15}, {495, 477, 15}, {88, 300, 0}, {293, 300, 0}, {497, 222, 9},  // the title panel
        {497, 1, 15},                                                               // the keypad
    };
    // Colour 15 marks the white frame lines, and the two 0 probes sit in the black gaps between
    // the column frames.
    for (const Probe& p : frames) EXPECT_EQ(getPixel(p.x, p.y), p.colour) << p.x << ", " << p.y;

    EXPECT_TRUE(anyPixel(1, 0, 300, 19, 9)) << "notice lines";
    EXPECT_TRUE(showsText(160, 24, 15, "IMPEDANCE ENTRY SCREEN"));
    EXPECT_TRUE(showsText(27, 108, 15, "FREQ"));
    EXPECT_TRUE(showsText(27, 120, 15, "(MHz)"));
    EXPECT_TRUE(showsText(170, 96, 10, "LOAD IMPEDANCE"));
    EXPECT_TRUE(showsText(224, 108, 10, "Zin"));
    EXPECT_TRUE(showsText(183, 120, 10, "Re"));
    EXPECT_TRUE(showsText(350, 96, 11, "SOURCE IMPEDANCE"));
    EXPECT_TRUE(showsText(424, 108, 11, "Zol"));
    EXPECT_TRUE(showsText(455, 120, 11, "Im"));
    EXPECT_TRUE(showsText(16, 55, 15, "At how many FREQUENCIES will you be entering data? (MAX: 11)"));
    EXPECT_TRUE(showsText(16, 70, 14, "(Press ENTER if you prefer to specify an ZPT device)"));
}

TEST_F(EntrySession, TypedTerminations) {
    struct Shown {
        int right, y, colour;
        const char* text;
    };
    struct Case {
        const char* what;
        Script script;
        std::vector<Impedance> load, source;
        std::vector<Shown> shown;
    };
    // In the first case, 12 is over the maximum of 11 and the count is asked again. ENTER alone at
    // the load's real part gives 50 + j0 with no imaginary question, so the next two answers are
    // the source's, and its 25 + j25 shows 50 and -50 in parallel form. In the second case, a
    // typed 0 for the source's real part also gives 50 + j0 and ends the row. The load 100000 -
    // j100000 has |Z|² = 2e10, so both of its parallel parts are 200000 and show as ">99999".
    const Case cases[] = {
        {"ENTER alone is a 50-ohm load; 12 frequencies ask again",
         Script()
             .keys("12")
             .enter()
             .keys("1")
             .enter()
             .keys("100")
             .enter()
             .enter()
             .keys("25")
             .enter()
             .keys("25")
             .enter()
             .escape(),
         {{50, 0}},
         {{25, 25}},
         {{209, RowY0, 10, "  50.00"},
          {277, RowY0, 10, "   0.00"},
          {277, RowY0 + 12, 10, ">99999"},
          {413, RowY0 + 12, 11, "  50.00"},
          {481, RowY0 + 12, 11, " -50.00"}}},
        {"a typed 0 is 50 ohms too; large values",
         Script()
             .keys("1")
             .enter()
             .keys("100")
             .enter()
             .keys("100000")
             .enter()
             .keys("-100000")
             .enter()
             .keys("0")
             .enter()
             .escape(),
         {{100000, -100000}},
         {{50, 0}},
         {{209, RowY0, 10, ">99999"},
          {277, RowY0, 10, "-100000.00"},
          {209, RowY0 + 12, 10, ">99999"},
          {277, RowY0 + 12, 10, ">99999"},
          {481, RowY0 + 12, 11, ">99999"}}},
    };
    // Each case runs with options.pointer set and then cleared, and both runs must store and draw
    // the same values.
    for (bool pointer : {true, false})
        for (const Case& k : cases) {
            ScriptedOptions options;
            options.pointer = pointer;
            const SessionOutcome out = run(k.script, options);
            // ESC leaves the screen without ending the program, unlike the capital X in the last
            // test.
            EXPECT_FALSE(out.ended) << k.what;
            EXPECT_TRUE(out.backend->scriptFinished()) << k.what;
            expectStored({100}, k.load, k.source);
            EXPECT_TRUE(showsTextRight(73, RowY0, 15, " 100.0")) << k.what;
            // The "User Z" caption in colour 14 marks typed terminations; values read back from
            // the circuit show no such caption, as the re-entry test checks.
            EXPECT_TRUE(showsText(112, 108, 14, "User Z")) << k.what;
            for (const Shown& s : k.shown)
                EXPECT_TRUE(showsTextRight(s.right, s.y, s.colour, s.text)) << k.what << ": " << s.text;
        }
}

TEST_F(EntrySession, TerminationPromptsCarryTheFrequency) {
    // "%-4.1f": 7.5 MHz is written "7.5 ", the blank before "Mhz".
    struct Case {
        Script script;
        const char* question;
        const char* hint;  // nullptr: the imaginary questions have none
    };
    // Each later case copies this prefix and extends it, so each question is reached by answering
    // all the earlier ones in order.
    const Script frequency = Script().keys("1").enter().keys("7.5").enter();
    const Case cases[] = {
        {frequency, "Enter the LOAD's REAL component @ 7.5 Mhz",
         "(Press ENTER if you want to use a 50 ohm load.) "},
        {Script(frequency).keys("25").enter(), "Enter the LOAD's IMAGINARY component @ 7.5 Mhz", nullptr},
        {Script(frequency).keys("25").enter().keys("5").enter(),
         "Enter the SOURCE's REAL component @ 7.5 Mhz", "(Press ENTER if you want to use a 50 ohm source.) "},
        {Script(frequency).keys("25").enter().keys("5").enter().keys("60").enter(),
         "Enter the SOURCE's IMAGINARY component @ 7.5 Mhz", nullptr},
    };
    for (const Case& k : cases) {
        ScriptedOptions options;
        options.expectExhausted = true;  // stop at the question
        run(k.script, options);
        EXPECT_TRUE(showsText(16, 50, 15, k.question)) << k.question;
        if (k.hint) {
            EXPECT_TRUE(showsText(16, 70, 14, k.hint)) << k.hint;
        }
    }
}

TEST_F(EntrySession, DeviceByKeys) {
    writeSampleLibrary();
    // ENTER at the count, prefix 2, number 7777, INPUT, then 50-ohm sources.
    const SessionOutcome out =
        run(Script().enter().keys("2").keys("7777").enter().keys("i").enter().enter().escape());
    EXPECT_TRUE(out.backend->scriptFinished());
    const std::vector<Point> p = pointsOf(1, 2);
    // With INPUT, each point's load comes from its columns 1 and 2, and column 0 is its frequency.
    expectStored({p[0][0], p[1][0]}, {{p[0][1], p[0][2]}, {p[1][1], p[1][2]}}, {{50, 0}, {50, 0}});
    EXPECT_TRUE(showsText(112, 108, 15, "ZPT7777:"));
    EXPECT_TRUE(showsTextRight(73, RowY1, 15, " 201.0"));
    EXPECT_TRUE(showsTextRight(209, RowY0, 10, "  11.00"));
}

TEST_F(EntrySession, DeviceNumberIsRoundedAndDeviceRowsAreWrittenInFull) {
    // One point whose input resistance lies past the 99999 of the typed rows.
    writeLibrary(indexRecord("ZPT7777", "1") + endRecord(), pointBytes({{400, 100000, -3, 7, 2}}));
    // "7776.6" rounds to ZPT7777; the source that follows is 100000 - j5.
    const SessionOutcome out = run(Script()
                                       .enter()
                                       .keys("2")
                                       .keys("7776.6")
                                       .enter()
                                       .keys("I")
                                       .keys("100000")
                                       .enter()
                                       .keys("-5")
                                       .enter()
                                       .escape());
    EXPECT_TRUE(out.backend->scriptFinished());
    // The single point's input columns give the load 100000 - j3. The typed source 100000 - j5 is
    // stored conjugated, so its stored reactance is +0.5.
    expectStored({400}, {{100000, -3}}, {{100000, -5}});
    EXPECT_TRUE(showsText(112, 108, 15, "ZPT7777:"));
    // A device's values are written in full as "100000.00", where a typed value of the same size
    // shows as ">99999".
    EXPECT_TRUE(showsTextRight(209, RowY0, 10, "100000.00")) << "the device's load";
    EXPECT_TRUE(showsTextRight(413, RowY0, 11, "100000.00")) << "the source asked after it";
}

TEST_F(EntrySession, DeviceByClicksAfterOneNotFound) {
    writeSampleLibrary();
    const Script script = Script()
                              .enter()
                              .click(100, 77)  // between the prefix boxes: asked again
                              .click(128, 77)  // box 2, "ZPT"
                              .keys("9999")
                              .enter()
                              .click(160, 77)  // OUTPUT
                              .click(300, 60)  // not found: acknowledged
                              .click(62, 77)   // box 1, "7R"
                              .keys("1001")
                              .enter()
                              .click(40, 77)  // beside the boxes: asked again
                              .click(160, 77)
                              .enter()
                              .enter()
                              .enter()
                              .escape();
    const SessionOutcome out = run(script);
    EXPECT_TRUE(out.backend->scriptFinished());
    // OUTPUT takes the load from columns 3 and 4 of each point, and the three ENTERs give 50-ohm
    // sources for all three points.
    const std::vector<Point> p = pointsOf(0, 3);
    expectStored({p[0][0], p[1][0], p[2][0]}, {{p[0][3], p[0][4]}, {p[1][3], p[1][4]}, {p[2][3], p[2][4]}},
                 {{50, 0}, {50, 0}, {50, 0}});
    EXPECT_TRUE(showsText(112, 108, 15, "7R1001:"));
}

TEST_F(EntrySession, NotFoundMessageNamesTheDevice) {
    writeSampleLibrary();
    ScriptedOptions options;
    options.expectExhausted = true;  // stop while the message waits
    // Prefix 3 with the number 42 names the device KE42, and the "O" asks for its outputs, so the
    // lookup fails.
    run(Script().enter().keys("3").keys("42").enter().keys("O"), options);
    EXPECT_TRUE(
        showsText(16, 55, 15, "There is no impedance data for KE42. Please enter manually or try again."));
    // Nothing is stored while the not-found message waits.
    EXPECT_EQ(circuit.frequencyCount, 0);
}

TEST_F(EntrySession, ScreenComesBackAfterTheDiskPrompt) {
    writeSampleLibrary();
    int calls = 0;
    // The opener is made to fail with ENOMEDIUM, and the space in consoleInput answers the console
    // prompt that follows.
    setFileOpener(failingOpener(ENOMEDIUM, 1, calls));
    ScriptedOptions options;
    options.consoleInput = " ";
    const SessionOutcome out =
        run(Script().enter().keys("2").keys("7777").enter().keys("I").enter().enter().escape(), options);
    EXPECT_TRUE(out.backend->scriptFinished());
    EXPECT_NE(out.console.find("Drive C is not ready."), std::string::npos);
    EXPECT_TRUE(out.backend->windowOpen());
    // Two window opens mean the window was opened again after the console prompt. Pixel (1, 42) is
    // the frame line probed in the layout test.
    EXPECT_EQ(out.backend->windowOpens, 2);
    EXPECT_EQ(getPixel(1, 42), 15);
    EXPECT_TRUE(showsText(112, 108, 15, "ZPT7777:"));
    EXPECT_EQ(circuit.frequencyCount, 2);
}

TEST_F(EntrySession, DamagedDataAfterTheDiskPromptIsShownAndTheScreenComesBack) {
    // ZPT7777 promises 2 points, but the data file ends after the first device.
    writeLibrary(indexRecord("7R1001", "3") + indexRecord("ZPT7777", "2") + endRecord(), pointBytes(pointsOf(0, 3)));
    int calls = 0;
    setFileOpener(failingOpener(ENOMEDIUM, 1, calls));
    ScriptedOptions options;
    options.consoleInput = " ";
    options.expectExhausted = true;  // stop at the prefix choice that follows
    // consoleInput answers the disk prompt, and the scripted space acknowledges the damaged-data
    // message, after which the screen asks for the prefix again.
    const SessionOutcome out = run(Script().enter().keys("2").keys("7777").enter().keys("I").key(' '), options);
    EXPECT_TRUE(out.backend->scriptFinished());
    EXPECT_TRUE(out.backend->windowOpen());
    EXPECT_EQ(getPixel(1, 42), 15);  // the layout is back
    EXPECT_TRUE(showsText(16, 55, 15, "Select the appropriate prefix for the desired RF device:"));
    // The partly read device stores no frequencies.
    EXPECT_EQ(circuit.frequencyCount, 0);
}

TEST_F(EntrySession, TableEditingByArrowsKeysAndClicks) {
    // clang-format off
    const Script script = Script()
                              .keys("2").enter().keys("100").enter().keys("200").enter()
                              .enter().enter().enter().enter()  // 50-ohm loads and sources
                              .extended(ScanRight).key('E').keys("0").enter().keys("75").enter()
                              .extended(ScanDown).extended(ScanDown)
                              .extended(ScanRight).extended(ScanRight).extended(ScanRight)
                              .extended(ScanRight).extended(ScanRight)
                              .key('e').keys("-30").enter()
                              .extended(ScanLeft).extended(ScanLeft).extended(ScanLeft)
                              .extended(ScanLeft).extended(ScanLeft).extended(ScanLeft)
                              .extended(ScanUp).extended(ScanUp)
                              .key('E').keys("0").enter().keys("150").enter()  // a frequency must be above 0
                              .click(100, 150)                                 // between cells: nothing
                              .click(240, 180).keys("12").enter()              // load X of row 1
                              .key('x')                                        // lower case: nothing
                              .rightClick(300, 300);
    // clang-format on
    const SessionOutcome out = run(script);
    // Neither the lower-case x nor the closing right click ends the program.
    EXPECT_FALSE(out.ended);
    EXPECT_TRUE(out.backend->scriptFinished());
    expectStored({150, 200}, {{75, 0}, {50, 12}}, {{50, 0}, {50, -30}});
    EXPECT_TRUE(showsTextRight(73, RowY0, 15, " 150.0"));
    EXPECT_TRUE(showsTextRight(209, RowY0, 10, "  75.00"));
    EXPECT_TRUE(showsTextRight(481, RowY1, 11, " -30.00"));
    // The source of row 1 is 50 - j30, so |Z|² = 3400. Its parallel resistance is 3400 / 50 = 68,
    // and its parallel reactance is -3400 / -30 = 113.33.
    EXPECT_TRUE(showsTextRight(413, RowY1 + 12, 11, "  68.00")) << "the parallel line follows";
    EXPECT_TRUE(showsTextRight(481, RowY1 + 12, 11, " 113.33"));
    // The load's parallel lines too: 75 + j0, and 50 + j12 = 52.88 || -j220.33.
    EXPECT_TRUE(showsTextRight(209, RowY0 + 12, 10, "  75.00"));
    // Writing 75 over the load must erase the old parallel text "50.00" rather than draw over it.
    EXPECT_FALSE(showsTextRight(209, RowY0 + 12, 10, "  50.00")) << "the old value is erased";
    EXPECT_TRUE(showsTextRight(209, RowY1 + 12, 10, "  52.88"));
    EXPECT_TRUE(showsTextRight(277, RowY1 + 12, 10, "-220.33"));
    // The clicked cell is the load reactance of row 1, and its mark covers both its series and its
    // parallel line.
    EXPECT_EQ(getPixel(214, RowY1), 15) << "the mark on the clicked cell";
    EXPECT_EQ(getPixel(278, RowY1 + 12), 15);
    EXPECT_EQ(getPixel(10, RowY0), 0) << "and nowhere else";
    EXPECT_EQ(getPixel(418, RowY1), 0);
}

TEST_F(EntrySession, LeavingAndEnteringAgainShowsTheSameOhms) {
    const Script script = Script()
                              .keys("1")
                              .enter()
                              .keys("100")
                              .enter()
                              .keys("25")
                              .enter()
                              .keys("-40")
                              .enter()
                              .keys("60")
                              .enter()
                              .keys("30")
                              .enter()
                              .escape()
                              .escape();
    // Holds the normalized load and source conjugate from the first exit, so the second exit can
    // be compared with them.
    std::vector<NodeSample> firstLeave;
    const SessionOutcome out = runScripted(script, [&] {
        // A 50-ohm reference replaces the fixture's 10. The load 25 - j40 is then stored as 0.5 -
        // j0.8, and the source 60 + j30 as its conjugate 1.2 - j0.6, as checked below.
        circuit.referenceImpedance = 50;
        enterImpedances();
        firstLeave = {circuit.nodes[0][0], circuit.sourceConjugate[0]};
        circuit.elementCount = 1;  // the editor added an element
        // The second entry must rebuild the table from the stored values, and leaving it must
        // store the same normalized numbers again.
        enterImpedances();
    });
    EXPECT_TRUE(out.backend->scriptFinished());
    ASSERT_EQ(firstLeave.size(), 2u);
    EXPECT_DOUBLE_EQ(firstLeave[0].resistance, 0.5);
    EXPECT_DOUBLE_EQ(firstLeave[1].reactance, -0.6);
    EXPECT_DOUBLE_EQ(circuit.nodes[0][0].resistance, firstLeave[0].resistance);
    EXPECT_DOUBLE_EQ(circuit.nodes[0][0].reactance, firstLeave[0].reactance);
    EXPECT_DOUBLE_EQ(circuit.sourceConjugate[0].resistance, firstLeave[1].resistance);
    EXPECT_DOUBLE_EQ(circuit.sourceConjugate[0].reactance, firstLeave[1].reactance);
    // The second screen was built afresh and shows the ohm values again.
    EXPECT_TRUE(showsTextRight(73, RowY0, 15, " 100.0"));
    EXPECT_TRUE(showsTextRight(209, RowY0, 10, "  25.00"));
    EXPECT_TRUE(showsTextRight(277, RowY0, 10, " -40.00"));
    EXPECT_TRUE(showsTextRight(413, RowY0, 11, "  60.00"));
    EXPECT_TRUE(showsTextRight(481, RowY0, 11, "  30.00"));
    // No pixel of colour 14 may appear where "User Z" would be drawn.
    EXPECT_FALSE(anyPixel(112, 108, 160, 119, 14)) << "no \"User Z\" for stored values";
}

TEST_F(EntrySession, CapitalXEndsTheProgram) {
    const SessionOutcome out = runScripted(Script().key('x').key('X'), [] {
        createTerminations(1);
        circuit.frequencies[0] = 100;
        circuit.elementCount = 2;
        enterImpedances();
    });
    // The lower-case x is ignored, and the capital X ends the program with status 0, clears
    // elementCount and closes the window.
    EXPECT_TRUE(out.ended);
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(circuit.elementCount, 0);
    EXPECT_FALSE(out.backend->windowOpen());
}

}  // namespace
