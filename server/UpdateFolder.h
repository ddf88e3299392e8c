#pragma once
// The update folder: the update list up.txt and the files it names, each served raw or packed.
//
// Packed file (sent when the request accepts gzip; the reply's Content-Type says "gzip"):
//   offset 0   u32 LE  length of the file
//   offset 4   u32     0 (not read by clients)
//   offset 8   u32 LE  Adler-32 of the file
//   offset 12  ...     the file as a raw deflate stream (no zlib header)
//
// up.txt is the folder's own when it has one; otherwise it is made from the folder's files:
//   softid=25, AppDate=<date of the newest file>, last_setupid=25, filecount=N,
//   filename<i>=<name>, filedate<i>=<yyyy-mm-dd-hh-nn-ss, the file's local modification time>,
//   filehash<i>=<the file's SHA-256, lower-case hex>
// followed by the factory database the service offers (static/keysData.rif and remote.db, listed
// as data\keysData.rif and data\remote.db): updates never take them, but clients take a newer
// factory database only with the hashes a signed list gives for it.
//
// Clients take nothing from a list without up.txt.sig, the detached Ed25519 signature of the
// list's bytes by the release key; the service holds no key, so a release stores both in the
// folder (README "Updates" has the commands). up.txt.sig is served like any file and is never
// listed.

#include "server/ServedFolder.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ir::server {

class UpdateFolder {
  public:
    static constexpr std::string_view kListName = "up.txt";
    static constexpr std::string_view kListSignatureName = "up.txt.sig";
    // The generation of the program a made-up list is for.
    static constexpr int kSoftId = 25;

    // factoryDir: the folder of the factory database files the list names too (none when empty).
    explicit UpdateFolder(std::filesystem::path dir, std::filesystem::path factoryDir = {})
        : folder_(std::move(dir)), factoryDir_(std::move(factoryDir)) {}

    // The bytes of a listed file or of up.txt; nothing when there is no such file.
    std::optional<std::string> read(std::string_view name) const;
    // The list made from the folder's files (CR LF line ends).
    std::string makeUpdateList() const;

    static std::string Pack(std::string_view file);

  private:
    ServedFolder folder_;
    std::filesystem::path factoryDir_;
};

} // namespace ir::server
