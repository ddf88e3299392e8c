// Protocol library files come from users and downloads. The first byte picks the entry point:
// bit 0 = the rest is already inflated (so the parser is reached without a valid zlib stream),
// bit 1 = append instead of load, bit 2 = patch the header's size field to match (inflated only).
// Every loaded format then goes through the analysis the decoder and encoder run.

#include "engine/FormatQueries.h"
#include "engine/ProtocolLibrary.h"
#include "engine/internal/FieldQueries.h"
#include "engine/internal/FormatExpansions.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace ir::engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t mode = data[0];
    std::vector<std::uint8_t> rest(data + 1, data + size);
    const bool append = (mode & 2) != 0;

    ProtocolList library;
    if (append) library.emplace_back();
    if (mode & 1) {
        if ((mode & 4) && rest.size() >= 56) {
            for (int i = 0; i < 8; ++i)
                rest[48 + i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(rest.size()) >> (8 * i));
        }
        ParseProtocolLibrary(rest, library, append);
    } else {
        LoadProtocolLibraryBytes(rest, library, append);
    }

    for (const LibraryEntry& entry : library) {
        ProtocolFormat& format = *entry.format;
        FrameSequence sequence;
        ExpandedSegments segments;
        ExpandSegments(format, 3, sequence, segments, false);
        ExpandSegments(format, 1, sequence, segments, true);
        (void)format.RepeatsForLength(100);
        (void)GetTrueParams(format, true);
        (void)GetBitsPerDigit(format);
        (void)GetDigitBase(format);
        (void)LargestFixedDuration(format.root());
        FormatTreeNode tree;
        (void)FormatToTreeView(format, tree);
        ProtocolFormat copy;
        CloneFormat(format, copy);
        copy.Prepare();
    }
    (void)FindProtocolIn(library, "PID0051");
    return 0;
}
