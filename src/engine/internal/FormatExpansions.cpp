/*
 * Keeps, per format, what recognition reuses for every capture: a stamp of the tree, the id index,
 * field lists parsed once, expansions for up to kCachedRepeats repeats with and without the frames
 * after the repeat section, the largest fixed duration, the partial transmissions and
 * DerivedFacts. cacheOf builds the stamp and index lazily, and each other part is filled on first
 * request. CheckStructureCache compares the stamp with the live tree and drops everything on any
 * difference. The format's own segments are written by ExpandSegments, HoldSegments and
 * ForgetSegments, and heldSegments lets HoldSegments skip comparing segments it already copied
 * from the same kept expansion.
 */
#include "engine/internal/FormatExpansions.h"

#include "engine/FormatQueries.h"
#include "engine/TextHelpers.h"
#include "engine/WaveHelpers.h"
#include "engine/internal/FieldQueries.h"
#include "engine/internal/FormatIdIndex.h"
#include "engine/internal/MergedCount.h"
#include "engine/internal/SequenceSegments.h"

#include <algorithm>
#include <array>
#include <limits>

namespace ir::engine {

namespace {

// Captures repeat a few times at most; longer expansions are rare and not kept.
constexpr std::int32_t kCachedRepeats = 8;

} // namespace

// What the id index and the expansions were built from: every record value they read.
struct FormatExpansions::StructureCache {
    // One per frame in tree order; fieldCount tells matches how many entries of the flat field
    // list belong to this frame.
    struct FrameStamp {
        const FormatNode* node = nullptr;
        std::int32_t id = 0;
        std::int32_t sameAsId = 0;
        std::int32_t invertedCopyId = 0;
        bool repeat = false;
        bool ownLists = false;
        std::size_t fieldCount = 0;
    };
    // Text and digitRange are kept as copies, so editing a field's text in place is detected even
    // when the node stays the same.
    struct FieldStamp {
        const FormatNode* node = nullptr;
        std::int32_t id = 0;
        std::int32_t copyOfId = 0;
        std::int32_t invertedCopyId = 0;
        bool data = false;
        std::string text;
        std::string digitRange;
    };

    // Fields from every frame go into one flat list in tree order, which matches walks with a
    // single running index.
    explicit StructureCache(const FormatNode& rootNode) : root(&rootNode) {
        for (const auto& frame : rootNode.children()) {
            const FrameRecord& fd = frame->frameData();
            frames.push_back({frame.get(), fd.id, fd.sameAsId, fd.invertedCopyId, fd.isRepeat(),
                              !IsBlankText(fd.digit0List), frame->childCount()});
            for (const auto& field : frame->children()) {
                const FieldRecord& d = field->fieldData();
                fields.push_back(
                    {field.get(), d.id, d.copyOfId, d.invertedCopyId, d.isData(), d.text, d.digitRange});
            }
        }
    }

    // Any change to the root pointer, node identity, id, reference, flag, text or child count
    // returns false. Each frame's field count is compared before its fields are walked, so k
    // cannot run past the flat list.
    bool matches(const FormatNode& rootNode) const {
        if (&rootNode != root || rootNode.childCount() != frames.size()) return false;
        std::size_t k = 0;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const FormatNode& frame = *rootNode.children()[i];
            const FrameStamp& f = frames[i];
            const FrameRecord& fd = frame.frameData();
            // ownLists holds !IsBlankText(digit0List), so the two being equal means the flag
            // flipped.
            if (&frame != f.node || fd.id != f.id || fd.sameAsId != f.sameAsId ||
                fd.invertedCopyId != f.invertedCopyId || fd.isRepeat() != f.repeat ||
                frame.childCount() != f.fieldCount || IsBlankText(fd.digit0List) == f.ownLists)
                return false;
            for (const auto& field : frame.children()) {
                const FieldStamp& s = fields[k++];
                const FieldRecord& d = field->fieldData();
                if (field.get() != s.node || d.id != s.id || d.copyOfId != s.copyOfId ||
                    d.invertedCopyId != s.invertedCopyId || d.isData() != s.data || d.text != s.text ||
                    d.digitRange != s.digitRange)
                    return false;
            }
        }
        return true;
    }

