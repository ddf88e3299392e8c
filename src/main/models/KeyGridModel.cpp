/*
 * Table model for one key grid. It mirrors one slot's keys as rows of text cells and writes every
 * edit, paste, cut, move, delete and learned code back into the project's slot keys. pageToGrid
 * rebuilds the rows from the project through gridRowKeys and fillRow. writeBack parses every row
 * and stores its protocol, parameters and source on the slot keys, and marks the slot edited only
 * when something differs. rowKeys_ maps each row to its model key and rows_ holds the cell texts;
 * both keep the same length. Protocol lookups and parameter counts are cached in idIndex_ and
 * paramCounts_ and built again when the library's size changes.
 */
#include "main/models/KeyGridModel.h"

#include "core/DecodeRetries.h"
#include "core/KeyPlacement.h"
#include "core/LanguageTexts.h"
#include "core/ParameterRange.h"
#include "core/SlotExport.h"
#include "core/SlotQueries.h"
#include "core/TextIds.h"
#include "engine/FormatQueries.h"

#include <QStringList>

namespace ir::main {

using namespace grid;

namespace {

bool isParamCol(int col) {
    return col >= kFirstParam && col < kFirstParam + kParamCount;
}

// Empty text passes this check, so callers test for emptiness first.
bool isHexDigits(const QString& text) {
    for (QChar c : text)
        if (!c.isDigit() && !(c >= QLatin1Char('a') && c <= QLatin1Char('f')) &&
            !(c >= QLatin1Char('A') && c <= QLatin1Char('F')))
            return false;
    return true;
}

const engine::ProtocolRecord* protocolAt(const engine::ProtocolList& library, std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= library.size()) return nullptr;
    const auto& format = library[static_cast<std::size_t>(index)].format;
    return format ? &format->root().protocol() : nullptr;
}

// Index of parameter j (0-based) among a row's cells.
std::size_t paramCell(int j) {
    return static_cast<std::size_t>(kFirstParam) + static_cast<std::size_t>(j);
}

} // namespace

// Builds the value one digit at a time in 64 bits and gives up as soon as it passes 0xFFFFFFFF.
// "FFFFFFFF" gives 4294967295, "100000000" gives nullopt, and any number of leading zeros is fine.
std::optional<std::uint32_t> parseHex32(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || !isHexDigits(t)) return std::nullopt;
    std::uint64_t value = 0;
    for (QChar c : t) {
        value = value * 16 + static_cast<std::uint64_t>(QString(c).toUInt(nullptr, 16));
        if (value > 0xFFFFFFFFull) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// Shows the value's unsigned bits as at least two upper-case hex digits: 5 gives "05" and -1 gives
// "FFFFFFFF".
QString formatParam(std::int32_t value) {
    return QStringLiteral("%1").arg(static_cast<std::uint32_t>(value), 2, 16, QLatin1Char('0')).toUpper();
}

// Only a four-character entry gets "PID" put in front, so "1A2B" becomes "PID1A2B"; any other
// length is kept as typed.
QString completeProtocolId(const QString& text) {
    return text.size() == 4 ? QStringLiteral("PID") + text : text;
}

// The upper grid starts on slot 0 and the lower grid on slot 1. setSlot can change the slot later.
KeyGridModel::KeyGridModel(core::Project& project, engine::ProtocolList& library, GridPlace place,
                           QObject* parent)
    : QAbstractTableModel(parent), project_(project), library_(library), place_(place),
      slot_(place == GridPlace::Upper ? 0 : 1) {}

void KeyGridModel::setTextSource(std::function<std::string(std::int32_t)> text) {
    text_ = std::move(text);
    retranslate();
}

// Refreshes the headers first. Then only raw-wave rows whose description is out of date get the
// current text, with one dataChanged for each changed row.
void KeyGridModel::retranslate() {
    emit headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
    const QString raw = rawDescription();
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        Row& row = rows_[r];
        if (row.cells[kProtocol] != QLatin1String(kRawId) || row.cells[kDescription] == raw) continue;
        row.cells[kDescription] = raw;
        const QModelIndex cell = index(static_cast<int>(r), kDescription);
        emit dataChanged(cell, cell);
    }
}

