#pragma once
// Each test case gets its own program folder and per-user settings file, and fresh core state.

#include "core/CoreState.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace ir::core::testing {

class CoreTempFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "ircore-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        std::filesystem::create_directories(dir_ / "app" / "data");
        core_.reset();
        core_.AppPath = dir_ / "app";
        core_.UserSettingsFile = dir_ / "home" / ".config" / "irremote" / "settings.ini";
    }
    void TearDown() override {
        core_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    std::filesystem::path app() const { return dir_ / "app"; }

    // Writes bytes to a file of the program folder (relative with "/").
    void put(const std::string& relative, const std::string& bytes) const {
        const std::filesystem::path p = app() / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    static std::string get(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::filesystem::path dir_;
    CoreState core_;
};

} // namespace ir::core::testing
