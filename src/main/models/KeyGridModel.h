#pragma once
// The rows of one key grid: one row per model key of one device slot, showing the key's code as
// a protocol id with its parameters (hexadecimal) or as a raw wave ("PIDAUTO"), where it came
// from, and three cell buttons. The rows are a view of the slot: accepted edits, clipboard
// actions, moves and deletes are written back at once (gridToPage), and every change of the
// slot's codes marks the project as changed (SlotState 2, HistoryMark -1).
//
// Rows here are 0-based (the form's header row is Qt's header); row r shows model key
// rowKeys()[r].

#include "core/CoreState.h"
#include "core/MessageReporter.h"
#include "core/Project.h"
#include "engine/EngineState.h"
#include "engine/IrTypes.h"
#include "engine/ProtocolLibrary.h"
#include "main/models/GridRows.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ir::core {
class KeyNameStore;
}

namespace ir::main {

namespace grid {
inline constexpr int kColumns = 17;
inline constexpr int kFixed = 0;
inline constexpr int kNumber = 1;
inline constexpr int kKeyName = 2;
inline constexpr int kProtocol = 3;
inline constexpr int kDescription = 4;
inline constexpr int kSource = 5;
inline constexpr int kTest = 6;
inline constexpr int kLibrary = 7;
inline constexpr int kCopy = 8;
inline constexpr int kFirstParam = 9; // parameter n (1 .. 8) is column 8 + n
inline constexpr int kParamCount = 8;
// A multi-cell copy takes these columns: id, description, source, buttons, parameters 1 .. 4.
inline constexpr int kCopyFirst = 3;
inline constexpr int kCopyLast = 12;
inline constexpr std::array<int, kColumns> kWidths = {12, 28, 66, 56, 68, 61, 62, 68, 60,
                                                      60, 51, 60, 60, 64, 64, 64, 64};
inline constexpr const char* kRawId = "PIDAUTO";
inline constexpr const char* kRawDescription = "unknow";
} // namespace grid

// A refusal or error for the form to show: language text `text` (its "%s" filled with `arg`)
// followed by `suffix`.
struct GridMessage {
    std::int32_t text = 0;
    std::string suffix;
    std::string arg;
    bool operator==(const GridMessage&) const = default;
};

// A rectangle of cells, inclusive.
struct GridSelection {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    bool single() const { return top == bottom && left == right; }
};

class KeyGridModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    // A cell of columns 1, 2 and 4 is drawn in the button face colour.
    static constexpr int kButtonFaceRole = Qt::UserRole + 1;
    // The cell holds a "..." button (test, library, copy).
    static constexpr int kButtonRole = Qt::UserRole + 2;

    KeyGridModel(core::Project& project, engine::ProtocolList& library, GridPlace place,
                 QObject* parent = nullptr);

    // Language text n; headers and messages use it (empty texts until set).
    void setTextSource(std::function<std::string(std::int32_t)> text);

    GridPlace place() const { return place_; }
    std::int32_t slot() const { return slot_; }
    void setSlot(std::int32_t slot);
    const std::vector<std::int32_t>& rowKeys() const { return rowKeys_; }

    // Rebuilds every row from the slot.
    void pageToGrid();
    // Reads every row back into the slot. A parameter that is no 32-bit hexadecimal number gives
    // its message (text 115 + the cell) and leaves the slot as it was.
    std::optional<GridMessage> gridToPage();
    // Writes one row from model key k; full also writes the row number and key name.
    void fillRow(int row, std::int32_t k, bool full);

    // Parameters the widest protocol among the rows' ids needs (0 .. 8).
    int paramColumnsNeeded() const;
    // Parameter column n (1 .. 8) is shown: n within what the rows need (paramColumnsNeeded), or
    // any while a block is pasted.
    bool paramColumnShown(int n, int needed) const;

    bool canEdit(int row, int col) const;
    // A typed value for a cell; a refusal gives its message and leaves the cell and the slot.
    std::optional<GridMessage> editCell(int row, int col, const QString& text);

