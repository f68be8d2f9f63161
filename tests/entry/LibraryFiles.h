// Small device libraries written by the tests themselves, in a temporary working directory.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/DiskError.h"
#include "platform/Graphics.h"
#include "platform/Paths.h"
#include "tests/support/Scratch.h"

// One index record: the name NUL-padded to 12 bytes, the count field as given, blank-padded.
inline std::string indexRecord(const std::string& name, const std::string& count) {
    std::string record(24, '\0');
    std::memcpy(record.data(), name.data(), std::min<size_t>(name.size(), 12));
    const std::string field = std::string(12 - std::min<size_t>(count.size(), 12), ' ') + count;
    record.replace(12, 12, field.substr(0, 12));
    return record;
}
inline std::string endRecord() {
    return indexRecord("LASTZPT @", "0");
}

inline std::string littleEndian(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    std::string bytes;
    for (int k = 0; k < 4; ++k) bytes += char((bits >> (8 * k)) & 0xFF);
    return bytes;
}

using Point = std::array<float, 5>;  // frequency, Rin, Xin, Rout, Xout
inline std::string pointBytes(const std::vector<Point>& points) {
    std::string bytes;
    for (const Point& p : points)
        for (float v : p) bytes += littleEndian(v);
    return bytes;
}

// Points that tell the devices apart: device d, point i.
inline std::vector<Point> pointsOf(int d, int count) {
    std::vector<Point> points;
    for (int i = 0; i < count; ++i)
        points.push_back({float(100 * (d + 1) + i), float(10 + d), float(-i), float(20 + d), float(i)});
    return points;
}

// Fails the first `failures` opens with the error, then opens for real.
inline FileOpener failingOpener(int error, int failures, int& calls) {
    return [error, failures, &calls](const char* path, const char* mode) -> FILE* {
        if (calls++ < failures) {
            errno = error;
            return nullptr;
        }
        return std::fopen(path, mode);
    };
}

inline bool anyPixel(int x1, int y1, int x2, int y2, int colour) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (getPixel(x, y) == colour) return true;
    return false;
}

// Whether the screen holds every ink pixel of the text drawn in the table font at (x, y);
// right-aligned texts pass x = right edge - textWidth.
inline bool showsText(int x, int y, int colour, const std::string& text) {
    const std::vector<uint8_t> saved(framebuffer(), framebuffer() + ScreenWidth * ScreenHeight);
    selectFont("t'helv'h12w7b");
    clearScreen();
    setColour(colour);
    drawTextAt(x, y, text.c_str());
    std::vector<int> ink;
    for (int i = 0; i < ScreenWidth * ScreenHeight; ++i)
        if (framebuffer()[i] != 0) ink.push_back(i);
    for (int i = 0; i < ScreenWidth * ScreenHeight; ++i)
        putPixel(i % ScreenWidth, i / ScreenWidth, saved[size_t(i)]);
    if (ink.empty()) return false;  // no font: nothing can be told
    for (int i : ink)
        if (saved[size_t(i)] != colour) return false;
    return true;
}
inline bool showsTextRight(int right, int y, int colour, const std::string& text) {
    selectFont("t'helv'h12w7b");
    return showsText(right - textWidth(text.c_str()), y, colour, text);
}

// A fresh directory made current for the test; the fonts come from the run directory first.
// The other places a library is looked for lie inside it too, so that no library of the
// machine's own is ever found: the user's folder ($XDG_DATA_HOME pointed at xdg/) and the
// installed one (the program taken to live in bin/, its data in share/zmatch).
class LibraryDirectory : public ::testing::Test {
   protected:
    void SetUp() override {
        registerFonts("*.FON");
        home_ = std::filesystem::current_path();
        scratch_.emplace("zmatch-library");
        ASSERT_FALSE(scratch_->path.empty());
        dir_ = scratch_->path;
        std::filesystem::current_path(dir_);
        xdg_.emplace("XDG_DATA_HOME", (dir_ / "xdg").string());
        overrideExecutableFolder((dir_ / "bin").string());
    }
    void TearDown() override {
        overrideExecutableFolder("");
        xdg_.reset();
        std::filesystem::current_path(home_);
        scratch_.reset();
    }
    static void write(const std::string& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
    // A library in the folder, which is made when missing; by default the current directory.
    static void writeLibrary(const std::string& index, const std::string& data,
                             const std::string& folder = ".") {
        std::filesystem::create_directories(folder);
        write(folder + "/devfile.asc", index);
        write(folder + "/datafile.bin", data);
    }
    // The three places, nearest first, as the program writes them.
    std::string currentPlace() const { return dir_.string(); }
    std::string userPlace() const { return (dir_ / "xdg/zmatch").string(); }
    std::string installedPlace() const { return (dir_ / "share/zmatch").string(); }

   private:
    std::filesystem::path home_;
    std::filesystem::path dir_;
    std::optional<TemporaryFolder> scratch_;
    std::optional<ScopedVariable> xdg_;
};
