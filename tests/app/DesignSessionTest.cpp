// Whole sessions on design files: the design saved after every completed change and on the
// way out, opened again on the tuning screen exactly as it was left, and the files that cannot
// be opened refused or moved aside.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/Commands.h"
#include "app/DesignSession.h"
#include "app/MainLoop.h"
#include "design/DesignFile.h"
#include "design/DesignFormat.h"
#include "entry/ImpedanceEntry.h"
#include "model/Circuit.h"
#include "platform/Backend.h"
#include "platform/FileLock.h"
#include "platform/Graphics.h"
#include "platform/Program.h"
#include "tests/design/DesignFolder.h"
#include "tests/support/Session.h"
#include "tests/support/Snapshot.h"

namespace {

// The 10-ohm example: 100 MHz, load 10 + j0, source 50 + j0; a series 31.831 nH inductor and
// a shunt 63.662 pF capacitor; on to the tuning screen.
Script tenOhmExample() {
    return Script()
        .keys("1").enter().keys("100").enter().keys("10").enter().keys("0").enter().enter().escape()
        .keys("3").keys("31.831").enter().keys("2").keys("63.662").enter().escape();
}

// What the screen and the circuit were after the last "U".
std::vector<uint8_t> screenAtUpdate;
std::vector<Element> elementsAtUpdate;
void watchedCommand(MainScreenState& state, int x, int y, int key) {
    dispatchCommand(state, x, y, key);
    if (key != 'U') return;
    screenAtUpdate.assign(framebuffer(), framebuffer() + ScreenWidth * ScreenHeight);
    elementsAtUpdate.assign(circuit.elements + 1, circuit.elements + 1 + circuit.elementCount);
}

// The load and source in ohms each time the entry screen is left.
std::vector<DesignFrequency> terminationsLeft;
void watchedEntry() {
    enterImpedances();
    terminationsLeft.clear();
    for (int i = 0; i < circuit.frequencyCount; ++i)
        terminationsLeft.push_back({circuit.frequencies[i], circuit.nodes[0][i].resistance * circuit.referenceImpedance,
                                    circuit.nodes[0][i].reactance * circuit.referenceImpedance,
                                    circuit.sourceConjugate[i].resistance * circuit.referenceImpedance,
                                    -circuit.sourceConjugate[i].reactance * circuit.referenceImpedance});
}

class DesignSession : public DesignFolder {
   protected:
    DesignSession() : DesignFolder("zmatch-session") {}
    void SetUp() override {
        DesignFolder::SetUp();
        if (HasFatalFailure()) return;
        design = folder + "/tuned.zmatch";
        // The autosave goes below the test's folder, never into the user's.
        stateHome.emplace("XDG_STATE_HOME", folder + "/state");
        useRealScreens();
        mainLoopScreens.dispatchCommand = watchedCommand;
        mainLoopScreens.enterImpedances = watchedEntry;
        screenAtUpdate.clear();
        terminationsLeft.clear();
    }
    void TearDown() override {
        useRealScreens();
        snapshotIfFailed();
        stateHome.reset();
        DesignFolder::TearDown();
    }

    // Runs zmatch with these arguments; stderr is kept in `errors`.
    SessionOutcome run(std::vector<const char*> arguments, const Script& script, ScriptedOptions options = {}) {
        arguments.insert(arguments.begin(), "zmatch");
        testing::internal::CaptureStderr();
        const SessionOutcome outcome = runScripted(script, [&] {
            status = runDesignSession(parseCommandLine(int(arguments.size()), arguments.data()));
        }, options);
        errors = testing::internal::GetCapturedStderr();
        return outcome;
    }

