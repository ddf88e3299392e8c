#include "AppCopy.h"

#include "base/FileIo.h"
#include "main/models/RunContext.h"
#include "main/models/StartupLoad.h"

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace ir::main::test {

namespace fs = std::filesystem;

AppCopy::AppCopy() {
    static std::atomic<int> counter{0};
    path_ = fs::temp_directory_path() /
            ("irremote_app_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
    fs::remove_all(path_);
    fs::create_directories(path_);
    for (const char* part : {"config.ini", "data", "Binn", "Help"})
        fs::copy(fs::path(IR_APP_DIR) / part, path_ / part, fs::copy_options::recursive);
}

AppCopy::~AppCopy() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::map<std::string, std::string> FolderFingerprint(const fs::path& folder) {
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const auto bytes = base::readFileBytes(entry.path());
        const std::string text = bytes ? std::string(bytes->begin(), bytes->end()) : std::string("?");
        out[fs::relative(entry.path(), folder).string()] =
            std::to_string(text.size()) + ":" + std::to_string(std::hash<std::string>{}(text));
    }
    return out;
}

void LoadRun(const fs::path& folder) {
    RunContext::reset();
    RunContext::core().AppPath = folder;
    const auto failure = LoadDataFiles(nullptr);
    ASSERT_FALSE(failure) << *failure;
}

} // namespace ir::main::test
