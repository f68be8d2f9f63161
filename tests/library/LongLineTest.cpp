// A file of one enormous line (a converter's output without line breaks, or a hostile file) is
// refused in no more memory than the file's own text: its words are never listed, and no more
// numbers are kept than one frequency needs.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "library/MeasuredLoad.h"
#include "library/Touchstone.h"
#include "tests/support/AllocationMeter.h"
#include "tests/support/Scratch.h"

namespace {

constexpr int NumbersOnTheLine = 1000000;

std::string oneLineFile() {
    std::string text = "# MHz S RI\n";
    for (int k = 0; k < NumbersOnTheLine; ++k) text += "1 ";
    return text;
}

TEST(LongLine, IsRefusedInLessMemoryThanItsText) {
    const std::string text = oneLineFile();
    const allocation::PeakMeter meter;
    const TouchstoneRead read = readTouchstone(text, 1);
    EXPECT_EQ(read.error, "line 2: 1000000 numbers; a 1-port needs 3 for one frequency");
    EXPECT_LT(meter.peak(), text.size() / 4) << "bytes held at once for a text of " << text.size();
}

TEST(LongLine, IsReadFromItsFileIntoMemoryOfTheFilesSize) {
    TemporaryFolder folder("long-line");
    const std::string path = (folder.path / "one-line.s1p").string();
    const std::string text = oneLineFile();
    std::ofstream(path) << text;
    MeasuredLoad load;
    int status = 0;
    const allocation::PeakMeter meter;
    const std::string problem = readMeasuredLoad(path, 1, load, status);
    EXPECT_EQ(problem, path + ": line 2: 1000000 numbers; a 1-port needs 3 for one frequency");
    EXPECT_EQ(status, 2);
    EXPECT_LT(meter.peak(), text.size() + text.size() / 4) << "bytes held at once for a file of " << text.size();
}

}  // namespace