    // Clipboard: the text of the cells copied (a multi-cell selection widens to the copy
    // columns of its rows), rows by CR LF, cells by TAB.
    static GridSelection widenForCopy(const GridSelection& selection);
    QString copyText(const GridSelection& selection) const;
    // The copy, then the cells emptied; the slot follows.
    QString cut(const GridSelection& selection);
    // A text without TAB goes into the current cell; a block starts at the protocol column of
    // the current row and never grows the grid. Cells that do not accept their text keep theirs.
    void paste(const QString& text, int row, int col);
    static bool isSingleCell(const QString& text) { return !text.contains(QLatin1Char('\t')); }

    bool canMoveUp(int row) const;
    bool canMoveDown(int row) const;
    // Exchanges the codes' texts with the neighbour; the neighbour's row, or -1.
    int moveRow(int row, int delta);
    bool canDelete(int row) const;
    void deleteRow(int row);
    // Places the slot's keys again (by name) and rebuilds the rows.
    void rearrange(const core::KeyNameStore& names);

    // A learned wave: recognised (results not empty: the best one) or raw. Returns the row that
    // becomes current, or -1 when nothing was stored.
    int storeLearned(const engine::RecognitionResults& results, const engine::RawWave& wave, int row);
    // A wave the programmer learned (0.1 us, carrier in Hz), recognised with retries and stored on
    // row as storeLearned does. next: the row that becomes current, or -1 (nothing stored).
    struct LearnedStore {
        int next = -1;
        bool recognised = false;
    };
    LearnedStore learnWave(int row, const engine::Int32List& durations01us, std::int32_t carrierHz,
                           engine::EngineState& engine, const core::CoreState& core,
                           const core::MessageReporter& reporter);

    bool hasTestButton(int row) const;
    QString cellText(int row, int col) const;

    // The slot's codes changed through this grid.
    bool changedSlot() const { return changed_; }
    void clearChangedFlag() { changed_ = false; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The refusal of the last setData that was refused.
    const std::optional<GridMessage>& lastRefusal() const { return lastRefusal_; }
    // Headers again (language change).
    void retranslate();

  signals:
    // The parameter columns to show may have changed.
    void paramColumnsChanged();
    // The slot's codes or texts changed (ticks, main window state).
    void slotEdited();

  private:
    // "unknow" in the language of the moment.
    QString rawDescription() const;

    struct Row {
        std::array<QString, grid::kColumns> cells;
        bool test = false;
        bool buttons = false;
    };

    core::SlotKey* slotKey(std::int32_t k);
    const core::SlotKey* slotKey(std::int32_t k) const;
    const engine::RawWave* slotWave(std::int32_t k) const;
    std::int32_t keyOfRow(int row) const;
    std::int32_t findProtocol(const QString& id) const;
    int paramCountOf(std::int32_t libIndex) const;
    int paramCountOfRow(int row) const;
    bool acceptsPaste(int col, const QString& text) const;
    void setProtocolCell(int row, std::int32_t libIndex);
    void clearCodeCells(int row);
    void emitRow(int row);
    void markEdited();
    std::optional<GridMessage> writeBack();

    core::Project& project_;
    engine::ProtocolList& library_;
    GridPlace place_;
    std::int32_t slot_ = 0;
    std::vector<std::int32_t> rowKeys_;
    std::vector<Row> rows_;
    mutable std::vector<std::int8_t> paramCounts_;
    mutable QHash<QString, std::int32_t> idIndex_;
    mutable std::size_t idIndexSize_ = 0;
    std::function<std::string(std::int32_t)> text_;
    std::optional<GridMessage> lastRefusal_;
    bool allParamsShown_ = false;
    bool changed_ = false;
};

// A message text followed by what it names: a blank after an ASCII colon (the language file keeps
// no blank at a text's end), none after the full-width one.
std::string joinMessage(std::string head, std::string_view suffix);

// Trimmed hexadecimal text as a 32-bit value (values of 0x80000000 and above keep their bits);
// nullopt for other text or more than 32 bits.
std::optional<std::uint32_t> parseHex32(const QString& text);
// Upper-case hexadecimal of the 32 bits, at least two digits.
QString formatParam(std::int32_t value);
// "0051" -> "PID0051": four characters get the prefix; other text stays.
QString completeProtocolId(const QString& text);

} // namespace ir::main
