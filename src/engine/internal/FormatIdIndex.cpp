/*
 * Indexes one format tree by id in a single pass over its frames and their fields, so frame and
 * field answer by hash lookup instead of a walk; each returns nullptr for an id it never saw.
 */
#include "engine/internal/FormatIdIndex.h"

namespace ir::engine {

FormatIdIndex::FormatIdIndex(const FormatNode& root) {
    for (const auto& frame : root.children()) {
        frames_.try_emplace(frame->frameData().id, frame.get());
        // Frames are visited in order, so a later frame's field replaces an earlier one.
        std::unordered_map<std::int32_t, const FormatNode*> inFrame;
        // Within one frame, try_emplace keeps the first field of an id.
        for (const auto& field : frame->children())
            inFrame.try_emplace(field->fieldData().id, field.get());
        for (const auto& [id, node] : inFrame)
            fields_[id] = node;
    }
}

const FormatNode* FormatIdIndex::frame(std::int32_t id) const {
    const auto it = frames_.find(id);
    return it == frames_.end() ? nullptr : it->second;
}

const FormatNode* FormatIdIndex::field(std::int32_t id) const {
    const auto it = fields_.find(id);
    return it == fields_.end() ? nullptr : it->second;
}

} // namespace ir::engine
