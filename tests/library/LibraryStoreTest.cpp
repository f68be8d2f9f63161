/*
 * Checks the device library store: name rules, saving and loading, the entry screen's lookup,
 * clashes with a concurrent change, interrupted saves and their recovery, damage reports, and the
 * readable source format. Each fixture test builds `Library` values with `device()` and writes
 * them with `saveLibrary` into the current folder. It reads them back either whole through
 * `loaded()` or one device at a time through `lookUp()`, which drives the entry screen's own
 * lookup. The save fault hook and the file opener are process-wide, so a test that installs one
 * must clear it, and `TearDown` clears both again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "entry/DeviceLibrary.h"
#include "library/DeviceImport.h"
#include "library/LibraryStore.h"
#include "library/Touchstone.h"
#include "model/Circuit.h"
#include "platform/DiskError.h"
#include "tests/entry/LibraryFiles.h"
#include "tests/support/Session.h"

namespace {

// ---- Names ----

TEST(DeviceNames, AreWhatTheEntryScreenBuilds) {
    // `ZPT0` passes because a lone 0 has no leading zero, while `ZPT07` is refused for one and
    // `ZPT1234567` for having seven digits; lowercase, unknown prefixes, spaces and punctuation
    // are all refused.
    for (const char* good : {"7R1", "ZPT7777", "KE999999", "WD10", "ZPT0"}) EXPECT_EQ(deviceNameProblem(good), "") << good;
    for (const char* bad : {"", "ZPT", "ZPT07", "ZPT1234567", "zpt7777", "XY12", "ZPT12a", "7R 1", "ZPT-1", "ZPT1.5"})
        EXPECT_NE(deviceNameProblem(bad), "") << bad;
    // The refusal text is compared whole, so any change to its wording must be made here too.
    EXPECT_EQ(deviceNameProblem("X1"),
              "a device name is one of the entry screen's prefixes 7R, ZPT, KE or WD followed by the number typed "
              "there: 1 to 6 digits without leading zeros (for example ZPT7777)");
}

// ---- Libraries in a temporary current folder ----

class LibraryStore : public LibraryDirectory {
   protected:
    // Both hooks are reset before the base class tears down, so a hook left by a failed assertion
    // cannot reach the next test.
    void TearDown() override {
        setSaveFaultHook({});
        setFileOpener({});
        LibraryDirectory::TearDown();
    }
    static std::string here() { return std::filesystem::current_path().string(); }

    // A change as the tool's run makes it: under the folder's exclusive lock.
    static std::string changeAsTheToolDoes(const Library& updated) {
        // When `lockFolder` fails, its error is returned in place of saving; the concurrency test
        // relies on that text containing "is in use". The save runs only while `lock` is still in
        // scope.
        FolderLock lock;
        const std::string error = lockFolder(here(), lock);
        return error.empty() ? saveLibrary(here(), updated) : error;
    }

    // Copies the five values of each `pointsOf(d, count)` row in the order frequency, Rin, Xin,
    // Rout, Xout; the trailing `false` is the interpolated flag.
    static LibraryDevice device(const std::string& name, int d, int count) {
        LibraryDevice device{name, {}, false};
        for (const Point& p : pointsOf(d, count)) device.points.push_back({p[0], p[1], p[2], p[3], p[4]});
        return device;
    }

    // What the entry screen's lookup loads: the device's points, or nothing when it is not found.
    static std::optional<std::vector<DevicePoint>> lookUp(const std::string& name) {
        std::vector<DevicePoint> points;
        // The device is looked up twice, once for its input ('I') and once for its output ('O').
        // Each pass leaves the impedances in node 0 of the shared `circuit`, and they are copied
        // into the matching half of each point.
        for (char choice : {'I', 'O'}) {
            int result = -1;
            // The script supplies a single 'k' key, and `expectExhausted` requires the lookup to
            // consume it.
            ScriptedOptions options;
            options.expectExhausted = true;
            runScripted(Script().key('k'), [&] { result = lookUpDevice(name.c_str(), choice); }, options);
            // Any result other than loaded must be not-found, so a damage report fails here. The
            // 'O' pass is skipped once 'I' finds nothing.
            if (result != DeviceLoaded) {
                EXPECT_EQ(result, DeviceNotFound) << name << ": never damaged";
                return std::nullopt;
            }
            // Both passes resize to the same count for the same device, so the 'O' pass keeps the
            // input half written by 'I'.
            points.resize(size_t(circuit.frequencyCount));
            for (int i = 0; i < circuit.frequencyCount; ++i) {
                DevicePoint& p = points[size_t(i)];
                p.frequency = circuit.frequencies[i];
                (choice == 'I' ? p.inputResistance : p.outputResistance) = circuit.nodes[0][i].resistance;
                (choice == 'I' ? p.inputReactance : p.outputReactance) = circuit.nodes[0][i].reactance;
            }
        }
        return points;
    }

    // Compares exactly, without tolerance, so a save and load must return every stored value bit
    // for bit.
    static bool samePoints(const std::vector<DevicePoint>& a, const std::vector<DevicePoint>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].frequency != b[i].frequency || a[i].inputResistance != b[i].inputResistance ||
                a[i].inputReactance != b[i].inputReactance || a[i].outputResistance != b[i].outputResistance ||
                a[i].outputReactance != b[i].outputReactance)
                return false;
        return true;
    }

    static std::vector<std::string> names(const Library& library) {
        std::vector<std::string> out;
        for (const LibraryDevice& d : library.devices) out.push_back(d.name);
        return out;
    }

    // A load error is recorded as a failure but not thrown, so the caller still gets whatever
    // `library` holds.
    static Library loaded() {
        Library library;
        EXPECT_EQ(loadLibrary(here(), library), "");
        return library;
    }
};

TEST_F(LibraryStore, AddedTwoPortIsWhatTheEntryScreensLookupLoads) {
    Library library;
    library.devices = {device("7R1001", 0, 3), device("ZPT1", 1, 5)};
    ASSERT_EQ(saveLibrary(here(), library), "");

    // 2-port in RI at 50 and 75 ohms: S11 = 0.5 gives 150 + j0, S22 = 0.2 + 0.4j at 75 ohms gives
    // 75 (1.2 + 0.4j)/(0.8 - 0.4j) = 75 (0.8 + 0.8j)/0.8 = 75 + 75j.
    const TouchstoneRead read = readTouchstone(
        "[Version] 2.0\n# MHz S RI\n[Number of Ports] 2\n[Two-Port Data Order] 21_12\n[Reference] 50 75\n"
        "[Network Data]\n100 0.5 0 0.9 0 0.01 0 0.2 0.4\n150 0 0 0.9 0 0.01 0 0 0\n",
        2);
    ASSERT_EQ(read.error, "");
    const ImportedDevice imported = importNetwork(read.network, {});
    ASSERT_EQ(imported.error, "");
    library = loaded();
    // The device is appended to the library as reloaded from disk, so this save rewrites the two
    // saved devices with the new one after them.
    library.devices.push_back({"ZPT7777", imported.points, imported.interpolated});
    ASSERT_EQ(saveLibrary(here(), library), "");

    const std::optional<std::vector<DevicePoint>> points = lookUp("ZPT7777");
    ASSERT_TRUE(points);
    ASSERT_EQ(points->size(), 2u);
    const DevicePoint& p = (*points)[0];
    EXPECT_EQ(p.frequency, 100);
    EXPECT_EQ(p.inputResistance, 150);
    EXPECT_EQ(p.inputReactance, 0);
    // The output at 100 MHz comes from a complex division at 75 ohms, so it is compared within
    // 1e-5.
    EXPECT_NEAR(p.outputResistance, 75, 1e-5);
    EXPECT_NEAR(p.outputReactance, 75, 1e-5);
    EXPECT_EQ((*points)[1].frequency, 150);
    EXPECT_EQ((*points)[1].outputResistance, 75);
    EXPECT_TRUE(samePoints(*points, imported.points));
    // `ZPT1` is still found with its own points after the append.
    EXPECT_TRUE(samePoints(*lookUp("ZPT1"), library.devices[1].points)) << "the devices before stay in place";
}

TEST_F(LibraryStore, RemoveAndListAgreeWithTheLookup) {
    Library library;
    library.devices = {device("7R1", 0, 3), device("ZPT2", 1, 5), device("KE3", 2, 2)};
    // Marks `KE3` as interpolated so the test can check that the flag is written and read back.
    library.devices[2].interpolated = true;
    ASSERT_EQ(saveLibrary(here(), library), "");
    library.devices.erase(library.devices.begin() + 1);
    ASSERT_EQ(saveLibrary(here(), library), "");

    const Library after = loaded();
    EXPECT_EQ(names(after), (std::vector<std::string>{"7R1", "KE3"}));
    EXPECT_TRUE(after.devices[1].interpolated) << "the note survives a rewrite";
    EXPECT_FALSE(lookUp("ZPT2"));
    // After the erase, `library.devices[1]` is `KE3`, whose data now starts where `ZPT2`'s block
    // began.
    EXPECT_TRUE(samePoints(*lookUp("KE3"), library.devices[1].points)) << "moved up by the removed block";
    EXPECT_TRUE(samePoints(*lookUp("7R1"), library.devices[0].points));
}

// The tool's change run at the instant between the lookup's two reads (after the index, as the
// points' file is opened) waits for the lookup: the lookup reads the pair as it was, and the
// change is made once the lookup is done. Never the old index with the new points.
TEST_F(LibraryStore, AChangeBetweenTheLookupsTwoReadsWaitsForIt) {
    Library before;
    before.devices = {device("7R1", 0, 3), device("ZPT2", 1, 5), device("KE3", 2, 2)};
    Library after = before;
    after.devices.erase(after.devices.begin());  // ZPT2's block moves to the start of the data
    ASSERT_EQ(saveLibrary(here(), before), "");

    // The sentinel makes the opener start the change only on the first file it opens; any result,
    // even an empty one, stops it from running again.
    std::string changed = "not run";
    setFileOpener([&changed, &after](const char* path, const char* mode) {
        // The change runs inside the lookup's own file opening, so the lookup still holds the
        // folder.
        if (changed == "not run") changed = changeAsTheToolDoes(after);
        return std::fopen(path, mode);
    });
    const std::optional<std::vector<DevicePoint>> seen = lookUp("ZPT2");
    setFileOpener({});
    ASSERT_TRUE(seen);
    // The lookup must return the points as they stood before, never the new layout read through
    // the old index.
    EXPECT_TRUE(samePoints(*seen, before.devices[1].points));
    // The refused change shows that the lookup held the folder throughout.
    EXPECT_NE(changed.find("is in use"), std::string::npos) << changed;

    // The same change goes through once the lookup has released the folder.
    ASSERT_EQ(changeAsTheToolDoes(after), "") << "the lookup is done";
    EXPECT_EQ(names(loaded()), names(after));
    EXPECT_TRUE(samePoints(*lookUp("ZPT2"), after.devices[0].points));
}

// Thrown by the fault hook to abandon `saveLibrary` at a chosen step.
struct Interrupted {};

// Every change, stopped after every step of its save: the lookup reads only a device's old or new
// points (or does not find it), and the next run's recovery gives the old library before the
// commit point and the new one after it.
TEST_F(LibraryStore, AnInterruptedChangeNeverPairsFilesWrongly) {
    Library before;
    before.devices = {device("7R1", 0, 3), device("ZPT2", 1, 5), device("KE3", 2, 2)};
    Library appended = before, removed = before, replaced = before;
    appended.devices.push_back(device("WD4", 3, 4));
    removed.devices.erase(removed.devices.begin());
    replaced.devices[1] = device("ZPT2", 4, 7);
    struct Change {
        const char* what;
        const Library* after;
    };
    // The five steps in save order; together with the three changes this gives fifteen interrupted
    // runs.
    const SaveStep steps[] = {SaveStep::PendingDataWritten, SaveStep::PendingIndexWritten,
                              SaveStep::SharedIndexInstalled, SaveStep::DataInstalled, SaveStep::IndexInstalled};
    for (const Change& change : {Change{"append", &appended}, Change{"remove", &removed}, Change{"replace", &replaced}}) {
        for (SaveStep stop : steps) {
            const std::string what = std::string(change.what) + " stopped at step " + std::to_string(int(stop));
            // Each run starts from a clean `before`: the hook is cleared, both files are removed,
            // and the library is saved again.
            setSaveFaultHook({});
            std::filesystem::remove("devfile.asc");
            std::filesystem::remove("datafile.bin");
            ASSERT_EQ(saveLibrary(here(), before), "");
            setSaveFaultHook([stop](SaveStep step) {
                if (step == stop) throw Interrupted{};
            });
            EXPECT_THROW(saveLibrary(here(), *change.after), Interrupted) << what;
            setSaveFaultHook({});

            // `WD4` exists only in the appended library, so it is either not found or found with
            // its new points.
            for (const std::string name : {"7R1", "ZPT2", "KE3", "WD4"}) {
                const std::optional<std::vector<DevicePoint>> seen = lookUp(name);
                if (!seen) continue;
                bool known = false;
                for (const Library* library : std::initializer_list<const Library*>{&before, change.after})
                    for (const LibraryDevice& d : library->devices)
                        known = known || (d.name == name && samePoints(*seen, d.points));
                EXPECT_TRUE(known) << what << ": " << name << " read wrong points";
            }

            std::string done;
            ASSERT_EQ(recoverLibrary(here(), done), "") << what;
            // Stopping after the pending data alone must recover to `before`; stopping at any
            // later step must recover to the changed library.
            const bool committed = stop != SaveStep::PendingDataWritten;
            const bool finished = stop == SaveStep::IndexInstalled;
            // `done` is empty only when the save stopped after its last step, where recovery has
            // nothing left to do.
            EXPECT_EQ(done.empty(), finished) << what << ": " << done;
            const Library& expected = committed ? *change.after : before;
            const Library now = loaded();
            ASSERT_EQ(names(now), names(expected)) << what;
            for (size_t k = 0; k < now.devices.size(); ++k)
                EXPECT_TRUE(samePoints(now.devices[k].points, expected.devices[k].points)) << what;
            // After recovery no pending or temporary files may remain beside the two library
            // files.
            for (const auto& entry : std::filesystem::directory_iterator("."))
                EXPECT_TRUE(entry.path().filename() == "devfile.asc" || entry.path().filename() == "datafile.bin")
                    << what << ": left " << entry.path();
        }
    }
}

TEST_F(LibraryStore, ADamagedLibraryIsReportedWithItsReason) {
    // A one-point index record for `7R1`, paired with one point of data; the damaged cases below
    // are built from it.
    const std::string good = indexRecord("7R1", "1");
    const std::string onePoint = pointBytes(pointsOf(0, 1));
    struct Case {
        const char* what;
        std::string index, data;
        std::string error;
    };
    const Case cases[] = {
        {"no end marker", good, onePoint, "devfile.asc ends without its end marker (LASTZPT @)"},
        {"a count of 12", indexRecord("7R1", "12") + endRecord(), pointBytes(pointsOf(0, 12)),
         "devfile.asc: 7R1: a count of 12 (a device has 1 to 11 points)"},
        {"a short data file", indexRecord("7R1", "2") + endRecord(), onePoint,
         "datafile.bin ends inside the points of 7R1 (20 bytes)"},
        {"listed twice", good + good + endRecord(), onePoint + onePoint, "devfile.asc: 7R1 is listed twice"},
        {"a frequency of 0", good + endRecord(), pointBytes({{0, 1, 1, 1, 1}}),
         "datafile.bin: 7R1 has a value that is not a finite number, or a frequency not above 0"},
        {"a name without its NUL", std::string(12, 'Z') + "           1" + endRecord(), onePoint,
         "devfile.asc: record 1: a name without its NUL"},
    };
    for (const Case& k : cases) {
        Library library;
        // `parseLibrary` takes the index text and the data bytes directly, so each kind of damage
        // is checked without touching disk.
        EXPECT_EQ(parseLibrary(k.index, k.data, library), k.error) << k.what;
    }
    Library library;
    write("devfile.asc", good + endRecord());
    EXPECT_EQ(loadLibrary(here(), library), "datafile.bin is missing beside devfile.asc");

    // What the program reads, the tool reads: CR LF records, trailing data that belongs to nothing.
    ASSERT_EQ(parseLibrary(translateTextMode(good + endRecord()), onePoint + "xyz", library), "");
    EXPECT_EQ(library.unusedDataBytes, 3u);
}

TEST_F(LibraryStore, BuildsFromTheReadableSource) {
    Library library;
    // The source allows `#` comments, blank lines and leading spaces; each `device` line begins a
    // block of points.
    ASSERT_EQ(parseDeviceSource("# sample\ndevice ZPT1  # one\n 100 1 2 3 4\n\ndevice KE2\n200 5 6 7 8\n300 1 1 1 1\n",
                                library),
              "");
    EXPECT_EQ(names(library), (std::vector<std::string>{"ZPT1", "KE2"}));
    EXPECT_EQ(library.devices[1].points[1].frequency, 300);
    struct Case {
        const char* source;
        const char* error;
    };
    for (const Case& k : {Case{"100 1 2 3 4\n", "line 1: a point before the first device"},
                          Case{"device ZPT1\n100 1 2 3\n", "line 2: expected: freq Rin Xin Rout Xout"},
                          Case{"device ZPT1\ndevice KE2\n1 1 1 1 1\n", "line 1: ZPT1 needs 1 to 11 points"},
                          Case{"device ZPT01\n", nullptr}})
        if (k.error) EXPECT_EQ(parseDeviceSource(k.source, library), k.error) << k.source;
        else EXPECT_NE(parseDeviceSource(k.source, library).find("a device name is"), std::string::npos);
}

}  // namespace
