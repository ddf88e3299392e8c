// keyid.map lies in the program folder where users and other tools put files. Whatever the
// reader accepts must write back to the same bytes.

#include "core/KeyIdMapFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

using namespace ir::core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    KeyIdMapRecords records;
    const std::span<const std::uint8_t> file(data, size);
    // A damaged file gives its whole records, which write back to its leading bytes.
    const KeyIdMapRecords whole = ReadWholeKeyIdMapRecords(file);
    if (whole.size() != size / kKeyIdMapRecordSize) __builtin_trap();
    const auto leading = WriteKeyIdMapFile(whole);
    if (!std::equal(leading.begin(), leading.end(), data)) __builtin_trap();
    // Records found in a damaged file are whole windows of it, without overlap.
    const KeyIdMapRecords found = RecoverKeyIdMapRecords(file);
    if (found.size() > size / kKeyIdMapRecordSize) __builtin_trap();
    for (const KeyIdMapRecord& record : found) {
        const auto bytes = WriteKeyIdMapFile({record});
        if (std::search(data, data + size, bytes.begin(), bytes.end()) == data + size) __builtin_trap();
    }
    if (!ReadKeyIdMapFile(file, records)) {
        if (size % kKeyIdMapRecordSize == 0 || !records.empty()) __builtin_trap();
        return 0;
    }
    const auto again = WriteKeyIdMapFile(records);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) __builtin_trap();
    return 0;
}
