#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/Graphics.h"
#include "platform/Paths.h"
#include "tests/support/Scratch.h"
#include "tests/support/Snapshot.h"

namespace {

struct InkBox {
    int count = 0;
    int left = ScreenWidth, top = ScreenHeight, right = -1, bottom = -1;
    bool oneColour = true;
};

InkBox inkOnScreen(int colour) {
    InkBox box;
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x) {
            const int p = getPixel(x, y);
            if (p == 0) continue;
            ++box.count;
            box.oneColour = box.oneColour && p == colour;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    return box;
}

class Fonts : public PixelTest {
   protected:
    void SetUp() override {
        PixelTest::SetUp();
        ASSERT_EQ(registerFonts("*.FON"), 1) << "run from the run directory, where HELVB.FON lies";
    }
};

}  // namespace

TEST_F(Fonts, TextSetsInkInTheCellAndMovesToItsEnd) {
    selectFont("t'helv'h12w7b");
    setColour(14);
    drawTextAt(100, 200, "IMPEDANCE");
    const InkBox ink = inkOnScreen(14);
    ASSERT_GT(ink.count, 50);
    EXPECT_TRUE(ink.oneColour);
    EXPECT_GE(ink.left, 100);
    EXPECT_LE(ink.right, 100 + textWidth("IMPEDANCE"));
    EXPECT_GE(ink.top, 200);
    EXPECT_LE(ink.bottom, 200 + 12);
    EXPECT_GE(ink.bottom - ink.top, 7);  // capitals fill most of the cell
    EXPECT_EQ(currentX(), 100 + textWidth("IMPEDANCE"));
    EXPECT_EQ(currentY(), 200);
    // The same text again, just below, starts where the cell does: text is drawn top-down.
    drawTextAt(100, 214, "IMPEDANCE");
    EXPECT_GE(inkOnScreen(14).bottom, 214 + 7);
}

TEST_F(Fonts, WidthFollowsTheSize) {
    const char* text = "RETURN LOSS 0.123";
    selectFont("t'helv'h10w5b");
    const int small = textWidth(text);
    selectFont("t'helv'h12w7b");
    const int normal = textWidth(text);
    selectFont("t'helv'h15w8b");
    const int large = textWidth(text);
    EXPECT_LT(small, normal);
    EXPECT_LT(normal, large);
    // w is the average character of the captions and numbers the screens show.
    struct Case {
        const char* options;
        double width;
    };
    const Case cases[] = {{"t'helv'h10w5b", 5}, {"t'helv'h12w7b", 7}, {"t'helv'h15w8b", 8}};
    const char* caption = "IMPEDANCE 0.123 Ohm pF";
    for (const Case& c : cases) {
        selectFont(c.options);
        EXPECT_NEAR(double(textWidth(caption)) / double(std::strlen(caption)), c.width, 1.0) << c.options;
    }
}

TEST_F(Fonts, RegisteringAgainAddsNothing) {
    selectFont("t'helv'h12w7b");
    const int width = textWidth("ZO");
    EXPECT_EQ(registerFonts("*.FON"), 1);
    EXPECT_EQ(registerFonts("*.NOSUCH"), 0);
    EXPECT_EQ(textWidth("ZO"), width);
}

TEST_F(Fonts, FileNamesMatchInEitherCase) {
    const TemporaryFolder scratch("zmatch-fonts");
    ASSERT_FALSE(scratch.path.empty());
    const std::string folder = scratch.path.string();
    std::filesystem::copy_file("HELVB.FON", folder + "/helvb.fon");
    std::filesystem::copy_file("HELVB.FON", folder + "/helvb.fon.old");  // a longer name: no match
    unregisterFonts();
    EXPECT_EQ(registerFonts((folder + "/*.FON").c_str()), 1);
    selectFont("t'helv'h12w7b");
    EXPECT_GT(textWidth("ZO"), 0);
    unregisterFonts();
    EXPECT_EQ(registerFonts("*.fon"), 1);  // the other way round; the run folder's font stays
}

TEST_F(Fonts, ComeFromTheNearestFolderThatHoldsAny) {
    // The current directory, the program's folder and the installed data folder of a program
    // taken to live in root/bin, holding one, two and three fonts, so that the count tells
    // which folder gave them.
    const std::filesystem::path font = std::filesystem::absolute("HELVB.FON");
    const std::filesystem::path runFolder = std::filesystem::current_path();
    const TemporaryFolder scratch("zmatch-fontplaces");
    ASSERT_FALSE(scratch.path.empty());
    const std::filesystem::path root = scratch.path;
    const std::filesystem::path places[] = {root / "work", root / "bin", root / "share/zmatch"};
    for (int k = 0; k < 3; ++k) {
        std::filesystem::create_directories(places[k]);
        for (int n = 0; n <= k; ++n)
            std::filesystem::copy_file(font, places[k] / (std::string(1, char('A' + n)) + ".FON"));
    }
    std::filesystem::current_path(places[0]);
    overrideExecutableFolder(places[1].string());
    for (int k = 0; k < 3; ++k) {
        unregisterFonts();
        EXPECT_EQ(registerFonts("*.FON"), k + 1) << places[k];
        std::filesystem::remove_all(places[k]);
        std::filesystem::create_directories(places[k]);
    }
    unregisterFonts();
    EXPECT_EQ(registerFonts("*.FON"), 0) << "none anywhere";

    overrideExecutableFolder("");
    std::filesystem::current_path(runFolder);
    EXPECT_EQ(registerFonts("*.FON"), 1);  // leave the fonts for the next test
}

TEST_F(Fonts, WithoutFontsTextDrawsNothing) {
    unregisterFonts();
    selectFont("t'helv'h12w7b");
    drawTextAt(100, 200, "IMPEDANCE");
    EXPECT_EQ(inkOnScreen(15).count, 0);
    EXPECT_EQ(textWidth("IMPEDANCE"), 0);
    EXPECT_EQ(registerFonts("*.FON"), 1);  // leave the fonts for the next test
}

TEST_F(Fonts, TextFarOffTheScreenIsClipped) {
    selectFont("t'helv'h15w8b");
    drawTextAt(630, 475, "MATCHING");
    drawTextAt(-2147483000, -2147483000, "MATCHING");
    drawTextAt(2147483000, 10, "MATCHING");
    EXPECT_LT(inkOnScreen(15).count, 40);  // only the corner of the first one shows
}
