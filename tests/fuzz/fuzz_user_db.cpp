// data/MyDatabase.dat is the user's own file and may be damaged or replaced. The input is taken as
// the file (once as it is, once with its size field made to match, so the items are reached).
// Whatever loads must index, turn into keys and write again to a file that reads back the same.

#include "core/UserDatabase.h"
#include "core/UserDatabaseFile.h"
#include "core/UserDatabaseIndex.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

using namespace ir::core;

namespace {

void exercise(std::span<const std::uint8_t> file) {
    static const ir::engine::ProtocolList library = [] {
        ir::engine::ProtocolList l;
        l.emplace_back().format->root().protocol().protocolId = "PID0051";
        return l;
    }();
    UserCodeSets items(1);
    if (ReadMyDatabase(file, items) != MyDatabaseResult::Ok) {
        if (!items.empty()) __builtin_trap();
        return;
    }
    UserCodeIndex index;
    BuildMyDatabaseIndex(items, index);
    if (index.Models.size() != index.ItemIndexes.size() || index.Models.size() > items.size())
        __builtin_trap();
    for (const FactoryModel& model : index.Models)
        if (model.BrandIndex < 0 || static_cast<std::size_t>(model.BrandIndex) >= index.Brands.size() ||
            model.DeviceIndex >= index.Devices.size())
            __builtin_trap();
    for (const UserCodeSet& item : items) {
        CodeKeys keys;
        MyDatabaseItemToKeys(item, keys, library);
        for (const CodeKey& key : keys)
            if (key.LibIndex != 0) __builtin_trap();
    }
    const std::vector<std::uint8_t> written = WriteMyDatabase(items, 0);
    UserCodeSets again;
    if (ReadMyDatabase(written, again) != MyDatabaseResult::Ok || again.size() != items.size() ||
        WriteMyDatabase(again, 0) != written)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> file(data, data + size);
    exercise(file);
    if (file.size() >= kMyDbHeaderSize) {
        const auto n = static_cast<std::uint32_t>(file.size());
        for (std::size_t i = 0; i < 4; ++i)
            file[kMyDbSizeOffset + i] = static_cast<std::uint8_t>(n >> (8 * i));
        exercise(file);
    }
    return 0;
}
