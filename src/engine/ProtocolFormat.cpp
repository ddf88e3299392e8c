/*
 * Holds a three-level tree (protocol root, frames, fields) and derives from it the analysis the
 * codec reads. LoadOutline builds the tree and names its nodes, and setRecord fills their records
 * afterwards. Prepare must then run to fill the symbols, the repeat layout and the partial counts;
 * Clear and LoadOutline reset the flags, the two counts and the symbol sets again. Counting goes
 * through FormatIdIndex, ResolveFrame and ResolveField, so copy frames and copy fields are counted
 * as the nodes they refer to. The expansions object is only reset here, never filled.
 */
#include "engine/ProtocolFormat.h"

#include "engine/FormatQueries.h"
#include "engine/TextHelpers.h"
#include "engine/internal/FieldQueries.h"
#include "engine/internal/FormatExpansions.h"
#include "engine/internal/FormatIdIndex.h"
#include "engine/internal/MergedCount.h"
#include "engine/internal/SequenceSegments.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

namespace ir::engine {

// Both owning pointers are set at construction; only a format that has been moved from holds null
// ones.
ProtocolFormat::ProtocolFormat()
    : root_(std::make_unique<FormatNode>(nullptr, FormatNode::Root, std::string())),
      expansions_(std::make_unique<FormatExpansions>()) {}

ProtocolFormat::~ProtocolFormat() = default;
ProtocolFormat::ProtocolFormat(ProtocolFormat&&) noexcept = default;
ProtocolFormat& ProtocolFormat::operator=(ProtocolFormat&&) noexcept = default;

FormatNode* ProtocolFormat::CreateNode(FormatNode& parent, std::string name) {
    return parent.appendChild(std::move(name));
}

void ProtocolFormat::Clear() {
    // A fresh root also drops the old name and record, and every FormatNode pointer handed out
    // before becomes invalid.
    root_ = std::make_unique<FormatNode>(nullptr, FormatNode::Root, std::string());
    // A format moved from has none.
    if (expansions_)
        expansions_->Reset();
    else
        expansions_ = std::make_unique<FormatExpansions>();
    // This runs after expansions_ is known to exist, because resetAnalysis calls ForgetSegments on
    // it.
    resetAnalysis();
}

// Returns the flags, counts, symbols and alternative pair to their defaults and makes the
// expansions forget their segments.
void ProtocolFormat::resetAnalysis() {
    startsWithMark = false;
    outsideCount = 0;
    repeatPeriod = 0;
    hasRepeat = false;
    framesAfterRepeat = false;
    singleDurationSymbols = false;
    symbolLengthsDiffer = false;
    readsByCount = false;
    copiesAfterRepeatOnly = false;
    symbols.clear();
    alternativePair.clear();
    expansions_->ForgetSegments();
}

std::int32_t ProtocolFormat::NodeCount() const {
    // Only the two levels below the root are counted: 2 frames holding 3 fields and 1 field give 1
    // + 4 + 2 = 7.
    std::size_t n = 1;
    for (const auto& frame : root_->children())
        n += 1 + frame->childCount();
    return static_cast<std::int32_t>(n);
}

// The pointers are borrowed from the tree and stay valid only until Clear or LoadOutline rebuilds
// it; FormatToTreeView relies on both overloads listing nodes in the same order.
std::vector<FormatNode*> ProtocolFormat::nodesInOrder() {
    std::vector<FormatNode*> nodes{root_.get()};
    for (const auto& frame : root_->children()) {
        nodes.push_back(frame.get());
        for (const auto& field : frame->children())
            nodes.push_back(field.get());
    }
    return nodes;
}

std::vector<const FormatNode*> ProtocolFormat::nodesInOrder() const {
    std::vector<const FormatNode*> nodes{root_.get()};
    for (const auto& frame : root_->children()) {
        nodes.push_back(frame.get());
        for (const auto& field : frame->children())
            nodes.push_back(field.get());
    }
    return nodes;
}

void ProtocolFormat::LoadOutline(std::string_view text) {
    Clear();
    FormatNode* frame = nullptr;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Lines are cut at LF and a CR just before it is dropped, so LF and CR LF text both load.
        const std::size_t newline = text.find('\n', pos);
        std::string_view line =
            text.substr(pos, newline == std::string_view::npos ? text.npos : newline - pos);
        pos = newline == std::string_view::npos ? text.size() : newline + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Each leading tab or space adds one level, so two leading tabs make a field; a line of
        // three blanks gets level 3 and is skipped.
        const std::size_t level = std::min(line.find_first_not_of(" \t"), line.size());
        std::string name(line.substr(level));
        if (level == 0) {
            root_->setName(std::move(name));
        } else if (level == 1) {
            frame = root_->appendChild(std::move(name));
        } else if (level == 2) {
            // A field line before any frame line ends the parse, and the nodes read so far stay.
            if (frame == nullptr) return;
            frame->appendChild(std::move(name));
        }
    }
}

