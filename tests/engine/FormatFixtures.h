#pragma once
// Hand-written bytes of the format records and library pieces. Each fixture is a zero-filled
// record with byte runs patched in at their offsets, so the readers are checked against the
// layout as written here, not against our own writers.

#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace ir::engine::test {

using Bytes = std::vector<std::uint8_t>;

// "A5 07 50" -> {0xA5, 0x07, 0x50}
inline Bytes hex(const std::string& text) {
    Bytes out;
    std::istringstream in(text);
    std::string byte;
    while (in >> byte)
        out.push_back(static_cast<std::uint8_t>(std::stoul(byte, nullptr, 16)));
    return out;
}

inline Bytes patched(std::size_t size, std::initializer_list<std::pair<std::size_t, const char*>> runs) {
    Bytes out(size, 0);
    for (const auto& [offset, text] : runs) {
        const Bytes b = hex(text);
        std::copy(b.begin(), b.end(), out.begin() + static_cast<std::ptrdiff_t>(offset));
    }
    return out;
}

inline void append(Bytes& to, const Bytes& b) {
    to.insert(to.end(), b.begin(), b.end());
}

// Root record: PID0051, description "测试" (GB18030 B2E2 CAD4), 38000 Hz, multiplier 2,
// symbols "560,-560" and "560,-1690", digit order 1, reserved bytes A5 / DE AD BE EF, chip "uPD6121".
inline Bytes protocolFixture() {
    return patched(442, {
                            {0, "A5"},
                            {1, "07 50 49 44 30 30 35 31"},
                            {9, "04 B2 E2 CA D4"},
                            {40, "70 94 00 00"},
                            {44, "02 00"},
                            {46, "08 35 36 30 2C 2D 35 36 30"},
                            {67, "09 35 36 30 2C 2D 31 36 39 30"},
                            {382, "01"},
                            {383, "DE AD BE EF"},
                            {387, "07 75 50 44 36 31 32 31"},
                        });
}

// Frame record: id 2, name "R", no same-as, inverted copy of frame 1, digit-0 list "9000,-2250",
// duration sum 0x12345678, offset-91 byte 1, period 108000 us, reserved 7F, repeat frame.
inline Bytes frameFixture() {
    return patched(98, {
                           {0, "02 00 00 00"},
                           {4, "01 52"},
                           {17, "FF FF FF FF"},
                           {21, "01 00 00 00"},
                           {25, "0A 39 30 30 30 2C 2D 32 32 35 30"},
                           {87, "78 56 34 12"},
                           {91, "01"},
                           {92, "E0 A5 01 00"},
                           {96, "7F"},
                           {97, "01"},
                       });
}

// Field record: id 0x103, name "用户码" (GB18030 D3C3 BBA7 C2EB), 8 digits, data, no copy,
// inverted copy of field 5, range "7-0", type 5, value 0x0102030405060708, user parameter,
// expression "1:0+1:1", duration sum -2.
inline Bytes fieldFixture() {
    return patched(136, {
                            {0, "03 01 00 00"},
                            {4, "06 D3 C3 BB A7 C2 EB"},
                            {15, "01 38"},
                            {46, "01"},
                            {47, "FF FF FF FF"},
                            {51, "05 00 00 00"},
                            {55, "03 37 2D 30"},
                            {61, "05"},
                            {62, "08 07 06 05 04 03 02 01"},
                            {70, "01"},
                            {71, "07 31 3A 30 2B 31 3A 31"},
                            {132, "FE FF FF FF"},
                        });
}

// A format block: outline "NEC\r\n\tR\r\n\t\tU\r\n" (14 bytes), then the three fixtures.
inline Bytes formatBlockFixture() {
    Bytes block = hex("0E 00 4E 45 43 0D 0A 09 52 0D 0A 09 09 55 0D 0A");
    append(block, protocolFixture());
    append(block, frameFixture());
    append(block, fieldFixture());
    return block;
}

// A directory entry for a block of blockSize bytes: chip "IC1", show flag "1", category 2.
inline Bytes directoryFixture(std::uint16_t blockSize) {
    Bytes dir = patched(216, {
                                 {2, "03 49 43 31"},
                                 {163, "01 31"},
                                 {208, "02"},
                             });
    dir[0] = static_cast<std::uint8_t>(blockSize & 0xFF);
    dir[1] = static_cast<std::uint8_t>(blockSize >> 8);
    return dir;
}

// The 80-byte header: count at 4, name "LIB" at 8, total size at 48.
inline Bytes headerFixture(std::int32_t count, std::uint64_t totalSize) {
    Bytes header = patched(80, {{8, "03 4C 49 42"}});
    for (int i = 0; i < 4; ++i)
        header[4 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(count) >> (8 * i));
    for (int i = 0; i < 8; ++i)
        header[48 + i] = static_cast<std::uint8_t>(totalSize >> (8 * i));
    return header;
}

// An inflated library holding the one fixture block.
inline Bytes oneEntryLibraryFixture() {
    const Bytes block = formatBlockFixture();
    const std::size_t total = 80 + 216 + 4 + block.size();
    Bytes lib = headerFixture(1, total);
    append(lib, directoryFixture(static_cast<std::uint16_t>(block.size())));
    append(lib, hex("00 00 00 00"));
    append(lib, block);
    return lib;
}

} // namespace ir::engine::test
