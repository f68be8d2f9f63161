// A test's own folder for design files, made empty under /tmp and removed afterwards, and a
// file's whole text; for the design file's tests and the sessions that save designs.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "tests/support/Scratch.h"

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// `prefix` names the folder. A fixture built on this one calls its SetUp first (and stops on a
// fatal failure) and its TearDown last.
class DesignFolder : public ::testing::Test {
   protected:
    explicit DesignFolder(std::string prefix) : prefix_(std::move(prefix)) {}
    void SetUp() override {
        scratch_.emplace(prefix_);
        ASSERT_FALSE(scratch_->path.empty());
        folder = scratch_->path.string();
    }
    void TearDown() override { scratch_.reset(); }

    std::string folder;

   private:
    std::string prefix_;
    std::optional<TemporaryFolder> scratch_;
};
