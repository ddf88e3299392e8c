#include "engine/ProtocolFormat.h"

#include "engine/TextHelpers.h"
#include "engine/WaveHelpers.h"
#include "engine/internal/FieldQueries.h"
#include "engine/internal/SequenceSegments.h"

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>
#include <unordered_map>

namespace ir::engine {

namespace {

// Counts the entries of a wave as it would be after adjacent durations of one sign are merged,
// without building it. Repeated lists are counted arithmetically, so the cost does not grow with
// digit counts.
class MergedCounter {
  public:
    std::int64_t count() const { return count_; }

    void add(const Int32List& wave) {
        for (const std::int32_t d : wave) {
            if (d == 0) continue;
            const int sign = d > 0 ? 1 : -1;
            if (sign != lastSign_) {
                ++count_;
                lastSign_ = sign;
            }
        }
    }

    void addRepeated(const Int32List& wave, std::int64_t times) {
        if (times <= 0) return;
        add(wave);
        if (times == 1) return;
        // Each further copy adds the list's runs, less one where its first run meets its last.
        int firstSign = 0;
        int lastSign = 0;
        std::int64_t runs = 0;
        for (const std::int32_t d : wave) {
            if (d == 0) continue;
            const int sign = d > 0 ? 1 : -1;
            if (firstSign == 0) firstSign = sign;
            if (sign != lastSign) ++runs;
            lastSign = sign;
        }
        if (runs == 0) return;
        const std::int64_t perCopy = runs - (firstSign == lastSign ? 1 : 0);
        count_ += perCopy * (times - 1);
    }

  private:
    std::int64_t count_ = 0;
    int lastSign_ = 0;
};

std::int32_t saturate(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -kOpenLength, kOpenLength));
}

// Captures repeat a few times at most; longer expansions are rare and not kept.
constexpr std::int32_t kCachedRepeats = 8;

// MergeSameSign in place: a merged wave is never longer than the wave it comes from.
void mergeSameSignInPlace(Int32List& wave) {
    if (wave.empty()) return;
    std::size_t n = 0;
    std::int64_t sum = wave.front();
    bool markRun = wave.front() > 0;
    for (std::size_t i = 1; i < wave.size(); ++i) {
        const std::int32_t duration = wave[i];
        if (duration == 0) {
            wave[n++] = saturate(sum);
            sum = 0;
            markRun = !markRun;
        } else if ((duration > 0) == markRun) {
            sum += duration;
        } else {
            wave[n++] = saturate(sum);
            sum = duration;
            markRun = duration > 0;
        }
    }
    wave[n++] = saturate(sum);
    wave.resize(n);
}

// A field as the counting sees it: data digits, or a fixed waveform.
struct CountedField {
    bool data = false;
    std::int32_t digitCount = 0;
    Int32List fixedWave;
};

CountedField CountedFieldOf(const ResolvedField& field) {
    CountedField counted;
    counted.data = field.data().isData();
    counted.digitCount = field.digitCount;
    if (!counted.data) counted.fixedWave = FixedFieldWaveform(field.data().text);
    return counted;
}

// One frame's fields counted as Prepare counts them: a fixed field is its waveform, a data field
// its digits in symbol-0 durations, except that the frame's last digit is its own digit-0 list
// when it has one. fieldAt(k) gives the k-th field as a CountedField.
template <typename FieldAt>
void CountFrameFields(MergedCounter& counter, std::size_t fieldCount, const FieldAt& fieldAt,
                      const FrameRecord& fd, const Int32List& own0, const Int32List& symbol0) {
    for (std::size_t k = 0; k < fieldCount; ++k) {
        const CountedField& field = fieldAt(k);
        if (!field.data) {
            counter.add(field.fixedWave);
            continue;
        }
        const bool lastDigitOwn = k + 1 == fieldCount && fd.lastDigitWithSymbols == 0 && !own0.empty();
        if (lastDigitOwn && field.digitCount > 0) {
            counter.addRepeated(symbol0, field.digitCount - 1);
            counter.add(own0);
        } else {
            counter.addRepeated(symbol0, field.digitCount);
        }
    }
}

