#include "engine/internal/DecodeQuality.h"

#include "engine/ProtocolFormat.h"
#include "engine/internal/FieldQueries.h"
#include "engine/internal/FormatExpansions.h"
#include "engine/internal/FormatIdIndex.h"

#include <algorithm>
#include <cstdlib>

namespace ir::engine {

namespace {

// A receiver stretches a mark by 100-200 us and jitter adds a few percent: a duration short by
// more than this and by more than kFarShare of itself was shortened by more than the receiver
// (learners cut leaders short as well, so this alone does not refuse a reading).
constexpr std::int64_t kFarUs = 400;
constexpr double kFarShare = 0.45;
// A symbol read off by more than this (or kScoreShare of the format's longest symbol duration)
// was read at a tolerance that let another timing pass.
constexpr std::int64_t kScoreUs = 450;
constexpr double kScoreShare = 0.12;
// A digit this share of a step off its symbol may be its neighbour.
constexpr double kDoubtfulStepShare = 0.4;

// Durations to lay side by side: the capture ends with its last mark, the encoding with the gap.
bool comparable(const Int32List& waveUs, const Int32List& encodedUs) {
    return !waveUs.empty() && (encodedUs.size() == waveUs.size() || encodedUs.size() == waveUs.size() + 1);
}

} // namespace

std::int32_t CheckedDigitCount(ProtocolFormat& format) {
    std::int32_t& known = CachedFacts(format).checkedDigits;
    if (known >= 0) return known;
    const FormatIdIndex& index = CachedIdIndex(format);
    std::int32_t checked = 0;
    // The frames before the repeat section are what every reading holds, even a single frame; a
    // format of repeat frames alone is counted over its repeat section.
    const auto& frames = format.root().children();
    const bool leadingFrames = !frames.empty() && !frames.front()->frameData().isRepeat();
    for (const auto& frame : frames) {
        if (leadingFrames == frame->frameData().isRepeat()) {
            if (leadingFrames) break;
            continue;
        }
        const ResolvedFrame source = ResolveFrame(index, *frame);
        for (const auto& node : source.fieldsOf->children()) {
            const ResolvedField field = ResolveField(index, *node);
            const FieldRecord& data = field.data();
            if (!data.isData()) continue;
            // A digit of a fixed value checks little: many codes send one by chance.
            if (source.isCopy || field.copy != nullptr || data.type == kFieldTypeComputed)
                checked += field.digitCount;
        }
    }
    known = checked;
    return checked;
}

std::int32_t EncodingDeviationUs(const Int32List& waveUs, const Int32List& encodedUs) {
    if (!comparable(waveUs, encodedUs)) return -1;
    std::int64_t worst = 0;
    for (std::size_t i = 0; i < waveUs.size(); ++i) {
        const std::int64_t e = encodedUs[i];
        if (e <= -kFrameGapUs || i + 1 == waveUs.size()) continue;
        worst = std::max<std::int64_t>(worst, std::llabs(e - waveUs[i]));
    }
    return static_cast<std::int32_t>(std::min<std::int64_t>(worst, 0x7FFFFFFF));
}

Int32List FarShortPositions(const Int32List& waveUs, const Int32List& encodedUs) {
    Int32List far;
    // The first frame lies side by side with its encoding whatever follows it; the last measured
    // duration may hold the rest of a cut transmission.
    const std::size_t n = std::min(encodedUs.size(), waveUs.empty() ? 0 : waveUs.size() - 1);
    for (std::size_t i = 0; i < n; ++i) {
        const std::int64_t e = encodedUs[i];
        if (e <= -kFrameGapUs || (e > 0) != (waveUs[i] > 0)) break;
        const std::int64_t off = std::llabs(e) - std::llabs(waveUs[i]);
        if (off > kFarUs && static_cast<double>(off) > kFarShare * static_cast<double>(std::llabs(e)))
            far.push_back(static_cast<std::int32_t>(i));
    }
    return far;
}

Int32List LeaderDurations(const ProtocolFormat& format) {
    Int32List leader;
    const FormatNode* frame = format.root().GetChild(0);
    const FormatNode* field = frame != nullptr ? frame->GetChild(0) : nullptr;
    if (field == nullptr || field->fieldData().isData()) return leader;
    for (const std::int32_t d : FixedFieldWaveform(field->fieldData().text))
        if (std::llabs(static_cast<std::int64_t>(d)) != kOpenLength) leader.push_back(d);
    return leader;
}

bool PeriodGapCutShort(ProtocolFormat& format, const DurationGroups& symbols, const Int32List& waveUs,
                       const Int32List& encodedUs, double tolerance) {
    if (!comparable(waveUs, encodedUs)) return false;
    std::int64_t longestSymbol = 0;
    std::int64_t longestSpace = 0;
    for (const Int32List& symbol : symbols) {
        std::int64_t sum = 0;
        for (const std::int32_t d : symbol) {
            sum += std::llabs(static_cast<std::int64_t>(d));
            if (d < 0) longestSpace = std::max<std::int64_t>(longestSpace, -std::int64_t{d});
        }
        longestSymbol = std::max(longestSymbol, sum);
    }
    // A gap no longer than a digit's space is a digit's space: the frames read are one frame of
    // another code (RECS80's digits read as two Jerrold frames).
    for (std::size_t i = 0; i + 1 < waveUs.size(); ++i)
        if (encodedUs[i] <= -kFrameGapUs && -std::int64_t{encodedUs[i]} > longestSpace && waveUs[i] < 0 &&
            -std::int64_t{waveUs[i]} <= longestSpace)
            return true;
    const FormatIdIndex& index = CachedIdIndex(format);
    std::int64_t shortestLeadOut = 0;
    for (const auto& frame : format.root().children()) {
        const std::int64_t period = frame->frameData().periodUs;
        if (period <= 0) continue;
        std::int64_t longestFrame = 0;
        for (const auto& node : ResolveFrame(index, *frame).fieldsOf->children()) {
            const ResolvedField field = ResolveField(index, *node);
            if (field.data().isData()) {
                longestFrame += std::int64_t{field.digitCount} * longestSymbol;
                continue;
            }
            std::int64_t longestAlternative = 0;
            for (const Int32List& alternative : FixedFieldAlternatives(field.data().text)) {
                std::int64_t sum = 0;
                for (const std::int32_t d : alternative) {
                    const std::int64_t magnitude = std::llabs(static_cast<std::int64_t>(d));
                    if (magnitude != kOpenLength) sum += magnitude;
                }
                longestAlternative = std::max(longestAlternative, sum);
            }
            longestFrame += longestAlternative;
        }
        // A frame that can outlast its period says nothing of the gap after it.
        const std::int64_t leadOut = period - longestFrame;
        if (leadOut <= 0) return false;
        if (shortestLeadOut == 0 || leadOut < shortestLeadOut) shortestLeadOut = leadOut;
    }
    if (shortestLeadOut == 0) return false;
    // The last measured duration may be a gap the learner cut when it stopped.
    for (std::size_t i = 0; i + 1 < waveUs.size(); ++i) {
        if (encodedUs[i] > -kFrameGapUs || waveUs[i] >= 0) continue;
        if (static_cast<double>(std::llabs(static_cast<std::int64_t>(waveUs[i]))) <
            (1.0 - tolerance) * static_cast<double>(shortestLeadOut))
            return true;
    }
    return false;
}

bool NeighbourDigitsInDoubt(const DurationGroups& symbols, const Int32List& waveUs,
                            const Int32List& encodedUs, double tolerance) {
    if (!comparable(waveUs, encodedUs) || symbols.size() < 3) return false;
    // The symbols' spaces, and the least step between two of them.
    std::vector<std::int64_t> spaces;
    for (const Int32List& symbol : symbols)
        for (const std::int32_t d : symbol)
            if (d < 0) spaces.push_back(-std::int64_t{d});
    std::sort(spaces.begin(), spaces.end());
    spaces.erase(std::unique(spaces.begin(), spaces.end()), spaces.end());
    if (spaces.size() < 3) return false;
    std::int64_t step = spaces.back();
    for (std::size_t k = 1; k < spaces.size(); ++k)
        step = std::min(step, spaces[k] - spaces[k - 1]);
    // The tolerance tells the neighbours apart: the format's checks are not all there is.
    if (static_cast<double>(step) > tolerance * static_cast<double>(spaces.back())) return false;
    // What a receiver took off every space (the mark stretch), then each digit's own deviation.
    std::vector<std::int64_t> deviations;
    for (std::size_t i = 0; i + 1 < waveUs.size(); ++i)
        if (encodedUs[i] < 0 && std::binary_search(spaces.begin(), spaces.end(), -std::int64_t{encodedUs[i]}))
            deviations.push_back(std::int64_t{encodedUs[i]} - waveUs[i]);
    if (deviations.empty()) return false;
    std::vector<std::int64_t> sorted = deviations;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2),
                     sorted.end());
    const std::int64_t common = sorted[sorted.size() / 2];
    // Two digits of one frame each nearly a step off, one long and one short, pass a sum check
    // as their neighbours would: such a frame is no reading.
    bool longSeen = false;
    bool shortSeen = false;
    std::size_t digit = 0;
    for (std::size_t i = 0; i + 1 < waveUs.size(); ++i) {
        if (encodedUs[i] <= -kFrameGapUs) {
            longSeen = shortSeen = false;
            continue;
        }
        if (encodedUs[i] >= 0 ||
            !std::binary_search(spaces.begin(), spaces.end(), -std::int64_t{encodedUs[i]}))
            continue;
        const std::int64_t own = deviations[digit++] - common;
        if (kDoubtfulStepShare * static_cast<double>(step) < static_cast<double>(std::llabs(own))) {
            (own > 0 ? shortSeen : longSeen) = true;
            if (shortSeen && longSeen) return true;
        }
    }
    return false;
}

std::int32_t PlausibleScoreUs(const DurationGroups& symbols) {
    std::int64_t longest = 0;
    for (const Int32List& symbol : symbols)
        for (const std::int32_t d : symbol)
            longest = std::max<std::int64_t>(longest, std::llabs(d));
    return static_cast<std::int32_t>(std::min<std::int64_t>(
        std::max<std::int64_t>(kScoreUs, static_cast<std::int64_t>(kScoreShare * longest)), 0x7FFFFFFF));
}

} // namespace ir::engine