QString KeyGridModel::rawDescription() const {
    const std::string shown = text_ ? text_(core::msg::kRawWaveDescription) : std::string();
    // Falls back to kRawDescription when there is no text source, the text is empty or the
    // language file is missing.
    if (shown.empty() || shown == core::kMissingLanguageIni) return QLatin1String(kRawDescription);
    return QString::fromStdString(shown);
}

// Only stores the slot. The rows keep showing the old slot until pageToGrid runs.
void KeyGridModel::setSlot(std::int32_t slot) {
    slot_ = slot;
}

// Returns nullptr for an invalid slot, a negative key or a key past the slot's keys. This is how
// rows with key -1 are passed over everywhere.
core::SlotKey* KeyGridModel::slotKey(std::int32_t k) {
    if (!core::IsSlotIndex(slot_) || k < 0) return nullptr;
    auto& keys = project_.SlotKeys[static_cast<std::size_t>(slot_)];
    return static_cast<std::size_t>(k) < keys.size() ? &keys[static_cast<std::size_t>(k)] : nullptr;
}

const core::SlotKey* KeyGridModel::slotKey(std::int32_t k) const {
    // The const overload reuses the non-const one, which only reads.
    return const_cast<KeyGridModel*>(this)->slotKey(k);
}

const engine::RawWave* KeyGridModel::slotWave(std::int32_t k) const {
    if (!core::IsSlotIndex(slot_) || k < 0) return nullptr;
    const auto& waves = project_.SlotWaves[static_cast<std::size_t>(slot_)];
    return static_cast<std::size_t>(k) < waves.size() ? &waves[static_cast<std::size_t>(k)] : nullptr;
}

// Returns -1 for a row outside rowKeys_, which slotKey and slotWave then turn into nullptr.
std::int32_t KeyGridModel::keyOfRow(int row) const {
    return row >= 0 && static_cast<std::size_t>(row) < rowKeys_.size()
               ? rowKeys_[static_cast<std::size_t>(row)]
               : -1;
}

std::int32_t KeyGridModel::findProtocol(const QString& id) const {
    if (id.isEmpty()) return -1;
    // Ids are looked up for every row at every write-back: an index by upper-case id, the first
    // entry of an id winning as in the library's own search, made again when the library grows.
    if (idIndexSize_ != library_.size()) {
        idIndex_.clear();
        for (std::size_t i = 0; i < library_.size(); ++i) {
            const auto& format = library_[i].format;
            if (!format) continue;
            const QString id = QString::fromStdString(format->root().protocol().protocolId).toUpper();
            if (!idIndex_.contains(id)) idIndex_.insert(id, static_cast<std::int32_t>(i));
        }
        idIndexSize_ = library_.size();
    }
    // Both the index keys and the searched id are upper-cased, so the lookup ignores case.
    const auto found = idIndex_.find(id.toUpper());
    return found == idIndex_.end() ? -1 : found.value();
}

int KeyGridModel::paramCountOf(std::int32_t libIndex) const {
    if (libIndex < 0 || static_cast<std::size_t>(libIndex) >= library_.size()) return 0;
    // A size change resets every entry to -1, which means "not yet counted". Counts are clamped to
    // 0 .. kParamCount, so they fit in an int8.
    if (paramCounts_.size() != library_.size()) paramCounts_.assign(library_.size(), -1);
    std::int8_t& count = paramCounts_[static_cast<std::size_t>(libIndex)];
    if (count < 0) {
        const auto& format = library_[static_cast<std::size_t>(libIndex)].format;
        count = static_cast<std::int8_t>(format ? std::clamp(engine::CountTrueParams(*format), 0, kParamCount)
                                                : 0);
    }
    return count;
}

int KeyGridModel::paramCountOfRow(int row) const {
    // Uses the protocol cell's text as it stands; an empty or unknown id gives 0 parameters.
    return paramCountOf(findProtocol(rows_[static_cast<std::size_t>(row)].cells[kProtocol]));
}

