// The whole program under faults: a printer that fails in the middle of a listing or is not
// there, library files that go missing or get damaged while they are read, a disk error at the
// data file, and the window closed on every screen, in every dialog and during a CONT run.
// Each ends with the window closed and every element record released, and with status 0 unless
// the library could not be read at all (status 1: the program ended on an error).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/MainLoop.h"
#include "model/Circuit.h"
#include "platform/DiskError.h"
#include "tests/entry/LibraryFiles.h"
#include "tests/support/Session.h"
#include "tests/support/Snapshot.h"

namespace {

// One frequency of 100 MHz with 50-ohm load and source, out of the table with ESC.
Script typedEntry() {
    return Script().keys("1").enter().keys("100").enter().enter().enter().escape();
}
// ... then a series 10 pF capacitor, a shunt 22 pF one and a series 47 nH inductor.
Script toTuning() {
    return typedEntry().keys("1").keys("10").enter().keys("2").keys("22").enter().keys("3").keys("47").enter().escape();
}

// A run directory of the test's own with the fonts and the sample library, so that the
// library files can be damaged.
class Faults : public LibraryDirectory {
   protected:
    void SetUp() override {
        runDirectory = std::filesystem::current_path();
        LibraryDirectory::SetUp();
        for (const char* file : {"HELVB.FON", "devfile.asc", "datafile.bin"})
            std::filesystem::copy_file(runDirectory / file, file);
        useRealScreens();
    }
    void restoreLibrary() {
        for (const char* file : {"devfile.asc", "datafile.bin"})
            std::filesystem::copy_file(runDirectory / file, file, std::filesystem::copy_options::overwrite_existing);
    }
    std::filesystem::path runDirectory;
    void TearDown() override {
        setFileOpener({});
        snapshotIfFailed();
        LibraryDirectory::TearDown();
    }