    // What a field adds to the segments, parsed once.
    struct FieldItem {
        // Data carries digitCount, Alternatives the groups from a text containing '|', and Fixed
        // the comma-separated durations.
        enum Kind : std::uint8_t { Data, Alternatives, Fixed };
        Kind kind = Fixed;
        std::int32_t digitCount = 0;
        Int32List waveformUs;
        DurationGroups alternatives;
    };
    // A frame's (or the frame it copies') fields, in the frame's position.
    struct FrameItems {
        // Set when the frame has a non-blank digit0List; data fields merge only with data from
        // frames with the same setting.
        bool own = false;
        std::vector<FieldItem> fields;
    };

    const FormatNode* root;
    std::vector<FrameStamp> frames;
    std::vector<FieldStamp> fields;
    // Built by cacheOf on first use; the remaining members are filled on first request of the
    // function that needs them.
    std::unique_ptr<FormatIdIndex> index;
    std::vector<FrameItems> items; // empty until needed
    bool partialKnown = false;
    std::vector<PartialExpansion> partial;
    bool largestFixedKnown = false;
    std::int32_t largestFixedUs = 0;
    DerivedFacts facts;
    // Slot (repeats - 1) * 2 + skipAfter.
    std::array<std::unique_ptr<SegmentExpansion>, std::size_t{2} * kCachedRepeats> expansions;
    // The kept expansion whose segments FormatExpansions::segments hold; nullptr when unknown.
    const SegmentExpansion* heldSegments = nullptr;
};

FormatExpansions::FormatExpansions() = default;
FormatExpansions::~FormatExpansions() = default;

// Clearing heldSegments makes the next HoldSegments copy again, even for the expansion it held
// before.
void FormatExpansions::ForgetSegments() {
    segments.clear();
    leader = {};
    if (cache) cache->heldSegments = nullptr;
}

void FormatExpansions::Reset() {
    cache.reset();
    segments.clear();
    leader = {};
}

// Example with frames A, R1(repeat), B, R2(repeat), C and repeats 2: A, R1, R2, R1 and R2 flagged
// as repeat copies, then B and C flagged after-repeat; R2's own position is skipped. With
// skipAfter the sequence ends after the second R2.
FrameSequence BuildFrameSequence(const ProtocolFormat& format, std::int32_t repeats, bool skipAfter) {
    const FormatNode& root = format.root();
    // Zero or negative still sends one round of the repeat frames.
    repeats = std::max(repeats, 1);
    std::vector<const FormatNode*> repeatFrames;
    for (const auto& frame : root.children())
        if (frame->frameData().isRepeat()) repeatFrames.push_back(frame.get());

    FrameSequence sequence;
    bool repeatSeen = false;
    for (const auto& frame : root.children()) {
        if (frame->frameData().isRepeat()) {
            if (repeatSeen) continue;
            repeatSeen = true;
            for (std::int32_t r = 0; r < repeats; ++r)
                for (const FormatNode* rf : repeatFrames)
                    sequence.push_back({rf, r > 0, false});
        } else {
            if (repeatSeen && skipAfter) continue;
            sequence.push_back({frame.get(), false, repeatSeen});
        }
    }
    return sequence;
}

// Builds uncached and copies the result into the format's segments before moving it to the caller.
void ExpandSegments(ProtocolFormat& format, std::int32_t repeats, FrameSequence& sequence,
                    ExpandedSegments& segmentsOut, bool skipAfter) {
    sequence = BuildFrameSequence(format, repeats, skipAfter);
    ExpandedSegments out = ExpandSequenceSegments(format.root(), sequence);
    FormatExpansions& kept = ExpansionsOf(format);
    kept.segments = out;
    // The stored segments now come from no kept expansion, so HoldSegments must not skip its next
    // copy.
    if (kept.cache) kept.cache->heldSegments = nullptr;
    segmentsOut = std::move(out);
}

void HoldSegments(ProtocolFormat& format, const SegmentExpansion& expansion) {
    // Recognition binds the same formats for every capture: the segments of a kept expansion are
    // compared once, until something else writes the segments or the cache is dropped with the tree.
    FormatExpansions& held = ExpansionsOf(format);
    const std::unique_ptr<FormatExpansions::StructureCache>& cache = held.cache;
    // Returns early because only these functions write the segments and a kept expansion does not
    // change until the cache is dropped.
    if (cache && cache->heldSegments == &expansion) return;
    // The comparison avoids reallocating when a different expansion has the same segments.
    if (held.segments != expansion.segments) held.segments = expansion.segments;
    if (!cache) return;
    const auto& kept = cache->expansions;
    // Only a slot of the cache is remembered; an expansion outside the slots, such as a buffer
    // CachedExpand refills, could hold other segments at the same address later.
    const bool isKept =
        std::any_of(kept.begin(), kept.end(), [&](const auto& slot) { return slot.get() == &expansion; });
    cache->heldSegments = isKept ? &expansion : nullptr;
}

