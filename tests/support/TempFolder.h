#pragma once
// A folder of its own under the system's temporary folder for one test, removed with everything
// in it when the object goes. Two folders in one test never share a path.

#include <filesystem>
#include <string>

namespace ir::testsupport {

class TempFolder {
  public:
    // Throws std::runtime_error when the folder cannot be made.
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes text (as bytes) to a file below the folder, making its folders first.
    void write(const std::filesystem::path& relative, const std::string& text) const;

  private:
    std::filesystem::path path_;
};

} // namespace ir::testsupport