void KeyGridModel::pageToGrid() {
    // The model is reset around the rebuild, so views drop every index they held for the old rows.
    beginResetModel();
    rowKeys_ = gridRowKeys(project_, slot_, place_);
    rows_.assign(rowKeys_.size(), Row{});
    for (std::size_t r = 0; r < rowKeys_.size(); ++r)
        fillRow(static_cast<int>(r), rowKeys_[r], true);
    // Block paste can leave extra parameter columns shown; a fresh page goes back to only the
    // columns its rows need.
    allParamsShown_ = false;
    endResetModel();
    emit paramColumnsChanged();
}

// A full fill also sets the row number and key name and stores k in rowKeys_. A partial fill keeps
// those and redoes only the cells from kProtocol on.
void KeyGridModel::fillRow(int row, std::int32_t k, bool full) {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return;
    Row& r = rows_[static_cast<std::size_t>(row)];
    if (full) {
        r.cells[kNumber] = QString::number(row + 1);
        r.cells[kKeyName] = (k >= 0 && static_cast<std::size_t>(k) < project_.Keys.size())
                                ? QString::fromStdString(project_.Keys[static_cast<std::size_t>(k)].Name)
                                : QString();
        rowKeys_[static_cast<std::size_t>(row)] = k;
    }
    r.buttons = true;
    for (int c = kProtocol; c < kColumns; ++c)
        r.cells[static_cast<std::size_t>(c)].clear();
    r.test = false;
    const core::SlotKey* key = slotKey(k);
    // A row whose key has no slot key stays blank, without a test button.
    if (key == nullptr) return;
    // A known protocol wins over a raw wave. The wave shows only when LibIndex names no protocol
    // and the wave has durations.
    if (const engine::ProtocolRecord* protocol = protocolAt(library_, key->LibIndex)) {
        r.cells[kProtocol] = QString::fromStdString(protocol->protocolId);
        r.cells[kDescription] = QString::fromStdString(protocol->description);
        r.test = true;
        // Every value shows, 0x80000000 and above included, so writing back keeps it.
        const int count = paramCountOf(key->LibIndex);
        for (int j = 0; j < count; ++j)
            r.cells[paramCell(j)] = formatParam(key->Params[static_cast<std::size_t>(j)]);
        r.cells[kSource] = QString::fromStdString(key->Source);
    } else if (const engine::RawWave* wave = slotWave(k); wave != nullptr && !wave->durations01us.empty()) {
        r.cells[kProtocol] = QLatin1String(kRawId);
        r.cells[kDescription] = rawDescription();
        r.cells[kSource] = QString::fromStdString(key->Source);
        r.test = true;
    }
}

std::optional<GridMessage> KeyGridModel::writeBack() {
    // An invalid slot writes nothing and gives no message.
    if (!core::IsSlotIndex(slot_)) return std::nullopt;
    struct Code {
        std::int32_t k;
        std::string source;
        std::int32_t libIndex;
        std::array<std::int32_t, core::kSlotKeyParams> params{};
    };
    // Every row is parsed before any slot key changes. A bad parameter returns its message with
    // the project untouched.
    std::vector<Code> codes;
    codes.reserve(rows_.size());
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const Row& row = rows_[r];
        // An empty or unknown protocol gives libIndex -1, a parameter count of 0 and all-zero
        // parameters.
        Code code{rowKeys_[r],
                  core::FitShortString(row.cells[kSource].toStdString(), core::kSourceCapacity),
                  findProtocol(row.cells[kProtocol].trimmed()),
                  {}};
        const int count = paramCountOf(code.libIndex);
        for (int j = 0; j < count; ++j) {
            const QString cell = row.cells[paramCell(j)].trimmed();
            // An empty parameter cell is stored as 0.
            if (cell.isEmpty()) continue;
            const auto value = parseHex32(cell);
            if (!value) return GridMessage{core::msg::kNotHexNumber, cell.toStdString(), {}};
            code.params[static_cast<std::size_t>(j)] = static_cast<std::int32_t>(*value);
        }
        codes.push_back(std::move(code));
    }
    bool differs = false;
    for (const Code& code : codes) {
        core::SlotKey* key = slotKey(code.k);
        if (key == nullptr) continue;
        // differs stays set once true, so markEdited runs once at most, after all keys are stored.
        differs = differs || key->Source != code.source || key->LibIndex != code.libIndex ||
                  key->Params != code.params;
        key->Source = code.source;
        // With libIndex -1, ProtocolId and Description keep their old text; only a found protocol
        // replaces them below.
        key->LibIndex = code.libIndex;
        key->Params = code.params;
        // The id and description follow the protocol, so the slot never names another one.
        if (const engine::ProtocolRecord* protocol = protocolAt(library_, code.libIndex)) {
            key->ProtocolId = core::FitShortString(protocol->protocolId, core::kProtocolIdCapacity);
            key->Description = core::FitShortString(protocol->description, core::kDescriptionCapacity);
        }
    }
    if (differs) markEdited();
    return std::nullopt;
}

