#include "server/UpdateFolder.h"

#include "base/Compression.h"
#include "base/TextCodec.h"

#include <cstdio>
#include <ctime>
#include <openssl/evp.h>
#include <span>
#include <sys/stat.h>

namespace ir::server {

namespace {

// Little-endian: 0x01020304 becomes the bytes 04 03 02 01.
void putU32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// yyyy-mm-dd-hh-nn-ss in local time, as clients compare it with their own file times.
std::string fileDateText(const std::filesystem::path& file, std::time_t* seconds) {
    struct stat st {};
    // A failed stat returns an empty text, which callers take as "leave this file out".
    if (::stat(file.c_str(), &st) != 0) return {};
    const std::time_t t = st.st_mtime;
    if (seconds) *seconds = t;
    std::tm local{};
    // Uses the server's local time zone.
    localtime_r(&t, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d-%02d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

std::string sha256Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // If hashing fails the hash is empty, and the file is still listed with an empty filehash.
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr) != 1) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0x0F];
    }
    return hex;
}

} // namespace

std::optional<std::string> UpdateFolder::read(std::string_view name) const {
    if (auto bytes = folder_.read(name)) return bytes;
    // The match ignores case, so "UP.TXT" is built too.
    if (ir::base::equalsIgnoreAsciiCase(name, kListName)) return makeUpdateList();
    return std::nullopt;
}

std::string UpdateFolder::makeUpdateList() const {
    std::string files;
    int count = 0;
    std::time_t newest = 0;
    // Indices run from 0 with no gaps, because count grows only for files that are actually
    // listed.
    for (const std::string& name : folder_.names()) {
        if (ir::base::equalsIgnoreAsciiCase(name, kListName) ||
            ir::base::equalsIgnoreAsciiCase(name, kListSignatureName))
            continue;
        std::time_t seconds = 0;
        const std::string date = fileDateText(folder_.dir() / name, &seconds);
        if (date.empty()) continue;
        const std::optional<std::string> bytes = folder_.read(name);
        if (!bytes) continue;
        // Only files from the update folder move AppDate; the factory files do not.
        if (seconds > newest) newest = seconds;
        files += "filename" + std::to_string(count) + "=" + name + "\r\n";
        files += "filedate" + std::to_string(count) + "=" + date + "\r\n";
        files += "filehash" + std::to_string(count) + "=" + sha256Hex(*bytes) + "\r\n";
        ++count;
    }
    if (!factoryDir_.empty()) {
        const ServedFolder factory(factoryDir_);
        for (const char* name : {"keysData.rif", "remote.db"}) {
            const std::optional<std::string> bytes = factory.read(name);
            // The date is taken only when the bytes were read, so *bytes below always holds a
            // value.
            const std::string date = bytes ? fileDateText(factoryDir_ / name, nullptr) : std::string();
            if (date.empty()) continue;
            // Listed with a backslash path, for example "data\remote.db", and numbered after the
            // folder's files.
            files += "filename" + std::to_string(count) + "=data\\" + name + "\r\n";
            files += "filedate" + std::to_string(count) + "=" + date + "\r\n";
            files += "filehash" + std::to_string(count) + "=" + sha256Hex(*bytes) + "\r\n";
            ++count;
        }
    }
    std::string appDate;
    // With no folder file listed, AppDate is left empty.
    if (newest != 0) {
        std::tm local{};
        localtime_r(&newest, &local);
        char text[16];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                      local.tm_mday);
        appDate = text;
    }
    // filecount counts both parts: 3 folder files and both factory files give filecount=5 and
    // indices 0 to 4.
    return "softid=" + std::to_string(kSoftId) + "\r\nAppDate=" + appDate +
           "\r\nlast_setupid=" + std::to_string(kSoftId) + "\r\nfilecount=" + std::to_string(count) + "\r\n" +
           files;
}

std::string UpdateFolder::Pack(std::string_view file) {
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
    const auto deflated = ir::base::deflateAll(bytes, ir::base::ZFormat::Raw);
    std::string out;
    out.reserve(12 + deflated.size());
    // A 100-byte file starts with 64 00 00 00, then four zero bytes, then its Adler-32 in
    // little-endian order.
    putU32(out, static_cast<std::uint32_t>(file.size()));
    putU32(out, 0);
    putU32(out, ir::base::adler32Of(bytes));
    out.append(deflated.begin(), deflated.end());
    return out;
}

} // namespace ir::server
