#pragma once
// Lookups in a protocol format tree that the waveform view stands on: fields and frames by id, and
// the frames of a protocol in sending order.
#include "engine/FormatNode.h"

#include <cstdint>
#include <vector>

namespace ir::library {

struct FrameListItem {
    const engine::FormatNode* frame = nullptr;
    std::uint8_t repeatIndex = 0;
    friend bool operator==(const FrameListItem&, const FrameListItem&) = default;
};
using FrameList = std::vector<FrameListItem>;

// The first field (frame) in tree order whose id is id; nullptr when none.
const engine::FormatNode* findFieldNode(const engine::FormatNode& root, std::int32_t id);
const engine::FormatNode* findFrameNode(const engine::FormatNode& root, std::int32_t id);

// repeats = 0: every frame once in tree order. Otherwise the frames without the repeat flag with
// repeat index `repeats`, and at the first flagged frame the block of all flagged frames, sent
// `repeats` times with indexes 0 to repeats - 1; later flagged frames add nothing more.
FrameList buildTreeFrameList(const engine::FormatNode& root, std::uint8_t repeats);

} // namespace ir::library
