// A private folder of INI files for the profile tests, with whole-file reads
// and writes (a file that does not exist reads as nullopt).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>

// Fixture base that gives each test a private temporary folder, removed in TearDown together with
// whatever the test left in it.
class ProfileFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The steady-clock count makes the folder name differ from test to test.
        auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        dir_ = std::filesystem::absolute(std::filesystem::temp_directory_path() /
                                         ("tervolan_profile_" + std::to_string(stamp)));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    static void Put(const std::string& path, const std::string& bytes) {
        // Binary mode writes the bytes exactly, CR and LF included, and trunc drops any earlier
        // content.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    static std::optional<std::string> Get(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        // A missing file yields nullopt, which the tests keep apart from an existing empty file.
        if (!in) return std::nullopt;
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path dir_;
};
