/*
 * Turns a learned or encoded waveform into a protocol code of a ProtocolList. The public entry
 * points first try to decode it with existing entries whose carrier matches, and only then build a
 * one-frame format from its (mark, space) pairs. BuildUserFormat lays out that format's fields.
 * AddUserProtocol appends the entry, gives it the next free PID, and keeps it only if
 * MatchUserProtocol decodes the source waveform with it. MatchUserProtocol rebinds the shared
 * decoder on each call, so afterwards the decoder stays bound to the last format it was set to.
 */
#include "engine/UserProtocols.h"

#include "engine/FormatDecoder.h"
#include "engine/FormatQueries.h"
#include "engine/PairTable.h"
#include "engine/TextHelpers.h"
#include "engine/WaveHelpers.h"
#include "engine/internal/FormatCodec.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <numeric>
#include <string>

namespace ir::engine {

namespace {

// Spelled as every run-time protocol has always been described.
constexpr const char* kDescription = "AutoCerate";
// Data fields and fixed fields of a built format get these stored part names, which
// LocalizePartName can translate.
constexpr const char* kDataPartName = "数据码";
constexpr const char* kLeaderPartName = "引导码";
// Byte limits checked on the texts of symbol lists and fixed fields; a longer text makes
// BuildUserFormat fail.
constexpr std::size_t kSymbolListBytes = 20;
constexpr std::size_t kFieldTextBytes = 30;

// The two pair tolerances are used by CollectWavePairs to merge pairs. The match tolerances below
// go to the decoder, looser for encoded waveforms than for raw ones.
constexpr float kPairMarkTolerance = 0.15f;
constexpr float kPairSpaceTolerance = 0.12f;
// Carriers of the same remote measured on different devices.
constexpr float kCarrierTolerance = 0.3f;
constexpr float kRawMatchTolerance = 0.1f;
constexpr float kEncodedMatchTolerance = 0.13f;
constexpr float kMatchLongTolerance = 0.5f;

// Mark, then space, separated by a comma, as symbol lists and fixed field texts are written.
std::string pairText(const DurationPair& pair) {
    return std::to_string(pair.mark) + "," + std::to_string(pair.space);
}

// The first space of a waveform closes a pair left open by a final mark.
void closeLastPair(Int32List& wave) {
    // For example, [900,-450,560,-560,560] ends in a mark and gets -450, the wave's first space,
    // appended. A wave ending in a space or zero, or holding no space, is left as it is.
    if (wave.empty() || wave.back() <= 0) return;
    const auto space = std::find_if(wave.begin(), wave.end(), [](std::int32_t d) { return d < 0; });
    if (space != wave.end()) wave.push_back(*space);
}

// An entry without a format never matches; the carrier tolerance is passed for both bounds.
bool carrierMatches(std::int32_t carrierHz, const LibraryEntry& entry) {
    return entry.format != nullptr && DurationMatches(carrierHz, entry.format->root().protocol().carrierHz,
                                                      kCarrierTolerance, kCarrierTolerance);
}

// One field to be built: either a data run of a number of symbols, or one fixed pair kept as text.
struct FieldPlan {
    bool data = false;
    std::int32_t digits = 0;
    std::string fixedText;
};

// The format of a run-time protocol: the ranked pairs' first symbolCount are the symbols. False
// when a list would not fit its ShortString or there would be more fields than ids of one byte.
bool BuildUserFormat(ProtocolFormat& format, const DurationPairs& pairsUs,
                     const std::vector<std::int32_t>& indices, const std::vector<std::int32_t>& ranked,
                     std::size_t symbolCount, bool lastPairFixed, bool repeatFrame) {
    // Starts from a cleared format, so a failed build can leave it half filled; the callers then
    // drop the whole entry.
    format.Clear();
    ProtocolRecord& protocol = format.root().protocol();
    std::vector<bool> isSymbol(pairsUs.size(), false);
    // Symbol r is the r-th most used pair. When there are fewer ranked pairs than symbolCount,
    // only those symbols are set.
    for (std::size_t r = 0; r < symbolCount && r < ranked.size(); ++r) {
        const auto pair = static_cast<std::size_t>(ranked[r]);
        isSymbol[pair] = true;
        protocol.symbolLists[r] = pairText(pairsUs[pair]);
        if (protocol.symbolLists[r].size() > kSymbolListBytes) return false;
    }

    std::vector<FieldPlan> fields;
    std::int32_t run = 0;
    // Splits the pending run into data fields of at most kUserFieldDigits digits and leaves run at
    // zero. For example, a run of 40 gives fields of 16, 16 and 8.
    const auto closeRun = [&] {
        for (; run > 0; run -= std::min(run, kUserFieldDigits))
            fields.push_back({true, std::min(run, kUserFieldDigits), {}});
    };
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const auto pair = static_cast<std::size_t>(indices[i]);
        const bool last = i + 1 == indices.size();
        // With lastPairFixed, the final pair always becomes a fixed field, even when it is a
        // symbol.
        if (isSymbol[pair] && !(lastPairFixed && last)) {
            ++run;
            continue;
        }
        closeRun();
        fields.push_back({false, 0, pairText(pairsUs[pair])});
        if (fields.back().fixedText.size() > kFieldTextBytes) return false;
        // Checked as fields are added and again after the final closeRun, since data fields alone
        // can also push the count past kMaxUserFields.
        if (fields.size() > kMaxUserFields) return false;
    }
    closeRun();
    if (fields.size() > kMaxUserFields) return false;

