#pragma once
// Compiling one code-list entry (a library protocol and the parameter values of its keys) into a
// key code template and the keys' data bytes, for the programmer to emit as a test send.
//
// Key bytes of one key, in walk order: every data field that is no toggle (copies as their
// digit range, inverted copies complemented), each as ceil(digits x bits per digit / 8) bytes of
// its digits with the first-sent digit least significant; then the open-length block, three
// bytes per open-length field: the open length less the template's correction, in thirds of a
// microsecond, stored like a space value.

#include "engine/FormatDecoder.h"
#include "engine/IrTypes.h"
#include "engine/ProtocolLibrary.h"

#include <cstdint>
#include <vector>

namespace ir::device {

// One key of a code-list entry.
struct EntryKey {
    std::int32_t protocolIndex = -1; // in the library list given to the compiler
    std::int32_t reserved1 = 0;
    std::int32_t reserved2 = 0;
    engine::Int32List params; // user parameters in tree order, toggles left out
};
using EntryKeys = std::vector<EntryKey>;
using EntryKeyLists = std::vector<EntryKeys>;

// The compiled download data of one code-list entry.
struct CompiledEntry {
    engine::ByteArray templ; // byte 0 = number of compiled bytes that follow; empty when the
                             // protocol could not be compiled
    std::int32_t keyCount = 0;
    engine::ByteArray keyData;  // keyCount keys of equal length
    std::uint16_t keyStart = 0; // for the single-key packet
};

// Compiles library entry protocolIndex for the keys. False only for an index outside the list
// or a key whose check expression cannot be evaluated; a protocol the template cannot express
// gets an empty template (the caller decides what to send).
bool CompileClientCode(engine::ProtocolList& library, engine::FormatDecoder& decoder,
                       std::int32_t protocolIndex, CompiledEntry& out, const EntryKeys& keys);

// Key bytes of every key into keyData (each as long as the first key's). templ is the CompiledEntry
// template (its bits per digit are used); symbolCount and openCorrection come from
// CompileCodeData. False when a key's check expression cannot be evaluated.
bool CompileKeyValues(engine::ProtocolFormat& format, engine::FormatDecoder& decoder,
                      std::int32_t openCorrection, engine::ByteArray& keyData, const engine::ByteArray& templ,
                      const EntryKeys& keys, std::int32_t symbolCount, bool alternating);

} // namespace ir::device
