// A test's own folder for design files, made empty under /tmp and removed afterwards, and a
// file's whole text; for the design file's tests and the sessions that save designs.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// `pattern` is a mkdtemp pattern, ending in XXXXXX. A fixture built on this one calls its
// SetUp first (and stops on a fatal failure) and its TearDown last.
class DesignFolder : public ::testing::Test {
   protected:
    explicit DesignFolder(std::string pattern) : pattern_(std::move(pattern)) {}
    void SetUp() override {
        ASSERT_NE(mkdtemp(pattern_.data()), nullptr);
        folder = pattern_;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string folder;

   private:
    std::string pattern_;
};
