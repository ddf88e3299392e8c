#pragma once
// The protocol selector's list: the shipped and user protocols the library offers for choosing,
// filtered by a search text, and the choice.
#include "engine/ProtocolLibrary.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ir::library {

struct ProtocolSelectorRow {
    std::int32_t libraryIndex = -1;
    std::string protocolId;
    std::string description;
    std::string chipName; // the entry name of a system entry, the format's chip name of a user one
    friend bool operator==(const ProtocolSelectorRow&, const ProtocolSelectorRow&) = default;
};

class ProtocolSelectorModel {
  public:
    // The library must outlive the model.
    explicit ProtocolSelectorModel(const engine::ProtocolList& library);

    // Lists the offered entries whose description, else protocol id, else entry name holds the
    // trimmed text (letters A to Z in either case); the first row becomes current.
    void setFilter(std::string_view text);
    const std::vector<ProtocolSelectorRow>& rows() const { return rows_; }

    std::int32_t currentRow() const { return current_; }
    // -1 or beyond the rows: no current row.
    void setCurrentRow(std::int32_t row);
    // The row listing that library index becomes current; false (nothing changes) when no row does.
    bool setCurrentProtocol(std::int32_t libraryIndex);
    // The library index of the current row; nothing when the list is empty.
    std::optional<std::int32_t> currentProtocol() const;

    // Ok, Enter or a double click: the chosen library index, nothing (the dialog stays) when
    // there is no row.
    std::optional<std::int32_t> choose();
    std::int32_t selectedProtocol() const { return selected_; }

  private:
    struct Candidate {
        std::int32_t index;
        std::string description; // upper case
        std::string protocolId;
        std::string entryName;
    };
    const engine::ProtocolList& library_;
    std::vector<Candidate> candidates_;
    std::vector<ProtocolSelectorRow> rows_;
    std::int32_t current_ = -1;
    std::int32_t selected_ = -1;
};

} // namespace ir::library