    std::string design, errors;
    std::optional<ScopedVariable> stateHome;
    int status = -1;
};

TEST_F(DesignSession, ADesignIsSavedAsItChangesAndOpensOnTheTuningScreenAsItWasLeft) {
    // Tune the inductor one step, select the capacitor and node 1, redraw the chart, quit.
    run({design.c_str()}, tenOhmExample().keys("@").keys("E").keys("n").keys("U").keys("X"));
    ASSERT_EQ(status, 0) << errors;
    EXPECT_EQ(errors, "");
    // Leaving the entry screen, leaving the editor, then "@", "E" and "n"; "U" and "X" change
    // nothing.
    EXPECT_EQ(designSavesWritten(), 5);
    const std::vector<uint8_t> tunedScreen = screenAtUpdate;
    const std::vector<Element> tuned = elementsAtUpdate;
    ASSERT_EQ(tuned.size(), 2u);
    EXPECT_EQ(tuned[0].inductance, 31.831e-9 + 0.01e-9);

    const DesignFileReading saved = readDesignFile(design);
    ASSERT_EQ(saved.status, DesignFileReading::Status::Loaded) << saved.message;
    const Design& d = saved.design;
    ASSERT_EQ(d.frequencyCount, 1);
    EXPECT_EQ(d.frequencies[0].frequency, 100);
    EXPECT_EQ(d.frequencies[0].loadResistance, 10);
    EXPECT_EQ(d.frequencies[0].sourceResistance, 50);
    EXPECT_EQ(d.frequencies[0].sourceReactance, 0);
    ASSERT_EQ(d.elementCount, 2);
    EXPECT_EQ(std::memcmp(&d.elements[1], &tuned[0], sizeof(Element)), 0);  // zeroed padding alike
    EXPECT_EQ(std::memcmp(&d.elements[2], &tuned[1], sizeof(Element)), 0);
    EXPECT_EQ(d.tuning.selectedElement, 2);
    EXPECT_EQ(d.tuning.selectedNode, 1);

    // Opened again: straight on the tuning screen with the same selection; after "U" the
    // screen is the one the first run left, and an unchanged design is not written again.
    const auto outcome = run({design.c_str()}, Script().keys("U").keys("X"));
    EXPECT_FALSE(outcome.exhausted);
    EXPECT_EQ(status, 0) << errors;
    EXPECT_EQ(lastMainScreenState.selectedElement, 2);
    EXPECT_EQ(lastMainScreenState.selectedNode, 1);
    EXPECT_EQ(designSavesWritten(), 0);
    ASSERT_EQ(screenAtUpdate.size(), tunedScreen.size());
    EXPECT_TRUE(screenAtUpdate == tunedScreen);
}

TEST_F(DesignSession, ADesignWithoutElementsOpensWithItsTerminationsInTheEntryTable) {
    Design d;
    d.frequencyCount = 2;
    d.frequencies[0] = {100, 12.5, -3, 50, 0};
    d.frequencies[1] = {200, 20, 7, 75, -2};
    std::string problem;
    ASSERT_TRUE(saveDesignText(design, writeDesign(d), problem)) << problem;
    // ESC leaves the table at once (no frequency count is asked); the editor's "X" ends.
    const auto outcome = run({design.c_str()}, Script().escape().keys("X"));
    EXPECT_FALSE(outcome.exhausted);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(terminationsLeft.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(terminationsLeft[i].frequency, d.frequencies[i].frequency);
        EXPECT_DOUBLE_EQ(terminationsLeft[i].loadResistance, d.frequencies[i].loadResistance);
        EXPECT_DOUBLE_EQ(terminationsLeft[i].loadReactance, d.frequencies[i].loadReactance);
        EXPECT_DOUBLE_EQ(terminationsLeft[i].sourceResistance, d.frequencies[i].sourceResistance);
        EXPECT_DOUBLE_EQ(terminationsLeft[i].sourceReactance, d.frequencies[i].sourceReactance);
    }
    EXPECT_EQ(readText(design), writeDesign(d));
}

TEST_F(DesignSession, HeldContStepsAreSavedOnTheWayOutWhenTheWindowCloses) {
    // CONT, then the second value's up arrow held for five steps; the window is closed while
    // the button is still down.
    constexpr int Steps = 5;
    run({design.c_str()}, tenOhmExample().keys("C").pointer(0, 203, 8).hold(1, 203, 8, Steps).windowClose());
    EXPECT_EQ(status, 0);
    double inductance = 31.831e-9;
    for (int i = 0; i < Steps; ++i) inductance += 0.01 * 1e-9;
    const DesignFileReading saved = readDesignFile(design);
    ASSERT_EQ(saved.status, DesignFileReading::Status::Loaded) << saved.message;
    EXPECT_EQ(saved.design.elements[1].inductance, inductance);
    EXPECT_EQ(saved.design.tuning.continuousStep, 1);
    // Entry, editor, "C"; the steps come faster than one save a second, so the last is saved
    // on the way out (one more may fall due on a slow machine).
    EXPECT_GE(designSavesWritten(), 4);
    EXPECT_LE(designSavesWritten(), 5);
}

TEST_F(DesignSession, QuittingFromTheEditorOrTheEntryScreenKeepsWhatWasEnteredThere) {
    // "X" in the editor right after the second element: both are kept.
    run({design.c_str()}, Script()
                               .keys("1").enter().keys("100").enter().keys("10").enter().keys("0").enter().enter().escape()
                               .keys("3").keys("31.831").enter().keys("2").keys("63.662").enter().keys("X"));
    EXPECT_EQ(status, 0);
    DesignFileReading saved = readDesignFile(design);
    ASSERT_EQ(saved.status, DesignFileReading::Status::Loaded) << saved.message;
    ASSERT_EQ(saved.design.elementCount, 2);
    EXPECT_EQ(saved.design.elements[2].kindFlags, 0x0201);
    EXPECT_EQ(saved.design.elements[2].capacitance, 63.662e-12);

    // Opened again, the load changed to 12 ohms in the table and "X" there: the new load is kept
    // with the elements.
    run({design.c_str()}, Script().escape().extended(77).keys("E").keys("12").enter().keys("X"));
    EXPECT_EQ(status, 0);
    saved = readDesignFile(design);
    ASSERT_EQ(saved.status, DesignFileReading::Status::Loaded) << saved.message;
    EXPECT_EQ(saved.design.elementCount, 2);
    EXPECT_EQ(saved.design.frequencies[0].loadResistance, 12);
}

TEST_F(DesignSession, ABadDesignIsRefusedAndLeftAsItIs) {
    Design d;
    d.frequencyCount = 1;
    d.frequencies[0] = {100, 10, 0, 50, 0};
    std::string text = writeDesign(d);
    text.replace(text.find("referenceImpedance = 10.0"), 25, "referenceImpedance = 1000.0");
    std::ofstream(design) << text;
    const auto outcome = run({design.c_str()}, Script());
    EXPECT_EQ(status, 2);
    EXPECT_EQ(errors, "zmatch: " + design + ":3: referenceImpedance 1000 lies outside 0.01 to 999\n" +
                          "zmatch: the design is left as it is\n");
    EXPECT_EQ(outcome.backend->windowOpens, 0);
    EXPECT_EQ(readText(design), text);
}

TEST_F(DesignSession, AnUnreadableAutosaveIsMovedAsideAtResumeAndANewDesignBegins) {
    const std::string autosave = autosavePath();
    ASSERT_EQ(autosave, folder + "/state/zmatch/autosave.zmatch");
    std::filesystem::create_directories(folder + "/state/zmatch");
    std::string deep = "# zmatch design 1\njunk";
    for (int level = 0; level < 60000; ++level) deep += ".a";  // would overflow the parser's stack
    deep += " = 1\n";
    const struct {
        std::string text, problem;
    } damaged[] = {
        {"# zmatch design 1\n[[element]]\nkindFlags = 0x0303\n", ":1: the design has no [[frequency]]"},
        {deep, ":2: damaged: tables nested deeper than a design's 3 levels"},
    };
    for (const auto& [text, problem] : damaged) {
        SCOPED_TRACE(problem);
        std::ofstream(autosave) << text;
        run({"--resume"}, tenOhmExample().keys("X"));
        EXPECT_EQ(status, 0);
        EXPECT_NE(errors.find(autosave + problem), std::string::npos) << errors;
        EXPECT_NE(errors.find("moved it to " + autosave + ".bad-"), std::string::npos) << errors;
        // The new design is in the autosave, and the old text beside it.
        EXPECT_EQ(readDesignFile(autosave).status, DesignFileReading::Status::Loaded);
        int aside = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder + "/state/zmatch"))
            if (entry.path().filename().string().rfind("autosave.zmatch.bad-", 0) == 0) {
                ++aside;
                EXPECT_TRUE(readText(entry.path()) == text);
                std::filesystem::remove(entry.path());
            }
        EXPECT_EQ(aside, 1);
    }
}

