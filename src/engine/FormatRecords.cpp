/*
 * Converts the three format records to and from their fixed byte layouts, with each reader and
 * writer using the same offsets. A ShortString[n] takes n + 1 bytes, so each field starts right
 * after the previous one ends and the last one ends exactly at the record size. Readers check the
 * whole span first; writers grow the buffer first.
 */
#include "engine/FormatRecords.h"

namespace ir::engine {

ProtocolRecord ReadProtocolData(const base::BinaryReader& reader, std::size_t offset) {
    // Checked once for the full 442 bytes, so a truncated record throws before any field is read
    // rather than partway.
    reader.require(offset, kProtocolDataSize);
    ProtocolRecord r;
    r.reserved0 = reader.u8(offset);
    // Length byte at 1, text in 2 to 8, so the description starts at 9.
    r.protocolId = reader.shortString(offset + 1, 7);
    r.description = reader.shortString(offset + 9, 30);
    r.carrierHz = reader.i32(offset + 40);
    r.multiplier = reader.u16(offset + 44);
    for (std::size_t i = 0; i < kSymbolListCount; ++i)
        r.symbolLists[i] = reader.shortString(offset + 46 + 21 * i, 20);
    r.digitOrder = reader.u8(offset + 382);
    for (std::size_t i = 0; i < r.reserved383.size(); ++i)
        r.reserved383[i] = reader.u8(offset + 383 + i);
    // 387 + 55 = 442, the record size.
    r.chipName = reader.shortString(offset + 387, 54);
    return r;
}

FrameRecord ReadFrameData(const base::BinaryReader& reader, std::size_t offset) {
    reader.require(offset, kFrameDataSize);
    FrameRecord r;
    r.id = reader.i32(offset);
    r.name = reader.shortString(offset + 4, 12);
    // The name takes 13 bytes (4 to 16), so the same-as id sits at 17.
    r.sameAsId = reader.i32(offset + 17);
    r.invertedCopyId = reader.i32(offset + 21);
    r.digit0List = reader.shortString(offset + 25, 30);
    r.digit1List = reader.shortString(offset + 56, 30);
    r.durationSumUs = reader.i32(offset + 87);
    r.lastDigitWithSymbols = reader.u8(offset + 91);
    r.periodUs = reader.i32(offset + 92);
    r.reserved96 = reader.u8(offset + 96);
    r.repeatFrame = reader.u8(offset + 97);
    return r;
}

FieldRecord ReadFieldData(const base::BinaryReader& reader, std::size_t offset) {
    reader.require(offset, kFieldDataSize);
    FieldRecord r;
    r.id = reader.i32(offset);
    r.name = reader.shortString(offset + 4, 10);
    r.text = reader.shortString(offset + 15, 30);
    r.dataFlag = reader.u8(offset + 46);
    r.copyOfId = reader.i32(offset + 47);
    r.invertedCopyId = reader.i32(offset + 51);
    r.digitRange = reader.shortString(offset + 55, 5);
    r.type = reader.u8(offset + 61);
    // The 8-byte value fills 62 to 69.
    r.value = reader.i64(offset + 62);
    r.userParam = reader.u8(offset + 70);
    r.expression = reader.shortString(offset + 71, 60);
    // The expression's 61 bytes end at 131, so the sum fills 132 to 135, the last bytes of the
    // record.
    r.durationSumUs = reader.i32(offset + 132);
    return r;
}

void WriteProtocolData(base::BinaryWriter& writer, std::size_t offset, const ProtocolRecord& r) {
    // Grows to the record's end before writing, so the record may lie past the current data.
    writer.reserveTo(offset + kProtocolDataSize);
    writer.u8(offset, r.reserved0);
    writer.shortString(offset + 1, 7, r.protocolId);
    writer.shortString(offset + 9, 30, r.description);
    writer.i32(offset + 40, r.carrierHz);
    writer.u16(offset + 44, r.multiplier);
    for (std::size_t i = 0; i < kSymbolListCount; ++i)
        writer.shortString(offset + 46 + 21 * i, 20, r.symbolLists[i]);
    writer.u8(offset + 382, r.digitOrder);
    // The reserved bytes read at 383 go back unchanged, so a read then write keeps them.
    writer.bytes(offset + 383, r.reserved383);
    writer.shortString(offset + 387, 54, r.chipName);
}

void WriteFrameData(base::BinaryWriter& writer, std::size_t offset, const FrameRecord& r) {
    writer.reserveTo(offset + kFrameDataSize);
    writer.i32(offset, r.id);
    writer.shortString(offset + 4, 12, r.name);
    writer.i32(offset + 17, r.sameAsId);
    writer.i32(offset + 21, r.invertedCopyId);
    writer.shortString(offset + 25, 30, r.digit0List);
    writer.shortString(offset + 56, 30, r.digit1List);
    writer.i32(offset + 87, r.durationSumUs);
    writer.u8(offset + 91, r.lastDigitWithSymbols);
    writer.i32(offset + 92, r.periodUs);
    writer.u8(offset + 96, r.reserved96);
    writer.u8(offset + 97, r.repeatFrame);
}

void WriteFieldData(base::BinaryWriter& writer, std::size_t offset, const FieldRecord& r) {
    writer.reserveTo(offset + kFieldDataSize);
    writer.i32(offset, r.id);
    writer.shortString(offset + 4, 10, r.name);
    writer.shortString(offset + 15, 30, r.text);
    writer.u8(offset + 46, r.dataFlag);
    writer.i32(offset + 47, r.copyOfId);
    writer.i32(offset + 51, r.invertedCopyId);
    writer.shortString(offset + 55, 5, r.digitRange);
    writer.u8(offset + 61, r.type);
    writer.i64(offset + 62, r.value);
    writer.u8(offset + 70, r.userParam);
    writer.shortString(offset + 71, 60, r.expression);
    writer.i32(offset + 132, r.durationSumUs);
}

} // namespace ir::engine
