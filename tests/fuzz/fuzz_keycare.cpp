// KeyCare files are written by the program and edited by users. The records the reader accepts
// then go through the alias merge and the name lookups.

#include "core/KeyCareFile.h"
#include "core/KeyNameStore.h"

#include <cstddef>
#include <cstdint>
#include <span>

using namespace ir::core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    KeyCareEntries items;
    if (ReadKeyCareFile(std::span(data, size), items) != KeyCareResult::Ok) {
        if (!items.empty()) __builtin_trap();
        return 0;
    }
    KeyCareEntries again;
    if (ReadKeyCareFile(WriteKeyCareFile(items), again) != KeyCareResult::Ok || again.size() != items.size())
        __builtin_trap();
    KeyNameStore store;
    store.KeyCareItems = items;
    for (const KeyCareEntry& record : items) {
        store.MergeKeyCareItem(record);
        (void)store.FindKeyCareItem(record.Names[1]);
        (void)store.KeyNamesMatch(record.Names[0], record.Names[2]);
    }
    return 0;
}
