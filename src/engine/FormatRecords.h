#pragma once
// The three fixed-size records of a protocol format, stored byte for byte in the library files.
// Little-endian; ShortString[n] = 1 length byte + n bytes of GB18030 text (UTF-8 in memory).
//
// ProtocolRecord, 442 bytes (root):
//   0 u8 reserved | 1 ShortString[7] protocol id | 9 ShortString[30] description | 40 i32 carrier Hz
//   44 u16 multiplier | 46 16 x ShortString[20] symbol lists (at 46 + 21 i) | 382 u8 digit order
//   383 4 bytes reserved | 387 ShortString[54] chip name
// FrameRecord, 98 bytes:
//   0 i32 id | 4 ShortString[12] name | 17 i32 same-as id | 21 i32 inverted-copy id
//   25 ShortString[30] digit-0 list | 56 ShortString[30] digit-1 list | 87 i32 duration sum (run time)
//   91 u8 last digit with format symbols | 92 i32 period us | 96 u8 reserved | 97 u8 repeat frame
// FieldRecord, 136 bytes:
//   0 i32 id | 4 ShortString[10] name | 15 ShortString[30] digit count or fixed list | 46 u8 data
//   47 i32 copy-of id | 51 i32 inverted-copy id | 55 ShortString[5] digit range | 61 u8 type
//   62 i64 value | 70 u8 user parameter | 71 ShortString[60] check expression | 132 i32 duration sum

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ir::engine {

inline constexpr std::size_t kProtocolDataSize = 442;
inline constexpr std::size_t kFrameDataSize = 98;
inline constexpr std::size_t kFieldDataSize = 136;
inline constexpr std::size_t kSymbolListCount = 16;

// A frame or field id of -1 means "no reference".
inline constexpr std::int32_t kNoReference = -1;

// Field types (offset 61).
inline constexpr std::uint8_t kFieldTypeFixed = 0;
inline constexpr std::uint8_t kFieldTypeToggle = 4;
inline constexpr std::uint8_t kFieldTypeData = 5;
inline constexpr std::uint8_t kFieldTypeComputed = 6;

struct ProtocolRecord {
    std::uint8_t reserved0 = 0;
    std::string protocolId;       // "PID0051"
    std::string description;      // ShortString[30]
    std::int32_t carrierHz = 0;   // below 1000 = unmodulated
    std::uint16_t multiplier = 0; // applied to the symbol lists; 0 and 1 leave them unchanged
    std::array<std::string, kSymbolListCount> symbolLists; // comma lists in us; blank = no symbol
    std::uint8_t digitOrder = 0;                           // 1 = least significant digit first
    std::array<std::uint8_t, 4> reserved383{};
    std::string chipName; // ShortString[54]
};

struct FrameRecord {
    std::int32_t id = 0;
    std::string name; // ShortString[12]
    std::int32_t sameAsId = kNoReference;
    std::int32_t invertedCopyId = kNoReference;
    std::string digit0List; // the frame's own digit waveforms, us; blank = none
    std::string digit1List;
    std::int32_t durationSumUs = 0;        // written by the encoder; the stored value is not read
    std::uint8_t lastDigitWithSymbols = 0; // 0 = last digit of the last field uses the frame's own lists
    std::int32_t periodUs = 0;
    std::uint8_t reserved96 = 0;
    std::uint8_t repeatFrame = 0;

    bool isRepeat() const { return repeatFrame != 0; }
};

struct FieldRecord {
    std::int32_t id = 0;
    std::string name; // ShortString[10]
    std::string text; // data field: digit count in decimal; fixed field: list, or alternatives joined by "|"
    std::uint8_t dataFlag = 0;
    std::int32_t copyOfId = kNoReference;
    std::int32_t invertedCopyId = kNoReference;
    std::string digitRange; // "7-0", "3" or blank = all digits
    std::uint8_t type = kFieldTypeFixed;
    std::int64_t value = 0; // current value at run time
    std::uint8_t userParam = 0;
    std::string expression;         // ShortString[60]
    std::int32_t durationSumUs = 0; // written by the encoder; the stored value is not read

    bool isData() const { return dataFlag != 0; }
    bool isUserParam() const { return userParam != 0; }
};

// Readers throw base::FormatError when the record does not lie inside the data.
ProtocolRecord ReadProtocolData(const base::BinaryReader& reader, std::size_t offset);
FrameRecord ReadFrameData(const base::BinaryReader& reader, std::size_t offset);
FieldRecord ReadFieldData(const base::BinaryReader& reader, std::size_t offset);

// Writers fill exactly the record's bytes at offset (the writer grows as needed).
void WriteProtocolData(base::BinaryWriter& writer, std::size_t offset, const ProtocolRecord& record);
void WriteFrameData(base::BinaryWriter& writer, std::size_t offset, const FrameRecord& record);
void WriteFieldData(base::BinaryWriter& writer, std::size_t offset, const FieldRecord& record);

} // namespace ir::engine
