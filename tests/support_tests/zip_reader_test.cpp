/*
 * Exercises ZipReader on a small hand-checked archive. open() takes the whole byte buffer, finds
 * the end record and fills entries() from the central directory; read() then fetches one entry, by
 * name or by entry, into an output buffer under a size cap. Damaged archives are made from the
 * fixture by patched(), each overwriting a few bytes at an offset the layout comment gives, so
 * each error code can be tied to a known cause. The last test cuts, drops and flips each byte, and
 * demands either an error with empty output or exactly the original contents.
 */
#include "base/Compression.h"
#include "support/ZipReader.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ir::testsupport;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Made by Python's zipfile: "a.txt" stored ("hello"), "b.bin" deflated ("abc" x 6).
//   0x00 local header a.txt, data "hello" at 0x23     0x28 local header b.bin, deflate data at 0x4B
//   0x52 central record a.txt                         0x85 central record b.bin
//   0xB8 end of central directory (2 entries, directory 0x66 bytes at 0x52)
const Bytes kTwoEntries = {
    0x50, 0x4B, 0x03, 0x04, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x21, 0x50, 0x86, 0xA6,
    0x10, 0x36, 0x05, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x61, 0x2E,
    0x74, 0x78, 0x74, 0x68, 0x65, 0x6C, 0x6C, 0x6F, 0x50, 0x4B, 0x03, 0x04, 0x14, 0x00, 0x00, 0x00,
    0x08, 0x00, 0x00, 0x00, 0x21, 0x50, 0x04, 0xC0, 0x26, 0xDC, 0x07, 0x00, 0x00, 0x00, 0x12, 0x00,
    0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x62, 0x2E, 0x62, 0x69, 0x6E, 0x4B, 0x4C, 0x4A, 0x4E, 0x44,
    0x45, 0x00, 0x50, 0x4B, 0x01, 0x02, 0x14, 0x03, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x21, 0x50, 0x86, 0xA6, 0x10, 0x36, 0x05, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x05, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x01, 0x00, 0x00, 0x00, 0x00,
    0x61, 0x2E, 0x74, 0x78, 0x74, 0x50, 0x4B, 0x01, 0x02, 0x14, 0x03, 0x14, 0x00, 0x00, 0x00, 0x08,
    0x00, 0x00, 0x00, 0x21, 0x50, 0x04, 0xC0, 0x26, 0xDC, 0x07, 0x00, 0x00, 0x00, 0x12, 0x00, 0x00,
    0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x01, 0x28,
    0x00, 0x00, 0x00, 0x62, 0x2E, 0x62, 0x69, 0x6E, 0x50, 0x4B, 0x05, 0x06, 0x00, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x02, 0x00, 0x66, 0x00, 0x00, 0x00, 0x52, 0x00, 0x00, 0x00, 0x00, 0x00,
};
const Bytes kHello = {'h', 'e', 'l', 'l', 'o'};
const Bytes kAbc6 = {'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c',
                     'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c'};

// Takes the archive by value and returns the changed copy, so the shared fixture stays intact;
// at() throws on an offset past the end, which fails the test instead of writing outside the
// buffer.
Bytes patched(Bytes b, std::size_t offset, std::initializer_list<std::uint8_t> values) {
    for (const auto v : values)
        b.at(offset++) = v;
    return b;
}

} // namespace

TEST(ZipReader, ReadsStoredAndDeflatedEntries) {
    ZipReader zip;
    ASSERT_EQ(zip.open(kTwoEntries), ZipError::None);
    ASSERT_EQ(zip.entries().size(), 2u);
    EXPECT_EQ(zip.entries()[0].name, "a.txt");
    EXPECT_EQ(zip.entries()[0].method, 0);
    EXPECT_EQ(zip.entries()[1].name, "b.bin");
    EXPECT_EQ(zip.entries()[1].method, 8);
    // b.bin's local header starts at 0x28, right after a.txt's header and its five data bytes,
    // which begin at 0x23.
    EXPECT_EQ(zip.entries()[1].localHeaderOffset, 0x28u);

    Bytes out;
    EXPECT_EQ(zip.read("a.txt", out, 1024), ZipError::None);
    EXPECT_EQ(out, kHello);
    EXPECT_EQ(zip.read("b.bin", out, 1024), ZipError::None);
    EXPECT_EQ(out, kAbc6);
    EXPECT_EQ(zip.read("c", out, 1024), ZipError::NotFound);
    // b.bin unpacks to 18 bytes, one more than the cap of 17, so the read is refused and the
    // output is left empty instead of keeping the previous contents.
    EXPECT_EQ(zip.read("b.bin", out, 17), ZipError::TooLarge);
    EXPECT_TRUE(out.empty());
}