// Durations of the merged encoding of a frame sequence with its final gap, counted as Prepare
// counts a transmission.
std::int64_t MergedCountOf(const FormatIdIndex& index, const FrameSequence& sequence,
                           const Int32List& symbol0) {
    MergedCounter counter;
    for (const FrameSequenceItem& item : sequence) {
        const FrameRecord& fd = item.frame->frameData();
        const Int32List own0 = StrToIntList(fd.digit0List, ',');
        const auto& fields = ResolveFrame(index, *item.frame).fieldsOf->children();
        CountFrameFields(
            counter, fields.size(),
            [&](std::size_t k) { return CountedFieldOf(ResolveField(index, *fields[k])); }, fd, own0,
            symbol0);
    }
    return counter.count();
}

} // namespace

// What the id index and the expansions were built from: every record value they read.
struct ProtocolFormat::StructureCache {
    struct FrameStamp {
        const FormatNode* node = nullptr;
        std::int32_t id = 0;
        std::int32_t sameAsId = 0;
        std::int32_t invertedCopyId = 0;
        bool repeat = false;
        bool ownLists = false;
        std::size_t fieldCount = 0;
    };
    struct FieldStamp {
        const FormatNode* node = nullptr;
        std::int32_t id = 0;
        std::int32_t copyOfId = 0;
        std::int32_t invertedCopyId = 0;
        bool data = false;
        std::string text;
        std::string digitRange;
    };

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

    bool matches(const FormatNode& rootNode) const {
        if (&rootNode != root || rootNode.childCount() != frames.size()) return false;
        std::size_t k = 0;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const FormatNode& frame = *rootNode.children()[i];
            const FrameStamp& f = frames[i];
            const FrameRecord& fd = frame.frameData();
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
        enum Kind : std::uint8_t { Data, Alternatives, Fixed };
        Kind kind = Fixed;
        std::int32_t digitCount = 0;
        Int32List waveformUs;
        DurationGroups alternatives;
    };
    // A frame's (or the frame it copies') fields, in the frame's position.
    struct FrameItems {
        bool own = false;
        std::vector<FieldItem> fields;
    };

    const FormatNode* root;
    std::vector<FrameStamp> frames;
    std::vector<FieldStamp> fields;
    std::unique_ptr<FormatIdIndex> index;
    std::vector<FrameItems> items; // empty until needed
    bool partialKnown = false;
    std::vector<ProtocolFormat::PartialExpansion> partial;
    bool largestFixedKnown = false;
    std::int32_t largestFixedUs = 0;
    // Slot (repeats - 1) * 2 + skipAfter.
    std::array<std::unique_ptr<SegmentExpansion>, std::size_t{2} * kCachedRepeats> expansions;
    // The kept expansion whose segments the format's `segments` hold; nullptr when unknown.
    const SegmentExpansion* heldSegments = nullptr;
};

ProtocolFormat::ProtocolFormat()
    : root_(std::make_unique<FormatNode>(nullptr, FormatNode::Root, std::string())) {}

ProtocolFormat::~ProtocolFormat() = default;
ProtocolFormat::ProtocolFormat(ProtocolFormat&&) noexcept = default;
ProtocolFormat& ProtocolFormat::operator=(ProtocolFormat&&) noexcept = default;

FormatNode* ProtocolFormat::CreateNode(FormatNode& parent, std::string name) {
    return parent.appendChild(std::move(name));
}

void ProtocolFormat::Clear() {
    root_ = std::make_unique<FormatNode>(nullptr, FormatNode::Root, std::string());
    cache_.reset();
    resetAnalysis();
}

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
    segments.clear();
    if (cache_) cache_->heldSegments = nullptr;
}

std::int32_t ProtocolFormat::NodeCount() const {
    std::size_t n = 1;
    for (const auto& frame : root_->children())
        n += 1 + frame->childCount();
    return static_cast<std::int32_t>(n);
}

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
        const std::size_t newline = text.find('\n', pos);
        std::string_view line =
            text.substr(pos, newline == std::string_view::npos ? text.npos : newline - pos);
        pos = newline == std::string_view::npos ? text.size() : newline + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::size_t level = std::min(line.find_first_not_of(" \t"), line.size());
        std::string name(line.substr(level));
        if (level == 0) {
            root_->setName(std::move(name));
        } else if (level == 1) {
            frame = root_->appendChild(std::move(name));
        } else if (level == 2) {
            if (frame == nullptr) return;
            frame->appendChild(std::move(name));
        }
    }
}