// Storing the grid on the page is the same full write-back.
std::optional<GridMessage> KeyGridModel::gridToPage() {
    return writeBack();
}

void KeyGridModel::markEdited() {
    if (core::IsSlotIndex(slot_)) project_.SlotState[static_cast<std::size_t>(slot_)] = core::kSlotEdited;
    project_.HistoryMark = -1;
    changed_ = true;
    // slotEdited is emitted even for an invalid slot, where only HistoryMark and changed_ change.
    emit slotEdited();
}

// The widest parameter count of any row, or 0 when there are no rows or no protocols.
int KeyGridModel::paramColumnsNeeded() const {
    int widest = 0;
    for (std::size_t r = 0; r < rows_.size(); ++r)
        widest = std::max(widest, paramCountOfRow(static_cast<int>(r)));
    return widest;
}

// n counts parameter columns from 1. During a block paste every parameter column counts as shown.
bool KeyGridModel::paramColumnShown(int n, int needed) const {
    return allParamsShown_ || n <= needed;
}

// Only the protocol, the source and the parameters within the row's protocol count can be edited.
// For a protocol with two parameters, the third parameter column is read-only.
bool KeyGridModel::canEdit(int row, int col) const {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return false;
    if (col == kNumber || col == kKeyName || col == kDescription || col == kFixed) return false;
    if (col == kTest || col == kLibrary || col == kCopy) return false; // buttons
    if (isParamCol(col)) return col - kFirstParam + 1 <= paramCountOfRow(row);
    return col == kProtocol || col == kSource;
}

// An unknown index blanks the protocol and description and removes the test button.
void KeyGridModel::setProtocolCell(int row, std::int32_t libIndex) {
    Row& r = rows_[static_cast<std::size_t>(row)];
    const engine::ProtocolRecord* protocol = protocolAt(library_, libIndex);
    r.cells[kProtocol] = protocol ? QString::fromStdString(protocol->protocolId) : QString();
    r.cells[kDescription] = protocol ? QString::fromStdString(protocol->description) : QString();
    r.test = protocol != nullptr;
}

void KeyGridModel::emitRow(int row) {
    emit dataChanged(index(row, 0), index(row, kColumns - 1));
}

