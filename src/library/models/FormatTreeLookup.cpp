/*
 * Searches a format tree two levels deep, with the root's children taken as frames and their
 * children as fields. It also lists the frames in sending order, each with a repeat index. Lookups
 * return the first match in child order, or nullptr when nothing matches.
 */
#include "library/models/FormatTreeLookup.h"

namespace ir::library {

using engine::FormatNode;

const FormatNode* findFieldNode(const FormatNode& root, std::int32_t id) {
    // Only fields directly under a frame are visited; nodes below a field are never searched.
    for (const auto& frame : root.children())
        for (const auto& field : frame->children())
            if (field->fieldData().id == id) return field.get();
    return nullptr;
}

const FormatNode* findFrameNode(const FormatNode& root, std::int32_t id) {
    for (const auto& frame : root.children())
        if (frame->frameData().id == id) return frame.get();
    return nullptr;
}

FrameList buildTreeFrameList(const FormatNode& root, std::uint8_t repeats) {
    FrameList list;
    if (repeats == 0) {
        for (const auto& frame : root.children())
            list.push_back({frame.get(), 0});
        return list;
    }
    // Every flagged frame takes part in the block: none is dropped for being one too many.
    std::vector<const FormatNode*> flagged;
    for (const auto& frame : root.children())
        if (frame->frameData().isRepeat()) flagged.push_back(frame.get());
    bool blockSent = false;
    // Worked example with plain frames A and C, flagged frames B and D, and repeats 2: the list is
    // A@2, B@0, D@0, B@1, D@1, C@2. D itself adds nothing when the loop reaches it.
    for (const auto& frame : root.children()) {
        if (!frame->frameData().isRepeat()) {
            list.push_back({frame.get(), repeats});
            continue;
        }
        if (blockSent) continue;
        blockSent = true;
        for (std::uint8_t k = 0; k < repeats; ++k)
            for (const FormatNode* f : flagged)
                list.push_back({f, k});
    }
    return list;
}

} // namespace ir::library
