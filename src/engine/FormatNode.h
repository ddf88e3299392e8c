#pragma once
// One node of a protocol format tree: the protocol (level 0), a frame (1) or a field (2).
// Every node holds the record of its level; a new node starts with a default record.

#include "engine/FormatRecords.h"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace ir::engine {

class FormatNode {
  public:
    enum Level : std::uint8_t { Root = 0, Frame = 1, Field = 2 };
    using Record = std::variant<ProtocolRecord, FrameRecord, FieldRecord>;

    FormatNode(FormatNode* parent, std::uint8_t level, std::string name);
    FormatNode(const FormatNode&) = delete;
    FormatNode& operator=(const FormatNode&) = delete;
    virtual ~FormatNode() = default;

    std::uint8_t level() const { return level_; }
    FormatNode* parent() const { return parent_; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    std::size_t childCount() const { return children_.size(); }
    // nullptr when index is out of range.
    FormatNode* GetChild(std::size_t index) const;
    const std::vector<std::unique_ptr<FormatNode>>& children() const { return children_; }
    // Appends a child one level down; nullptr on a field (fields have no children).
    FormatNode* appendChild(std::string name);
    void clearChildren() { children_.clear(); }

    // Typed access; throws std::bad_variant_access on a node of another level.
    ProtocolRecord& protocol() { return std::get<ProtocolRecord>(record_); }
    const ProtocolRecord& protocol() const { return std::get<ProtocolRecord>(record_); }
    FrameRecord& frameData() { return std::get<FrameRecord>(record_); }
    const FrameRecord& frameData() const { return std::get<FrameRecord>(record_); }
    FieldRecord& fieldData() { return std::get<FieldRecord>(record_); }
    const FieldRecord& fieldData() const { return std::get<FieldRecord>(record_); }

    const Record& record() const { return record_; }
    // The record must match the node's level (std::invalid_argument otherwise).
    void setRecord(Record record);

  private:
    FormatNode* parent_;
    std::uint8_t level_;
    std::string name_;
    Record record_;
    std::vector<std::unique_ptr<FormatNode>> children_;
};

} // namespace ir::engine