std::optional<GridMessage> KeyGridModel::editCell(int row, int col, const QString& text) {
    if (!canEdit(row, col)) return std::nullopt;
    Row& r = rows_[static_cast<std::size_t>(row)];
    if (col == kProtocol) {
        const QString typed = text.trimmed();
        // The parameter cells keep their text, but with no protocol writeBack reads none of them.
        if (typed.isEmpty()) {
            r.cells[kProtocol].clear();
            r.cells[kDescription].clear();
            r.test = false;
        } else {
            const std::int32_t libIndex = findProtocol(completeProtocolId(typed));
            // An unknown id is refused and the cell keeps its old text.
            if (libIndex < 0) return GridMessage{core::msg::kNoSuchProtocol, {}, {}};
            setProtocolCell(row, libIndex);
        }
        emitRow(row);
        // A new protocol can have a different number of parameters, so the view recomputes its
        // parameter columns.
        emit paramColumnsChanged();
        return writeBack();
    }
    if (col == kSource) {
        // The source is cut to the field's capacity, and the cell shows the cut text.
        const std::string source = core::FitShortString(text.toStdString(), core::kSourceCapacity);
        r.cells[kSource] = QString::fromStdString(source);
        emitRow(row);
        // A source edit goes straight to its one slot key without a full write-back, and marks the
        // slot edited only when the text changed.
        core::SlotKey* key = slotKey(keyOfRow(row));
        if (key != nullptr && key->Source != source) {
            key->Source = source;
            markEdited();
        }
        return std::nullopt;
    }
    // A parameter: the cell keeps the trimmed text. A value the field cannot send is refused, not
    // cut to the field when it is programmed.
    const QString value = text.trimmed();
    if (!value.isEmpty()) {
        const auto parsed = parseHex32(value);
        if (!parsed) return GridMessage{core::msg::kNotHexNumber, value.toStdString(), {}};
        const std::int32_t libIndex = findProtocol(r.cells[kProtocol].trimmed());
        // The range check runs only for a known protocol, and col - kFirstParam is the parameter's
        // 0-based index. When UserParameterMax gives no maximum, any 32-bit value is kept.
        if (libIndex >= 0) {
            const auto max = core::UserParameterMax(*library_[static_cast<std::size_t>(libIndex)].format,
                                                    static_cast<std::size_t>(col - kFirstParam));
            if (max && *parsed > *max)
                return GridMessage{core::msg::kOutsideFieldRange, value.toStdString(),
                                   core::ParameterRangeText(*max)};
        }
    }
    r.cells[static_cast<std::size_t>(col)] = value;
    emitRow(row);
    return writeBack();
}

// A single cell is copied as it is. Any larger selection becomes whole rows from kCopyFirst to
// kCopyLast, with top and bottom put in order.
GridSelection KeyGridModel::widenForCopy(const GridSelection& s) {
    if (s.single()) return s;
    return GridSelection{std::min(s.top, s.bottom), kCopyFirst, std::max(s.top, s.bottom), kCopyLast};
}

QString KeyGridModel::copyText(const GridSelection& selection) const {
    const GridSelection s = widenForCopy(selection);
    QStringList lines;
    for (int row = s.top; row <= s.bottom; ++row) {
        if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) continue;
        QStringList cells;
        for (int col = s.left; col <= s.right; ++col)
            cells << rows_[static_cast<std::size_t>(row)]
                         .cells[static_cast<std::size_t>(std::clamp(col, 0, kColumns - 1))];
        lines << cells.join(QLatin1Char('\t'));
    }
    // Cells are joined by tabs and rows by CRLF, the layout a spreadsheet pastes.
    return lines.join(QStringLiteral("\r\n"));
}

QString KeyGridModel::cut(const GridSelection& selection) {
    // The text is taken before anything is cleared. Only protocol, description, source and
    // parameter cells are cleared; number and key name stay.
    QString text = copyText(selection);
    const GridSelection s = widenForCopy(selection);
    for (int row = std::max(0, s.top); row <= s.bottom && static_cast<std::size_t>(row) < rows_.size();
         ++row) {
        Row& r = rows_[static_cast<std::size_t>(row)];
        for (int col = s.left; col <= s.right; ++col) {
            if (col == kProtocol) {
                r.cells[kProtocol].clear();
                r.cells[kDescription].clear();
                r.test = false;
            } else if (col == kSource || isParamCol(col)) {
                r.cells[static_cast<std::size_t>(col)].clear();
            }
        }
        emitRow(row);
    }
    emit paramColumnsChanged();
    writeBack();
    return text;
}

bool KeyGridModel::acceptsPaste(int col, const QString& text) const {
    if (col == kProtocol) return findProtocol(text) >= 0;
    if (col == kSource) return true;
    if (isParamCol(col)) return text.trimmed().isEmpty() || parseHex32(text).has_value();
    return false;
}