std::string ProtocolFormat::SaveOutline() const {
    // One tab is written per level, so a name starting with a tab or space reads back at a deeper
    // level, and a name holding a line break splits into two lines.
    std::string out = root_->name() + "\r\n";
    for (const auto& frame : root_->children()) {
        out += "\t" + frame->name() + "\r\n";
        for (const auto& field : frame->children())
            out += "\t\t" + field->name() + "\r\n";
    }
    return out;
}

const FormatNode* ProtocolFormat::FindFrame(std::int32_t id) const {
    for (const auto& frame : root_->children())
        if (frame->frameData().id == id) return frame.get();
    return nullptr;
}

FormatNode& ProtocolFormat::writable(const FormatNode& node) {
    const FormatNode* top = &node;
    while (top->parent() != nullptr)
        top = top->parent();
    // Walking up to the top node proves the node belongs to this tree before anything is written
    // through the result.
    if (top != root_.get()) throw std::invalid_argument("node of another format");
    FormatNode* parent = node.parent();
    if (parent == nullptr) return *root_;
    // Children are held by writable pointers: the one that is this node.
    for (const auto& child : parent->children())
        if (child.get() == &node) return *child;
    throw std::invalid_argument("node not held by its parent");
}

const FormatNode* ProtocolFormat::FindField(std::int32_t id) const {
    // The break leaves only the inner loop and later frames can still overwrite found, so the last
    // frame holding the id wins, and within that frame its first such field.
    const FormatNode* found = nullptr;
    for (const auto& frame : root_->children()) {
        for (const auto& field : frame->children()) {
            if (field->fieldData().id == id) {
                found = field.get();
                break;
            }
        }
    }
    return found;
}

bool ProtocolFormat::SymbolsStartWithMark() const {
    for (const std::string& list : root_->protocol().symbolLists) {
        // The first blank list ends the scan, so a list after a gap is never checked; an empty set
        // counts as starting with a mark.
        if (IsBlankText(list)) break;
        const Int32List wave = StrToIntList(list, ',');
        if (!wave.empty() && wave.front() < 0) return false;
    }
    return true;
}

std::int32_t ProtocolFormat::RepeatsForLength(std::int32_t n) const {
    // Without a repeat, only the exact outside count matches, once. With outsideCount 4 and
    // repeatPeriod 66, n = 136 gives 2, n = 70 gives 1, n = 4 gives 0 and n = 100 gives -1.
    if (!hasRepeat) return n == outsideCount ? 1 : -1;
    const std::int64_t rest = static_cast<std::int64_t>(n) - outsideCount;
    if (repeatPeriod <= 0 || rest < 0 || rest % repeatPeriod != 0) return -1;
    return static_cast<std::int32_t>(rest / repeatPeriod);
}

