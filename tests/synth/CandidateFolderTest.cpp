// The folder zmatch-synth writes its candidates into: an earlier run's designs refused unless
// replaced (and then replaced or removed, and said so), the design read never written over, and
// a set written whole or not at all.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "design/DesignFile.h"
#include "synth/CandidateFolder.h"
#include "tests/design/DesignFolder.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own folder from DesignFolder, an output folder out below it that is not yet
// made, and a design file input with known text, so any test can check that input is left
// untouched.
class CandidateFolder : public DesignFolder {
   protected:
    CandidateFolder() : DesignFolder("candidate-folder") {}
    void SetUp() override {
        DesignFolder::SetUp();
        if (HasFatalFailure()) return;
        out = folder + "/out";
        input = folder + "/design.zmatch";
        put(input, "the design read");
    }
    void TearDown() override {
        // The fault and stop hooks are global, so clearing them here keeps one test's hook out of
        // the next, even when an assertion ended the test early.
        designSaveFault = nullptr;
        candidateSetStop = nullptr;
        DesignFolder::TearDown();
    }
    static void put(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    // Every entry of the output folder (hidden ones too) with its text.
    std::map<std::string, std::string> contents() const {
        std::map<std::string, std::string> found;
        // An output folder not yet made reads as empty.
        if (!fs::exists(out)) return found;
        // is_regular_file follows links, so a link to a file shows its target's text, while a
        // subfolder shows as "(not a file)".
        for (const fs::directory_entry& e : fs::directory_iterator(out))
            found[e.path().filename().string()] =
                e.is_regular_file() ? readText(e.path().string()) : "(not a file)";
        return found;
    }
    // Leaves count numbered designs (1.zmatch holds "earlier 1") plus notes.txt, which does not
    // follow the candidates' naming and which every write must keep.
    void earlierRun(int count) {
        fs::create_directories(out);
        for (int n = 1; n <= count; ++n)
            put(out + "/" + std::to_string(n) + ".zmatch", "earlier " + std::to_string(n));
        put(out + "/notes.txt", "the user's own");
    }
    bool write(const std::vector<std::string>& texts, bool replace) {
        // Clearing said and problem first means each write's messages are its own.
        said.clear();
        problem.clear();
        return writeCandidateSet(out, input, replace, texts, said, problem);
    }
    // The folder's path appears once in a message.
    int mentions(const std::string& text) const {
        int count = 0;
        // Searching again from at + 1 counts every occurrence, so a message that names out and
        // also out + "/1.zmatch" counts 2.
        for (size_t at = text.find(out); at != std::string::npos; at = text.find(out, at + 1)) ++count;
        return count;
    }

    std::string out, input, problem;
    std::vector<std::string> said;
};

TEST_F(CandidateFolder, AnEarlierRunIsRefusedUnlessReplacedAndThenNothingOfItStays) {
    earlierRun(5);
    const auto before = contents();

    EXPECT_NE(checkCandidateFolder(out, input, false), "");
    EXPECT_FALSE(write({"new 1", "new 2"}, false));
    EXPECT_NE(problem.find("--replace"), std::string::npos) << problem;
    EXPECT_EQ(mentions(problem), 1) << problem;
    EXPECT_EQ(contents(), before);

    EXPECT_EQ(checkCandidateFolder(out, input, true), "");
    ASSERT_TRUE(write({"new 1", "new 2"}, true)) << problem;
    const std::map<std::string, std::string> expected{
        {"1.zmatch", "new 1"}, {"2.zmatch", "new 2"}, {"notes.txt", "the user's own"}};
    EXPECT_EQ(contents(), expected);
    // With five earlier designs and two new ones, the first two are reported as replaced and the
    // other three as removed, in number order.
    EXPECT_EQ(said,
              (std::vector<std::string>{"replaced " + out + "/1.zmatch", "replaced " + out + "/2.zmatch",
                                        "removed " + out + "/3.zmatch", "removed " + out + "/4.zmatch",
                                        "removed " + out + "/5.zmatch"}));
    EXPECT_EQ(readText(input), "the design read");
}

TEST_F(CandidateFolder, TheDesignReadIsNeverWrittenOverNorRemoved) {
    struct Case {
        const char* name;
        std::string read;               // the path the design was read by
        std::function<void()> arrange;  // what the folder holds
    };
    const std::string design = input;
    // The design is reached by a candidate's own path, by a path past the new set's two files,
    // through a link into the folder, and from a candidate that is itself a link to it; each is
    // refused even with replace.
    const Case cases[] = {
        {"the design is the folder's first candidate", out + "/1.zmatch", [&] { earlierRun(1); }},
        {"the design is a candidate the new set would not reach", out + "/4.zmatch", [&] { earlierRun(4); }},
        {"the design is read through a link to a candidate", folder + "/link.zmatch",
         [&] {
             earlierRun(2);
             fs::create_symlink(out + "/2.zmatch", folder + "/link.zmatch");
         }},
        {"a candidate is a link to the design", design,
         [&] {
             fs::create_directories(out);
             fs::create_symlink(design, out + "/1.zmatch");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no output folder and no link, so nothing from the case before
        // stays.
        fs::remove_all(out);
        fs::remove(folder + "/link.zmatch");
        c.arrange();
        const std::string read = readText(c.read);
        const auto before = contents();
        // input is set only after arranging, so the check sees the path the design was actually
        // read by.
        input = c.read;
        EXPECT_NE(checkCandidateFolder(out, input, true), "");
        EXPECT_FALSE(write({"new 1", "new 2"}, true));
        EXPECT_NE(problem.find("is the design read"), std::string::npos) << problem;
        EXPECT_EQ(readText(c.read), read);
        EXPECT_EQ(contents(), before);
    }
}

TEST_F(CandidateFolder, AWriteThatFailsLeavesTheFolderAsItWas) {
    // The third file's save stops as a full disk would stop it.
    static int saves;
    // The hook captures nothing, so the count lives in a static and is reset before each write. It
    // fails the third TempWritten step, after two files have been saved.
    designSaveFault = [](SaveStep step) { return step == SaveStep::TempWritten && ++saves == 3; };

    saves = 0;
    EXPECT_FALSE(write({"new 1", "new 2", "new 3"}, false));
    EXPECT_FALSE(fs::exists(out)) << "a folder the run made stays";
    EXPECT_EQ(mentions(problem), 1) << problem;

    earlierRun(4);
    const auto before = contents();
    saves = 0;
    // With replace, a failure after two saves leaves the four earlier designs as they were and
    // reports nothing as replaced or removed.
    EXPECT_FALSE(write({"new 1", "new 2", "new 3"}, true));
    EXPECT_EQ(contents(), before);
    EXPECT_TRUE(said.empty());
}

TEST_F(CandidateFolder, ARunStoppedAtAnyStepIsFinishedOrUndoneByTheNext) {
    // Five earlier designs replaced by two: two renames and three removals after the set is
    // marked complete, then the private folder removed; step 1 comes before the mark.
    static int stopAt;
    candidateSetStop = [](int step) { return step == stopAt; };
    std::map<std::string, std::string> earlierSet, newSet{{"1.zmatch", "new 1"}, {"2.zmatch", "new 2"},
                                                          {"notes.txt", "the user's own"}};
    // For each stop, the check that follows must leave one whole set: the earlier one when stopped
    // before step 1, and the new one from step 2 on, once the set is marked complete.
    for (stopAt = 1; stopAt <= 7; ++stopAt) {
        SCOPED_TRACE("stopped before step " + std::to_string(stopAt));
        fs::remove_all(out);
        earlierRun(5);
        earlierSet = contents();
        EXPECT_FALSE(write({"new 1", "new 2"}, true));
        // The next run, whatever it then does, first finds the folder with one whole set.
        EXPECT_EQ(checkCandidateFolder(out, input, true), "");
        EXPECT_EQ(contents(), stopAt == 1 ? earlierSet : newSet);
    }
    // A later run that writes goes on from the same state.
    stopAt = 3;
    earlierRun(5);
    EXPECT_FALSE(write({"new 1", "new 2"}, true));
    // Without this, stopAt 3 would stop the next write as well.
    candidateSetStop = nullptr;
    ASSERT_TRUE(write({"third 1"}, true)) << problem;
    EXPECT_EQ(contents(), (std::map<std::string, std::string>{{"1.zmatch", "third 1"}, {"notes.txt", "the user's own"}}));
}

TEST_F(CandidateFolder, AStopAskedForWhileTheSetGoesIntoPlaceWaitsForTheWholeSet) {
    earlierRun(5);
    for (const int signal : {SIGTERM, SIGINT}) {
        // The signal is kept in a static so the lambda, which captures nothing, can read it.
        static int stopSignal;
        stopSignal = signal;
        candidateSetStop = [](int step) {
            // The signal reaches the child process of the death test at step 2, while the set is
            // going into place.
            if (step == 2) ::kill(::getpid(), stopSignal);
            return false;
        };
        // If the write returned without the signal ending the child, std::exit(0) would make the
        // death test fail.
        EXPECT_EXIT((write({"new 1", "new 2"}, true), std::exit(0)), ::testing::KilledBySignal(signal), "");
        // Only the child was signalled; the parent reads the folder the child left.
        EXPECT_EQ(contents(), (std::map<std::string, std::string>{
                                  {"1.zmatch", "new 1"}, {"2.zmatch", "new 2"}, {"notes.txt", "the user's own"}}));
    }
}

TEST_F(CandidateFolder, AFolderNoFileCanBeMadeInIsRefusedBeforeTheSearch) {
    put(folder + "/plain", "a file");
    // A path under a plain file can never become a folder, whatever the user's rights.
    std::vector<std::string> unwritable{folder + "/plain/out", folder + "/plain/out/deeper"};
    if (::geteuid() != 0) {  // the superuser writes into any folder
        fs::create_directories(folder + "/locked");
        // Read and search but no write, so no file can be made in this folder or in one made
        // inside it.
        fs::permissions(folder + "/locked", fs::perms::owner_read | fs::perms::owner_exec);
        unwritable.push_back(folder + "/locked");
        unwritable.push_back(folder + "/locked/out");
    }
    for (const std::string& path : unwritable) {
        SCOPED_TRACE(path);
        out = path;
        const std::string said = checkCandidateFolder(out, input, false);
        EXPECT_NE(said, "");
        EXPECT_EQ(mentions(said), 1) << said;
    }
    // Write permission is restored so the fixture can remove the folder at the end.
    if (::geteuid() != 0) fs::permissions(folder + "/locked", fs::perms::owner_all);
    out = folder + "/new/out";
    EXPECT_EQ(checkCandidateFolder(out, input, false), "");
    EXPECT_FALSE(fs::exists(folder + "/new")) << "the check makes nothing";
}

TEST_F(CandidateFolder, WhatIsNoFolderOrNoDesignIsRefused) {
    // A plain file where the output folder should be is refused, and so is a folder that has a
    // candidate's name.
    put(out, "a file");
    EXPECT_NE(checkCandidateFolder(out, input, true), "");
    fs::remove(out);
    earlierRun(1);
    fs::create_directory(out + "/2.zmatch");
    EXPECT_NE(checkCandidateFolder(out, input, true), "");
    EXPECT_FALSE(write({"new 1", "new 2"}, true));
    // The refused write leaves the earlier candidate as it was.
    EXPECT_EQ(readText(out + "/1.zmatch"), "earlier 1");
}

}  // namespace
