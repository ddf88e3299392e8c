#pragma once
// Run-time protocols: a raw learned waveform, or one encoded from a protocol the remote's chip
// cannot express, described by a format made for it. The most used (mark, space) pairs become the
// symbols, runs of them data fields of at most 16 digits, every other pair a fixed field, and the
// waveform itself the parameter values.
//
// Such entries have category 3 and ids "PID" + four digits from 5000 up. They live only in the
// list they were added to and never reach a library file. Matching leaves the decoder's
// tolerances at the values last set here.

#include "engine/IrTypes.h"
#include "engine/ProtocolLibrary.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace ir::engine {

class FormatDecoder;

inline constexpr std::int32_t kFirstUserPid = 5000;
// The id has four digits.
inline constexpr std::int32_t kLastUserPid = 9999;
inline constexpr std::int32_t kUserFieldDigits = 16;
// Parameters carry the low byte of their field's id, so ids stay within one byte.
inline constexpr std::size_t kMaxUserFields = 256;

// The distinct (mark, space) pairs of a waveform and how it uses them.
struct WavePairs {
    DurationPairs pairsUs;             // in order of first use, as measured (spaces negative)
    std::vector<std::int32_t> indices; // per pair of the waveform, its distinct pair
    std::vector<std::int32_t> uses;    // per distinct pair
};

// Cuts a waveform (us) into pairs (durations 2k, 2k + 1; a final lone mark is ignored); a pair
// joins the first collected pair whose mark is within 15 % and whose space is within 12 %. None
// when more distinct pairs turn up than a pair table holds (255).
std::optional<WavePairs> CollectWavePairs(const Int32List& waveUs);

// Positions of the distinct pairs, most used first; on equal use the earlier pair stays first.
std::vector<std::int32_t> RankPairsByUse(const std::vector<std::int32_t>& uses);

// The number for the next run-time id: 5000, or one more than the largest id number among the
// category-3 entries. The list's last entry, the one being created, is not looked at.
std::int32_t NextUserPid(const ProtocolList& list);

// Sets the decoder's tolerances, binds it to the entry's format and decodes the waveform
// (0.1 us, divided by 10 toward zero): the decoded parameters that are not toggles, none when the
// entry has no format or does not decode the waveform.
std::optional<Int64List> MatchUserProtocol(FormatDecoder& decoder, const Int32List& wave01us,
                                           LibraryEntry& entry, float spaceTolerance, float markTolerance,
                                           float longTolerance);

// A raw learned waveform (0.1 us) as a code of the list: the first category-3 entry of the list
// that decodes it, else a new entry built from its pair table (two symbols), with the decoded
// values. None when the waveform has fewer than two distinct pairs, its pairs do not fit a pair
// table, the format would not fit its records or no id is left, or the built format does not
// decode the waveform; the list is then as it was.
std::optional<ProtocolCode> WaveToUserProtocol(FormatDecoder& decoder, const Int32List& wave01us,
                                               std::int32_t carrierHz, ProtocolList& list);

// The same for an encoded waveform (us): any entry of the list may be reused; the new format has
// four symbols when the waveform has more than three distinct pairs, else two, and is a repeat
// frame. Also none when a duration times 10 leaves Int32.
std::optional<ProtocolCode> WaveToUserProtocolEx(FormatDecoder& decoder, const Int32List& waveUs,
                                                 std::int32_t carrierHz, ProtocolList& list);

} // namespace ir::engine
