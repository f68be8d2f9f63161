// The test programs' main: the tests read the font files and write their snapshots in the run
// folder, so they move there first, from wherever they were started (ctest starts them there).
// A whole run of the program autosaves its design into the user's state folder: the tests keep
// theirs in a temporary folder of their own, removed at the end.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "desktop/Desktop.h"

int main(int argc, char** argv) {
    // The window, fonts and printer of the desktop program, as the tests draw what it shows.
    useDesktop();
    char state[] = "/tmp/zmatch-test-state.XXXXXX";
    const bool ownState = mkdtemp(state) != nullptr;
    setenv("XDG_STATE_HOME", ownState ? state : "/nonexistent/zmatch-test-state", 1);
    // Carry on if it is gone: the tests that need its files say so.
    if (chdir(ZMATCH_TEST_RUN_DIR) != 0) std::perror(ZMATCH_TEST_RUN_DIR);
    testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    std::error_code error;
    if (ownState) std::filesystem::remove_all(state, error);
    return status;
}
