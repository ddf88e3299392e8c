#pragma once
// Whether a shared library may be loaded into the program, checked on the open file that is then
// loaded (never a second lookup of the path): a regular file reached without a symbolic link,
// owned by the program's user or root, writable by no one else, and an ELF shared object of this
// machine whose header, program headers and segments all lie within the file (a cut-off library
// would fault inside the loader).

#include <filesystem>
#include <string>

namespace ir::main {

class OpenedModuleFile {
  public:
    OpenedModuleFile() = default;
    ~OpenedModuleFile();
    OpenedModuleFile(OpenedModuleFile&& other) noexcept;
    OpenedModuleFile& operator=(OpenedModuleFile&& other) noexcept;
    OpenedModuleFile(const OpenedModuleFile&) = delete;
    OpenedModuleFile& operator=(const OpenedModuleFile&) = delete;

    // Opens and checks file. missing(): there is no such file; otherwise refused() tells why the
    // file may not be loaded, or loadPath() names the checked open file.
    static OpenedModuleFile open(const std::filesystem::path& file);

    bool missing() const { return missing_; }
    bool accepted() const { return fd_ >= 0 && reason_.empty(); }
    // Why the file is refused (English); empty when it is accepted or missing.
    const std::string& reason() const { return reason_; }
    // "/proc/self/fd/N" of the checked file, for the loader.
    std::string loadPath() const;

  private:
    int fd_ = -1;
    bool missing_ = false;
    std::string reason_;
};

} // namespace ir::main