void CheckStructureCache(ProtocolFormat& format) {
    std::unique_ptr<FormatExpansions::StructureCache>& cache = ExpansionsOf(format).cache;
    // Dropping the whole cache also discards the facts, partial expansions and largest duration,
    // which are rebuilt from the current tree on next use.
    if (cache && !cache->matches(format.root())) cache.reset();
}

namespace {

// The cache of the format, made when missing.
FormatExpansions::StructureCache& cacheOf(ProtocolFormat& format) {
    // No comparison happens here: callers run CheckStructureCache first, or a stale cache is used
    // as is.
    std::unique_ptr<FormatExpansions::StructureCache>& cache = ExpansionsOf(format).cache;
    if (!cache) cache = std::make_unique<FormatExpansions::StructureCache>(format.root());
    if (!cache->index) cache->index = std::make_unique<FormatIdIndex>(format.root());
    return *cache;
}

} // namespace

const FormatIdIndex& CachedIdIndex(ProtocolFormat& format) {
    return *cacheOf(format).index;
}

void CachedExpand(ProtocolFormat& format, std::int32_t repeats, bool skipAfter, SegmentExpansion& out) {
    using StructureCache = FormatExpansions::StructureCache;
    StructureCache& cache = cacheOf(format);
    const FormatIdIndex& index = *cache.index;
    std::vector<StructureCache::FrameItems>& items = cache.items;
    const auto& frames = format.root().children();
    // Items are empty in a new cache, so the first call parses every field and later calls reuse
    // them until the cache is dropped.
    if (items.size() != frames.size()) {
        items.assign(frames.size(), {});
        for (std::size_t i = 0; i < frames.size(); ++i) {
            items[i].own = !IsBlankText(frames[i]->frameData().digit0List);
            // The fields come from the frame that ResolveFrame returns, possibly a copied frame,
            // while own is taken from this frame.
            for (const auto& node : ResolveFrame(index, *frames[i]).fieldsOf->children()) {
                const ResolvedField field = ResolveField(index, *node);
                StructureCache::FieldItem item;
                const std::string& text = field.data().text;
                if (field.data().isData()) {
                    item.kind = StructureCache::FieldItem::Data;
                    item.digitCount = field.digitCount;
                } else if (text.find('|') != std::string::npos) {
                    item.kind = StructureCache::FieldItem::Alternatives;
                    item.alternatives = FixedFieldAlternatives(text);
                } else {
                    item.waveformUs = StrToIntList(text, ',');
                }
                items[i].fields.push_back(std::move(item));
            }
        }
    }

    // The same frame sequence, segments and merging as ExpandSegments, reusing out's storage.
    FrameSequence& sequence = out.sequence;
    ExpandedSegments& segs = out.segments;
    sequence.clear();
    // Segments beyond used hold storage from an earlier expansion; each is reset when reused and
    // the rest are cut off at the end.
    std::size_t used = 0;
    // Every member is reset so nothing from the previous contents of out survives.
    const auto newSegment = [&]() -> ExpandedSegment& {
        if (used == segs.size()) segs.emplace_back();
        ExpandedSegment& segment = segs[used++];
        segment.data = false;
        segment.digitCount = 0;
        segment.waveformUs.clear();
        segment.alternatives.clear();
        segment.afterRepeat = false;
        segment.ownSymbols = false;
        return segment;
    };
    const auto addFrame = [&](std::size_t i, bool repeatCopy, bool afterRepeat) {
        sequence.push_back({frames[i].get(), repeatCopy, afterRepeat});
        const bool own = items[i].own;
        for (const StructureCache::FieldItem& field : items[i].fields) {
            ExpandedSegment* last = used == 0 ? nullptr : &segs[used - 1];
            if (field.kind == StructureCache::FieldItem::Data) {
                // Consecutive data fields with the same own setting share one segment while the
                // sum fits in int16: 8 and 8 digits give one 16-digit segment, 32760 and 10 start
                // a new one. A merged segment keeps the afterRepeat of its first field.
                if (last != nullptr && last->data && last->ownSymbols == own &&
                    last->digitCount + field.digitCount <= std::numeric_limits<std::int16_t>::max()) {
                    last->digitCount = static_cast<std::int16_t>(last->digitCount + field.digitCount);
                } else {
                    ExpandedSegment& segment = newSegment();
                    segment.data = true;
                    segment.digitCount = static_cast<std::int16_t>(field.digitCount);
                    segment.afterRepeat = afterRepeat;
                    segment.ownSymbols = own;
                }
            } else if (field.kind == StructureCache::FieldItem::Alternatives) {
                // The first group is the segment's starting waveform.
                ExpandedSegment& segment = newSegment();
                segment.alternatives = field.alternatives;
                if (!segment.alternatives.empty()) segment.waveformUs = segment.alternatives.front();
                segment.afterRepeat = afterRepeat;
            } else if (last != nullptr && !last->data) {
                last->waveformUs.insert(last->waveformUs.end(), field.waveformUs.begin(),
                                        field.waveformUs.end());
            } else {
                ExpandedSegment& segment = newSegment();
                segment.waveformUs = field.waveformUs;
                segment.afterRepeat = afterRepeat;
                segment.ownSymbols = own;
            }
        }
    };

    // Same order as BuildFrameSequence; the inner loop can start at i because no repeat frame
    // comes before the first one.
    repeats = std::max(repeats, 1);
    bool repeatSeen = false;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (frames[i]->frameData().isRepeat()) {
            if (repeatSeen) continue;
            repeatSeen = true;
            for (std::int32_t r = 0; r < repeats; ++r)
                for (std::size_t k = i; k < frames.size(); ++k)
                    if (frames[k]->frameData().isRepeat()) addFrame(k, r > 0, false);
        } else {
            if (repeatSeen && skipAfter) continue;
            addFrame(i, false, repeatSeen);
        }
    }
    // Drops leftover segments from an earlier, longer expansion in out.
    segs.resize(used);
    // MergeSameSignInPlace runs only after every field is appended, so durations from neighbouring
    // fields are merged too.
    for (ExpandedSegment& segment : segs)
        if (!segment.data) MergeSameSignInPlace(segment.waveformUs);
}