    format.root().setName(kDescription);
    // A placeholder id; AddUserProtocol writes the real PID and the carrier.
    protocol.protocolId = "PID0000";
    protocol.description = kDescription;
    protocol.multiplier = 1;
    protocol.digitOrder = 1;
    protocol.chipName.clear();

    // One frame holds every field in waveform order, named Wave0, Wave1 and so on, with each id
    // equal to its position.
    FormatNode* frame = format.CreateNode(format.root(), "Frame0");
    FrameRecord& frameData = frame->frameData();
    frameData.id = 0;
    frameData.name = "frame0";
    frameData.sameAsId = kNoReference;
    frameData.invertedCopyId = kNoReference;
    frameData.lastDigitWithSymbols = 1;
    frameData.periodUs = 0;
    frameData.repeatFrame = repeatFrame ? 1 : 0;

    for (std::size_t k = 0; k < fields.size(); ++k) {
        FormatNode* node = format.CreateNode(*frame, "Wave" + std::to_string(k));
        FieldRecord& field = node->fieldData();
        field.id = static_cast<std::int32_t>(k);
        field.copyOfId = kNoReference;
        field.invertedCopyId = kNoReference;
        // Data fields hold their digit count as text and are user parameters; fixed fields hold
        // the pair text and are not.
        if (fields[k].data) {
            field.name = kDataPartName;
            field.text = std::to_string(fields[k].digits);
            field.dataFlag = 1;
            field.type = kFieldTypeData;
            field.userParam = 1;
        } else {
            field.name = kLeaderPartName;
            field.text = fields[k].fixedText;
            field.dataFlag = 0;
            field.type = kFieldTypeFixed;
            field.userParam = 0;
        }
    }
    return true;
}

// Appends the entry, names it and keeps it only when it decodes the waveform it was made from.
std::optional<ProtocolCode> AddUserProtocol(FormatDecoder& decoder, ProtocolList& list, LibraryEntry entry,
                                            std::int32_t carrierHz, const Int32List& wave01us,
                                            float tolerance) {
    // The entry is appended before NextUserPid runs, and that function skips the list's last
    // entry, so the new entry does not count toward its own id.
    list.push_back(std::move(entry));
    // The new entry's position, returned in the code on success.
    const auto index = static_cast<std::int32_t>(list.size() - 1);
    LibraryEntry& added = list.back();
    const std::int32_t pid = NextUserPid(list);
    // Past 9999 no four-digit id is left, and the entry is removed again.
    if (pid <= kLastUserPid) {
        ProtocolRecord& protocol = added.format->root().protocol();
        char id[16]; // room for any int, though user pids stay four digits
        std::snprintf(id, sizeof id, "PID%04d", static_cast<int>(pid));
        protocol.protocolId = id;
        protocol.carrierHz = carrierHz;
        added.category = kCategoryRunTime;
        // Runs after the id and carrier are set and before HasSingleDurationSymbol and the decode.
        added.format->Prepare();
        added.singleDuration = HasSingleDurationSymbol(*added.format);
        // The entry is kept only if the waveform it was built from decodes with the given
        // tolerance for both marks and spaces.
        if (auto values =
                MatchUserProtocol(decoder, wave01us, added, tolerance, tolerance, kMatchLongTolerance))
            return ProtocolCode{index, std::move(*values)};
    }
    // A format that cannot give its own waveform back describes nothing; the decoder must not
    // stay bound to it once it is gone.
    if (StateOf(decoder).format == added.format.get()) decoder.SetFormat(nullptr);
    // Popping restores the list to its state before the call.
    list.pop_back();
    return std::nullopt;
}

} // namespace