// A single cell loses its trailing line ends and goes into col. A block is split into lines at LF,
// after CRLF becomes LF, and each line into cells at tabs.
void KeyGridModel::paste(const QString& text, int row, int col) {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return;
    auto put = [&](int r, int c, const QString& value) {
        if (!acceptsPaste(c, value)) return;
        Row& target = rows_[static_cast<std::size_t>(r)];
        if (c == kProtocol) {
            setProtocolCell(r, findProtocol(value));
        } else if (c == kSource) {
            target.cells[kSource] =
                QString::fromStdString(core::FitShortString(value.toStdString(), core::kSourceCapacity));
        } else {
            target.cells[static_cast<std::size_t>(c)] = value.trimmed();
        }
    };
    // The test for a single cell comes from isSingleCell, whose code is not in this file.
    if (isSingleCell(text)) {
        QString value = text;
        while (value.endsWith(QLatin1Char('\n')) || value.endsWith(QLatin1Char('\r')))
            value.chop(1);
        put(row, col, value);
        emitRow(row);
    } else {
        // Every parameter column is shown while the block goes in, so pasted parameters are not
        // laid into hidden columns.
        allParamsShown_ = true;
        emit paramColumnsChanged();
        QString block = text;
        block.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (block.endsWith(QLatin1Char('\n'))) block.chop(1);
        const QStringList lines = block.split(QLatin1Char('\n'));
        int r = row;
        for (const QString& line : lines) {
            // Lines past the last row are dropped.
            if (static_cast<std::size_t>(r) >= rows_.size()) break;
            const QStringList cells = line.split(QLatin1Char('\t'));
            // Each line fills cells from kProtocol on, whatever col was. Cells past the last
            // column are dropped, and a value acceptsPaste refuses leaves its cell unchanged.
            for (int j = 0; j < cells.size() && kProtocol + j < kColumns; ++j)
                put(r, kProtocol + j, cells[j]);
            ++r;
        }
        // One dataChanged covers every row the block reached.
        if (r > row) emit dataChanged(index(row, 0), index(r - 1, kColumns - 1));
        allParamsShown_ = false;
    }
    emit paramColumnsChanged();
    writeBack();
}

bool KeyGridModel::canMoveUp(int row) const {
    return !rows_.empty() && row > 0 && static_cast<std::size_t>(row) < rows_.size();
}

bool KeyGridModel::canMoveDown(int row) const {
    return row >= 0 && static_cast<std::size_t>(row) + 1 < rows_.size();
}

// Returns the row the codes moved to, or -1 when the move is not possible.
int KeyGridModel::moveRow(int row, int delta) {
    if (delta < 0 ? !canMoveUp(row) : !canMoveDown(row)) return -1;
    const int other = row + (delta < 0 ? -1 : 1);
    Row& a = rows_[static_cast<std::size_t>(row)];
    Row& b = rows_[static_cast<std::size_t>(other)];
    // Only the cells from kProtocol on swap. Number and key name stay, so the codes change keys.
    for (int c = kProtocol; c < kColumns; ++c)
        std::swap(a.cells[static_cast<std::size_t>(c)], b.cells[static_cast<std::size_t>(c)]);
    // Only the texts move; a raw wave stays with its key, so "PIDAUTO" loses the button.
    a.test = findProtocol(a.cells[kProtocol]) >= 0;
    b.test = findProtocol(b.cells[kProtocol]) >= 0;
    emitRow(row);
    emitRow(other);
    // The slot is marked edited even when both rows held the same codes.
    markEdited();
    writeBack();
    return other;
}

bool KeyGridModel::canDelete(int row) const {
    // Deleting needs a slot within SlotCount and a key that holds a protocol or a learned wave.
    if (!core::IsSlotIndex(slot_) || slot_ > project_.SlotCount) return false;
    const std::int32_t k = keyOfRow(row);
    const core::SlotKey* key = slotKey(k);
    if (key == nullptr) return false;
    const engine::RawWave* wave = slotWave(k);
    return key->LibIndex >= 0 || (wave != nullptr && !wave->durations01us.empty());
}

