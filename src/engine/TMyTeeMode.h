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

class TMyTeeMode {
  public:
    enum Level : std::uint8_t { Root = 0, Frame = 1, Field = 2 };
    using Record = std::variant<TGsProtocolData, TGsFrameData, TGsFieldData>;

    TMyTeeMode(TMyTeeMode* parent, std::uint8_t level, std::string name);
    TMyTeeMode(const TMyTeeMode&) = delete;
    TMyTeeMode& operator=(const TMyTeeMode&) = delete;
    virtual ~TMyTeeMode() = default;

    std::uint8_t level() const { return level_; }
    TMyTeeMode* parent() const { return parent_; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    std::size_t childCount() const { return children_.size(); }
    // nullptr when index is out of range.
    TMyTeeMode* GetChild(std::size_t index) const;
    const std::vector<std::unique_ptr<TMyTeeMode>>& children() const { return children_; }
    // Appends a child one level down; nullptr on a field (fields have no children).
    TMyTeeMode* appendChild(std::string name);
    void clearChildren() { children_.clear(); }

    // Typed access; throws std::bad_variant_access on a node of another level.
    TGsProtocolData& protocol() { return std::get<TGsProtocolData>(record_); }
    const TGsProtocolData& protocol() const { return std::get<TGsProtocolData>(record_); }
    TGsFrameData& frameData() { return std::get<TGsFrameData>(record_); }
    const TGsFrameData& frameData() const { return std::get<TGsFrameData>(record_); }
    TGsFieldData& fieldData() { return std::get<TGsFieldData>(record_); }
    const TGsFieldData& fieldData() const { return std::get<TGsFieldData>(record_); }

    const Record& record() const { return record_; }
    // The record must match the node's level (std::invalid_argument otherwise).
    void setRecord(Record record);

  private:
    TMyTeeMode* parent_;
    std::uint8_t level_;
    std::string name_;
    Record record_;
    std::vector<std::unique_ptr<TMyTeeMode>> children_;
};

} // namespace ir::engine