// Computed once per cache and recomputed after CheckStructureCache drops it.
std::int32_t CachedLargestFixedDuration(ProtocolFormat& format) {
    FormatExpansions::StructureCache& cache = cacheOf(format);
    if (!cache.largestFixedKnown) {
        cache.largestFixedUs = LargestFixedDuration(format.root());
        cache.largestFixedKnown = true;
    }
    return cache.largestFixedUs;
}

// Returned by reference so callers fill each fact once; a structure change resets them to unknown.
DerivedFacts& CachedFacts(ProtocolFormat& format) {
    return cacheOf(format).facts;
}

// Built once; mergedCount uses the protocol's first symbol list parsed from its comma-separated
// text.
const std::vector<PartialExpansion>& CachedPartialExpansions(ProtocolFormat& format) {
    FormatExpansions::StructureCache& cache = cacheOf(format);
    if (!cache.partialKnown) {
        cache.partialKnown = true;
        const FormatNode& root = format.root();
        const Int32List symbol0 = StrToIntList(root.protocol().symbolLists[0], ',');
        for (FrameSequence& sequence : PartialTransmissions(root)) {
            PartialExpansion& partial = cache.partial.emplace_back();
            partial.mergedCount = MergedCountOf(*cache.index, sequence, symbol0);
            partial.expansion.segments = ExpandSequenceSegments(root, sequence);
            partial.expansion.sequence = std::move(sequence);
        }
    }
    return cache.partial;
}

// Slot example: repeats 3 with skipAfter gives (3 - 1) * 2 + 1 = 5; repeats 8 without it gives 14,
// the last even slot. Repeats 9 returns nullptr.
const SegmentExpansion* CachedExpansion(ProtocolFormat& format, std::int32_t repeats, bool skipAfter) {
    repeats = std::max(repeats, 1); // as BuildFrameSequence counts them
    if (repeats > kCachedRepeats) return nullptr;
    std::unique_ptr<SegmentExpansion>& slot =
        cacheOf(format).expansions[static_cast<std::size_t>(repeats - 1) * 2 + (skipAfter ? 1 : 0)];
    // A kept expansion is built once and stays at one address until the cache is dropped, which
    // HoldSegments relies on.
    if (!slot) {
        auto expansion = std::make_unique<SegmentExpansion>();
        CachedExpand(format, repeats, skipAfter, *expansion);
        slot = std::move(expansion);
    }
    return slot.get();
}

} // namespace ir::engine