TEST_F(DesignSession, ARunWithoutArgumentsKeepsTheLastAutosaveOnceBesideItsOwn) {
    run({}, tenOhmExample().keys("X"));
    ASSERT_EQ(status, 0) << errors;
    const std::string first = readText(autosavePath());
    ASSERT_FALSE(first.empty());
    EXPECT_FALSE(std::filesystem::exists(previousAutosavePath()));

    // A second run that changes a value: the first run's design is kept.
    run({}, tenOhmExample().keys("@").keys("X"));
    EXPECT_EQ(readText(previousAutosavePath()), first);
    EXPECT_NE(readText(autosavePath()), first);

    // --resume opens the second run's design.
    run({"--resume"}, Script().keys("U").keys("X"));
    EXPECT_EQ(status, 0) << errors;
    EXPECT_EQ(designSavesWritten(), 0);
    EXPECT_EQ(errors, "");
}

// ---------------------------------------------------------------------------------------------
// Work of an unfinished visit to the entry screen or the editor, and saves that cannot be made.

Design savedDesign(const std::string& path) {
    const DesignFileReading saved = readDesignFile(path);
    EXPECT_EQ(saved.status, DesignFileReading::Status::Loaded) << saved.message;
    return saved.design;
}

TEST_F(DesignSession, WhatAnUnfinishedVisitCompletedIsKeptWhenTheWindowCloses) {
    struct Case {
        const char* visit;
        Script script;
        std::vector<double> frequencies;
        double firstLoadResistance;
        int elements;
    };
    const Case cases[] = {
        // Two of three frequencies typed.
        {"entry, frequencies", Script().keys("3").enter().keys("100").enter().keys("200").enter().keys("3"), {100, 200}, 50, 0},
        // All three, and the first load's resistance confirmed; its reactance half typed.
        {"entry, a resistance",
         Script().keys("3").enter().keys("100").enter().keys("200").enter().keys("300").enter()
             .keys("25").enter().keys("5"),
         {100, 200, 300}, 25, 0},
        // All three, and the first load; the second load's resistance half typed.
        {"entry, loads",
         Script().keys("3").enter().keys("100").enter().keys("200").enter().keys("300").enter()
             .keys("25").enter().keys("5").enter().keys("7"),
         {100, 200, 300}, 25, 0},
        // The entry screen left, a series inductor complete, a shunt capacitor's value half typed.
        {"editor", Script().keys("1").enter().keys("100").enter().keys("10").enter().keys("0").enter().enter().escape()
                       .keys("3").keys("31.831").enter().keys("2").keys("63"),
         {100}, 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.visit);
        std::filesystem::remove(design);
        Script script = c.script;
        run({design.c_str()}, script.windowClose());
        EXPECT_EQ(status, 0) << errors;
        const Design d = savedDesign(design);
        ASSERT_EQ(d.frequencyCount, int(c.frequencies.size()));
        for (int i = 0; i < d.frequencyCount; ++i) EXPECT_EQ(d.frequencies[i].frequency, c.frequencies[i]);
        EXPECT_EQ(d.frequencies[0].loadResistance, c.firstLoadResistance);
        EXPECT_EQ(d.elementCount, c.elements);
        if (c.elements > 0) {
            EXPECT_EQ(d.elements[1].inductance, 31.831e-9);
        }
    }
}

