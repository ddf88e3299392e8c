#pragma once
// Starts a downloaded program only when its detached signature (<file>.sig, UpdateSignature.h)
// verifies. The file is read once and those bytes are verified; the verified bytes are then
// copied into a private folder (mode 0700, under the system's temporary folder) and that copy is
// started, so a file swapped or changed after the check is never what runs. The program is
// started detached, with an argument list and no shell, in the folder of the original file. The
// copy stays behind after a start, since the program may still be reading it.

#include "web/UpdateSignature.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ir::web {

enum class SignedStartResult : std::uint8_t {
    Started,
    FileMissing,  // the program file is not there (or is no regular file)
    NoSignature,  // <file>.sig is not there
    BadSignature, // the signature does not verify, or the file or signature cannot be read
    StartFailed,  // verified, but the copy could not be made or started
};

class SignedProgramStarter {
  public:
    explicit SignedProgramStarter(std::string publicKeyPem = std::string(kUpdatePublicKeyPem));

    SignedStartResult Start(const std::filesystem::path& program, const std::vector<std::string>& arguments);

    // The verified copy that the last successful Start ran.
    const std::filesystem::path& startedFile() const { return startedFile_; }

  private:
    std::string publicKeyPem_;
    std::filesystem::path startedFile_;
};

} // namespace ir::web