void ProtocolFormat::Prepare() {
    const ProtocolRecord& protocol = root_->protocol();
    // Fewer than three nodes cannot hold a root, a frame and a field. In that case, as with a
    // blank first symbol list, the results of any earlier Prepare stay as they were.
    if (NodeCount() < 3 || IsBlankText(protocol.symbolLists[0])) return;

    // Symbols; a blank list past the first four ends the set.
    symbols.assign(kSymbolListCount, {});
    std::size_t used = 0;
    for (std::size_t i = 0; i < kSymbolListCount; ++i) {
        // Blank lists 0 to 3 stay as empty gaps so each index keeps its digit value, and the first
        // blank list from 4 on ends the set. With lists 0, 1 and 3 set and 2 and 4 blank, symbols
        // has four entries and entry 2 is empty.
        if (IsBlankText(protocol.symbolLists[i])) {
            if (i > 3) break;
            continue;
        }
        symbols[i] = StrToIntList(protocol.symbolLists[i], ',');
        used = i + 1;
    }
    // Trailing gaps are cut, since used is one past the last list read.
    symbols.resize(used);

    // True when every non-empty symbol is a single duration; scaling afterwards does not change
    // lengths.
    singleDurationSymbols = std::none_of(symbols.begin(), symbols.end(),
                                         [](const Int32List& s) { return !s.empty() && s.size() != 1; });
    if (protocol.multiplier > 1) {
        // Durations are scaled with saturation, so a large multiplier cannot overflow Int32.
        for (Int32List& s : symbols)
            for (std::int32_t& d : s)
                d = SaturateDuration(static_cast<std::int64_t>(d) * protocol.multiplier);
    }
    startsWithMark = SymbolsStartWithMark();
    symbolLengthsDiffer = false;
    // Lengths are compared only when the checked lists all begin with a mark; otherwise
    // symbolLengthsDiffer stays false.
    if (startsWithMark) {
        std::size_t length = 0;
        for (const Int32List& s : symbols) {
            if (s.empty()) continue;
            // Each non-empty symbol is compared with the previous non-empty one, so any change of
            // length sets the flag.
            if (length != 0 && s.size() != length) symbolLengthsDiffer = true;
            length = s.size();
        }
    }
    readsByCount =
        !singleDurationSymbols && !symbolLengthsDiffer &&
        std::any_of(symbols.begin(), symbols.end(), [](const Int32List& s) { return !s.empty(); }) &&
        std::none_of(symbols.begin(), symbols.end(),
                     [](const Int32List& s) { return !s.empty() && s.front() < 0; });

    copiesAfterRepeatOnly = true;
    alternativePair.clear();
    expansions_->ForgetSegments();
    outsideCount = 0;
    repeatPeriod = 0;
    std::int64_t firstRepeat = -1;
    std::int64_t afterRepeat = -1;
    MergedCounter counter;
    const Int32List symbol0 = StrToIntList(protocol.symbolLists[0], ',');
    const FormatIdIndex index(*root_);
    // Copy frames send another frame's fields again, so each field is resolved and parsed once.
    std::unordered_map<const FormatNode*, CountedField> counted;
    const auto countedField = [&](const FormatNode& node) -> const CountedField& {
        auto [it, inserted] = counted.try_emplace(&node);
        if (inserted) it->second = CountedFieldOf(ResolveField(index, node));
        return it->second;
    };

    for (const auto& frame : root_->children()) {
        const FrameRecord& fd = frame->frameData();
        const Int32List own0 = StrToIntList(fd.digit0List, ',');
        // A frame's own digit lists replace the pair only when its digit0List is not blank. A
        // frame with a blank digit0List keeps the pair of an earlier frame, and a half-filled pair
        // clears it.
        if (!IsBlankText(fd.digit0List)) {
            Int32List own1 = StrToIntList(fd.digit1List, ',');
            if (own0.empty() || own1.empty())
                alternativePair.clear();
            else
                alternativePair = {own0, std::move(own1)};
        }
        // firstRepeat is the 1-based position, in merged durations, where the first repeat frame
        // begins; afterRepeat is the count reached at the first plain frame after it, where the
        // repeat section ends.
        if (fd.isRepeat() && firstRepeat < 0) firstRepeat = counter.count() + 1;
        if (firstRepeat >= 0 && !fd.isRepeat() && afterRepeat < 0) afterRepeat = counter.count();

        const ResolvedFrame source = ResolveFrame(index, *frame);
        // Any frame that is not a copy, from the first frame after the repeat section on, clears
        // the flag.
        if (!source.isCopy && afterRepeat >= 0) copiesAfterRepeatOnly = false;

        // A copy frame is counted with the fields of the frame it resolves to, while its own
        // record and digit 0 list still go to CountFrameFields.
        const auto& fields = source.fieldsOf->children();
        CountFrameFields(
            counter, fields.size(),
            [&](std::size_t k) -> const CountedField& { return countedField(*fields[k]); }, fd, own0,
            symbol0);
    }

    const std::int64_t count = counter.count();
    hasRepeat = firstRepeat >= 0;
    framesAfterRepeat = hasRepeat && afterRepeat >= 0;
    // With no frame after the repeat, the repeat section runs to the end.
    if (hasRepeat && afterRepeat < 0) afterRepeat = count;
    if (count != 0) {
        if (hasRepeat) {
            // With a count of 4 before the repeat frame and 70 after it: firstRepeat is 5 and
            // afterRepeat is 70, so repeatPeriod is 66 and outsideCount is 70 - 66 = 4.
            repeatPeriod = SaturateDuration(afterRepeat - firstRepeat + 1);
            outsideCount = SaturateDuration(count + firstRepeat - afterRepeat - 1);
        } else {
            outsideCount = SaturateDuration(count);
            repeatPeriod = 0;
        }
    }
    // One count is kept per partial transmission, in the order PartialTransmissions gives them.
    partialCounts.clear();
    for (const FrameSequence& sequence : PartialTransmissions(*root_))
        partialCounts.push_back(SaturateDuration(MergedCountOf(index, sequence, symbol0)));
}

} // namespace ir::engine
