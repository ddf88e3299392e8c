// keysData.rif is downloaded from the web service and may be damaged or replaced. The input is
// taken as the inflated file (once as it is, once with its size field made to match, so the
// walk past the header is reached) and as the compressed file. Whatever loads must be safe to
// search and to write again.

#include "base/Compression.h"
#include "core/CodeNumberForm.h"
#include "core/FactoryDb.h"
#include "core/KeyNameStore.h"
#include "core/KeysDataFile.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

using namespace ir::core;

namespace {

void exercise(std::span<const std::uint8_t> file) {
    FactoryDb db;
    ir::engine::Int32List numbers;
    const FactoryDbResult result = db.LoadKeysDatabaseBytes(numbers, file);
    FactoryCodeSets groups;
    // Searches also run on a stream that loaded with an error.
    db.LoadAllCodeGroups(groups);
    if (result != FactoryDbResult::Ok) {
        if (!numbers.empty()) __builtin_trap();
        FactoryKeys items;
        db.FindKeysForCode(0, items);
        return;
    }
    db.CodeNumbers = numbers;
    ir::engine::ProtocolList library;
    const KeyNameStore names;
    for (std::size_t i = 0; i < numbers.size() && i < 64; ++i) {
        FactoryKeys items;
        db.FindKeysForCode(numbers[i], items);
        if (items.empty()) __builtin_trap(); // listed codes hold keys
        CodeKeys keys;
        db.KeysOfCode(names, library, "TV", static_cast<std::int64_t>(i), keys);
        if (db.ParseCodeNumber(FormatCodeNumber(numbers[i], 1)) < 0) __builtin_trap();
    }
    // What the reader gave, written again, reads back to the same code list.
    FactoryDb again;
    ir::engine::Int32List numbersAgain;
    if (again.LoadKeysDatabaseBytes(numbersAgain, WriteKeysDataFile({groups})) != FactoryDbResult::Ok ||
        numbersAgain != numbers)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span input(data, size);
    exercise(input);
    std::vector<std::uint8_t> inflated(input.begin(), input.end());
    exercise(ir::base::deflateAll(inflated, ir::base::ZFormat::Zlib, 1));
    if (inflated.size() >= kKeysDataHeaderSize) {
        const auto n = static_cast<std::uint32_t>(inflated.size());
        for (std::size_t i = 0; i < 4; ++i)
            inflated[kKeysDataSizeOffset + i] = static_cast<std::uint8_t>(n >> (8 * i));
        exercise(ir::base::deflateAll(inflated, ir::base::ZFormat::Zlib, 1));
    }
    return 0;
}
