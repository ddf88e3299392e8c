#include "engine/LearnedWaveRepair.h"

#include "engine/FormatDecoder.h"
#include "engine/ProtocolFormat.h"
#include "engine/Recognizer.h"
#include "engine/WaveHelpers.h"
#include "engine/internal/FieldQueries.h"
#include "engine/internal/FormatExpansions.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

namespace ir::engine {

namespace {

// A space this long ends a frame (0.1 us).
constexpr std::int32_t kFrameGap01us = 100000;

const DerivedFacts& mendFactsOf(ProtocolFormat& format);

// Where the first two frame gaps at or after from stand; the wave's size for one not found.
std::pair<std::size_t, std::size_t> firstTwoFrameGaps(const Int32List& wave01us, std::size_t from) {
    std::size_t firstGap = wave01us.size();
    for (std::size_t i = from; i < wave01us.size(); ++i) {
        if (wave01us[i] > -kFrameGap01us) continue;
        if (firstGap != wave01us.size()) return {firstGap, i};
        firstGap = i;
    }
    return {firstGap, wave01us.size()};
}
// Durations within this share of the shortest one belong to its cluster.
constexpr double kClusterShare = 1.3;
// Skews below this are within every tolerance already; above the larger one a mark is not a
// stretched unit any more (0.1 us).
constexpr std::int32_t kLeastSkew01us = 150;
constexpr std::int32_t kMostFixedSkew01us = 2500;
// A stretched mark is at most this much longer than its unit, and its space at least this
// share of the unit's.
constexpr double kMostStretch = 0.45;
constexpr double kMostMarkToSpace = 1.45 / 0.55;
// A mended short space agrees with a format's space within this share of it.
constexpr double kSpaceAgreement = 0.15;
// Gaps shorter than a frame gap: spaces of at least kShortestShortGap01us within kGapShare of the
// longest, every other space at most the longest over kGapOverOtherSpaces, and at least
// kLeastShortGaps of them.
constexpr std::int64_t kShortestShortGap01us = 50000;
constexpr double kGapShare = 0.8;
constexpr double kGapOverOtherSpaces = 1.6;
constexpr std::size_t kLeastShortGaps = 2;

// Mean of the durations (magnitudes) within kClusterShare of the shortest; 0 without any.
double shortCluster(const Int32List& wave01us, bool marks, std::size_t endIndex) {
    std::int64_t shortest = 0;
    for (std::size_t i = 0; i < endIndex; ++i) {
        const std::int32_t d = wave01us[i];
        if ((d > 0) != marks || d == 0) continue;
        const std::int64_t m = std::llabs(d);
        if (shortest == 0 || m < shortest) shortest = m;
    }
    if (shortest == 0) return 0.0;
    std::int64_t sum = 0;
    std::int64_t count = 0;
    for (std::size_t i = 0; i < endIndex; ++i) {
        const std::int32_t d = wave01us[i];
        if ((d > 0) != marks || d == 0) continue;
        const std::int64_t m = std::llabs(d);
        if (static_cast<double>(m) <= kClusterShare * static_cast<double>(shortest)) {
            sum += m;
            ++count;
        }
    }
    return static_cast<double>(sum) / static_cast<double>(count);
}

// Frames sent closer than a frame gap (Dish Network's 6 ms, RCA's and RCA-38's 7 ms) are told apart
// by their gaps: the wave's longest spaces, well beyond every other one, that cut it into frames of
// one length after whatever comes first (a start pulse, a first frame with its own leader, a
// fragment of a frame). The indices of those gaps; empty when they do not stand out so or are
// fewer than kLeastShortGaps.
std::vector<std::size_t> shortFrameGaps(const Int32List& wave01us) {
    if (wave01us.size() < 2) return {};
    // The last duration may be cut: it neither sets the gap nor counts as one.
    const std::size_t end = wave01us.size() - 1;
    std::int64_t longest = 0;
    for (std::size_t i = 0; i < end; ++i)
        longest = std::max(longest, -std::int64_t{wave01us[i]});
    if (longest < kShortestShortGap01us) return {};
    std::vector<std::size_t> gaps;
    for (std::size_t i = 0; i < end; ++i) {
        const std::int64_t space = -std::int64_t{wave01us[i]};
        if (space <= 0) continue;
        if (static_cast<double>(space) >= kGapShare * static_cast<double>(longest))
            gaps.push_back(i);
        else if (kGapOverOtherSpaces * static_cast<double>(space) > static_cast<double>(longest))
            return {}; // no clear frame gap
    }
    if (gaps.size() < kLeastShortGaps) return {};
    const std::size_t frame = gaps[1] - gaps[0] - 1;
    for (std::size_t k = 2; k < gaps.size(); ++k)
        if (gaps[k] - gaps[k - 1] - 1 != frame) return {};
    return gaps;
}

// A learner whose buffer ran full stops inside a frame: the wave up to the last short gap, when
// what follows it is shorter than a frame; empty otherwise.
Int32List withoutFragmentAfterShortGaps(const Int32List& wave01us) {
    const std::vector<std::size_t> gaps = shortFrameGaps(wave01us);
    if (gaps.empty()) return {};
    const std::size_t frame = gaps[1] - gaps[0] - 1;
    const std::size_t fragment = wave01us.size() - gaps.back() - 1;
    if (fragment == 0 || fragment >= frame) return {};
    return Int32List(wave01us.begin(), wave01us.begin() + static_cast<std::ptrdiff_t>(gaps.back()));
}

// A learner that started inside the first frame: the wave after the first short gap, when what
// comes before it is shorter than the frames after it and the wave ends with a whole frame.
Int32List withoutFragmentBeforeShortGaps(const Int32List& wave01us) {
    const std::vector<std::size_t> gaps = shortFrameGaps(wave01us);
    if (gaps.empty()) return {};
    const std::size_t frame = gaps[1] - gaps[0] - 1;
    if (gaps.front() >= frame || wave01us.size() - gaps.back() - 1 != frame) return {};
    return Int32List(wave01us.begin() + static_cast<std::ptrdiff_t>(gaps.front()) + 1, wave01us.end());
}

} // namespace

std::vector<LearnedWaveRepair::Skew> LearnedWaveRepair::SkewCandidates(const ProtocolList& library,
                                                                       const Int32List& wave01us) {
    std::vector<Skew> candidates;
    // The last duration of a capture is often cut; the spaces before it tell the skew.
    const std::size_t end = wave01us.size();
    const double mark = shortCluster(wave01us, true, end);
    const double space = shortCluster(wave01us, false, end > 0 ? end - 1 : 0);
    if (mark <= 0.0) return candidates;

    // Units sent as mark and space of one length (biphase, most pulse-distance and pulse-width
    // codes): half the difference of the short mark and the short space.
    if (space > 0.0 && mark > space && mark <= kMostMarkToSpace * space) {
        const auto skew = static_cast<std::int32_t>((mark - space) / 2.0);
        if (skew >= kLeastSkew01us) candidates.push_back({skew, {}});
    }

    // Short marks stretched by a fixed amount: each format's own mark unit gives its skew, nearest
    // first (a nearby format's unit must not hide the stretch of the format that sent the wave).
    // The receiver shortened the spaces by as much, so the middle space of the wave with the skew
    // added back must be one of that format's symbol spaces (leader spaces are too few to be it).
    Int32List spaces;
    for (std::size_t i = 0; i + 1 < end; ++i)
        if (wave01us[i] < 0 && wave01us[i] > -kFrameGap01us) spaces.push_back(-wave01us[i]);
    double middleSpace = 0.0;
    if (!spaces.empty()) {
        std::nth_element(spaces.begin(), spaces.begin() + static_cast<std::ptrdiff_t>(spaces.size() / 2),
                         spaces.end());
        middleSpace = spaces[spaces.size() / 2];
    }
    // (skew, library index) of each format's own unit.
    std::vector<std::pair<std::int32_t, std::size_t>> fixed;
    for (std::size_t index = 0; index < library.size(); ++index) {
        const LibraryEntry& entry = library[index];
        if (!entry.format) continue;
        const DurationGroups& symbols = entry.format->symbols;
        const auto spaceFits = [&](double skew) {
            if (middleSpace <= 0.0) return true;
            const double mended = middleSpace + skew;
            for (const Int32List& symbol : symbols)
                for (const std::int32_t d : symbol)
                    if (d < 0 && std::abs(mended + 10.0 * d) <= kSpaceAgreement * -10.0 * d) return true;
            return false;
        };
        for (const Int32List& symbol : symbols) {
            if (symbol.empty() || symbol.front() <= 0) continue;
            const double unit = 10.0 * symbol.front();
            const double skew = mark - unit;
            if (skew < kLeastSkew01us || skew > std::max<double>(kMostFixedSkew01us, kMostStretch * unit))
                continue;
            if (spaceFits(skew)) fixed.emplace_back(static_cast<std::int32_t>(skew), index);
        }
    }
    std::sort(fixed.begin(), fixed.end());
    // A skew near one kept already is that one: its format joins the formats tried with it.
    for (const auto& [skew, index] : fixed) {
        const std::int32_t excess = skew; // a lambda may not capture a structured binding here
        const auto near = std::find_if(candidates.begin(), candidates.end(), [excess](const Skew& c) {
            return std::abs(c.excess01us - excess) < kLeastSkew01us;
        });
        if (near != candidates.end()) {
            if (!near->formats.empty() && near->formats.back() != index) near->formats.push_back(index);
        } else {
            candidates.push_back({skew, {index}});
        }
    }
    for (Skew& c : candidates) {
        std::sort(c.formats.begin(), c.formats.end());
        c.formats.erase(std::unique(c.formats.begin(), c.formats.end()), c.formats.end());
    }
    return candidates;
}

Int32List LearnedWaveRepair::WithoutSkew(const Int32List& wave01us, std::int32_t excess01us) {
    Int32List out(wave01us);
    for (std::int32_t& d : out) {
        if (d > 0)
            d = std::max(d - excess01us, 1);
        else if (d < 0 && d > -kFrameGap01us)
            d -= excess01us;
    }
    return out;
}

Int32List LearnedWaveRepair::WithoutTrailingFragment(const Int32List& wave01us) {
    std::size_t firstGap = wave01us.size();
    std::size_t lastGap = wave01us.size();
    for (std::size_t i = 0; i < wave01us.size(); ++i) {
        if (wave01us[i] > -kFrameGap01us) continue;
        if (firstGap == wave01us.size()) firstGap = i;
        lastGap = i;
    }
    if (lastGap == wave01us.size()) return withoutFragmentAfterShortGaps(wave01us);
    if (lastGap + 1 >= wave01us.size()) return {};
    const std::size_t fragment = wave01us.size() - lastGap - 1;
    if (fragment >= firstGap) return {};
    return Int32List(wave01us.begin(), wave01us.begin() + static_cast<std::ptrdiff_t>(lastGap));
}

Int32List LearnedWaveRepair::WithoutLeadingFragment(const Int32List& wave01us) {
    const auto [firstGap, nextGap] = firstTwoFrameGaps(wave01us, 0);
    if (firstGap == wave01us.size()) return withoutFragmentBeforeShortGaps(wave01us);
    // The frame after the gap ends at the next gap or with the wave.
    if (firstGap == 0 || firstGap + 1 >= wave01us.size()) return {};
    if (firstGap >= nextGap - firstGap - 1) return {};
    return Int32List(wave01us.begin() + static_cast<std::ptrdiff_t>(firstGap) + 1, wave01us.end());
}

Int32List LearnedWaveRepair::WithoutFirstFrame(const Int32List& wave01us) {
    const auto [firstGap, nextGap] = firstTwoFrameGaps(wave01us, 1);
    if (firstGap + 1 >= wave01us.size() || nextGap - firstGap - 1 != firstGap) return {};
    return Int32List(wave01us.begin() + static_cast<std::ptrdiff_t>(firstGap) + 1, wave01us.end());
}

namespace {

// The fixed frames the format sends before its repeat section, encoded (0.1 us, each ending with
// its frame gap), and the first mark and space after them into keyLead01us; empty when there are
// none, when they carry anything of the key or when one ends without a gap.
Int32List fixedStartFrames01us(ProtocolFormat& format, Int32List& keyLead01us) {
    std::size_t leadingFrames = 0;
    bool repeatSeen = false;
    for (const auto& frame : format.root().children()) {
        if (frame->frameData().isRepeat()) {
            repeatSeen = true;
            break;
        }
        ++leadingFrames;
        const FrameRecord& frameData = frame->frameData();
        if (frameData.sameAsId != kNoReference || frameData.invertedCopyId != kNoReference) return {};
        for (const auto& field : frame->children()) {
            const FieldRecord& data = field->fieldData();
            if (data.isData() && (data.isUserParam() || data.copyOfId != kNoReference ||
                                  data.invertedCopyId != kNoReference || data.type == kFieldTypeComputed))
                return {};
        }
    }
    if (!repeatSeen || leadingFrames == 0) return {};
    FormatDecoder encoder;
    encoder.SetFormat(&format);
    encoder.SetRepeatCount(1);
    const Int32List encodedUs = encoder.Encode().waveUs;
    Int32List frames;
    std::size_t gaps = 0;
    for (std::size_t i = 0; i < encodedUs.size() && keyLead01us.size() < 2; ++i) {
        if (encodedUs[i] > std::numeric_limits<std::int32_t>::max() / 10 ||
            encodedUs[i] < std::numeric_limits<std::int32_t>::min() / 10)
            return {};
        if (gaps < leadingFrames) {
            frames.push_back(encodedUs[i] * 10);
            if (frames.back() <= -kFrameGap01us) ++gaps;
        } else {
            keyLead01us.push_back(encodedUs[i] * 10);
        }
    }
    if (gaps < leadingFrames || keyLead01us.size() < 2 || keyLead01us[0] <= 0 || keyLead01us[1] >= 0) {
        keyLead01us.clear();
        return {};
    }
    return frames;
}

// The format's first frame when it is one fixed mark and space, sent once (mark, space in 0.1 us);
// empty otherwise.
Int32List startPulse01us(const ProtocolFormat& format) {
    const FormatNode* start = format.root().GetChild(0);
    if (start == nullptr || start->frameData().isRepeat() || start->children().size() != 1) return {};
    const FieldRecord& field = start->children().front()->fieldData();
    if (field.isData()) return {};
    const Int32List pulseUs = FixedFieldWaveform(field.text);
    if (pulseUs.size() != 2 || pulseUs[0] <= 0 || pulseUs[1] >= 0 || pulseUs[1] == -kOpenLength) return {};
    const std::int64_t mark01us = std::int64_t{pulseUs[0]} * 10;
    const std::int64_t space01us = std::int64_t{pulseUs[1]} * 10;
    if (space01us < std::numeric_limits<std::int32_t>::min() ||
        mark01us > std::numeric_limits<std::int32_t>::max())
        return {};
    return {static_cast<std::int32_t>(mark01us), static_cast<std::int32_t>(space01us)};
}

// A receiver's stretch of a short unit and its jitter, in a start frame and the key frame's lead.
constexpr float kStartFrameTolerance = 0.4f;

// Whether the wave begins with these frames (each ending with its gap) as a receiver gives them:
// durations within kStartFrameTolerance, a frame gap where they have one, the last gap or the
// wave's end after them.
bool startsWithFrames(const Int32List& wave01us, const Int32List& frames01us) {
    if (frames01us.empty() || wave01us.size() + 1 < frames01us.size()) return false;
    for (std::size_t i = 0; i < frames01us.size(); ++i) {
        const bool gap = frames01us[i] <= -kFrameGap01us;
        if (i == wave01us.size()) return gap && i + 1 == frames01us.size();
        if (gap ? wave01us[i] > -kFrameGap01us
                : !DurationMatches(wave01us[i], frames01us[i], kStartFrameTolerance, kStartFrameTolerance))
            return false;
    }
    return true;
}

} // namespace

Int32List LearnedWaveRepair::WithLeadingFramesOf(ProtocolFormat& format, const Int32List& wave01us) {
    if (wave01us.size() < 2 || wave01us.front() <= 0) return {};
    const DerivedFacts& facts = mendFactsOf(format);
    // The key's frames are about as long as the start frame: a shorter wave (a repeat code) holds none.
    if (facts.startFrames01us.empty() || 2 * wave01us.size() < facts.startFrames01us.size()) return {};
    // They start as the format's key frame does.
    if (!DurationMatches(wave01us[0], facts.keyLead01us[0], kStartFrameTolerance, kStartFrameTolerance) ||
        !DurationMatches(wave01us[1], facts.keyLead01us[1], kStartFrameTolerance, kStartFrameTolerance))
        return {};
    // A wave that starts with the start frame did not miss it; alone, it is no key at all.
    if (startsWithFrames(wave01us, facts.startFrames01us)) return {};
    Int32List mended = facts.startFrames01us;
    mended.insert(mended.end(), wave01us.begin(), wave01us.end());
    return mended;
}

Int32List LearnedWaveRepair::WithoutRepeatedStartPulse(ProtocolFormat& format, const Int32List& wave01us) {
    // A receiver stretches the short mark by up to a unit's share; the long space barely changes.
    constexpr float kPulseMarkTolerance = 0.4f;
    constexpr float kPulseSpaceTolerance = 0.15f;
    const Int32List& pulse = mendFactsOf(format).startPulse01us;
    if (pulse.empty()) return {};
    const std::int32_t mark01us = pulse[0];
    const std::int32_t space01us = pulse[1];
    const auto pulseAt = [&](std::size_t i) {
        return i + 1 < wave01us.size() &&
               DurationMatches(wave01us[i], mark01us, kPulseMarkTolerance, kPulseSpaceTolerance) &&
               DurationMatches(wave01us[i + 1], space01us, kPulseMarkTolerance, kPulseSpaceTolerance);
    };
    Int32List mended;
    bool dropped = false;
    for (std::size_t i = 0; i < wave01us.size(); ++i) {
        if (i >= 2 && pulseAt(i) && pulseAt(i - 2) && i % 2 == 0) {
            ++i;
            dropped = true;
            continue;
        }
        mended.push_back(wave01us[i]);
    }
    return dropped ? mended : Int32List{};
}

namespace {

// Per digit of the first frame, in sending order, whether the second half sends it inverted;
// empty when the format's first two frames are not a half and its partly inverted repeat.
std::vector<bool> flippedDigits(const ProtocolFormat& format, const FormatNode*& firstFrame) {
    const auto& frames = format.root().children();
    if (frames.size() < 2) return {};
    const FormatNode& first = *frames[0];
    const FormatNode& second = *frames[1];
    const FrameRecord& firstData = first.frameData();
    const FrameRecord& secondData = second.frameData();
    if (firstData.isRepeat() || !secondData.isRepeat() || firstData.sameAsId != kNoReference ||
        firstData.invertedCopyId != kNoReference || secondData.sameAsId != kNoReference ||
        secondData.invertedCopyId != kNoReference || first.children().size() != second.children().size())
        return {};
    const bool lsbFirst = GetDigitOrder(format) == 1;
    std::vector<bool> flips;
    bool anyFlip = false;
    bool fixedSeen = false;
    for (std::size_t k = 0; k < first.children().size(); ++k) {
        const FieldRecord& a = first.children()[k]->fieldData();
        const FieldRecord& b = second.children()[k]->fieldData();
        if (!a.isData()) {
            // Fixed fields close the half and are sent alike.
            if (b.isData() || a.text != b.text) return {};
            fixedSeen = true;
            continue;
        }
        if (fixedSeen || !b.isData() || a.copyOfId != kNoReference || a.invertedCopyId != kNoReference ||
            a.type == kFieldTypeComputed || a.type == kFieldTypeToggle)
            return {};
        const std::int32_t n = FieldDigitCount(a);
        if (n <= 0 || n > 32 || FieldDigitCount(b) != n || !b.digitRange.empty()) return {};
        if (b.copyOfId == a.id || b.invertedCopyId == a.id) {
            const bool inverted = b.invertedCopyId == a.id;
            flips.insert(flips.end(), static_cast<std::size_t>(n), inverted);
            anyFlip = anyFlip || inverted;
        } else if (!a.isUserParam() && !b.isUserParam() && b.copyOfId == kNoReference &&
                   b.invertedCopyId == kNoReference && b.type == a.type) {
            for (std::int32_t j = 0; j < n; ++j) {
                const std::int32_t bit = lsbFirst ? j : n - 1 - j;
                const bool differs = ((a.value >> bit) & 1) != ((b.value >> bit) & 1);
                flips.push_back(differs);
                anyFlip = anyFlip || differs;
            }
        } else {
            return {};
        }
    }
    if (!anyFlip) return {};
    firstFrame = &first;
    return flips;
}

} // namespace

namespace {

// Per digit of a half, whether the other half sends it inverted, for a format of two symbols of
// one mark told apart by their spaces whose first two frames are such halves; empty otherwise.
std::vector<bool> halfFlipsOf(const ProtocolFormat& format, std::int64_t& period01us) {
    if (format.symbols.size() != 2) return {};
    const Int32List& zero = format.symbols[0];
    const Int32List& one = format.symbols[1];
    if (zero.size() != 2 || one.size() != 2 || zero[0] <= 0 || zero[0] != one[0] || zero[1] >= 0 ||
        one[1] >= 0 || zero[1] == one[1])
        return {};
    const FormatNode* firstFrame = nullptr;
    std::vector<bool> flips = flippedDigits(format, firstFrame);
    if (flips.empty() || firstFrame == nullptr) return {};
    period01us = std::int64_t{firstFrame->frameData().periodUs} * 10;
    return flips;
}

// What the mends ask of the format, worked out at its first miss.
const DerivedFacts& mendFactsOf(ProtocolFormat& format) {
    DerivedFacts& facts = CachedFacts(format);
    if (!facts.mendsKnown) {
        facts.invertedFrames = SendsInvertedFrames(format);
        facts.startFrames01us = fixedStartFrames01us(format, facts.keyLead01us);
        facts.startPulse01us = startPulse01us(format);
        facts.halfFlips = halfFlipsOf(format, facts.halfPeriod01us);
        facts.mendsKnown = true;
    }
    return facts;
}

} // namespace

LearnedWaveRepair::Mendable LearnedWaveRepair::MendableFormats(ProtocolList& library) {
    Mendable found;
    for (std::size_t i = 0; i < library.size(); ++i) {
        LibraryEntry& entry = library[i];
        if (entry.category == kCategoryRunTime || !entry.format) continue;
        const DerivedFacts& facts = mendFactsOf(*entry.format);
        if (facts.invertedFrames) found.inverted.push_back(i);
        if (!facts.halfFlips.empty()) found.halves.push_back(i);
        if (!facts.startFrames01us.empty()) found.startFrames.push_back(i);
        if (!facts.startPulse01us.empty()) found.startPulses.push_back(i);
    }
    return found;
}

Int32List LearnedWaveRepair::WithFirstHalfBack(ProtocolFormat& format, const Int32List& wave01us) {
    if (wave01us.empty() || wave01us.front() <= 0) return {};
    const DerivedFacts& facts = mendFactsOf(format);
    const std::vector<bool>& flips = facts.halfFlips;
    if (flips.empty()) return {};
    const Int32List& zero = format.symbols[0];
    const Int32List& one = format.symbols[1];
    // The half: its digits and the closing mark, then a frame gap or the wave's end.
    const std::size_t digitDurations = 2 * flips.size();
    std::size_t end = 0;
    while (end < wave01us.size() && wave01us[end] > -kFrameGap01us)
        ++end;
    if (end != digitDurations + 1) return {};
    const std::int64_t zeroSpace = -std::int64_t{zero[1]} * 10;
    const std::int64_t oneSpace = -std::int64_t{one[1]} * 10;
    const std::int64_t threshold = (zeroSpace + oneSpace) / 2;
    const bool oneLonger = oneSpace > zeroSpace;
    // The spaces as this receiver gave them, to send a flipped digit with.
    std::int64_t sums[2] = {0, 0};
    std::int64_t counts[2] = {0, 0};
    std::vector<int> digits(flips.size());
    for (std::size_t i = 0; i < flips.size(); ++i) {
        const std::int64_t space = -std::int64_t{wave01us[2 * i + 1]};
        const bool longer = space > threshold;
        const int digit = longer == oneLonger ? 1 : 0;
        digits[i] = digit;
        sums[digit] += space;
        ++counts[digit];
    }
    const std::int64_t nominal[2] = {zeroSpace, oneSpace};
    const auto spaceOf = [&](int digit) {
        if (counts[digit] > 0) return sums[digit] / counts[digit];
        const int other = 1 - digit;
        return nominal[digit] + sums[other] / counts[other] - nominal[other];
    };
    Int32List mended(wave01us.begin(), wave01us.begin() + static_cast<std::ptrdiff_t>(end));
    for (std::size_t i = 0; i < flips.size(); ++i)
        if (flips[i]) mended[2 * i + 1] = static_cast<std::int32_t>(-spaceOf(1 - digits[i]));
    // The silence that fills the half up to its period, or the gap the wave left after it.
    std::int64_t gap = 0;
    const std::int64_t period01us = facts.halfPeriod01us;
    if (period01us > 0) {
        std::int64_t length = 0;
        for (const std::int32_t d : mended)
            length += std::llabs(d);
        gap = period01us - length;
    } else if (end < wave01us.size()) {
        gap = -std::int64_t{wave01us[end]};
    }
    if (gap < kFrameGap01us || gap > std::numeric_limits<std::int32_t>::max()) return {};
    mended.push_back(static_cast<std::int32_t>(-gap));
    mended.insert(mended.end(), wave01us.begin(), wave01us.end());
    return mended;
}

} // namespace ir::engine
