#pragma once
// Protocol PID0119 is not compiled: the programmer gets a fixed template, and per key 16 bytes
// that spell the two parameters as base-4 digit pairs, plain and inverted:
//   0  0 | 1 4 bytes digits(7 bits of p0) | 5 3 bytes digits(5 bits of p1)
//   8  4 bytes inverted digits(7 bits of p0) | 12 3 bytes inverted digits(5 bits of p1, first-bit
//   rule) | 15 0                                                  (multi-byte values little-endian)

#include "device/image/KeyCodeCompiler.h"
#include "engine/IrTypes.h"

#include <cstdint>
#include <string_view>

namespace ir::device {

inline constexpr std::string_view kPid0119 = "PID0119";
inline constexpr std::size_t kPid0119KeyBytes = 16;

// The fixed template (its first byte is the number of bytes after it).
const engine::ByteArray& Pid0119Template();

// The `bits` low bits of value, most significant first, each as two base-4 digits ("13" for a
// 1, "20" for a 0), read as a base-4 number.
std::uint32_t Pid0119Digits(std::uint32_t value, std::int32_t bits);
// The same with "13" for a 0 and "20" for a 1; with firstBitRule the first bit gives "30" for a
// 1 and "03" for a 0.
std::uint32_t Pid0119DigitsInv(std::uint32_t value, std::int32_t bits, bool firstBitRule);

void EncodePid0119Keys(const EntryKeys& keys, engine::ByteArray& templ, engine::ByteArray& keyData);

} // namespace ir::device
