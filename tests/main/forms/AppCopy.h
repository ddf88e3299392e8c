#pragma once
// A fresh copy of the staged program folder per test, so nothing a test does reaches the build's
// own folder, and a fingerprint of a folder's files to show a run left them alone.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace ir::app {
class AppContext;
}

namespace ir::main::test {

class AppCopy {
  public:
    AppCopy();
    ~AppCopy();
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Relative path -> size and content hash of every file under folder.
std::map<std::string, std::string> FolderFingerprint(const std::filesystem::path& folder);

// Points context at folder and loads its data files as start-up does, the factory database
// included (start-up goes on while that loads).
void LoadRun(app::AppContext& context, const std::filesystem::path& folder);
// LoadRun, then the model as a model switch loads it.
void LoadRunWithModel(app::AppContext& context, const std::filesystem::path& folder, std::int64_t modelId);

} // namespace ir::main::test
