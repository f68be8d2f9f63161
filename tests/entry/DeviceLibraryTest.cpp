/*
 * Tests the device library at three levels: finding a device's record in the index text, decoding
 * and checking its block of points, and the whole lookup over real files. The index is read as DOS
 * text, and each match gives a point count and an offset into the data file. The blocks there are
 * little-endian singles, and they are refused if any count or value would load garbage. The lookup
 * tests write library pairs into temporary folders through the LibraryDirectory fixture and run
 * lookUpDevice under runScripted, whose script answers any message it shows. They then check what
 * lands in circuit, what the screen or console says, and whether the session ended.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>

#include "entry/DeviceLibrary.h"
#include "entry/TitlePanel.h"
#include "model/Circuit.h"
#include "model/DeviceData.h"
#include "platform/DiskError.h"
#include "platform/FolderLock.h"
#include "tests/entry/LibraryFiles.h"
#include "tests/support/Session.h"

namespace {

// ---- The index ----

TEST(DeviceIndex, FindsTheBlockOfTheFirstMatchingRecord) {
    // Each point takes 20 bytes, so a device's offset is 20 times the points listed before it:
    // after A(3) and B(5), C starts at (3 + 5) x 20 = 160.
    const std::string a = indexRecord("A", "3"), b = indexRecord("B", "5"), c = indexRecord("C", "2");
    struct Case {
        const char* what;
        std::string index;
        const char* name;
        bool found;
        int16_t count;
        // Signed 64 bits, so the wrapped 16-bit product shows up as a negative offset instead of
        // being hidden by the widening.
        int64_t offset;
    };
    const Case cases[] = {
        {"first device", a + b + c + endRecord(), "A", true, 3, 0},
        {"after 3 and 5 points", a + b + c + endRecord(), "C", true, 2, 160},
        {"listed twice", a + indexRecord("C", "4") + c + endRecord(), "C", true, 4, 60},
        {"case matters", a + b + endRecord(), "b", false, 0, 0},
        {"after the marker", a + endRecord() + c, "C", false, 0, 0},
        {"no marker", a + b, "C", false, 0, 0},
        {"a torn last record", a + c.substr(0, 20), "C", false, 0, 0},
        {"a name field without its NUL", std::string(12, 'C') + "           1" + endRecord(), "CCCCCCCCCCCC",
         false, 0, 0},
        {"digits end at a non-digit", indexRecord("A", "  12abc") + c + endRecord(), "C", true, 2, 240},
        {"no digits count 0", indexRecord("A", "x") + c + endRecord(), "C", true, 2, 0},
        // count x 5 is formed in 16 bits: 7000 x 5 = 35000 wraps to -30536.
        {"16-bit product", indexRecord("A", "7000") + c + endRecord(), "C", true, 2, -30536 * 4},
        {"a long name", a + endRecord(), "ZPT777777777777777777777777777777", false, 0, 0},
    };
    // Count and offset are only meaningful on a match, so misses check the found flag alone.
    for (const Case& k : cases) {
        const IndexEntry e = findDevice(k.index, k.name);
        EXPECT_EQ(e.found, k.found) << k.what;
        if (!k.found) continue;
        EXPECT_EQ(e.count, k.count) << k.what;
        EXPECT_EQ(e.dataOffset, k.offset) << k.what;
    }
}

// The index must pass through translateTextMode before findDevice. The DOS-style index below only
// yields B at 60 = 3 x 20 once its CR LF pairs are cut to LF and the text stops at 0x1A.
TEST(DeviceIndex, IsReadAsText) {
    // CR LF pairs arrive as LF, a lone CR stays, and 0x1A ends the file.
    EXPECT_EQ(translateTextMode(std::string("ab\r\ncd\re\x1A"
                                            "fg",
                                            10)),
              "ab\ncd\re");
    const std::string dosIndex = std::string("A\0\0\0\0\0\0\0\0\0\0\0", 12) + "          3\r\n" +
                                 std::string("B\0\0\0\0\0\0\0\0\0\0\0", 12) + "          1\r\n" +
                                 std::string("LASTZPT @\0\0\0", 12) + "          0\r\n\x1A";
    const IndexEntry e = findDevice(translateTextMode(dosIndex), "B");
    EXPECT_TRUE(e.found);
    EXPECT_EQ(e.dataOffset, 60);
}

// ---- The points ----

TEST(DevicePoints, DecodeLittleEndianSingles) {
    // Least significant byte first: 0x42480000 is 50.0 and 0xBE800000 is -0.25 as IEEE singles.
    const unsigned char fifty[] = {0x00, 0x00, 0x48, 0x42};
    const unsigned char minusQuarter[] = {0x00, 0x00, 0x80, 0xBE};
    EXPECT_EQ(decodeLittleEndianFloat(fifty), 50.0f);
    EXPECT_EQ(decodeLittleEndianFloat(minusQuarter), -0.25f);

    DevicePoint points[MaxDevicePoints];
    // A point's five floats are frequency, input resistance, input reactance, output resistance
    // and output reactance, in that order. The checks on the 3rd and 5th values pin the two
    // reactances.
    ASSERT_EQ(decodeDevicePoints(pointBytes({{450, 1.5f, -2.25f, 6.0f, 0.5f}}), 1, points),
              DeviceCheck::Good);
    EXPECT_EQ(points[0].frequency, 450.0);
    EXPECT_EQ(points[0].inputReactance, -2.25);
    EXPECT_EQ(points[0].outputReactance, 0.5);
}

TEST(DevicePoints, RefuseWhatWouldLoadGarbage) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::string three = pointBytes(pointsOf(0, 3));
    struct Case {
        const char* what;
        std::string block;
        int count;
        DeviceCheck check;
    };
    // Counts from 1 to 11 pass, as the last case shows. A 3-point block needs 60 bytes, so cutting
    // it to 59 is ShortData. A value that is not finite, or a frequency at or below 0, is
    // BadValue.
    const Case cases[] = {
        {"no points", three, 0, DeviceCheck::BadCount},
        {"twelve points", pointBytes(pointsOf(0, 12)), 12, DeviceCheck::BadCount},
        {"negative count", three, -3, DeviceCheck::BadCount},
        {"short block", three.substr(0, 59), 3, DeviceCheck::ShortData},
        {"NaN", pointBytes({{100, 5, nan, 5, 5}}), 1, DeviceCheck::BadValue},
        {"infinity", pointBytes({{100, 5, 5, 5, -inf}}), 1, DeviceCheck::BadValue},
        {"frequency 0", pointBytes({{0, 5, 5, 5, 5}}), 1, DeviceCheck::BadValue},
        {"negative frequency", pointBytes({{-100, 5, 5, 5, 5}}), 1, DeviceCheck::BadValue},
        {"eleven points", pointBytes(pointsOf(0, 11)), 11, DeviceCheck::Good},
    };
    for (const Case& k : cases) {
        DevicePoint points[MaxDevicePoints];
        EXPECT_EQ(decodeDevicePoints(k.block, k.count, points), k.check) << k.what;
    }
}

// ---- The lookup, on files in a temporary directory ----

class LookUpDevice : public LibraryDirectory {
   protected:
    // Custom openers and abort actions are cleared before the base teardown, so later tests open
    // files and abort the default way.
    void TearDown() override {
        setFileOpener({});
        setAbortAction({});
        LibraryDirectory::TearDown();
    }
    // Devices 0..2 of 3, 5 and 2 points.
    static void writeThreeDevices() {
        // Offsets come out as 0, 60 and 160: device 0 has 3 points, device 1 has 5 and device 2
        // has 2.
        writeLibrary(indexRecord("7R1001", "3") + indexRecord("ZPT7777", "5") + indexRecord("KE2001", "2") +
                         endRecord(),
                     pointBytes(pointsOf(0, 3)) + pointBytes(pointsOf(1, 5)) + pointBytes(pointsOf(2, 2)));
    }
    // Runs one lookup; the script answers the message, if one comes.
    static SessionOutcome lookUp(const char* name, char choice, const Script& script, int& result,
                                 ScriptedOptions options = {}) {
        // Starting at -1 leaves a value no lookup returns when the session ends before
        // lookUpDevice comes back.
        result = -1;
        return runScripted(
            script, [&] { result = lookUpDevice(name, choice); }, options);
    }
};

TEST_F(LookUpDevice, LoadsTheChosenImpedancesOfTheDevice) {
    writeThreeDevices();
    struct Case {
        const char* name;
        char choice;
        int device, count;
    };
    // Only 'I' and 'i' choose the input columns. 'x' is expected to load the output side, like
    // 'O'.
    for (const Case& k : {Case{"7R1001", 'I', 0, 3}, Case{"KE2001", 'O', 2, 2}, Case{"ZPT7777", 'i', 1, 5},
                          Case{"ZPT7777", 'x', 1, 5}}) {
        int result;
        lookUp(k.name, k.choice, Script(), result);
        ASSERT_EQ(result, DeviceLoaded) << k.name;
        ASSERT_EQ(circuit.frequencyCount, k.count) << k.name;
        const bool input = k.choice == 'I' || k.choice == 'i';
        const std::vector<Point> expected = pointsOf(k.device, k.count);
        for (int i = 0; i < k.count; ++i) {
            EXPECT_EQ(circuit.frequencies[i], expected[i][0]) << k.name << " " << i;
            EXPECT_EQ(circuit.nodes[0][i].resistance, expected[i][input ? 1 : 3]) << k.name << " " << i;
            EXPECT_EQ(circuit.nodes[0][i].reactance, expected[i][input ? 2 : 4]) << k.name << " " << i;
        }
        // Loading fills only frequencies and node 0, and leaves the source conjugate at 0.
        EXPECT_EQ(circuit.sourceConjugate[0].resistance, 0.0) << "the source is the screen's business";
    }
}

TEST_F(LookUpDevice, NotFoundShowsTheNameAndWaitsForAKeyOrAClick) {
    writeThreeDevices();
    for (bool withPointer : {true, false}) {
        int result;
        ScriptedOptions options;
        options.pointer = withPointer;
        // The session runs with and without a pointer. An extended key arrives as two codes, and
        // the wait must take both or the script would not finish.
        const SessionOutcome out = lookUp("ZPT9999", 'I', Script().extended(ScanDown), result, options);
        EXPECT_EQ(result, DeviceNotFound);
        EXPECT_TRUE(out.backend->scriptFinished()) << "both codes of the extended key are taken";
        EXPECT_TRUE(showsText(16, 55, 15,
                              "There is no impedance data for ZPT9999. Please enter manually or try again."));
        EXPECT_TRUE(showsText(16, 70, 14, "(Click mouse or press any key to CONTINUE.)"));
        EXPECT_EQ(circuit.frequencyCount, 0);
    }
    int result;
    // A 5000-character name must still be reported as not found, and a click dismisses the
    // message.
    const SessionOutcome out = lookUp(std::string(5000, 'Z').c_str(), 'I', Script().click(300, 60), result);
    EXPECT_EQ(result, DeviceNotFound);
    EXPECT_TRUE(out.backend->scriptFinished());
}

// The library tool changes the pair under an exclusive lock on the folder. The lookup waits for
// the change to end and reads the pair it leaves; a change that does not end within the wait is
// said, and nothing is read.
TEST_F(LookUpDevice, WaitsForAChangeOfTheLibraryToEnd) {
    // With the exclusive lock held for the whole lookup, the wait runs out, LibraryBusy is
    // returned and nothing is loaded. The lock is released when the block closes.
    writeThreeDevices();
    std::string error;
    {
        FolderLock change;
        ASSERT_EQ(change.take(currentPlace(), FolderLockKind::Exclusive, {}, error), FolderLockState::Held);
        int result;
        lookUp("ZPT7777", 'I', Script().key('k'), result);
        EXPECT_EQ(result, LibraryBusy);
        EXPECT_TRUE(showsText(16, 55, 15, "The device library is being changed. Please enter manually or try again."));
        EXPECT_EQ(circuit.frequencyCount, 0);
    }

    // ZPT7777 alone, with other points: the library as the change leaves it.
    FolderLock change;
    ASSERT_EQ(change.take(currentPlace(), FolderLockKind::Exclusive, {}, error), FolderLockState::Held);
    // The writer holds the lock for 300 ms before rewriting and releasing. The test passes only if
    // the lookup is still waiting then and reads the new 4-point device from set 3.
    std::thread changing([&change] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        writeLibrary(indexRecord("ZPT7777", "4") + endRecord(), pointBytes(pointsOf(3, 4)));
        change.release();
    });
    int result;
    lookUp("ZPT7777", 'I', Script(), result);
    // Joining before the ASSERTs means a failed assertion cannot return while the thread is still
    // joinable.
    changing.join();
    ASSERT_EQ(result, DeviceLoaded);
    ASSERT_EQ(circuit.frequencyCount, 4);
    EXPECT_EQ(circuit.frequencies[3], pointsOf(3, 4)[3][0]);
}

TEST_F(LookUpDevice, RefusesADamagedDeviceAndLoadsNothing) {
    const std::string good = indexRecord("7R1001", "1");
    const std::string onePoint = pointBytes(pointsOf(0, 1));
    struct Case {
        const char* what;
        std::string index;
        std::string data;
    };
    // Each case names ZPT7777 validly in the index, but its count, offset or points fail a check.
    // With count 7000 the 16-bit product makes ZPT7777's offset negative. With count 3 it needs 60
    // bytes after offset 20, but only 20 are there.
    const Case cases[] = {
        {"count 0", good + indexRecord("ZPT7777", "0") + endRecord(), onePoint + onePoint},
        {"count 12", good + indexRecord("ZPT7777", "12") + endRecord(),
         onePoint + pointBytes(pointsOf(1, 12))},
        {"count not a number", good + indexRecord("ZPT7777", "many") + endRecord(), onePoint + onePoint},
        {"data file too short", good + indexRecord("ZPT7777", "3") + endRecord(), onePoint + onePoint},
        {"offset before the file", indexRecord("7R1001", "7000") + indexRecord("ZPT7777", "1") + endRecord(),
         onePoint},
        {"NaN", good + indexRecord("ZPT7777", "1") + endRecord(),
         onePoint + pointBytes({{100, std::numeric_limits<float>::quiet_NaN(), 0, 5, 5}})},
        {"frequency 0", good + indexRecord("ZPT7777", "1") + endRecord(),
         onePoint + pointBytes({{0, 5, 5, 5, 5}})},
    };
    for (const Case& k : cases) {
        writeLibrary(k.index, k.data);
        int result;
        const SessionOutcome out = lookUp("ZPT7777", 'I', Script().click(100, 60), result);
        EXPECT_EQ(result, DeviceDamaged) << k.what;
        // A damaged device returns to the caller after the click, unlike a missing file, which
        // ends the program.
        EXPECT_FALSE(out.ended) << k.what;
        EXPECT_TRUE(out.backend->scriptFinished()) << k.what << ": waits for the click";
        EXPECT_EQ(circuit.frequencyCount, 0) << k.what;
        EXPECT_TRUE(
            showsText(16, 55, 15, "Damaged library data for ZPT7777. Please enter manually or try again."))
            << k.what;
    }
}

// No library exists in any folder, so the message names the index and lists all three folders in
// search order.
TEST_F(LookUpDevice, MissingFilesEndTheProgramWithTheirMessages) {
    // An end on an error: status 1.
    int result;
    SessionOutcome out = lookUp("7R1001", 'I', Script(), result);
    EXPECT_TRUE(out.ended);
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.console, "\n\nCan't open file devfile.asc\nLooked in:\n  " + currentPlace() + "\n  " +
                               userPlace() + "\n  " + installedPlace());

    // No such data file, and one that may not be read: plain failures, no disk prompt.
    writeThreeDevices();
    // The index is found in the current folder, and the opener then fails the data file with each
    // errno. Neither errno leads to the disk prompt. The message stays in text mode and lists only
    // the folder where the index was found.
    for (int error : {ENOENT, EACCES}) {
        setFileOpener([error](const char*, const char*) -> FILE* {
            errno = error;
            return nullptr;
        });
        out = lookUp("7R1001", 'I', Script(), result);
        EXPECT_TRUE(out.ended);
        EXPECT_EQ(out.status, 1);
        EXPECT_FALSE(out.backend->windowOpen());
        EXPECT_EQ(out.console,
                  "\n\nCan't open file ZPT_FILE.BIN"
                  "\nMake sure the EXE file is in the same directory as ZPT_FILE.BIN"
                  "\nSwitch directories and restart program."
                  "\nLooked in:\n  " +
                      currentPlace());
    }
}

// Each round deletes the nearest pair, so the next round must fall back to the next folder in the
// order current, user, installed.
TEST_F(LookUpDevice, TakesTheLibraryFromTheNearestFolderThatHoldsOne) {
    // The same device in all three places, with points that tell the places apart.
    const std::string places[] = {currentPlace(), userPlace(), installedPlace()};
    for (int k = 0; k < 3; ++k)
        writeLibrary(indexRecord("ZPT7777", "2") + endRecord(), pointBytes(pointsOf(k, 2)), places[k]);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(places[k]);
        int result;
        const SessionOutcome out = lookUp("ZPT7777", 'I', Script(), result);
        ASSERT_EQ(result, DeviceLoaded) << out.console;
        EXPECT_EQ(circuit.frequencies[1], pointsOf(k, 2)[1][0]);
        EXPECT_EQ(circuit.nodes[0][1].resistance, pointsOf(k, 2)[1][1]);
        std::filesystem::remove(places[k] + "/devfile.asc");
        std::filesystem::remove(places[k] + "/datafile.bin");
    }
}

// One file of a pair in the current folder ends the search with an error. The complete pair in the
// user's folder is never reached or mixed in.
TEST_F(LookUpDevice, NeverPairsTheFilesOfTwoLibraries) {
    // A whole library in the user's folder; the current directory holds one file of another.
    writeLibrary(indexRecord("ZPT7777", "2") + endRecord(), pointBytes(pointsOf(1, 2)), userPlace());
    struct Case {
        const char* alone;
        const char* firstLine;
    };
    for (const Case& k : {Case{"datafile.bin", "\n\nCan't open file devfile.asc\n"},
                          Case{"devfile.asc", "\n\nCan't open file ZPT_FILE.BIN\n"}}) {
        write(k.alone, k.alone == std::string("devfile.asc") ? indexRecord("ZPT7777", "2") + endRecord()
                                                             : pointBytes(pointsOf(0, 2)));
        int result;
        const SessionOutcome out = lookUp("ZPT7777", 'I', Script(), result);
        EXPECT_TRUE(out.ended) << k.alone;
        EXPECT_EQ(out.status, 1) << k.alone;
        EXPECT_EQ(out.console.rfind(k.firstLine, 0), 0u) << out.console;
        EXPECT_NE(out.console.find("\nLooked in:\n  " + currentPlace()), std::string::npos) << out.console;
        EXPECT_EQ(out.console.find(userPlace()), std::string::npos) << "the search stops at the half library";
        EXPECT_EQ(circuit.frequencyCount, 0) << k.alone;
        std::filesystem::remove(k.alone);
    }
}

// failingOpener fails the first call with ENOMEDIUM and counts every call. The console input "k"
// answers the prompt, and the second open succeeds with ZPT7777's 5 points.
TEST_F(LookUpDevice, DriveNotReadyPromptsOnTheTerminalAndTriesOnceMore) {
    writeThreeDevices();
    int calls = 0;
    setFileOpener(failingOpener(ENOMEDIUM, 1, calls));
    ScriptedOptions options;
    options.consoleInput = "k";
    int result;
    const SessionOutcome out = runScripted(
        Script(),
        [&] {
            // Graphics mode is entered first so the check that no window is open shows the prompt
            // switched to text mode.
            setGraphicsMode();
            result = lookUpDevice("ZPT7777", 'I');
        },
        options);
    EXPECT_EQ(result, DeviceLoaded);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(diskErrorSeen);
    EXPECT_FALSE(out.backend->windowOpen()) << "the prompt is in text mode";
    EXPECT_EQ(out.console,
              "\n\nDrive C is not ready. \n      Insert the PRAX diskette and hit any key to continue:");
    EXPECT_EQ(circuit.frequencyCount, 5);

    // The second open failing as well is the plain failure, not a crash.
    calls = 0;
    // Two failures use up the single retry, so the lookup ends with the plain can't-open message
    // and status 1.
    setFileOpener(failingOpener(ENOMEDIUM, 2, calls));
    const SessionOutcome twice = runScripted(
        Script(), [&] { lookUpDevice("ZPT7777", 'I'); }, options);
    EXPECT_EQ(calls, 2) << "one retry only";
    EXPECT_TRUE(twice.ended);
    EXPECT_EQ(twice.status, 1);
    EXPECT_NE(twice.console.find("Can't open file ZPT_FILE.BIN"), std::string::npos);
}

// Thrown by the test's abort action, so the abort can be caught inside the session instead of
// ending the test process.
struct Aborted {};

TEST_F(LookUpDevice, OtherCriticalErrorsAbort) {
    writeThreeDevices();
    int calls = 0;
    setFileOpener(failingOpener(EIO, 1, calls));
    setAbortAction([] { throw Aborted{}; });
    bool aborted = false;
    const SessionOutcome out = runScripted(Script(), [&] {
        try {
            lookUpDevice("ZPT7777", 'I');
        } catch (const Aborted&) {
            aborted = true;
        }
    });
    EXPECT_TRUE(aborted);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(out.console, "Unknown critical error. Aborting...\n");
}

// Without a custom abort action the abort ends the process with exit code 3. EXPECT_EXIT runs it
// as a death test so the runner survives.
TEST_F(LookUpDevice, AnAbortEndsTheProcessAbnormally) {
    writeThreeDevices();
    int calls = 0;
    setFileOpener(failingOpener(EIO, 1, calls));
    EXPECT_EXIT(runScripted(Script(), [] { lookUpDevice("ZPT7777", 'I'); }), ::testing::ExitedWithCode(3),
                "");
}

// Drive numbers 0, 1 and 2 map to letters A, B and C. The first 10 console characters are
// "\n\nDrive " plus the letter and a space, and with this code and input "yz" the answer is Fail.
TEST(DiskErrorHandler, NamesTheDriveByItsLetter) {
    for (auto [drive, letter] : {std::pair{0, 'A'}, {1, 'B'}, {2, 'C'}}) {
        ScriptedOptions options;
        options.consoleInput = "yz";
        CriticalAnswer answer{};
        const SessionOutcome out = runScripted(
            Script(), [&] { answer = diskErrorHandler(drive, 0x0302); }, options);
        EXPECT_EQ(answer, CriticalAnswer::Fail);
        EXPECT_EQ(out.console.substr(0, 10), std::string("\n\nDrive ") + letter + " ");
    }
    // The flag is cleared first so that only the 0x0D call can set it again, and that call aborts
    // with the unknown-error message.
    diskErrorSeen = false;
    const SessionOutcome out =
        runScripted(Script(), [] { EXPECT_EQ(diskErrorHandler(0, 0x0D), CriticalAnswer::Abort); });
    EXPECT_TRUE(diskErrorSeen);
    EXPECT_EQ(out.console, "Unknown critical error. Aborting...\n");
}

}  // namespace
