// History files live in the program folder, where anything may damage them. The input is taken as
// the file (once as it is, once with its magic and size field made right, so the entries are
// reached). Every entry read lies inside the file, and what reads writes a file that reads back
// the same.

#include "core/HistoryFile.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

using namespace ir::core;

namespace {

void exercise(std::span<const std::uint8_t> file) {
    std::vector<HistoryEntry> entries;
    for (std::int64_t i = -1; i <= static_cast<std::int64_t>(kHistoryMaxEntries); ++i) {
        HistoryEntry entry;
        const HistoryEntryResult result = ReadHistoryEntry(file, i, entry);
        if (result != HistoryEntryResult::Ok) continue;
        if (i < 0 || i >= static_cast<std::int64_t>(kHistoryMaxEntries) || entry.Body.size() > file.size())
            __builtin_trap();
        entries.push_back(entry);
    }
    const std::vector<std::uint8_t> written = WriteHistoryFile(entries);
    std::vector<HistoryEntry> again;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        HistoryEntry entry;
        if (ReadHistoryEntry(written, static_cast<std::int64_t>(i), entry) != HistoryEntryResult::Ok ||
            entry.Body != entries[i].Body || entry.StateBytes != entries[i].StateBytes)
            __builtin_trap();
        again.push_back(entry);
    }
    if (WriteHistoryFile(again) != written) __builtin_trap();
    // What a save carries on from a damaged file: bodies inside it, at most ten.
    const std::vector<HistoryEntry> whole = ReadWholeHistoryEntries(file);
    if (whole.size() > kHistoryMaxEntries) __builtin_trap();
    for (const HistoryEntry& entry : whole)
        if (entry.Body.size() + kHistoryHeaderSize > file.size()) __builtin_trap();
}

void put32(std::vector<std::uint8_t>& file, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i)
        file[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> file(data, data + size);
    exercise(file);
    if (file.size() >= kHistoryHeaderSize) {
        put32(file, 20, static_cast<std::uint32_t>(kHistoryMagic));
        put32(file, 24, static_cast<std::uint32_t>(file.size()));
        exercise(file);
    }
    return 0;
}
