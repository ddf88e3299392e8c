/*
 * Derives the PC identifier as a hex HMAC-SHA256 of the first source that answers: the disk
 * serial, then the machine id, then a stored GUID. The key comes from config.ini. The GUID is made
 * from OpenSSL random bytes and kept in the per-user settings, and a stored value is used only
 * when it passes the format check.
 */
#include "web/PcIdentifier.h"

#include "core/ConfigFile.h"
#include "core/CoreState.h"
#include "core/UserRegistry.h"
#include "web/DiskSerial.h"

#include <array>
#include <cstdio>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <random>

namespace ir::web {

namespace {

std::string hexOf(const unsigned char* bytes, std::size_t count) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        // High nibble first, lower case: byte 0xA5 gives "a5".
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0x0F];
    }
    return out;
}

bool isGuidText(std::string_view text) {
    // 8-4-4-4-12 upper-case hexadecimal digits, then the closing brace.
    if (text.size() != 37 || text.back() != '}') return false;
    // Positions 8, 13, 18 and 23 must be dashes; every other one of the first 36 must be 0-9 or
    // A-F. Lower-case digits fail, so a value stored that way is replaced.
    for (std::size_t i = 0; i < 36; ++i) {
        const char ch = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (ch != '-') return false;
        } else if (!((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F'))) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string PcIdHash(std::string_view key, std::string_view text) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    static const char kNoKey = 0;
    // An empty key still gets a non-null pointer, with length 0.
    HMAC(EVP_sha256(), key.empty() ? &kNoKey : key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest.data(), &length);
    // SHA-256 gives 32 bytes, so 64 hexadecimal digits.
    return hexOf(digest.data(), length);
}

std::string GetPcIdentifier(std::string_view key, const std::filesystem::path& root) {
    std::string source = ReadDiskSerial(root);
    // The machine id is read only when no disk serial is.
    if (source.empty()) source = ReadMachineId(root);
    return source.empty() ? std::string() : PcIdHash(key, source);
}

std::string PcIdKeySetting(const ir::core::CoreState& core) {
    const std::string key = ir::core::LoadConfigIni(core).readString(ir::core::kConfigSection, "PcIdKey");
    return key.empty() ? std::string(kDefaultPcIdKey) : key;
}

std::string NewGuidText() {
    std::array<unsigned char, 16> b{};
    if (RAND_bytes(b.data(), static_cast<int>(b.size())) != 1) {
        std::random_device device;
        for (auto& byte : b)
            byte = static_cast<unsigned char>(device());
    }
    // Sets the version 4 nibble and the RFC 4122 variant bits.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    // The 36 digits and dashes, the brace and the terminator fit in 40 bytes.
    char text[40];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return text;
}

std::string PcGuidFallback(const ir::core::CoreState& core) {
    std::string kept = ir::core::RegReadString(core, kPcGuidKey, kPcGuidName);
    // A well-formed stored value is kept; otherwise a new one is written over it.
    if (isGuidText(kept)) return kept;
    std::string guid = NewGuidText();
    ir::core::RegWriteString(core, kPcGuidKey, kPcGuidName, guid);
    return guid;
}

std::string MakePcIdentifier(const ir::core::CoreState& core, const std::filesystem::path& root) {
    const std::string key = PcIdKeySetting(core);
    std::string id = GetPcIdentifier(key, root);
    // The fallback GUID is hashed with the same key, so the result has the same form as a hashed
    // serial.
    return id.empty() ? PcIdHash(key, PcGuidFallback(core)) : id;
}

} // namespace ir::web