TEST(ZipReader, TakesSizesFromTheDirectoryWhenLocalHeadersLeaveThemOut) {
    // Local crc and sizes zeroed, as an archive written with data descriptors has them.
    const Bytes b = patched(kTwoEntries, 0x0E, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    ZipReader zip;
    ASSERT_EQ(zip.open(b), ZipError::None);
    Bytes out;
    // The local header now holds zeros, so read() must take a.txt's crc and sizes from the central
    // directory's copy.
    EXPECT_EQ(zip.read("a.txt", out, 1024), ZipError::None);
    EXPECT_EQ(out, kHello);
}

TEST(ZipReader, FindsTheEndRecordBehindAComment) {
    // The end record's comment length, 20 bytes into the record, becomes 3, and three bytes follow
    // it, so the reader has to look back past the comment to find the record.
    Bytes b = patched(kTwoEntries, 0xB8 + 20, {3, 0});
    b.insert(b.end(), {'x', 'y', 'z'});
    ZipReader zip;
    ASSERT_EQ(zip.open(b), ZipError::None);
    EXPECT_EQ(zip.entries().size(), 2u);
}

TEST(ZipReader, RefusesWhatItCannotRead) {
    struct Case {
        const char* what;
        Bytes archive;
        ZipError open;
        ZipError readB; // reading b.bin, when open succeeds
    };
    // Each row gives the expected result of open() and, only when that succeeds, of reading b.bin.
    // The bzip2 row patches the method in both the central record and the local header so that
    // they agree and only the method itself is unsupported; the local-method row changes just the
    // local header.
    const Case cases[] = {
        {"empty", {}, ZipError::NotZip, ZipError::None},
        {"no end record", Bytes(kTwoEntries.begin(), kTwoEntries.end() - 1), ZipError::NotZip,
         ZipError::None},
        {"zip64 entry count", patched(kTwoEntries, 0xB8 + 8, {0xFF, 0xFF, 0xFF, 0xFF}), ZipError::Unsupported,
         ZipError::None},
        {"second disk", patched(kTwoEntries, 0xB8 + 4, {1}), ZipError::Unsupported, ZipError::None},
        {"directory past the end record", patched(kTwoEntries, 0xB8 + 16, {0x53}), ZipError::Corrupt,
         ZipError::None},
        {"bad directory signature", patched(kTwoEntries, 0x85, {0x00}), ZipError::Corrupt, ZipError::None},
        {"name runs out of the directory", patched(kTwoEntries, 0x85 + 28, {0xFF}), ZipError::Corrupt,
         ZipError::None},
        {"bzip2 method", patched(patched(kTwoEntries, 0x85 + 10, {12}), 0x28 + 8, {12}), ZipError::None,
         ZipError::Unsupported},
        {"encrypted", patched(kTwoEntries, 0x85 + 8, {1}), ZipError::None, ZipError::Unsupported},
        {"local header elsewhere", patched(kTwoEntries, 0x85 + 42, {0x29}), ZipError::None,
         ZipError::Corrupt},
        {"local method differs", patched(kTwoEntries, 0x28 + 8, {0}), ZipError::None, ZipError::Corrupt},
        {"data past the end", patched(kTwoEntries, 0x85 + 20, {0xFF, 0xFF}), ZipError::None,
         ZipError::Corrupt},
        {"declared size too small", patched(kTwoEntries, 0x85 + 24, {0x11}), ZipError::None,
         ZipError::Corrupt},
        {"declared size too big", patched(kTwoEntries, 0x85 + 24, {0x13}), ZipError::None, ZipError::Corrupt},
        {"deflate data damaged", patched(kTwoEntries, 0x4B, {0xFF}), ZipError::None, ZipError::Corrupt},
        {"crc differs", patched(kTwoEntries, 0x85 + 16, {0x05}), ZipError::None, ZipError::BadCrc},
    };
    for (const auto& c : cases) {
        ZipReader zip;
        const ZipError opened = zip.open(c.archive);
        EXPECT_EQ(opened, c.open) << c.what;
        if (opened != ZipError::None) {
            EXPECT_TRUE(zip.entries().empty()) << c.what;
            continue;
        }
        // Prefilled, so the check proves that a failed read clears the buffer and does not leave
        // it as it was.
        Bytes out = {1, 2, 3};
        EXPECT_EQ(zip.read("b.bin", out, 1024), c.readB) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
    }
}

TEST(ZipReader, TruncatedOrDamagedArchivesFailOrReadExactly) {
    // Every cut and every single damaged byte: either an error, or exactly the original contents.
    std::vector<Bytes> variants;
    // Five variants per byte position: the first n bytes, the archive without byte n, and byte n
    // xored with 0x01, 0x80 and 0xFF.
    for (std::size_t n = 0; n < kTwoEntries.size(); ++n) {
        variants.emplace_back(kTwoEntries.begin(), kTwoEntries.begin() + n);
        variants.emplace_back(kTwoEntries.begin() + n + 1, kTwoEntries.end());
        for (const std::uint8_t flip : {0x01, 0x80, 0xFF})
            variants.push_back(patched(kTwoEntries, n, {static_cast<std::uint8_t>(kTwoEntries[n] ^ flip)}));
    }
    int refused = 0;
    for (const auto& v : variants) {
        ZipReader zip;
        if (zip.open(v) != ZipError::None) {
            ++refused;
            continue;
        }
        for (const auto& e : zip.entries()) {
            Bytes out;
            // A cap of 1 MiB is far above either entry's size, so only damage can make this read
            // fail.
            const ZipError r = zip.read(e, out, 1u << 20);
            if (r != ZipError::None) {
                EXPECT_TRUE(out.empty());
                continue;
            }
            // A read that succeeds must yield bytes whose crc matches the directory's, and the
            // known contents for the two known names.
            EXPECT_EQ(ir::base::crc32Of(out), e.crc32);
            if (e.name == "a.txt") EXPECT_EQ(out, kHello);
            if (e.name == "b.bin") EXPECT_EQ(out, kAbc6);
        }
    }
    // Requires more refusals than there are byte positions, so the reader is shown to reject
    // damage and not merely to survive it.
    EXPECT_GT(refused, static_cast<int>(kTwoEntries.size()));
}