std::optional<WavePairs> CollectWavePairs(const Int32List& waveUs) {
    WavePairs out;
    // Steps two durations at a time, so an odd final duration is ignored. For example,
    // 560,-560,560,-1690,560,-560 gives two distinct pairs, used 2 and 1 times, with indices 0, 1,
    // 0.
    for (std::size_t i = 0; i + 1 < waveUs.size(); i += 2) {
        const std::int32_t markUs = waveUs[i];
        const std::int32_t spaceUs = waveUs[i + 1];
        // A linear search in order of first use: a pair joins the first stored pair it matches,
        // not the closest one.
        const auto found = std::find_if(out.pairsUs.begin(), out.pairsUs.end(), [&](const DurationPair& p) {
            return DurationMatches(markUs, static_cast<std::int32_t>(p.mark), kPairMarkTolerance,
                                   kPairSpaceTolerance) &&
                   DurationMatches(spaceUs, static_cast<std::int32_t>(p.space), kPairMarkTolerance,
                                   kPairSpaceTolerance);
        });
        if (found != out.pairsUs.end()) {
            const auto pair = static_cast<std::size_t>(found - out.pairsUs.begin());
            out.indices.push_back(static_cast<std::int32_t>(pair));
            ++out.uses[pair];
            continue;
        }
        // Bounds the search too: every pair is compared with the ones collected so far.
        if (out.pairsUs.size() >= kMaxTablePairs) return std::nullopt;
        out.indices.push_back(static_cast<std::int32_t>(out.pairsUs.size()));
        out.pairsUs.push_back({markUs, spaceUs});
        out.uses.push_back(1);
    }
    return out;
}

std::vector<std::int32_t> RankPairsByUse(const std::vector<std::int32_t>& uses) {
    // For example, uses 3, 5, 3 give 1, 0, 2.
    std::vector<std::int32_t> ranked(uses.size());
    std::iota(ranked.begin(), ranked.end(), 0);
    std::stable_sort(ranked.begin(), ranked.end(), [&](std::int32_t a, std::int32_t b) {
        return uses[static_cast<std::size_t>(a)] > uses[static_cast<std::size_t>(b)];
    });
    return ranked;
}

std::int32_t NextUserPid(const ProtocolList& list) {
    std::int32_t next = kFirstUserPid;
    // ParsePid gives -1 for an id it cannot read, which never raises next.
    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
        const LibraryEntry& entry = list[i];
        if (entry.category != kCategoryRunTime || entry.format == nullptr) continue;
        const std::int32_t pid = ParsePid(entry.format->root().protocol().protocolId);
        if (pid >= next) next = pid + 1;
    }
    return next;
}

std::optional<Int64List> MatchUserProtocol(FormatDecoder& decoder, const Int32List& wave01us,
                                           LibraryEntry& entry, float spaceTolerance, float markTolerance,
                                           float longTolerance) {
    if (entry.format == nullptr) return std::nullopt;
    // The tolerances are set before binding and stay changed after the call, whatever the result.
    StateOf(decoder).spaceTolerance = spaceTolerance;
    StateOf(decoder).markTolerance = markTolerance;
    StateOf(decoder).longTolerance = longTolerance;
    Int32List waveUs;
    waveUs.reserve(wave01us.size());
    // Integer division truncates toward zero for spaces too, so -15 becomes -1.
    for (const std::int32_t d : wave01us)
        waveUs.push_back(d / 10);
    decoder.SetFormat(entry.format.get());
    UserParameters params;
    if (!decoder.Decode(waveUs, params)) return std::nullopt;
    Int64List values;
    for (const UserParameter& p : params)
        if (!p.toggle) values.push_back(p.value);
    return values;
}