std::string ProtocolFormat::SaveOutline() const {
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
    if (top != root_.get()) throw std::invalid_argument("node of another format");
    FormatNode* parent = node.parent();
    if (parent == nullptr) return *root_;
    // Children are held by writable pointers: the one that is this node.
    for (const auto& child : parent->children())
        if (child.get() == &node) return *child;
    throw std::invalid_argument("node not held by its parent");
}

const FormatNode* ProtocolFormat::FindField(std::int32_t id) const {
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
        if (IsBlankText(list)) break;
        const Int32List wave = StrToIntList(list, ',');
        if (!wave.empty() && wave.front() < 0) return false;
    }
    return true;
}

std::int32_t ProtocolFormat::RepeatsForLength(std::int32_t n) const {
    if (!hasRepeat) return n == outsideCount ? 1 : -1;
    const std::int64_t rest = static_cast<std::int64_t>(n) - outsideCount;
    if (repeatPeriod <= 0 || rest < 0 || rest % repeatPeriod != 0) return -1;
    return static_cast<std::int32_t>(rest / repeatPeriod);
}

void ProtocolFormat::Prepare() {
    const ProtocolRecord& protocol = root_->protocol();
    if (NodeCount() < 3 || IsBlankText(protocol.symbolLists[0])) return;

    // Symbols; a blank list past the first four ends the set.
    symbols.assign(kSymbolListCount, {});
    std::size_t used = 0;
    for (std::size_t i = 0; i < kSymbolListCount; ++i) {
        if (IsBlankText(protocol.symbolLists[i])) {
            if (i > 3) break;
            continue;
        }
        symbols[i] = StrToIntList(protocol.symbolLists[i], ',');
        used = i + 1;
    }
    symbols.resize(used);

    singleDurationSymbols = std::none_of(symbols.begin(), symbols.end(),
                                         [](const Int32List& s) { return !s.empty() && s.size() != 1; });
    if (protocol.multiplier > 1) {
        for (Int32List& s : symbols)
            for (std::int32_t& d : s)
                d = saturate(static_cast<std::int64_t>(d) * protocol.multiplier);
    }
    startsWithMark = SymbolsStartWithMark();
    symbolLengthsDiffer = false;
    if (startsWithMark) {
        std::size_t length = 0;
        for (const Int32List& s : symbols) {
            if (s.empty()) continue;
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
    segments.clear();
    if (cache_) cache_->heldSegments = nullptr;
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
        if (!IsBlankText(fd.digit0List)) {
            Int32List own1 = StrToIntList(fd.digit1List, ',');
            if (own0.empty() || own1.empty())
                alternativePair.clear();
            else
                alternativePair = {own0, std::move(own1)};
        }
        if (fd.isRepeat() && firstRepeat < 0) firstRepeat = counter.count() + 1;
        if (firstRepeat >= 0 && !fd.isRepeat() && afterRepeat < 0) afterRepeat = counter.count();

        const ResolvedFrame source = ResolveFrame(index, *frame);
        if (!source.isCopy && afterRepeat >= 0) copiesAfterRepeatOnly = false;

        const auto& fields = source.fieldsOf->children();
        CountFrameFields(
            counter, fields.size(),
            [&](std::size_t k) -> const CountedField& { return countedField(*fields[k]); }, fd, own0,
            symbol0);
    }

    const std::int64_t count = counter.count();
    hasRepeat = firstRepeat >= 0;
    framesAfterRepeat = hasRepeat && afterRepeat >= 0;
    if (hasRepeat && afterRepeat < 0) afterRepeat = count;
    if (count != 0) {
        if (hasRepeat) {
            repeatPeriod = saturate(afterRepeat - firstRepeat + 1);
            outsideCount = saturate(count + firstRepeat - afterRepeat - 1);
        } else {
            outsideCount = saturate(count);
            repeatPeriod = 0;
        }
    }
    partialCounts.clear();
    for (const FrameSequence& sequence : PartialTransmissions(*root_))
        partialCounts.push_back(saturate(MergedCountOf(index, sequence, symbol0)));
}

FrameSequence ProtocolFormat::BuildFrameSequence(std::int32_t repeats, bool skipAfter) const {
    repeats = std::max(repeats, 1);
    std::vector<const FormatNode*> repeatFrames;
    for (const auto& frame : root_->children())
        if (frame->frameData().isRepeat()) repeatFrames.push_back(frame.get());

    FrameSequence sequence;
    bool repeatSeen = false;
    for (const auto& frame : root_->children()) {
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

void ProtocolFormat::ExpandSegments(std::int32_t repeats, FrameSequence& sequence,
                                    ExpandedSegments& segmentsOut, bool skipAfter) {
    sequence = BuildFrameSequence(repeats, skipAfter);
    ExpandedSegments out = ExpandSequenceSegments(*root_, sequence);
    segments = out;
    if (cache_) cache_->heldSegments = nullptr;
    segmentsOut = std::move(out);
}

void ProtocolFormat::HoldSegments(const SegmentExpansion& expansion) {
    // Recognition binds the same formats for every capture: the segments of a kept expansion are
    // compared once, until something else writes `segments` or the cache is dropped with the tree.
    if (cache_ && cache_->heldSegments == &expansion) return;
    if (segments != expansion.segments) segments = expansion.segments;
    if (!cache_) return;
    const auto& kept = cache_->expansions;
    const bool isKept =
        std::any_of(kept.begin(), kept.end(), [&](const auto& slot) { return slot.get() == &expansion; });
    cache_->heldSegments = isKept ? &expansion : nullptr;
}

void ProtocolFormat::CheckStructureCache() {
    if (cache_ && !cache_->matches(*root_)) cache_.reset();
}

const FormatIdIndex& ProtocolFormat::CachedIdIndex() {
    if (!cache_) cache_ = std::make_unique<StructureCache>(*root_);
    if (!cache_->index) cache_->index = std::make_unique<FormatIdIndex>(*root_);
    return *cache_->index;
}

void ProtocolFormat::CachedExpand(std::int32_t repeats, bool skipAfter, SegmentExpansion& out) {
    const FormatIdIndex& index = CachedIdIndex();
    std::vector<StructureCache::FrameItems>& items = cache_->items;
    const auto& frames = root_->children();
    if (items.size() != frames.size()) {
        items.assign(frames.size(), {});
        for (std::size_t i = 0; i < frames.size(); ++i) {
            items[i].own = !IsBlankText(frames[i]->frameData().digit0List);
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
    std::size_t used = 0;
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
    segs.resize(used);
    for (ExpandedSegment& segment : segs)
        if (!segment.data) mergeSameSignInPlace(segment.waveformUs);
}

std::int32_t ProtocolFormat::CachedLargestFixedDuration() {
    CachedIdIndex();
    if (!cache_->largestFixedKnown) {
        cache_->largestFixedUs = LargestFixedDuration(*root_);
        cache_->largestFixedKnown = true;
    }
    return cache_->largestFixedUs;
}

const std::vector<ProtocolFormat::PartialExpansion>& ProtocolFormat::CachedPartialExpansions() {
    const FormatIdIndex& index = CachedIdIndex();
    if (!cache_->partialKnown) {
        cache_->partialKnown = true;
        const Int32List symbol0 = StrToIntList(root_->protocol().symbolLists[0], ',');
        for (FrameSequence& sequence : PartialTransmissions(*root_)) {
            PartialExpansion& partial = cache_->partial.emplace_back();
            partial.mergedCount = MergedCountOf(index, sequence, symbol0);
            partial.expansion.segments = ExpandSequenceSegments(*root_, sequence);
            partial.expansion.sequence = std::move(sequence);
        }
    }
    return cache_->partial;
}

const SegmentExpansion* ProtocolFormat::CachedExpansion(std::int32_t repeats, bool skipAfter) {
    repeats = std::max(repeats, 1); // as BuildFrameSequence counts them
    if (repeats > kCachedRepeats) return nullptr;
    CachedIdIndex();
    std::unique_ptr<SegmentExpansion>& slot =
        cache_->expansions[static_cast<std::size_t>(repeats - 1) * 2 + (skipAfter ? 1 : 0)];
    if (!slot) {
        auto expansion = std::make_unique<SegmentExpansion>();
        CachedExpand(repeats, skipAfter, *expansion);
        slot = std::move(expansion);
    }
    return slot.get();
}

} // namespace ir::engine
