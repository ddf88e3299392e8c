#pragma once
// One protocol format: the tree of protocol, frames and fields, and the analysis (symbols, counts
// of merged durations) that the decoder and encoder work on. The frame sequences, segments and
// cached expansions the codec builds from it are the engine's own (engine/internal/FormatExpansions.h):
// the format holds them behind an opaque pointer.
//
// References between frames (same-as, inverted copy) and fields (copy-of, inverted copy) are
// followed one level only, and a reference to a missing node counts as none, so damaged formats
// never loop.

#include "engine/FormatNode.h"
#include "engine/IrTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ir::engine {

struct FormatExpansions;

class ProtocolFormat {
  public:
    ProtocolFormat();
    ~ProtocolFormat();
    ProtocolFormat(const ProtocolFormat&) = delete;
    ProtocolFormat& operator=(const ProtocolFormat&) = delete;
    ProtocolFormat(ProtocolFormat&&) noexcept;
    ProtocolFormat& operator=(ProtocolFormat&&) noexcept;

    FormatNode& root() { return *root_; }
    const FormatNode& root() const { return *root_; }

    // A new node under parent (level = parent's + 1); nullptr when parent is a field.
    FormatNode* CreateNode(FormatNode& parent, std::string name);
    // Removes all frames and fields, resets the root's name and record and the analysis.
    void Clear();
    // 1 + frames + fields.
    std::int32_t NodeCount() const;
    // Nodes in tree order (root, frame, its fields, next frame, ...).
    std::vector<FormatNode*> nodesInOrder();
    std::vector<const FormatNode*> nodesInOrder() const;

    // Outline text (UTF-8): leading tabs/spaces give the level; 0 names the protocol (last wins),
    // 1 adds a frame, 2 a field of the last frame; other levels are ignored; a field line before
    // any frame line ends the parse. Lines end in CR LF (a bare LF is accepted).
    void LoadOutline(std::string_view text);
    std::string SaveOutline() const;

    // First frame with this id; nullptr when absent.
    const FormatNode* FindFrame(std::int32_t id) const;
    // Field with this id; when ids repeat, the one in the last frame holding it.
    const FormatNode* FindField(std::int32_t id) const;
    // A node of this format's tree, found by the const pointer its analysis and lookups hand out,
    // for the decoder and encoder to write current values and sums into. Throws
    // std::invalid_argument for a node of another tree.
    FormatNode& writable(const FormatNode& node);

    // Scanning symbol lists from 0 to the first blank one: false when one begins with a space.
    bool SymbolsStartWithMark() const;
    // Repeat count that makes a wave of n merged durations; -1 when none does.
    std::int32_t RepeatsForLength(std::int32_t n) const;

    // Symbols and the counts of merged durations; run once after loading.
    void Prepare();
    // Results of Prepare.
    bool startsWithMark = false;
    std::int32_t outsideCount = 0; // merged durations outside the repeat section
    std::int32_t repeatPeriod = 0; // merged durations of one repeat section
    bool hasRepeat = false;
    bool framesAfterRepeat = false;
    bool singleDurationSymbols = false;
    bool symbolLengthsDiffer = false;
    // Every symbol starts with a mark and all have one length: only the counts RepeatsForLength
    // and partialCounts accept can be read.
    bool readsByCount = false;
    bool copiesAfterRepeatOnly = false;
    // Merged counts (RepeatsForLength's) of the partial transmissions a capture may hold alone.
    Int32List partialCounts;
    DurationGroups symbols;         // index = digit value, us, multiplied
    DurationGroups alternativePair; // empty or (digit 0, digit 1) from a frame's own lists

  private:
    // The codec's expansions of this format, for engine code only.
    friend FormatExpansions& ExpansionsOf(ProtocolFormat& format) { return *format.expansions_; }
    friend const FormatExpansions& ExpansionsOf(const ProtocolFormat& format) { return *format.expansions_; }

    void resetAnalysis();

    std::unique_ptr<FormatNode> root_;
    std::unique_ptr<FormatExpansions> expansions_;
};

} // namespace ir::engine
