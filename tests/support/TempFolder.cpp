/*
 * Makes a uniquely named scratch folder under the system temp directory for the running test,
 * writes text files into it, and removes it with all its contents on destruction.
 */
#include "support/TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>

namespace ir::testsupport {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
    // The test's name makes a left-over folder easy to trace; mkdtemp makes the path unique.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : "suite";
    for (char& c : name)
        if (c == '/') c = '_';
    std::string pattern = (fs::temp_directory_path() / ("irtest_" + name + "_XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make " + pattern);
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code error;
    // The error_code overload keeps the destructor from throwing; a failed removal is ignored.
    fs::remove_all(path_, error);
}

void TempFolder::write(const fs::path& relative, const std::string& text) const {
    // Missing parent folders of the relative path are made first.
    fs::create_directories((path_ / relative).parent_path());
    std::ofstream(path_ / relative, std::ios::binary) << text;
}

} // namespace ir::testsupport