TEST_F(DesignSession, AVisitsCompletedValuesReachTheDiskWithinASecondWhileTheUserGoesOn) {
    // Two frequencies typed; the user pauses over the third for more than a second: by then the
    // two are on the disk, as a kill there would find them.
    Script script = Script().keys("3").enter().keys("100").enter().keys("200").enter().keys("3").keys("0").enter();
    ScriptedOptions options;
    std::optional<Design> seen;
    int step = 0;
    options.onStep = [&](const ScriptStep&) {
        ++step;
        // Step 11 is the third frequency's first digit; the two before it are entered.
        if (step == 11) std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        if (step == 12) seen = readDesignFile(design).design;
    };
    run({design.c_str()}, script.windowClose(), options);
    ASSERT_TRUE(seen);
    ASSERT_EQ(seen->frequencyCount, 2);
    EXPECT_EQ(seen->frequencies[1].frequency, 200);
    EXPECT_EQ(savedDesign(design).frequencyCount, 3);
}

TEST_F(DesignSession, AHeldBackSaveAsksForAPollAndIsWrittenWhenTheWindowMayGo) {
    // Two frequencies in quick succession: the second waits for its turn, and the session wants
    // a poll within a second for it (a page that sleeps until input arrives wakes then). Told
    // that its window may be taken away without a word, it writes it at once.
    Script script = Script().keys("3").enter().keys("100").enter().keys("200").enter().keys("3").keys("0").enter();
    ScriptedOptions options;
    double due = -1;
    std::optional<Design> written;
    int step = 0;
    options.onStep = [&](const ScriptStep&) {
        if (++step != 11) return;  // the third frequency's first digit
        due = pollDueIn();
        onLeaving();
        written = readDesignFile(design).design;
    };
    run({design.c_str()}, script.windowClose(), options);
    EXPECT_GE(due, 0);
    EXPECT_LE(due, SavingInterval);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->frequencyCount, 2);
    EXPECT_EQ(pollDueIn, nullptr);  // the session is over: nothing to wait for
    EXPECT_EQ(onLeaving, nullptr);
}

