// The browser build's font table as zmatch-font-table writes it: one size per distinct
// selection, written beside and renamed; a file that is not a font is refused and nothing is
// left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "desktop/FontTableWriter.h"
#include "tests/support/Scratch.h"

namespace {

std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(FontTable, HoldsEachSizeOnceAndIsRenamedIntoPlace) {
    TemporaryFolder folder("font-table");
    const std::filesystem::path table = folder.path / "table.cpp";
    ASSERT_EQ(writeFontTable("HELVB.FON", {"t'helv'h12w7b", "t'helv'h10w5b", "t'helv'h12w7b"}, table), "")
        << "run from the run directory, where HELVB.FON lies";
    const std::string text = contentsOf(table);
    EXPECT_NE(text.find("{12, 7, "), std::string::npos);
    EXPECT_NE(text.find("{10, 5, "), std::string::npos);
    EXPECT_NE(text.find("const int fontTableSizeCount = 2;"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(table.string() + ".part"));
}

TEST(FontTable, RefusesWhatIsNotAFontAndWritesNothing) {
    TemporaryFolder folder("font-table");
    const std::filesystem::path notFont = folder.path / "notes.txt", table = folder.path / "table.cpp";
    std::ofstream(notFont) << "not a font\n";
    EXPECT_NE(writeFontTable(notFont, {"t'helv'h12w7b"}, table).find("not a font FreeType can read"), std::string::npos);
    EXPECT_NE(writeFontTable("HELVB.FON", {"t'helv'h12w7b"}, folder.path / "missing" / "table.cpp")
                  .find("cannot be written"),
              std::string::npos);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 1);  // the notes alone
}