    // Runs the program; the session must end by itself with the status given, the window
    // closed and no element record left behind.
    SessionOutcome run(const Script& script, ScriptedOptions options = {}, int expectedStatus = 0) {
        int status = -1;
        const SessionOutcome outcome = runScripted(script, [&] { status = runProgram(); }, options);
        EXPECT_FALSE(outcome.exhausted) << outcome.exhaustedMessage;
        EXPECT_EQ(status, expectedStatus);
        EXPECT_FALSE(outcome.backend->windowOpen());
        EXPECT_EQ(circuit.elementCount, 0);
        for (int k = 1; k <= MaxElements; ++k) {
            const Element& e = circuit.elements[k];
            EXPECT_TRUE(e.kindFlags == 0 && e.capacitance == 0 && e.inductance == 0 && e.lineImpedance == 0 &&
                        e.electricalLength == 0 && e.referenceFrequency == 0)
                << "slot " << k << " still holds a record";
        }
        return outcome;
    }
};

TEST_F(Faults, APrinterFailingInTheMiddleOfAListingLosesTheRestAndIsProbedAgain) {
    ScriptedOptions options;
    options.printerFailsAfter = 20;
    const auto outcome = run(toTuning().key('P').key('P').key('X'), options);
    EXPECT_EQ(outcome.backend->printed, "SERIES CAP:  10.000p");
    EXPECT_EQ(outcome.backend->printJobs, 1) << "the second P finds the printer not ready";
    EXPECT_EQ(outcome.backend->printerProbes, 3) << "probed on every pass once it failed";
}

TEST_F(Faults, WithoutADefaultQueueThePrintKeyDoesNothing) {
    ScriptedOptions options;
    options.printerStatus = 0;
    const auto outcome = run(toTuning().key('P').key('P').key('X'), options);
    EXPECT_EQ(outcome.backend->printJobs, 0);
    EXPECT_EQ(outcome.backend->printed, "");
    EXPECT_EQ(outcome.backend->printerProbes, 3);
}

// The device ZPT7777 of the sample library, chosen from the entry screen.
Script chooseDevice(const char* number = "7777") {
    return Script().enter().key('2').keys(number).enter().key('I');
}

// The library's fatal message as the program has always said it, then the folders it looked in.
void expectLibraryMessage(const std::string& console, const std::string& message) {
    if (message.empty()) {
        EXPECT_EQ(console, "");
        return;
    }
    EXPECT_EQ(console.substr(0, message.size()), message);
    EXPECT_EQ(console.substr(message.size(), 11), "\nLooked in:");
}

TEST_F(Faults, LibraryFilesDamagedBetweenTheIndexAndTheData) {
    struct Case {
        const char* what;
        void (*damage)(const char* dataFile);
        const char* console;  // what the program says before it ends; "" when it goes on
    };
    const Case cases[] = {
        {"data file removed", [](const char* path) { std::filesystem::remove(path); },
         "\n\nCan't open file ZPT_FILE.BIN"
         "\nMake sure the EXE file is in the same directory as ZPT_FILE.BIN"
         "\nSwitch directories and restart program."},
        {"data file truncated", [](const char* path) { std::filesystem::resize_file(path, 30); }, ""},
        {"data file emptied", [](const char* path) { std::filesystem::resize_file(path, 0); }, ""},
        {"index removed as well", [](const char* path) {
             std::filesystem::remove("devfile.asc");
             std::filesystem::resize_file(path, 7);
         }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        static void (*damage)(const char*);
        damage = c.damage;
        setFileOpener([](const char* path, const char* mode) {
            damage(path);
            return std::fopen(path, mode);
        });
        // A damaged device is refused with a notice and the program goes on to the device choice.
        const bool ends = *c.console != '\0';
        const auto outcome = run(chooseDevice().key(' ').windowClose(), {}, ends ? 1 : 0);
        expectLibraryMessage(outcome.console, c.console);
        setFileOpener({});
        restoreLibrary();  // the next case starts from an intact library
    }
}

TEST_F(Faults, AMissingOrTornIndex) {
    std::filesystem::remove("devfile.asc");
    auto outcome = run(chooseDevice(), {}, 1);
    expectLibraryMessage(outcome.console, "\n\nCan't open file devfile.asc");

    write("devfile.asc", indexRecord("ZPT7777", "7").substr(0, 17));  // the record torn off
    outcome = run(chooseDevice().key(' ').windowClose());
    EXPECT_EQ(outcome.console, "");
}

TEST_F(Faults, ADriveNotReadyAtTheDataFileAndTheWindowClosedAfterItsPrompt) {
    int calls = 0;
    setFileOpener(failingOpener(ENOMEDIUM, 1, calls));
    ScriptedOptions options;
    options.consoleInput = "k";
    // The prompt took the window away; the entry screen is back, asking for the source.
    const auto outcome = run(chooseDevice().windowClose(), options);
    EXPECT_EQ(calls, 2);
    EXPECT_NE(outcome.console.find("Drive C is not ready."), std::string::npos);
    EXPECT_EQ(outcome.backend->windowOpens, 2);
}

TEST_F(Faults, TheWindowClosedOnEveryScreenAndInEveryDialog) {
    const Script line = typedEntry().key('B');
    struct Case {
        const char* where;
        Script script;
    };
    const Case cases[] = {
        {"entry: frequency count", Script()},
        {"entry: a frequency", Script().keys("2").enter()},
        {"entry: a load resistance", Script().keys("1").enter().keys("100").enter()},
        {"entry: a load reactance", Script().keys("1").enter().keys("100").enter().keys("30").enter()},
        {"entry: a source resistance", Script().keys("1").enter().keys("100").enter().enter()},
        {"entry: the table", Script().keys("1").enter().keys("100").enter().enter().enter()},
        {"entry: a table cell", Script().keys("1").enter().keys("100").enter().enter().enter().key('E')},
        {"entry: device prefix", Script().enter()},
        {"entry: device number", Script().enter().key('2')},
        {"entry: input or output", Script().enter().key('2').keys("7777").enter()},
        {"entry: an unknown device's notice", chooseDevice("4242")},
        {"entry: a device's source", chooseDevice()},
        {"editor: the palette", typedEntry()},
        {"editor: capacitance", typedEntry().key('1')},
        {"editor: capacitive reactance", typedEntry().key('1').enter()},
        {"editor: reactance frequency", typedEntry().key('1').enter().keys("50").enter()},
        {"editor: inductance", typedEntry().key('3')},
        {"editor: inductive reactance", typedEntry().key('3').enter()},
        {"editor: second value of an SLC", typedEntry().key('5').keys("10").enter()},
        {"editor: line impedance", line},
        {"editor: strip width", Script(line).enter()},
        {"editor: dielectric height", Script(line).keys("50").enter()},
        {"editor: conductor thickness", Script(line).keys("50").enter().keys("31").enter()},
        {"editor: permittivity", Script(line).keys("50").enter().keys("31").enter().keys("1.4").enter()},
        {"editor: length in wavelengths",
         Script(line).keys("50").enter().keys("31").enter().keys("1.4").enter().keys("4.5").enter()},
        {"editor: length in inches",
         Script(line).enter().keys("100").enter().keys("31").enter().keys("1.4").enter().keys("4.5").enter()},
        {"editor: line frequency",
         Script(line).keys("50").enter().keys("31").enter().keys("1.4").enter().keys("4.5").enter().keys(".25").enter()},
        {"editor: DIST CAP", typedEntry().key('C').keys("10").enter().keys("1").enter()},
        {"editor: after deleting", typedEntry().keys("1").keys("10").enter().keys("1").keys("10").enter().key(8)},
        {"tuning screen", toTuning()},
        {"tuning: a CONT run", toTuning().key('S').hold(1, 128, 8, 5)},
        {"tuning: back in the entry table", toTuning().escape()},
        {"tuning: back in the editor, a value dialog", toTuning().escape().escape().key('1')},
        {"tuning: the editor straight after both buttons", toTuning().pointer(1, 4, 470).pointer(3, 4, 470).pointer(0, 4, 470)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        run(Script(c.script).windowClose());
    }
}

}  // namespace
