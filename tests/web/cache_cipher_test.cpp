#include "web/CacheCipher.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace ir::web;

namespace {

std::vector<std::uint8_t> bytesOfHex(std::string_view hex) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

std::string hexOf(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const std::uint8_t b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 0x0F];
    }
    return out;
}

// Digests computed apart from this code (Python's hashlib over the 256-byte buffers).
TEST(SHA256Weak, PadsShortTextsWithTheirLengthToA256ByteBuffer) {
    const struct {
        std::string text;
        const char* digest;
    } cases[] = {
        {std::string(kDefaultCacheKeyText),
         "81242adefe6e2f768635ec2181d91b935827c3323f01bdcf324595da96c548f0"},
        {std::string(255, 'B'), "5eccc92953a35cf718f6ad271a202919aee975ff49793881364bd77d06cf5125"},
        {"", "5341e6b2646979a70e57653007a1f310169421ec9bdd9f1a5648f75ade005af1"},
        // 256 bytes and more are hashed as they are.
        {std::string(300, 'A'), "4daeb9ac8be203281aceb5f4511220333686abfde4d2ccd50a49cd156a2e8cf5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hexOf(SHA256Weak(c.text)), c.digest) << c.text.size();
}

TEST(CacheCipher, IsAes256EcbWithPkcs7Padding) {
    // The ECB-AES256 example of NIST SP 800-38A (F.1.5), block 1; a whole block of plain text
    // gets a whole block of padding (16 x 0x10) after it.
    CacheKey key{};
    const auto keyBytes = bytesOfHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    std::copy(keyBytes.begin(), keyBytes.end(), key.begin());
    const auto plain = bytesOfHex("6bc1bee22e409f96e93d7e117393172a");
    const std::string plainText(plain.begin(), plain.end());
    const std::vector<std::uint8_t> cipher = EncryptCacheWithKey(plainText, key);
    EXPECT_EQ(hexOf(cipher), "f3eed1bdb5d2a03c064b5a7e3db181f8"
                             "4c45dfb3b3b484ec35b0512dc8c1c4d6");
    EXPECT_EQ(DecryptCacheWithKey(cipher, key), plainText);
}

TEST(CacheCipher, AShareCacheUnderTheProgramsKeyHasKnownBytes) {
    // openssl enc -aes-256-ecb -K <SHA256Weak of the key text> over the same text.
    const std::vector<std::uint8_t> cipher = EncryptCache("1[{\"ID\":7}]", kDefaultCacheKeyText);
    EXPECT_EQ(hexOf(cipher), "f790b7a60527a73b6d24a93767b88ea5");
    EXPECT_EQ(DecryptCache(cipher, kDefaultCacheKeyText), "1[{\"ID\":7}]");
}

TEST(CacheCipher, RefusesWhatIsNoCacheOfThisKey) {
    const std::vector<std::uint8_t> cipher =
        EncryptCache("[{\"ID\":7,\"pp\":\"Sony\"}]", kDefaultCacheKeyText);
    ASSERT_EQ(cipher.size(), 32u);
    EXPECT_EQ(DecryptCache(cipher, "another key"), "");
    EXPECT_EQ(DecryptCache(std::span(cipher).first(31), kDefaultCacheKeyText), "");
    EXPECT_EQ(DecryptCache({}, kDefaultCacheKeyText), "");
    std::vector<std::uint8_t> damaged = cipher;
    damaged.back() ^= 0x5A; // the padding block no longer deciphers to valid padding
    EXPECT_EQ(DecryptCache(damaged, kDefaultCacheKeyText), "");
}

TEST(CacheCipher, FilesHoldTheCiphertextAlone) {
    const auto dir = std::filesystem::temp_directory_path() / ("ircache-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "share.item";
    ASSERT_TRUE(WriteCacheFile(file, "0[]", "key"));
    EXPECT_EQ(std::filesystem::file_size(file), 16u);
    EXPECT_EQ(ReadCacheFile(file, "key"), "0[]");
    EXPECT_EQ(ReadCacheFile(dir / "missing", "key"), "");
    std::filesystem::remove_all(dir);
}

} // namespace
