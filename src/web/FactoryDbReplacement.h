#pragma once
// Puts a downloaded factory database (keysData.rif and remote.db) in place of the one on disk,
// all or nothing. Both files are first written beside their targets under names of their own and
// loaded there with the start-up's own loaders (into a database object of their own, so the
// database the program loaded at start stays as it is); only when both load are they renamed over
// the old pair, keysData.rif first. Otherwise the old pair stays byte for byte and nothing of the
// download is left on disk. A failed second rename puts the old keysData.rif back, so the pair on
// disk always belongs together.

#include <cstdint>
#include <filesystem>
#include <span>

namespace ir::web {

enum class FactoryDbReplaceResult : std::uint8_t {
    Replaced,
    Damaged,    // one of the files does not load
    NotWritten, // the files could not be written or renamed
};

FactoryDbReplaceResult ReplaceFactoryDatabase(const std::filesystem::path& keysFile,
                                              std::span<const std::uint8_t> keysBytes,
                                              const std::filesystem::path& remoteFile,
                                              std::span<const std::uint8_t> remoteBytes);

} // namespace ir::web
