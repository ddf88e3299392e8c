#include "engine/internal/LeaderFilter.h"

#include "engine/TextHelpers.h"
#include "engine/internal/CodecState.h"
#include "engine/internal/FormatExpansions.h"

#include <algorithm>

namespace ir::engine {

namespace {

// As the codec's leading mark: symbols that all start with a mark, the others with one this
// short, make symbol 0's mark a leading mark, and then the matchers take any fixed mark.
constexpr std::int32_t kShortLeadingMarkUs = 60;

bool anyFixedMarkPasses(const DurationGroups& symbols) {
    if (std::any_of(symbols.begin(), symbols.end(),
                    [](const Int32List& s) { return !s.empty() && s[0] < 0; }))
        return false;
    for (std::size_t i = 1; i < symbols.size(); ++i)
        if (!symbols[i].empty() && symbols[i].front() > kShortLeadingMarkUs) return false;
    return true;
}

bool stillHolds(const LeaderFacts& facts, const FormatNode* frame, const FormatNode* field) {
    if (!facts.known || facts.frame != frame || facts.field != field) return false;
    if (frame == nullptr || field == nullptr) return true;
    const FrameRecord& fr = frame->frameData();
    const FieldRecord& fd = field->fieldData();
    return fr.sameAsId == facts.frameSameAsId && fr.invertedCopyId == facts.frameInvertedId &&
           fd.copyOfId == facts.fieldCopyOfId && fd.invertedCopyId == facts.fieldInvertedId &&
           fd.dataFlag == facts.dataFlag && fd.text == facts.text;
}

// Every transmission starts with the first frame, and its segments with the first field's
// durations when that field is fixed and sends itself: a mark and then a space make the first
// segment's first duration that mark whatever follows it. Anything else is left to the decoder.
std::int32_t leaderMarkOf(const ProtocolFormat& format, const FormatNode* frame, const FormatNode* field) {
    if (frame == nullptr || field == nullptr || anyFixedMarkPasses(format.symbols)) return 0;
    const FrameRecord& fr = frame->frameData();
    const FieldRecord& fd = field->fieldData();
    if (fr.sameAsId != kNoReference || fr.invertedCopyId != kNoReference) return 0;
    if (fd.isData() || fd.copyOfId != kNoReference || fd.invertedCopyId != kNoReference) return 0;
    if (fd.text.find('|') != std::string::npos) return 0;
    const Int32List list = StrToIntList(fd.text, ',');
    if (list.size() < 2 || list[0] <= 0 || list[0] == kOpenLength || list[1] >= 0) return 0;
    return list[0];
}

} // namespace

bool LeaderRulesOut(ProtocolFormat& format, const Int32List& waveUs, const CodecState& tolerances) {
    if (waveUs.empty()) return false;
    LeaderFacts& facts = ExpansionsOf(format).leader;
    // Without a mark nothing is ruled out, and a tree edited since changes no answer but this
    // one: the mark is looked for again when a new Prepare drops the facts.
    if (facts.known && facts.markUs == 0) return false;
    if (format.symbols.empty()) return false;
    const auto& frames = format.root().children();
    const FormatNode* frame = frames.empty() ? nullptr : frames.front().get();
    const FormatNode* field =
        frame == nullptr || frame->childCount() == 0 ? nullptr : frame->children().front().get();
    if (!stillHolds(facts, frame, field)) {
        facts = LeaderFacts{};
        facts.known = true;
        facts.frame = frame;
        facts.field = field;
        if (frame != nullptr && field != nullptr) {
            facts.frameSameAsId = frame->frameData().sameAsId;
            facts.frameInvertedId = frame->frameData().invertedCopyId;
            const FieldRecord& fd = field->fieldData();
            facts.fieldCopyOfId = fd.copyOfId;
            facts.fieldInvertedId = fd.invertedCopyId;
            facts.dataFlag = fd.dataFlag;
            facts.text = fd.text;
        }
        facts.markUs = leaderMarkOf(format, frame, field);
    }
    if (facts.markUs == 0) return false;
    // The matchers test a fixed duration at the short or the long tolerance; a leader mark is
    // never merged with what follows it, which is a space.
    const std::int32_t first = waveUs.front();
    return !tolerances.ShortMatch(first, facts.markUs) && !tolerances.LongMatch(first, facts.markUs);
}

} // namespace ir::engine
