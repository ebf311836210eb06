// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A scratch folder for the settings and text-database tests. Files are written and read with the
// standard library, so the fixtures do not depend on the code under test.

#include "FileUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// The whole file as bytes; empty when it cannot be read.
inline std::string readText(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ScratchDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "lexconfig-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        FileUtilTesting::FailWritesAfter(-1);
        FileUtilTesting::RefuseNewFiles(false);
        SetMissingFileReporter(nullptr);
        std::filesystem::remove_all(dir);
    }

    std::string path(const std::string& name) const { return dir + "/" + name; }

    std::string writeText(const std::string& name, const std::string& text) const {
        const std::string p = path(name);
        std::ofstream out(p, std::ios::binary);
        out << text;
        return p;
    }
    std::string writeBytes(const std::string& name, const byteArray& bytes) const {
        return writeText(name, std::string(bytes.begin(), bytes.end()));
    }

    std::string dir;
};