// A disk with no room left: a small tmpfs filled to the brim. Mounting needs root; elsewhere
// `mounted` is false and the tests stop their saves with the save's fault hook instead.
class FullDisk {
   public:
    explicit FullDisk(const std::string& folder) : folder_(folder) {
        std::filesystem::create_directories(folder_);
        mounted = ::geteuid() == 0 && ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    ~FullDisk() {
        if (mounted) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    void fill() {
        std::ofstream filler(folder_ + "/filler", std::ios::binary);
        const std::string block(1024, 'f');
        while (filler.write(block.data(), block.size()) && filler.flush()) {
        }
    }
    void makeRoom() { std::filesystem::remove(folder_ + "/filler"); }
    bool mounted = false;

   private:
    std::string folder_;
};

bool stopEverySave(SaveStep step) { return step == SaveStep::TempWritten; }

TEST_F(DesignSession, APreviousAutosaveIsKeptOnlyOnceTheNewDesignIsOnTheDisk) {
    const std::string state = folder + "/state";
    FullDisk disk(state);
    run({}, tenOhmExample().keys("X"));
    ASSERT_EQ(status, 0) << errors;
    const std::string first = readText(autosavePath());
    ASSERT_FALSE(first.empty());

    // A run whose saves all fail: the disk is full (or the save is stopped as by a crash). The
    // first run's design stays the autosave, and nothing is kept "previous" in its place.
    if (disk.mounted)
        disk.fill();
    else
        designSaveFault = stopEverySave;
    run({}, tenOhmExample().keys("@").keys("X"));
    designSaveFault = nullptr;
    EXPECT_EQ(status, 1);
    EXPECT_EQ(readText(autosavePath()), first);
    EXPECT_FALSE(std::filesystem::exists(previousAutosavePath()));
    disk.makeRoom();

    // --resume opens it, and the leftovers of interrupted saves are gone.
    std::ofstream(state + "/zmatch/autosave.zmatch.saving-Ab12Cd") << "half a design";
    run({"--resume"}, Script().keys("U").keys("X"));
    EXPECT_EQ(status, 0) << errors;
    EXPECT_EQ(errors, "");
    EXPECT_EQ(readText(autosavePath()), first);
    for (const auto& entry : std::filesystem::directory_iterator(state + "/zmatch"))
        EXPECT_EQ(entry.path().filename().string().find(".saving-"), std::string::npos) << entry.path();

    // A run that saves: only now is the first design kept beside the new one.
    run({}, tenOhmExample().keys("@").keys("X"));
    EXPECT_EQ(status, 0) << errors;
    EXPECT_EQ(readText(previousAutosavePath()), first);
    EXPECT_NE(readText(autosavePath()), first);
}

// What the previous autosave's name held the instant a save replaced the autosave: what a kill
// right there would leave.
std::optional<std::string> previousAtReplacing;
bool notePreviousAtReplacing(SaveStep step) {
    if (step == SaveStep::Replaced && !previousAtReplacing) previousAtReplacing = readText(previousAutosavePath());
    return false;
}

TEST_F(DesignSession, APlainRunKeepsThePreviousAutosaveWhateverItHoldsBeforeReplacingIt) {
    run({}, tenOhmExample().keys("X"));
    ASSERT_EQ(status, 0) << errors;
    const std::string first = readText(autosavePath());
    previousAtReplacing.reset();
    designSaveFault = notePreviousAtReplacing;
    run({}, tenOhmExample().keys("@").keys("X"));
    designSaveFault = nullptr;
    EXPECT_EQ(status, 0) << errors;
    ASSERT_TRUE(previousAtReplacing);
    EXPECT_EQ(*previousAtReplacing, first);

    // An autosave that is no design, and larger than any design, is kept byte for byte too.
    const std::string junk(MaxDesignBytes + MaxDesignBytes / 2, 'j');
    std::ofstream(autosavePath()) << junk;
    run({}, tenOhmExample().keys("X"));
    EXPECT_EQ(status, 0) << errors;
    EXPECT_TRUE(readText(previousAutosavePath()) == junk);
    EXPECT_EQ(savedDesign(autosavePath()).elementCount, 2);
}

TEST_F(DesignSession, ADesignThatIsNotBeingSavedSaysSoInTheTitleAndTheStatus) {
    const std::string disk = folder + "/disk";
    FullDisk full(disk);
    const std::string path = disk + "/amplifier.zmatch";
    if (full.mounted) full.fill();
    std::string titleBeforeX;
    ScriptedOptions options;
    options.onStep = [&](const ScriptStep& step) {
        if (step.kind == ScriptStep::Key && step.code == 'X') titleBeforeX = static_cast<ScriptedBackend&>(backend()).title;
    };
    if (!full.mounted) designSaveFault = stopEverySave;
    run({path.c_str()}, tenOhmExample().keys("@").keys("X"), options);
    designSaveFault = nullptr;
    EXPECT_EQ(status, 1);
    EXPECT_EQ(titleBeforeX.rfind("zmatch: the design is not being saved: ", 0), 0u) << titleBeforeX;
    if (full.mounted) {
        EXPECT_NE(titleBeforeX.find("No space left on device"), std::string::npos) << titleBeforeX;
    }
    EXPECT_NE(errors.find("zmatch: the last save failed: "), std::string::npos) << errors;

    // Room again in the middle of the session: the next save succeeds, the title is the
    // program's name again and the run ends with success.
    if (full.mounted) full.fill();
    int steps = 0;
    options.onStep = [&](const ScriptStep& step) {
        if (++steps == 20) {
            full.makeRoom();
            designSaveFault = nullptr;
        }
        if (step.kind == ScriptStep::Key && step.code == 'X') titleBeforeX = static_cast<ScriptedBackend&>(backend()).title;
    };
    if (!full.mounted) designSaveFault = stopEverySave;
    run({path.c_str()}, tenOhmExample().keys("@").keys("X"), options);
    designSaveFault = nullptr;
    EXPECT_EQ(status, 0) << errors;
    EXPECT_EQ(titleBeforeX, "zmatch");
    EXPECT_EQ(savedDesign(path).elements[1].inductance, 31.831e-9 + 0.01e-9);
}

TEST_F(DesignSession, WithoutAFolderForTheAutosaveTheTitleAndTheStatusSaySo) {
    stateHome.emplace("XDG_STATE_HOME", "");
    ScopedVariable home("HOME", "");
    std::string title;
    ScriptedOptions options;
    options.onStep = [&](const ScriptStep& step) {
        if (step.kind == ScriptStep::Key && step.code == 'X') title = static_cast<ScriptedBackend&>(backend()).title;
    };
    run({}, tenOhmExample().keys("X"), options);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(title, "zmatch: the design is not being saved: neither XDG_STATE_HOME nor HOME names a folder");
    EXPECT_NE(errors.find("zmatch: the design was not saved: "), std::string::npos) << errors;
}

TEST_F(DesignSession, AStateFolderThatCannotBeMadeIsToldWithItsReason) {
    // A read-only file system (a tmpfs mounted so, where the test may mount; elsewhere a folder
    // without write permission) where the program's state folder should go.
    const std::string state = folder + "/state";
    std::filesystem::create_directories(state);
    const bool mounted = ::geteuid() == 0 && ::mount("tmpfs", state.c_str(), "tmpfs", MS_RDONLY, "size=64k") == 0;
    if (!mounted) std::filesystem::permissions(state, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    std::string title;
    ScriptedOptions options;
    options.onStep = [&](const ScriptStep& step) {
        if (step.kind == ScriptStep::Key && step.code == 'X') title = static_cast<ScriptedBackend&>(backend()).title;
    };
    run({}, tenOhmExample().keys("X"), options);
    if (mounted) ::umount2(state.c_str(), MNT_DETACH);
    else std::filesystem::permissions(state, std::filesystem::perms::owner_all);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(title, "zmatch: the design is not being saved: " + state + "/zmatch: cannot make the folder: " +
                         std::strerror(mounted ? EROFS : EACCES));
}

TEST_F(DesignSession, ADesignAtTheLimitsOfTheFileOpensAndIsSavedAgain) {
    // ZO 0.01 ohm and a load of 1e39 ohms, through the entry screen and the editor and tuned.
    Design d;
    d.referenceImpedance = 0.01;
    d.frequencyCount = 1;
    d.frequencies[0] = {100, 1e39, -1e39, 1e-9, 1e10};
    d.elementCount = 1;
    d.elements[1] = {.kindFlags = 0x0104, .capacitance = 1e-30, .inductance = 31.831e-9};
    std::string problem;
    ASSERT_TRUE(saveDesignText(design, writeDesign(d), problem)) << problem;
    run({design.c_str()}, Script().escape().escape().escape().keys("@").keys("X"));
    EXPECT_EQ(status, 0) << errors;
    const Design saved = savedDesign(design);
    EXPECT_EQ(saved.frequencies[0].loadResistance, 1e39);
    EXPECT_EQ(saved.frequencies[0].loadReactance, -1e39);
    EXPECT_NEAR(saved.elements[1].inductance, 31.841e-9, 1e-15);
}

TEST_F(DesignSession, ADesignOpenedThroughALinkIsSavedThroughIt) {
    std::filesystem::create_directories(folder + "/elsewhere");
    const std::string real = folder + "/elsewhere/real.zmatch";
    run({real.c_str()}, tenOhmExample().keys("X"));
    ASSERT_EQ(status, 0) << errors;
    const std::string link = folder + "/link.zmatch";
    std::filesystem::create_symlink("elsewhere/real.zmatch", link);

    run({link.c_str()}, Script().keys("@").keys("X"));
    EXPECT_EQ(status, 0) << errors;
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(savedDesign(real).elements[1].inductance, 31.831e-9 + 0.01e-9);
    EXPECT_EQ(std::filesystem::read_symlink(link), "elsewhere/real.zmatch");
}

// ---------------------------------------------------------------------------------------------
// One design, one run: designs that another run holds, and files changed by another program.

// Another process holding a design as a run of zmatch does, until it is killed as by a crash.
class OtherRun {
   public:
    explicit OtherRun(const std::string& design) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            FileLock lock;
            std::string detail;
            const char held = lock.take(design, detail) == FileLockState::Held ? 'y' : 'n';
            (void)!::write(ready[1], &held, 1);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char answer = 'n';
        held = pid > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'y';
        ::close(ready[0]);
    }
    ~OtherRun() {
        if (pid <= 0) return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    pid_t pid = -1;
    bool held = false;
};

TEST_F(DesignSession, ADesignThatAnotherRunHoldsIsRefusedAndLeftAsItIs) {
    run({design.c_str()}, tenOhmExample().keys("X"));
    ASSERT_EQ(status, 0) << errors;
    const std::string before = readText(design);
    const std::string saving = design + ".saving-Ab12Cd";  // the other run's save under way
    std::ofstream(saving) << "half a design";
    {
        OtherRun other(design);
        ASSERT_TRUE(other.held);
        run({design.c_str()}, Script());
        EXPECT_EQ(status, 2);
        EXPECT_NE(errors.find("zmatch: " + design + " is open in another zmatch run (process " +
                              std::to_string(other.pid) + "); it is left as it is"),
                  std::string::npos)
            << errors;
        EXPECT_EQ(readText(design), before);
        EXPECT_TRUE(std::filesystem::exists(saving));
    }
    // The other run ended as by a crash, its lock file left behind: the design opens, the
    // leftover of its save goes, and so does the lock file at the end.
    run({design.c_str()}, Script().keys("@").keys("X"));
    EXPECT_EQ(status, 0) << errors;
    EXPECT_FALSE(std::filesystem::exists(saving));
    EXPECT_FALSE(std::filesystem::exists(design + ".lock"));
    EXPECT_NEAR(savedDesign(design).elements[1].inductance, 31.841e-9, 1e-15);
}

TEST_F(DesignSession, AnotherNameOfAHeldFileIsRefusedToo) {
    run({design.c_str()}, tenOhmExample().keys("X"));
    ASSERT_EQ(status, 0) << errors;
    const std::string before = readText(design);
    const std::string link = folder + "/same-file.zmatch";
    ASSERT_EQ(::link(design.c_str(), link.c_str()), 0);
    OtherRun other(design);
    ASSERT_TRUE(other.held);
    run({link.c_str()}, Script().keys("@").keys("X"));
    EXPECT_EQ(status, 2);
    EXPECT_NE(errors.find("zmatch: " + link + " is open in another zmatch run; it is left as it is"), std::string::npos)
        << errors;
    EXPECT_EQ(readText(link), before);
    EXPECT_EQ(std::filesystem::hard_link_count(design), 2u);
}

TEST_F(DesignSession, WhereNoLockFileCanBeMadeTheFileItselfHoldsTheDesign) {
    // A dangling link where the lock file goes, so that it cannot be made. With no design yet
    // there is nothing else to hold: the run is refused, and writes nothing.
    std::filesystem::create_symlink("nowhere/at/all", design + ".lock");
    run({design.c_str()}, tenOhmExample().keys("X"));
    EXPECT_EQ(status, 2);
    EXPECT_NE(errors.find("zmatch: " + design + " cannot be held against other runs: " + design + ".lock: "),
              std::string::npos)
        << errors;
    EXPECT_FALSE(std::filesystem::exists(design));

    // A design that exists is held by the file itself, from the start and after each save
    // replaced it, and the link is left alone.
    Design d;
    d.frequencyCount = 1;
    d.frequencies[0] = {100, 10, 0, 50, 0};
    d.elementCount = 1;
    d.elements[1] = {.kindFlags = 0x0104, .capacitance = 1e-30, .inductance = 31.831e-9};
    std::string problem;
    ASSERT_TRUE(saveDesignText(design, writeDesign(d), problem)) << problem;
    {
        OtherRun other(design);
        ASSERT_TRUE(other.held);
        run({design.c_str()}, Script().keys("X"));
        EXPECT_EQ(status, 2);
        EXPECT_NE(errors.find("is open in another zmatch run"), std::string::npos) << errors;
    }
    bool heldAfterSaving = false;
    ScriptedOptions options;
    options.onStep = [&](const ScriptStep& step) {
        if (step.kind == ScriptStep::Key && step.code == 'X') heldAfterSaving = fileLockHeld(design);
    };
    run({design.c_str()}, Script().keys("@").keys("X"), options);
    EXPECT_EQ(status, 0) << errors;
    EXPECT_NEAR(savedDesign(design).elements[1].inductance, 31.841e-9, 1e-15);
    EXPECT_TRUE(heldAfterSaving);
    EXPECT_TRUE(std::filesystem::is_symlink(design + ".lock"));
}

TEST_F(DesignSession, ALostDisplaySavesTheDesignAndRemovesTheLockFile) {
    // The desktop's backend ends the program at once when its display goes, through this hook.
    bool lockLeft = true;
    std::optional<Design> kept;
    ScriptedOptions options;
    options.onStep = [&](const ScriptStep& step) {
        if (step.kind != ScriptStep::Key || step.code != 'X') return;
        onAbruptEnd();
        lockLeft = std::filesystem::exists(design + ".lock");
        kept = savedDesign(design);
    };
    run({design.c_str()}, tenOhmExample().keys("C").keys("@").keys("X"), options);
    EXPECT_FALSE(lockLeft);
    ASSERT_TRUE(kept);
    EXPECT_NEAR(kept->elements[1].inductance, 31.841e-9, 1e-15);
}

TEST_F(DesignSession, AFileSizeLimitFailsTheSaveAsAFullDiskDoes) {
    // Far below one design's size: every save crosses it.
    constexpr rlim_t LimitBytes = 512;
    const auto limited = [&] {
        const rlimit limit{LimitBytes, LimitBytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // Its messages go to the death test's own capture of stderr.
        const char* arguments[] = {"zmatch", design.c_str()};
        runScripted(tenOhmExample().keys("X"), [&] { status = runDesignSession(parseCommandLine(2, arguments)); });
        std::_Exit(status);
    };
    EXPECT_EXIT(limited(),
        testing::ExitedWithCode(1), "zmatch: the last save failed: .*File too large");
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        ADD_FAILURE() << "left behind: " << entry.path();
}

TEST_F(DesignSession, APlainRunWhoseAutosaveIsHeldKeepsItsDesignInTheNextOneAndResumeFindsIt) {
    run({}, tenOhmExample().keys("X"));
    ASSERT_EQ(status, 0) << errors;
    const std::string first = readText(autosavePath());
    OtherRun other(autosavePath());
    ASSERT_TRUE(other.held);

    run({}, tenOhmExample().keys("@").keys("X"));
    EXPECT_EQ(status, 0) << errors;
    EXPECT_NE(errors.find("this design is kept in " + autosavePath(2)), std::string::npos) << errors;
    EXPECT_EQ(readText(autosavePath()), first);
    EXPECT_NEAR(savedDesign(autosavePath(2)).elements[1].inductance, 31.841e-9, 1e-15);

    // --resume opens the newest autosave that no run holds: this one.
    run({"--resume"}, Script().keys("@").keys("X"));
    EXPECT_EQ(status, 0) << errors;
    EXPECT_NEAR(savedDesign(autosavePath(2)).elements[1].inductance, 31.851e-9, 1e-15);
    EXPECT_EQ(readText(autosavePath()), first);

    // With every autosave held, --resume says so and opens nothing.
    OtherRun second(autosavePath(2));
    run({"--resume"}, Script());
    EXPECT_EQ(status, 2);
    EXPECT_NE(errors.find("is open in another zmatch run"), std::string::npos) << errors;
}

// Another program's edit in place: the same size, and the time of the last change put back.
void rewriteKeepingSizeAndTime(const std::string& path, const std::string& text) {
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    ASSERT_EQ(text.size(), size_t(before.st_size));
    std::ofstream(path) << text;
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST_F(DesignSession, AFileChangedByAnotherProgramIsKeptBesideItAndTheTitleSaysSo) {
    run({design.c_str()}, tenOhmExample().keys("X"));
    ASSERT_EQ(status, 0) << errors;
    const std::string ours = readText(design);
    std::string sameSize = ours;
    sameSize.replace(sameSize.find("qValue = 0.0"), 12, "qValue = 1.0");
    const struct {
        const char* how;
        std::string theirs;
        bool inPlace;
    } changes[] = {
        {"a line added", ours + "# edited elsewhere\n", false},
        {"a value changed in place, the size and the time kept", sameSize, true},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.how);
        std::string problem;
        ASSERT_TRUE(saveDesignText(design, ours, problem)) << problem;
        // The other program writes while the design is open, just before "@" changes it here.
        std::string title;
        ScriptedOptions options;
        options.onStep = [&](const ScriptStep& step) {
            if (step.kind == ScriptStep::Key && step.code == '@') {
                if (change.inPlace) rewriteKeepingSizeAndTime(design, change.theirs);
                else std::ofstream(design) << change.theirs;
            }
            if (step.kind == ScriptStep::Key && step.code == 'X') title = static_cast<ScriptedBackend&>(backend()).title;
        };
        run({design.c_str()}, Script().keys("@").keys("E").keys("X"), options);
        EXPECT_EQ(status, 0) << errors;
        std::vector<std::string> kept;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string().rfind("tuned.zmatch.changed-", 0) == 0) kept.push_back(entry.path());
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(readText(kept[0]), change.theirs);
        EXPECT_NEAR(savedDesign(design).elements[1].inductance, 31.841e-9, 1e-15);
        const std::string name = std::filesystem::path(kept[0]).filename();
        EXPECT_EQ(title, "zmatch: the file was changed by another program; that version is kept as " + name);
        EXPECT_NE(errors.find(design + " was changed by another program; that version is kept as " + kept[0]),
                  std::string::npos)
            << errors;
        std::filesystem::remove(kept[0]);
    }
}

}  // namespace