std::optional<ProtocolCode> WaveToUserProtocol(FormatDecoder& decoder, const Int32List& wave01us,
                                               std::int32_t carrierHz, ProtocolList& list) {
    // Existing run-time entries with a matching carrier are tried first, in list order; the first
    // that decodes the waveform wins.
    for (std::size_t i = 0; i < list.size(); ++i) {
        LibraryEntry& entry = list[i];
        if (entry.category != kCategoryRunTime || !carrierMatches(carrierHz, entry)) continue;
        if (auto values = MatchUserProtocol(decoder, wave01us, entry, kRawMatchTolerance, kRawMatchTolerance,
                                            kMatchLongTolerance))
            return ProtocolCode{static_cast<std::int32_t>(i), std::move(*values)};
    }

    // closeLastPair runs on the 0.1 us copy; then every duration is divided by 10 toward zero.
    Int32List waveUs = wave01us;
    closeLastPair(waveUs);
    for (std::int32_t& d : waveUs)
        d /= 10;
    DurationPairs pairsUs;
    ByteArray tableIndices;
    // BuildPairTable and ReadPairTable turn the waveform into distinct pairs and one index per
    // pair. Fewer than two distinct pairs ends the attempt.
    if (!ReadPairTable(BuildPairTable(waveUs), pairsUs, tableIndices) || pairsUs.size() < 2)
        return std::nullopt;

    std::vector<std::int32_t> indices(tableIndices.begin(), tableIndices.end());
    std::vector<std::int32_t> uses(pairsUs.size(), 0);
    Int32List rebuilt01us;
    rebuilt01us.reserve(2 * indices.size());
    // The waveform is rebuilt from the table values, so the new format is checked against the
    // table's form of the waveform, not the learned one.
    for (const std::int32_t index : indices) {
        const DurationPair& pair = pairsUs[static_cast<std::size_t>(index)];
        ++uses[static_cast<std::size_t>(index)];
        // Table values hold at most 24 bits, so ten times them stays in Int32.
        rebuilt01us.push_back(static_cast<std::int32_t>(pair.mark * 10));
        rebuilt01us.push_back(static_cast<std::int32_t>(pair.space * 10));
    }
    // Dropping the final space leaves the rebuilt waveform ending in a mark.
    if (!rebuilt01us.empty()) rebuilt01us.pop_back();

    LibraryEntry entry;
    // Two symbols, the last pair not forced to be fixed, and a frame that is not a repeat frame.
    if (!BuildUserFormat(*entry.format, pairsUs, indices, RankPairsByUse(uses), 2, false, false))
        return std::nullopt;
    return AddUserProtocol(decoder, list, std::move(entry), carrierHz, rebuilt01us, kRawMatchTolerance);
}

std::optional<ProtocolCode> WaveToUserProtocolEx(FormatDecoder& decoder, const Int32List& waveUs,
                                                 std::int32_t carrierHz, ProtocolList& list) {
    // A final space is left out of the waveform used for matching, but kept in the copy used for
    // collecting pairs.
    const bool endsWithSpace = !waveUs.empty() && waveUs.back() < 0;
    const std::size_t matched = endsWithSpace ? waveUs.size() - 1 : waveUs.size();
    Int32List match01us;
    match01us.reserve(matched);
    for (std::size_t i = 0; i < matched; ++i) {
        // Widened to 64 bits, so a duration whose tenfold leaves Int32 is caught rather than
        // overflowing.
        const std::int64_t d01us = std::int64_t{waveUs[i]} * 10;
        if (d01us > std::numeric_limits<std::int32_t>::max() ||
            d01us < std::numeric_limits<std::int32_t>::min())
            return std::nullopt;
        match01us.push_back(static_cast<std::int32_t>(d01us));
    }
    Int32List pairWaveUs = waveUs;
    // Only a waveform ending in a mark needs its last pair closed.
    if (!endsWithSpace) closeLastPair(pairWaveUs);

    // Unlike WaveToUserProtocol, entries of every category with a matching carrier are tried.
    for (std::size_t i = 0; i < list.size(); ++i) {
        LibraryEntry& entry = list[i];
        if (!carrierMatches(carrierHz, entry)) continue;
        if (auto values = MatchUserProtocol(decoder, match01us, entry, kEncodedMatchTolerance,
                                            kEncodedMatchTolerance, kMatchLongTolerance))
            return ProtocolCode{static_cast<std::int32_t>(i), std::move(*values)};
    }

    const std::optional<WavePairs> pairs = CollectWavePairs(pairWaveUs);
    if (!pairs || pairs->pairsUs.size() < 2) return std::nullopt;
    // For example, five distinct pairs make the four most used ones symbols and leave the fifth to
    // fixed fields.
    const std::size_t symbolCount = pairs->pairsUs.size() > 3 ? 4 : 2;
    LibraryEntry entry;
    // The last pair is forced into a fixed field, and the frame is marked as a repeat frame.
    if (!BuildUserFormat(*entry.format, pairs->pairsUs, pairs->indices, RankPairsByUse(pairs->uses),
                         symbolCount, true, true))
        return std::nullopt;
    // The check uses the scaled waveform without its final space, the same one used for matching
    // above.
    return AddUserProtocol(decoder, list, std::move(entry), carrierHz, match01us, kEncodedMatchTolerance);
}

} // namespace ir::engine