// Clears every parameter column, not only those of the row's protocol.
void KeyGridModel::clearCodeCells(int row) {
    Row& r = rows_[static_cast<std::size_t>(row)];
    for (int c : {kProtocol, kDescription, kSource})
        r.cells[static_cast<std::size_t>(c)].clear();
    for (int j = 0; j < kParamCount; ++j)
        r.cells[paramCell(j)].clear();
    r.test = false;
}

void KeyGridModel::deleteRow(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return;
    clearCodeCells(row);
    // A learned raw wave is the key's code as much as a protocol is: it goes too, or Program
    // would still write it.
    const std::int32_t k = keyOfRow(row);
    // The key's wave is replaced by an empty RawWave.
    if (slotWave(k) != nullptr)
        project_.SlotWaves[static_cast<std::size_t>(slot_)][static_cast<std::size_t>(k)] = {};
    emitRow(row);
    markEdited();
    // With the cells empty, writeBack stores LibIndex -1 and zero parameters for this key.
    writeBack();
    emit paramColumnsChanged();
}

// Exports the slot's keys, lets KeyPlacement arrange them back into the slot by their names, and
// then rebuilds the grid from the page.
void KeyGridModel::rearrange(const core::KeyNameStore& names) {
    if (rows_.empty() || !core::IsSlotIndex(slot_)) return;
    core::CodeKeys keys;
    core::ExportSlotKeys(project_, slot_, keys, true);
    core::KeyPlacement(project_, names, library_).ArrangeSlotKeys(keys, slot_);
    markEdited();
    pageToGrid();
}

KeyGridModel::LearnedStore KeyGridModel::learnWave(int row, const engine::Int32List& durations01us,
                                                   std::int32_t carrierHz, engine::EngineState& engine,
                                                   const core::CoreState& core,
                                                   const core::MessageReporter& reporter) {
    LearnedStore stored;
    // A row past the end is rejected in storeLearned. recognised tells the caller whether any
    // protocol matched.
    if (rows_.empty() || row < 0) return stored;
    const engine::RecognitionResults results = core::DecodeWaveWithRetries(
        engine.ProtocolLib, engine.IRDecoder, durations01us, carrierHz, true, core, reporter);
    stored.recognised = !results.empty();
    stored.next = storeLearned(results, engine::RawWave{carrierHz, durations01us}, row);
    return stored;
}

int KeyGridModel::storeLearned(const engine::RecognitionResults& results, const engine::RawWave& wave,
                               int row) {
    if (rows_.empty() || row < 0 || static_cast<std::size_t>(row) >= rows_.size() ||
        !core::IsSlotIndex(slot_))
        return -1;
    const auto s = static_cast<std::size_t>(slot_);
    // The first learned key in a slot that is not yet edited relabels it as "Learned" and clears
    // its code number, model, device and code set id. Later learned keys keep those.
    if (project_.SlotState[s] != core::kSlotEdited) {
        project_.SlotState[s] = core::kSlotEdited;
        project_.Brand[s] = "Learned";
        project_.CodeNumber[s].clear();
        project_.Model[s].clear();
        project_.Device[s].clear();
        project_.CodeSetId[s] = -1;
    }
    const std::int32_t k = keyOfRow(row);
    core::SlotKey* key = slotKey(k);
    if (key == nullptr) return -1;
    const engine::ProtocolRecord* protocol =
        results.empty() ? nullptr : protocolAt(library_, results.front().libIndex);
    if (protocol != nullptr) {
        const engine::RecognitionResult& best = results.front();
        key->LibIndex = best.libIndex;
        key->ProtocolId = core::FitShortString(protocol->protocolId, core::kProtocolIdCapacity);
        key->Description = core::FitShortString(protocol->description, core::kDescriptionCapacity);
        key->Params.fill(0);
        std::size_t j = 0;
        // Toggle parameters are skipped, so the parameters (toggle, 5, 7) store 5 and 7 in the
        // first two places. At most kSlotKeyParams are stored.
        for (const engine::UserParameter& p : best.parameters) {
            if (j >= core::kSlotKeyParams) break;
            if (p.toggle) continue;
            key->Params[j++] = static_cast<std::int32_t>(static_cast<std::uint32_t>(p.value));
        }
        // A source already set is kept; otherwise the model key's name with "(learned)" is used.
        if (key->Source.empty())
            key->Source =
                core::FitShortString(core::GetModelKeyName(project_, k) + "(learned)", core::kSourceCapacity);
    } else {
        auto& waves = project_.SlotWaves[s];
        // assign replaces every wave with an empty one; it runs only when the list does not match
        // the slot's key count.
        if (waves.size() != project_.SlotKeys[s].size())
            waves.assign(project_.SlotKeys[s].size(), engine::RawWave{});
        waves[static_cast<std::size_t>(k)] = wave;
        // LibIndex -1 makes fillRow show the row as a raw wave.
        key->LibIndex = -1;
        if (key->Source.empty())
            key->Source = core::FitShortString(core::GetModelKeyName(project_, k), core::kSourceCapacity);
    }
    project_.HistoryMark = -1;
    // A partial fill keeps the row number and key name and refreshes only the code cells.
    fillRow(row, k, false);
    emitRow(row);
    markEdited();
    emit paramColumnsChanged();
    // Returns the next row to learn into, staying on the last row: learning into row 9 of 10
    // returns 9.
    return std::min(row + 1, static_cast<int>(rows_.size()) - 1);
}

