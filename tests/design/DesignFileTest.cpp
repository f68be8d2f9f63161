// Design files on disk: a save stopped at any step leaves the previous design whole, a failed
// save leaves the file as it was, and unreadable files are told apart from missing ones.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "design/DesignFile.h"
#include "design/DesignFormat.h"
#include "tests/design/DesignFolder.h"

namespace {

// A one-frequency design with a 10 + j0 load and a 50 + j0 source; only the frequency changes
// between calls, so reading back 100 or 200 shows whose text is on disk.
Design designAt(double frequency) {
    Design d;
    d.frequencyCount = 1;
    d.frequencies[0] = {frequency, 10, 0, 50, 0};
    return d;
}

// Each test works on "tuned.zmatch" inside its own fresh, empty folder, so checks such as is_empty
// and the count of leftovers see only what that test's saves made.
class DesignFile : public DesignFolder {
   protected:
    DesignFile() : DesignFolder("zmatch-design-file") {}
    void SetUp() override {
        DesignFolder::SetUp();
        // If the base fixture could not make the folder, its ASSERT has already failed; returning
        // here keeps path from being built on an empty folder name.
        if (HasFatalFailure()) return;
        path = folder + "/tuned.zmatch";
    }
    void TearDown() override {
        // The hook is cleared before the folder goes, so a test that ends early on a failed ASSERT
        // with a hook still set cannot fault the next test's saves.
        designSaveFault = nullptr;
        DesignFolder::TearDown();
    }
    std::string path;
};

// The step at which stopHere reports a fault; it must be set before designSaveFault is pointed at
// stopHere.
SaveStep stopAt;
bool stopHere(SaveStep step) {
    return step == stopAt;
}

TEST_F(DesignFile, ASaveStoppedAtAnyStepLeavesThePreviousDesignWhole) {
    const std::string previous = writeDesign(designAt(100));
    const std::string next = writeDesign(designAt(200));
    std::string problem;
    ASSERT_TRUE(saveDesignText(path, previous, problem)) << problem;
    // For each of the three steps, the stopped save must report failure, the file must still hold
    // the previous text byte for byte, and it must still load as the 100 MHz design.
    for (SaveStep step : {SaveStep::TempWritten, SaveStep::TempSynced, SaveStep::BeforeRename}) {
        SCOPED_TRACE(int(step));
        stopAt = step;
        designSaveFault = stopHere;
        EXPECT_FALSE(saveDesignText(path, next, problem));
        designSaveFault = nullptr;
        EXPECT_EQ(readText(path), previous);
        const DesignFileReading reading = readDesignFile(path);
        ASSERT_EQ(reading.status, DesignFileReading::Status::Loaded) << reading.message;
        EXPECT_EQ(reading.design.frequencies[0].frequency, 100);
    }
    // The temporary files a crash leaves do not stand in the way of the next save.
    ASSERT_TRUE(saveDesignText(path, next, problem)) << problem;
    EXPECT_EQ(readText(path), next);
}

// Another run cleaning up in the middle of a save (at every step) leaves the temporary that the
// save still holds, and the save goes through; the temporaries of saves stopped as by a crash go.
std::string cleanedPath;
// Runs the clean-up on the same path at every step of the save, then returns false so that save
// carries on; cleanedPath must be set first.
bool cleanUpHere(SaveStep) {
    removeSaveLeftovers(cleanedPath);
    return false;
}

// Counts the files beside path whose names start with its file name plus ".saving-"; each match
// adds its bool as 0 or 1.
size_t leftoversBeside(const std::string& path) {
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        count += entry.path().filename().string().starts_with(
            std::filesystem::path(path).filename().string() + ".saving-");
    return count;
}

// The first save, stopped once its temporary is synced, leaves one leftover; the second save
// cleans up at each of its own steps yet must still succeed, and afterwards neither temporary
// remains.
TEST_F(DesignFile, ACleanUpLeavesASaveUnderWayAndRemovesStoppedOnes) {
    const std::string next = writeDesign(designAt(200));
    std::string problem;
    stopAt = SaveStep::TempSynced;
    designSaveFault = stopHere;
    EXPECT_FALSE(saveDesignText(path, writeDesign(designAt(100)), problem));
    EXPECT_EQ(leftoversBeside(path), 1u);
    cleanedPath = path;
    designSaveFault = cleanUpHere;
    EXPECT_TRUE(saveDesignText(path, next, problem)) << problem;
    designSaveFault = nullptr;
    EXPECT_EQ(readText(path), next);
    EXPECT_EQ(leftoversBeside(path), 0u);
}

TEST_F(DesignFile, ASaveKeepsTheModeOfTheFileItReplaces) {
    std::string problem;
    ASSERT_TRUE(saveDesignText(path, writeDesign(designAt(100)), problem)) << problem;
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(saveDesignText(path, writeDesign(designAt(200)), problem)) << problem;
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // Masking with 0777 drops the file-type bits that stat also puts in st_mode.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(DesignFile, ASaveThatCannotBeWrittenSaysWhyAndLeavesNothing) {
    std::string problem;
    const std::string nowhere = folder + "/no-such-folder/tuned.zmatch";
    // The missing folder makes the save fail; the problem must name the path and carry the
    // system's text for a missing directory, and the test's folder must hold no temporary
    // afterwards.
    EXPECT_FALSE(saveDesignText(nowhere, writeDesign(designAt(100)), problem));
    EXPECT_NE(problem.find(nowhere), std::string::npos) << problem;
    EXPECT_NE(problem.find("No such file or directory"), std::string::npos) << problem;
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(DesignFile, MissingUnreadableAndRefusedFilesAreToldApart) {
    EXPECT_EQ(readDesignFile(path).status, DesignFileReading::Status::Missing);

    // A directory exists but is refused as not a plain file, which keeps it apart from Missing.
    DesignFileReading reading = readDesignFile(folder);
    EXPECT_EQ(reading.status, DesignFileReading::Status::Refused);
    EXPECT_EQ(reading.message, folder + ": not a design file (not a plain file)");

    std::ofstream(path) << "# zmatch design 1\nreferenceImpedance = 1e400\n";
    reading = readDesignFile(path);
    EXPECT_EQ(reading.status, DesignFileReading::Status::Refused);
    EXPECT_EQ(reading.message.rfind(path + ":2: damaged", 0), 0u) << reading.message;
}

// Two files moved aside from the same path get different names, each starting with path plus
// ".bad-" and each keeping its own text, and nothing is left at path.
TEST_F(DesignFile, AnUnreadableDesignIsMovedAsideUnderAFreshName) {
    std::string problem;
    std::ofstream(path) << "first";
    const std::string first = moveDesignAside(path, problem);
    std::ofstream(path) << "second";
    const std::string second = moveDesignAside(path, problem);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(first.rfind(path + ".bad-", 0), 0u) << first;
    EXPECT_NE(first, second);
    EXPECT_EQ(readText(first), "first");
    EXPECT_EQ(readText(second), "second");
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
