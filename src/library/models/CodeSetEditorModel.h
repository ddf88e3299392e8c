#pragma once
// The code set editor's table and decisions, without widgets: one row per key (KeyID, name,
// protocol id, up to eight parameters in hexadecimal), which cells accept what, the keys a save
// collects, which record a save replaces, the caption and when closing must ask.
//
// Parameters are 32-bit values kept non-negative (0 .. 0xFFFFFFFF), the form the decoder, the
// device texts and the searches use; a value stored negative by older saves is shown as its
// 32-bit pattern.

#include "core/CodeKey.h"
#include "core/UserDatabaseFile.h"
#include "engine/IrTypes.h"
#include "engine/ProtocolLibrary.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ir::core {
class CoreState;
class MessageReporter;
} // namespace ir::core
namespace ir::engine {
class FormatDecoder;
}

namespace ir::library {

class CodeSetEditorModel {
  public:
    static constexpr int kCodeColumns = 8;
    // Columns of a row, as the grid shows them after "No.".
    enum Column : int { KeyIdColumn = 0, NameColumn = 1, ProtocolColumn = 2, FirstCodeColumn = 3 };

    struct Row {
        std::string keyId;
        std::string name;
        std::string protocolId;
        std::array<std::string, kCodeColumns> codes{};
        // A stored key whose protocol the library does not hold (a run-time protocol of an
        // earlier session): carried through a save as it was read while the row names it.
        std::optional<core::UserCodeKey> carried;
        bool operator==(const Row&) const = default;
    };
    // A refusal: the language text to show (its "%s" filled with arg) and what follows it.
    struct Refusal {
        std::int32_t text = 0;
        std::string detail;
        std::string arg;
        bool operator==(const Refusal&) const = default;
    };
    struct SaveTarget {
        std::int32_t index = -1; // -1 appends
        bool askReplace = false; // an existing record of the same brand, device and model
    };

    explicit CodeSetEditorModel(const engine::ProtocolList& library);

    // What the caller hands over; resets the modified flag.
    void load(std::string device, std::string brand, std::string model, std::string codeNumber,
              const core::CodeKeys& keys, std::int32_t recordIndex);

    // A record of the user database, every key record a row.
    void load(const core::UserCodeSet& item, std::int32_t recordIndex);

    const std::vector<Row>& rows() const { return rows_; }
    std::string device, brand, model; // the three edits
    const std::string& codeNumber() const { return codeNumber_; }
    std::int32_t recordIndex() const { return recordIndex_; }
    const core::CodeKeys& keys() const { return keys_; }
    bool modified() const { return modified_; }
    void setModified() { modified_ = true; }

    // A typed cell. A code cell that is neither empty nor hexadecimal is refused and emptied; a
    // value beyond the range of its protocol's field is refused and the cell keeps its value
    // (values read from a code set are shown and saved as they are, whatever their range).
    std::optional<Refusal> setCell(std::size_t row, int column, std::string_view text);
    // How many code columns the row's protocol has (0 without a known protocol).
    int codeColumnCount(std::size_t row) const;
    void chooseProtocol(std::size_t row, std::int32_t libIndex);
    // The row's protocol (-1 when the library does not hold it) and its parameter values, a cell
    // that is empty or not hexadecimal counting as 0: what the protocol selector opens on.
    struct RowCode {
        std::int32_t libIndex = -1;
        engine::Int32List values;
        bool operator==(const RowCode&) const = default;
    };
    RowCode rowCode(std::size_t row) const;
    void appendRow();
    // Empties every cell of the row but its number.
    void clearRow(std::size_t row);
    // A recognised learned signal into the row; the next row to learn into, or nothing after the
    // last row.
    std::optional<std::size_t> applyLearned(std::size_t row, const engine::RecognitionResult& result);
    // A wave the programmer learned (0.1 us, carrier in Hz), recognised with retries (best only)
    // against library, the model's own (recognition writes into its formats); the best reading goes
    // into the row. stored is false when nothing recognised it.
    struct LearnedWave {
        bool stored = false;
        std::optional<std::size_t> next;
    };
    LearnedWave learnWave(std::size_t row, const engine::Int32List& durations, std::int32_t carrierHz,
                          engine::ProtocolList& library, engine::FormatDecoder& decoder,
                          const core::CoreState& core, const core::MessageReporter& reporter);

    // Some row names a protocol of the library or carries a stored key: there is something to save.
    bool hasProtocolKeys() const;
    bool canSave() const { return hasProtocolKeys() && modified_; }
    bool canAdd() const { return hasProtocolKeys(); }
    bool canExport() const { return hasProtocolKeys(); }
    bool closeNeedsQuestion() const { return modified_; }

    // The edits and rows as keys (rows left wholly empty are skipped), or why not. carried, when
    // given, gets one entry per key: the stored record of a carried row (with the row's KeyID and
    // name), else nothing; such a key is a key without protocol in keys.
    std::optional<Refusal>
    collectKeys(core::CodeKeys& keys, std::vector<std::optional<core::UserCodeKey>>* carried = nullptr) const;
    // Where a save goes: the edited record, else a record of the same brand, device and model
    // (asking first), else a new one. addNew ignores the edited record.
    SaveTarget saveTarget(bool addNew, const core::UserCodeSets& items) const;
    // After a store: the record it went to.
    void stored(std::int32_t index, std::string codeNumber, core::CodeKeys keys);

    // "<title>[New]" or "<title>[brand model Mnnn]".
    std::string caption(std::string_view title) const;
    // "M" and the code number, for the close question.
    std::string codeLabel() const { return "M" + codeNumber_; }

    // Hex text of a parameter for a format's user parameter (32-bit pattern of a negative value).
    static std::string paramText(const engine::UserParameter& param, std::int32_t digitBase,
                                 std::int64_t value);
    // A code cell's text as a parameter: up to eight significant hexadecimal digits.
    static std::optional<std::int64_t> parseParam(std::string_view text);

  private:
    std::int32_t libIndexOf(std::string_view protocolId) const;
    bool carries(const Row& row) const;
    void fillCodes(Row& row, std::int32_t libIndex,
                   const std::array<std::int64_t, core::kKeyParamCount>& params) const;

    const engine::ProtocolList& library_;
    std::vector<Row> rows_;
    core::CodeKeys keys_;
    std::string codeNumber_;
    std::int32_t recordIndex_ = -1;
    bool modified_ = false;
};

} // namespace ir::library
