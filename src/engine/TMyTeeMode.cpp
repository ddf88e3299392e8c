/*
 * Builds and edits the tree's nodes: each node owns its children through unique_ptr and points
 * back to its parent. Each node's record holds the variant alternative matching its level, set at
 * construction and checked on every replacement.
 */
#include "engine/TMyTeeMode.h"

#include <stdexcept>

namespace ir::engine {

namespace {

// The returned alternative's index equals the level, which setRecord's check relies on; a level
// above 2 throws, so no node of such a level is constructed.
TMyTeeMode::Record defaultRecord(std::uint8_t level) {
    switch (level) {
    case TMyTeeMode::Root:
        return TGsProtocolData{};
    case TMyTeeMode::Frame:
        return TGsFrameData{};
    case TMyTeeMode::Field:
        return TGsFieldData{};
    default:
        throw std::invalid_argument("tree nodes have levels 0 to 2");
    }
}

} // namespace

TMyTeeMode::TMyTeeMode(TMyTeeMode* parent, std::uint8_t level, std::string name)
    : parent_(parent), level_(level), name_(std::move(name)), record_(defaultRecord(level)) {}

TMyTeeMode* TMyTeeMode::GetChild(std::size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

TMyTeeMode* TMyTeeMode::appendChild(std::string name) {
    // Fields sit at level 2, so they are the deepest nodes; the new child gets this node as parent
    // and the default record of its own level.
    if (level_ >= Field) return nullptr;
    children_.push_back(
        std::make_unique<TMyTeeMode>(this, static_cast<std::uint8_t>(level_ + 1), std::move(name)));
    return children_.back().get();
}

void TMyTeeMode::setRecord(Record record) {
    if (record.index() != level_) throw std::invalid_argument("record does not match the node's level");
    record_ = std::move(record);
}

} // namespace ir::engine
