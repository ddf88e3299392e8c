/*
 * Builds and edits format tree nodes, keeping each node's record variant in step with its level:
 * the variant's alternative index equals the level number.
 */
#include "engine/FormatNode.h"

#include <stdexcept>

namespace ir::engine {

namespace {

FormatNode::Record defaultRecord(std::uint8_t level) {
    switch (level) {
    case FormatNode::Root:
        return ProtocolRecord{};
    case FormatNode::Frame:
        return FrameRecord{};
    case FormatNode::Field:
        return FieldRecord{};
    default:
        // A level above 2 throws here, so the constructor fails before the node exists.
        throw std::invalid_argument("tree nodes have levels 0 to 2");
    }
}

} // namespace

FormatNode::FormatNode(FormatNode* parent, std::uint8_t level, std::string name)
    : parent_(parent), level_(level), name_(std::move(name)), record_(defaultRecord(level)) {}

FormatNode* FormatNode::GetChild(std::size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

FormatNode* FormatNode::appendChild(std::string name) {
    if (level_ >= Field) return nullptr;
    // The child gets this node as parent and the next level; for example, a frame's children are
    // fields.
    children_.push_back(
        std::make_unique<FormatNode>(this, static_cast<std::uint8_t>(level_ + 1), std::move(name)));
    return children_.back().get();
}

void FormatNode::setRecord(Record record) {
    if (record.index() != level_) throw std::invalid_argument("record does not match the node's level");
    record_ = std::move(record);
}

} // namespace ir::engine
