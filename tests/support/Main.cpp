// The test programs' main: the tests read the font files and write their snapshots in the run
// folder, so they move there first, from wherever they were started (ctest starts them there).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    // Carry on if it is gone: the tests that need its files say so.
    if (chdir(ZMATCH_TEST_RUN_DIR) != 0) std::perror(ZMATCH_TEST_RUN_DIR);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