bool KeyGridModel::hasTestButton(int row) const {
    return row >= 0 && static_cast<std::size_t>(row) < rows_.size() &&
           rows_[static_cast<std::size_t>(row)].test;
}

QString KeyGridModel::cellText(int row, int col) const {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size() || col < 0 || col >= kColumns) return {};
    return rows_[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(col)];
}

int KeyGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int KeyGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant KeyGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int row = index.row();
    const int col = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cellText(row, col);
    case kButtonFaceRole:
        // Number, key name and description cells ask for the button face.
        return col == kNumber || col == kKeyName || col == kDescription;
    case kButtonRole:
        if (col == kTest) return hasTestButton(row);
        if (col == kLibrary || col == kCopy) return rows_[static_cast<std::size_t>(row)].buttons;
        return false;
    default:
        return {};
    }
}

bool KeyGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    // The refusal is kept in lastRefusal_ for the caller to show, and a refused edit makes setData
    // return false.
    lastRefusal_ = editCell(index.row(), index.column(), value.toString());
    return !lastRefusal_.has_value();
}

Qt::ItemFlags KeyGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (canEdit(index.row(), index.column())) f |= Qt::ItemIsEditable;
    return f;
}

QVariant KeyGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return {};
    // Without a text source every header is empty.
    auto text = [this](std::int32_t n) { return text_ ? QString::fromStdString(text_(n)) : QString(); };
    switch (section) {
    case kNumber:
        return text(core::msg::kColumnNumber);
    case kKeyName:
        return text(core::msg::kColumnKey);
    case kProtocol:
        return text(core::msg::kColumnProtocol);
    case kDescription:
        return text(core::msg::kColumnDescription);
    case kSource:
        return text(core::msg::kColumnSource);
    case kTest:
        return text(core::msg::kColumnTest);
    case kLibrary:
        return text(core::msg::kColumnLibrary);
    case kCopy:
        return text(core::msg::kColumnCopy);
    default:
        break;
    }
    // Parameter columns are headed by the code text followed by their 1-based number.
    if (isParamCol(section)) return text(core::msg::kColumnCode) + QString::number(section - kFirstParam + 1);
    return QString();
}

// Adds a space only when head ends in ':' and suffix is not empty: "Error:" and "x" give "Error:
// x", while "Error" and "x" give "Errorx".
std::string joinMessage(std::string head, std::string_view suffix) {
    if (!suffix.empty() && !head.empty() && head.back() == ':') head += ' ';
    head += suffix;
    return head;
}

} // namespace ir::main
