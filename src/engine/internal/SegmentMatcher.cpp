/*
 * Reads a measured wave against a format's expanded segments, checking fixed segments and turning
 * data segments into digits. There is one entry point per symbol layout: MatchMarkFirst and
 * MatchMulti pick each digit through FindSymbol, MatchSegments reads two-symbol codes, and
 * MatchUnits counts single-duration units. All of them read a working copy of the wave, kept in
 * the caller's buffer, from a moving position. A duration holding parts of two expected items is
 * shortened in place rather than passed, so the next digit or segment reads the rest. Tolerances,
 * symbols and flags come from the shared CodecState, which also receives the score, fail position
 * and chosen alternative.
 */
#include "engine/internal/SegmentMatcher.h"

#include "engine/WaveHelpers.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace ir::engine {

namespace {

// Symbols whose first durations agree within this share compete on their second duration.
constexpr float kSymbolAgreement = 0.08f;
// A fixed last duration at least this long is a gap that may have swallowed the next unit.
constexpr std::int64_t kLongGapUs = 10001;

std::int64_t magnitude(std::int64_t v) {
    return v < 0 ? -v : v;
}

std::int32_t saturate(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -kOpenLength, kOpenLength));
}

bool isOpenLength(std::int64_t d) {
    return magnitude(d) == kOpenLength;
}

// The share of a measured duration that belongs to `part` when it also holds `rest` (the start of
// what follows): a receiver's or jitter's excess spreads over both in proportion, and charging all
// of it to the rest would make that fail.
std::int64_t proportionalPart(std::int64_t measured, std::int64_t part, std::int64_t rest) {
    // Example: a measured 1200 holding a part of 560 and a rest of 560 gives 1200*560/1120 = 600,
    // so 600 is consumed and 600 is left for the rest.
    const std::int64_t whole = magnitude(part) + magnitude(rest);
    // With nothing to share, or an open length on either side, the whole part is taken.
    if (whole == 0 || isOpenLength(part) || isOpenLength(rest)) return part;
    const std::int64_t share = magnitude(measured) * magnitude(part) / whole;
    return part < 0 ? -share : share;
}

// The codec's symbol set, swapped for the format's alternative pair while a segment of a frame
// with its own lists is read, and put back however the read ends.
class SymbolSetSwap {
  public:
    // Only an active swap moves the current symbols aside and copies the format's alternativePair
    // in; the destructor moves them back.
    SymbolSetSwap(CodecState& state, bool swap) : state_(state), active_(swap) {
        if (active_) {
            saved_ = std::move(state_.symbols);
            state_.symbols = state_.format->alternativePair;
        }
    }
    ~SymbolSetSwap() {
        if (active_) state_.symbols = std::move(saved_);
    }
    SymbolSetSwap(const SymbolSetSwap&) = delete;
    SymbolSetSwap& operator=(const SymbolSetSwap&) = delete;

  private:
    CodecState& state_;
    bool active_;
    DurationGroups saved_;
};

} // namespace

SegmentMatcher::SegmentMatcher(CodecState& state, const Int32List& waveUs, Int32List& buffer,
                               const ExpandedSegments& codeLists)
    : d_(state), w_(buffer), codeLists_(codeLists) {
    // The wave is copied so that reads may shorten durations in place. The longest symbol mark and
    // space found here decide in fixedMatch which tolerance a fixed duration gets.
    w_.assign(waveUs.begin(), waveUs.end());
    for (const Int32List& sym : d_.symbols) {
        for (const std::int32_t d : sym) {
            if (d > 0)
                longestMarkUs_ = std::max<std::int64_t>(longestMarkUs_, d);
            else
                longestSpaceUs_ = std::max<std::int64_t>(longestSpaceUs_, -std::int64_t{d});
        }
    }
}

// With symbols {560,-560} and {560,-1690}, a fixed -1690 space is tested at the short tolerance,
// and a 9000 mark, longer than any symbol mark, at the long one.
bool SegmentMatcher::fixedMatch(std::int64_t measured, std::int64_t fixed) const {
    const std::int64_t longestOfKind = fixed > 0 ? longestMarkUs_ : longestSpaceUs_;
    return magnitude(fixed) <= longestOfKind ? d_.ShortMatch(measured, fixed) : d_.LongMatch(measured, fixed);
}

// Zero passes the current duration. Any other amount is subtracted from it and the position stays,
// so the remainder is read next: consume(-560) on -1690 leaves -1130.
void SegmentMatcher::consume(std::int64_t amount) {
    if (empty()) return;
    if (amount == 0)
        ++pos_;
    else
        w_[pos_] = saturate(std::int64_t{w_[pos_]} - amount);
}

void SegmentMatcher::consumeWhole(std::int64_t s) {
    if (empty()) return;
    // The score keeps the largest deviation of any wholly read duration from its expected length.
    const std::int64_t deviation = magnitude(s - std::int64_t{at(0)});
    d_.scoreUs = saturate(std::max<std::int64_t>(d_.scoreUs, deviation));
    ++pos_;
}

bool SegmentMatcher::nextStartsWithSpace(std::size_t s) const {
    const ExpandedSegment* next = nextSegment(s);
    return next != nullptr && !next->waveformUs.empty() && next->waveformUs.front() < 0;
}

// True when any fixed segment after s has a mark; a capture that ended early cannot then be
// complete.
bool SegmentMatcher::laterFixedHoldsMark(std::size_t s) const {
    for (std::size_t i = s + 1; i < codeLists_.size(); ++i) {
        if (codeLists_[i].data) continue;
        const Int32List& list = codeLists_[i].waveformUs;
        if (std::any_of(list.begin(), list.end(), [](std::int32_t d) { return d > 0; })) return true;
    }
    return false;
}

// Returns the first duration of the first symbol that starts with x's sign, used as what a merged
// duration also holds; 1 when no symbol starts with that sign.
std::int32_t SegmentMatcher::sameSignFirst(std::int64_t x) const {
    for (const Int32List& sym : d_.symbols)
        if (!sym.empty() && SameSign(sym.front(), x)) return sym.front();
    return 1;
}

// Taken from the format's symbols, not from the possibly swapped set in the state; 0 when symbol 0
// is missing or empty.
std::int32_t SegmentMatcher::symbol0First() const {
    const DurationGroups& symbols = d_.format->symbols;
    return symbols.empty() || symbols[0].empty() ? 0 : symbols[0].front();
}

// ---------------------------------------------------------------------------------------------
// Finding a symbol (mark-first and multi-symbol matchers)

SegmentMatcher::FoundSymbol SegmentMatcher::FindSymbol(std::size_t segment, bool lastDigit,
                                                       std::int64_t digitNumber) const {
    const DurationGroups& symbols = d_.symbols;
    const std::int32_t dd = d_.distinguishingDuration;
    const bool lastSegment = isLastSegment(segment);
    const ExpandedSegment* next = nextSegment(segment);
    // With alternatingOne, symbol 1 is only tried at even digit numbers and symbol 3 only at odd
    // ones.
    const auto skipped = [&](std::size_t i) {
        if (!d_.alternatingOne) return false;
        return (i == 1 && digitNumber % 2 == 0) || (i == 3 && digitNumber % 2 != 0);
    };

    FoundSymbol found;
    bool acceptedSpecially = false;
    // Symbols are tried in order and the first that fits is kept; the comparison further down may
    // then move to a higher one.
    for (std::size_t i = 0; i < symbols.size() && found.index < 0; ++i) {
        const Int32List& sym = symbols[i];
        if (sym.empty() || skipped(i)) continue;
        bool fits = true;
        bool special = false;
        bool open = false;
        std::int32_t partial = 0;
        for (std::size_t j = 0; j < sym.size(); ++j) {
            const bool lastJ = j + 1 == sym.size();
            // A missing duration that the rules below do not accept ends the whole search with no
            // symbol, not just this candidate.
            if (!has(j)) {
                // The wave ends inside the symbol: only its last duration may be missing.
                if (!lastJ || !lastDigit) return {};
                // At the last segment the digit is accepted, and is open unless dd is 1. Before a
                // segment of one space, dd 1 or 2 accept it, open only for 2. dd 3 accepts it
                // anywhere, closed.
                const bool nextIsOneSpace =
                    next != nullptr && next->waveformUs.size() == 1 && next->waveformUs.front() < 0;
                if (lastSegment)
                    open = dd != 1;
                else if ((dd == 1 || dd == 2) && nextIsOneSpace)
                    open = dd == 2;
                else if (dd != 3)
                    return {};
                special = true;
                break;
            }
            bool ok;
            // With a leading mark, marks pass at any length, and each space is judged together
            // with the duration before it: for {560,-1690} the expected 2250 matches a wave of
            // 700,-1550 although the mark alone is off.
            if (d_.leadingMark == 0 || j == 0) {
                ok = d_.leadingMark != 0 && sym[j] > 0 ? true : d_.ShortMatch(at(j), sym[j]);
            } else if (sym[j] > 0) {
                ok = true;
            } else {
                ok = d_.ShortMatch(std::int64_t{at(j - 1)} - at(j), std::int64_t{sym[j - 1]} - sym[j]);
            }
            if (ok) continue;
            // Three mismatches still count as fits, each ending the symbol's reading. They are
            // flagged special so that the nearest-symbol comparison below leaves them alone.
            if (lastJ && sym[j] < 0 && lastDigit && lastSegment && dd == 1) {
                // The space merged into the capture's end; the mark carries the digit.
                special = true;
            } else if (lastJ && sym[j] < 0 && lastDigit && !lastSegment && nextStartsWithSpace(segment)) {
                // The space merged into the following gap; the rest belongs to that gap.
                special = true;
                // Only the symbol's space is later subtracted from the gap; its rest is left for
                // the next segment.
                partial = sym[j];
                open = dd != 1;
            } else if (dd == 0 && i == 0 && sym.size() == 1 && sym[0] > 0) {
                special = true;
                partial = sym[0];
            } else {
                fits = false;
            }
            break;
        }
        if (!fits) continue;
        found.index = static_cast<std::int32_t>(i);
        found.open = open;
        found.partialUs = partial;
        acceptedSpecially = special;
    }
    if (found.index < 0) return found;

    // Several symbols may fit within tolerance: take the nearest of the found one and the higher.
    const auto result = static_cast<std::size_t>(found.index);
    // There is no comparison when the symbol was accepted specially, when alternatingOne found a
    // symbol above 0, or when no higher symbol exists.
    if (acceptedSpecially || (d_.alternatingOne && result > 0) || result + 1 == symbols.size()) return found;
    std::int64_t bestDistance = 0;
    std::int32_t best = -1;
    std::int32_t candidates = 0;
    // Example with symbols {560,-560} and {560,-1690}, dd 2 and a wave of 560,-1100: if both fit,
    // the second-duration distances 540 and 590 keep symbol 0. Ties keep the lower index.
    for (std::size_t i = result; i < symbols.size(); ++i) {
        const Int32List& sym = symbols[i];
        if (sym.empty() || skipped(i)) continue;
        std::int64_t distance = 0;
        if (dd == 1) {
            distance = magnitude(std::int64_t{at(0)} - sym[0]);
        } else {
            if (sym.size() < 2 || !has(1)) continue;
            // Except at dd 0, a symbol competes only if its first duration agrees within 8% with
            // the found symbol's.
            if (dd != 0 && !DurationMatches(sym[0], symbols[result][0], kSymbolAgreement, kSymbolAgreement))
                continue;
            distance = magnitude(std::int64_t{at(1)} - sym[1]);
        }
        ++candidates;
        if (best < 0 || distance < bestDistance) {
            best = static_cast<std::int32_t>(i);
            bestDistance = distance;
        }
    }
    if (candidates >= 2) found.index = best;
    return found;
}

// ---------------------------------------------------------------------------------------------
// Mark-first and multi-symbol matchers

bool SegmentMatcher::MatchMarkFirst(DecodedDigits& digits) {
    return matchSymbolSegments(digits, true);
}

bool SegmentMatcher::MatchMulti(DecodedDigits& digits) {
    return matchSymbolSegments(digits, false);
}

bool SegmentMatcher::matchSymbolSegments(DecodedDigits& digits, bool markFirst) {
    // failPosition counts the durations read whole during this call, so a failure reports how far
    // the read got.
    d_.failPosition = 0;
    for (std::size_t s = 0; s < codeLists_.size(); ++s) {
        const ExpandedSegment& segment = codeLists_[s];
        if (!segment.data) {
            if (!matchFixedOfSymbols(s, markFirst)) return false;
            continue;
        }
        // Scoped to one data segment: in mark-first mode, a segment whose frame has its own lists
        // reads with the alternative pair, and the next segment gets the normal set back.
        const SymbolSetSwap swap(d_, markFirst && segment.ownSymbols);
        for (std::int32_t k = 0; k < segment.digitCount; ++k) {
            if (empty()) return false;
            // digits.size() numbers digits across all segments, so alternatingOne's parity
            // continues over segment borders.
            const FoundSymbol f =
                FindSymbol(s, k + 1 == segment.digitCount, static_cast<std::int64_t>(digits.size()));
            if (f.index < 0) return false;
            const Int32List& sym = d_.symbols[static_cast<std::size_t>(f.index)];
            // Reading stops early when the wave ends inside an accepted last duration.
            for (std::size_t j = 0; j < sym.size() && !empty(); ++j) {
                // A partial last duration is subtracted, leaving the excess for the following
                // segment.
                if (j + 1 == sym.size() && f.partialUs != 0) {
                    consume(f.partialUs);
                } else {
                    consumeWhole(sym[j]);
                    ++d_.failPosition;
                }
            }
            // With alternatingOne, symbols above 1 are reported as digit 1.
            const std::int32_t digit = d_.alternatingOne && f.index > 1 ? 1 : f.index;
            digits.push_back({digit, f.open});
        }
    }
    return true;
}

bool SegmentMatcher::matchFixedOfSymbols(std::size_t s, bool markFirst) {
    // Alternatives are not tried here: the segment's first one stands.
    const Int32List& list = codeLists_[s].waveformUs;
    const bool lastSegment = isLastSegment(s);
    const std::int64_t first0 = symbol0First();
    for (std::size_t t = 0; t < list.size(); ++t) {
        const std::int64_t d = list[t];
        const bool lastD = t + 1 == list.size();
        // A capture ends before the final gap.
        if (lastSegment && lastD && d < 0) break;
        if (empty()) return false;
        if (isOpenLength(d)) {
            consume(0);
            ++d_.failPosition;
            continue;
        }
        const std::int64_t w = at(0);
        std::int64_t partial = 0;
        bool ok;
        if (d > 0 && d_.leadingMark != 0)
            ok = true;
        else
            ok = fixedMatch(w, d);
        if (markFirst) {
            if (!ok && lastD && d > 0 && d_.LongMatch(w, first0 + d)) {
                // The mark merged with the next digit's leading mark.
                ok = true;
                partial = d;
            }
            // A last mark that matched is also split when IsNearer places it with mark plus symbol
            // 0's start.
            if (ok && lastD && d > 0 && partial == 0 && IsNearer(w, d, first0 + d)) partial = d;
        } else {
            // In multi-symbol mode, the last space may instead hold symbol 0's first duration.
            if (!ok && lastD && d < 0 && d_.LongMatch(w, d + first0)) {
                ok = true;
                partial = d;
            }
            const bool mergedMark = d > 0 && IsNearer(w, d, d + first0);
            const bool mergedSpace =
                d < 0 && first0 < 0 && IsNearer(w, magnitude(d), magnitude(d) + magnitude(first0));
            if (ok && lastD && partial == 0 && (mergedMark || mergedSpace)) partial = d;
        }
        if (!ok) return false;
        consume(partial);
        if (partial == 0) ++d_.failPosition;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Segment matcher (two-symbol and trailing-frames strategies)

std::int32_t SegmentMatcher::MatchSegments(DecodedDigits& digits) {
    const DurationGroups& symbols = d_.symbols;
    for (std::size_t s = 0; s < codeLists_.size(); ++s) {
        const ExpandedSegment& segment = codeLists_[s];
        const bool lastSegment = isLastSegment(s);
        const ExpandedSegment* next = nextSegment(s);

        if (!segment.data) {
            if (segment.alternatives.empty()) {
                if (!matchFixedList(s, segment.waveformUs)) return -1;
                continue;
            }
            bool matched = false;
            for (std::size_t a = 0; a < segment.alternatives.size() && !matched; ++a) {
                // Each try starts from the same place; a failed one may have changed the durations
                // it read.
                const std::size_t savedPos = pos_;
                const std::size_t span = std::min(w_.size() - pos_, segment.alternatives[a].size() + 1);
                const Int32List saved(w_.begin() + static_cast<std::ptrdiff_t>(pos_),
                                      w_.begin() + static_cast<std::ptrdiff_t>(pos_ + span));
                if (matchFixedList(s, segment.alternatives[a])) {
                    d_.alternativeIndex = static_cast<std::uint8_t>(a);
                    matched = true;
                } else {
                    pos_ = savedPos;
                    std::copy(saved.begin(), saved.end(), w_.begin() + static_cast<std::ptrdiff_t>(pos_));
                }
            }
            if (!matched) return -1;
            continue;
        }

        for (std::int32_t k = 0; k < segment.digitCount; ++k) {
            const bool lastDigit = k + 1 == segment.digitCount;
            if (empty()) return -1;
            std::int32_t found = -1;
            for (std::size_t i = 0; i < symbols.size() && found < 0; ++i) {
                const Int32List& sym = symbols[i];
                if (sym.empty()) continue;
                bool fits = true;
                for (std::size_t j = 0; j < sym.size() && fits; ++j) {
                    const bool lastJ = j + 1 == sym.size();
                    if (!has(j)) {
                        // The wave may end only inside the last digit's last duration, when that
                        // is the capture's final space or the next segment starts with a space;
                        // otherwise the whole match fails.
                        if (lastDigit && lastJ && ((lastSegment && sym[j] < 0) || nextStartsWithSpace(s)))
                            break;
                        return -1;
                    }
                    // A duration failing alone may be the digit's last merged with a neighbour:
                    // with {560,-560} and {-560,560}, a 1 then a 0 show one 1120 mark, which fits
                    // as 560 plus sameSignFirst's 560.
                    if (d_.ShortMatch(at(j), sym[j])) continue;
                    if (!lastJ) {
                        fits = false;
                    } else if (lastDigit) {
                        // The last duration merged with whatever the next segment starts with.
                        fits = next != nullptr &&
                               ((!next->waveformUs.empty() && SameSign(next->waveformUs.front(), sym[j])) ||
                                !next->alternatives.empty());
                    } else {
                        // The last duration merged with the next digit's first.
                        fits = d_.ShortMatch(at(j), std::int64_t{sym[j]} + sameSignFirst(at(j)));
                    }
                }
                if (fits) found = static_cast<std::int32_t>(i);
            }
            // Here failPosition holds the digit index within this segment.
            if (found < 0) {
                d_.failPosition = k;
                return -1;
            }
            const Int32List& sym = symbols[static_cast<std::size_t>(found)];
            for (std::size_t j = 0; j < sym.size() && !empty(); ++j) {
                const std::int64_t sd = sym[j];
                // Example: a last duration of 1200 where 560 is expected, with the next digit also
                // starting at 560, consumes 600 and leaves 600 as that digit's first if IsNearer
                // treats it as merged.
                if (j + 1 == sym.size() &&
                    IsNearer(at(0), sd, magnitude(sd) + magnitude(sameSignFirst(at(0))))) {
                    // What the duration also holds: the next digit's first, or the fixed start
                    // of the segment that follows the last digit.
                    std::int64_t rest = sameSignFirst(at(0));
                    // At the last digit, a following fixed segment of the same sign supplies the
                    // rest instead.
                    if (lastDigit && next != nullptr && !next->data && !next->waveformUs.empty() &&
                        SameSign(next->waveformUs.front(), sd))
                        rest = next->waveformUs.front();
                    consume(proportionalPart(at(0), sd, rest));
                } else {
                    consumeWhole(sd);
                }
            }
            digits.push_back({found, false});
        }
    }
    // Success returns the number of unread durations, capped at the int32 maximum.
    return static_cast<std::int32_t>(
        std::min<std::size_t>(remaining(), std::numeric_limits<std::int32_t>::max()));
}

bool SegmentMatcher::matchFixedList(std::size_t s, const Int32List& list) {
    const bool lastSegment = isLastSegment(s);
    const ExpandedSegment* next = nextSegment(s);
    for (std::size_t t = 0; t < list.size(); ++t) {
        const std::int64_t d = list[t];
        const bool lastD = t + 1 == list.size();
        // The capture ends before the last segment's final gap, so the rest of the list is not
        // read.
        if (lastSegment && lastD && d < 0) return true;
        if (empty()) return false;
        if (isOpenLength(d)) {
            consume(0);
            continue;
        }
        std::int64_t partial = 0;
        // A last duration failing alone may be merged with the next segment's start and is split
        // proportionally. A non-last one fails unless lenientGaps is set and it is longer than
        // longLimitUs.
        if (!fixedMatch(at(0), d)) {
            if (lastD) {
                // The last duration merged with the next segment's first.
                if (!d_.ShortMatch(at(0), d + sameSignFirst(d))) return false;
                partial = proportionalPart(at(0), d, sameSignFirst(d));
            } else if (!(d_.lenientGaps && magnitude(d) > d_.longLimitUs)) {
                return false;
            }
        }
        if (lastD && partial == 0) {
            // A matched last duration shorter than kLongGapUs is split when IsNearer treats it as
            // merged with the next start.
            if (magnitude(d) < kLongGapUs) {
                if (IsNearer(at(0), d, magnitude(d) + magnitude(sameSignFirst(d))))
                    partial = proportionalPart(at(0), d, sameSignFirst(d));
            } else if (!lastSegment && next != nullptr && next->data && has(1)) {
                // A long gap may hold the first unit of the data that follows: when the next
                // duration is nearer two units than one, the gap ends one unit early.
                const std::int64_t signOf = list.size() >= 2 ? list[1] : list[0];
                std::int64_t u = 0;
                for (const Int32List& sym : d_.symbols) {
                    if (!sym.empty() && SameSign(sym.front(), signOf)) {
                        u = magnitude(sym.front());
                        break;
                    }
                }
                const std::int64_t m = magnitude(at(1));
                // u is the first duration of the first symbol with signOf's sign. Example: with u
                // 560 and a next duration of 1100, |1100-1120| = 20 beats |1100-560| = 540, so the
                // gap is rewritten as -560 and left unread for the data.
                if (magnitude(m - 2 * u) < magnitude(m - u)) {
                    // The current duration becomes one space unit and stays unread, so the data
                    // segment starts with it.
                    w_[pos_] = saturate(-u);
                    return true;
                }
            }
        }
        consume(partial);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Unit matcher (single-duration symbols)

std::int32_t SegmentMatcher::MatchUnits(DecodedDigits& digits) {
    const DurationGroups& symbols = d_.symbols;
    if (symbols.empty() || symbols[0].empty() || symbols[0].front() == 0) return -1;
    for (std::size_t s = 0; s < codeLists_.size(); ++s) {
        if (codeLists_[s].data) {
            if (matchUnitDigits(s, digits) < 0) return -1;
        } else if (!matchUnitFixed(s)) {
            return -1;
        }
    }
    return static_cast<std::int32_t>(
        std::min<std::size_t>(remaining(), std::numeric_limits<std::int32_t>::max()));
}

std::int32_t SegmentMatcher::matchUnitDigits(std::size_t s, DecodedDigits& digits) {
    const DurationGroups& symbols = d_.symbols;
    const std::int64_t unit = magnitude(symbols[0].front());
    // A measured duration's sign picks the first symbol starting with that sign; digits here are
    // runs of one sign, counted in units.
    const auto digitFor = [&](std::int64_t sign) {
        for (std::size_t i = 0; i < symbols.size(); ++i)
            if (!symbols[i].empty() && SameSign(symbols[i].front(), sign))
                return static_cast<std::int32_t>(i);
        return -1;
    };
    const std::int32_t spaceDigit = digitFor(-1);
    const auto append = [&](std::int32_t digit, std::int64_t count) {
        for (std::int64_t i = 0; i < count; ++i)
            digits.push_back({digit, false});
    };

    const std::int32_t n = codeLists_[s].digitCount;
    std::int32_t read = 0;
    const ExpandedSegment* next = nextSegment(s);
    const bool nextFixed = next != nullptr && !next->data && !next->waveformUs.empty();

    // This runs only for the first segment, when a fixed segment starting with a mark follows:
    // LeadSearch estimates how many leading digits the capture missed, and they are filled in as
    // space digits.
    if (n > 0 && !empty() && s == 0 && nextFixed && next->waveformUs.front() > 0) {
        // A capture that started late: the digits before the pattern that follows are too few.
        const std::int32_t lost = std::clamp(LeadSearch(n, next->waveformUs), 0, n);
        if (lost > 0 && spaceDigit < 0) return -1;
        append(spaceDigit, lost);
        read = lost;
    }

    while (read < n) {
        if (empty()) {
            // The capture ended early: the rest can only be spaces, and nothing with a mark may follow.
            if (laterFixedHoldsMark(s) || spaceDigit < 0) return -1;
            append(spaceDigit, n - read);
            return 0;
        }
        const std::int64_t w = at(0);
        const std::int32_t digit = digitFor(w);
        if (digit < 0) return -1;
        const std::int32_t missing = n - read;
        // UnitCount gives the units the measured duration spans; more units than the digits still
        // missing means the excess belongs to the next segment.
        std::int32_t m = CodecState::UnitCount(w, unit);
        bool leftForNext = false;
        bool openTook = false;
        std::int64_t taken = w;
        // Example: unit 500, two digits missing, a wave of -2000 and a next segment starting at
        // -1000. taken is -2000 minus -1000 = -1000, giving two space digits of -500 each, and
        // -1000 stays for the segment.
        if (m > missing) {
            m = missing;
            if (nextFixed && SameSign(w, next->waveformUs.front())) {
                const std::int64_t e = next->waveformUs.front();
                leftForNext = true;
                const std::int64_t mUnits = unit * m;
                if (isOpenLength(e)) {
                    openTook = true;
                    taken = w < 0 ? -mUnits : mUnits;
                } else if (10 * unit < magnitude(e) && w < 0 && 10 * unit < magnitude(w) - mUnits) {
                    taken = -mUnits;
                } else {
                    taken = w - e;
                }
            }
        }
        // Each digit's share must short-match one unit; the score only counts durations read
        // whole.
        if (!openTook) {
            const std::int64_t perDigit = taken / m;
            if (!d_.ShortMatch(perDigit, perDigit < 0 ? -unit : unit)) return -1;
            if (!leftForNext)
                d_.scoreUs =
                    saturate(std::max<std::int64_t>(d_.scoreUs, magnitude(magnitude(perDigit) - unit)));
        }
        append(digit, m);
        // A split duration keeps its remainder in place; otherwise the whole duration is passed.
        consume(leftForNext ? taken : 0);
        read += m;
    }
    return 0;
}

bool SegmentMatcher::matchUnitFixed(std::size_t s) {
    const Int32List& list = codeLists_[s].waveformUs;
    const bool lastSegment = isLastSegment(s);
    const std::int64_t unit = magnitude(d_.symbols[0].front());
    for (std::size_t t = 0; t < list.size(); ++t) {
        const std::int64_t d = list[t];
        const bool lastD = t + 1 == list.size();
        if (lastSegment && lastD && d < 0) break;
        if (empty()) {
            // A wave ending before a closing space passes if no later fixed segment needs a mark.
            if (lastD && d < 0 && !laterFixedHoldsMark(s)) break;
            return false;
        }
        const std::int64_t w = at(0);
        if (!SameSign(w, d)) return false;
        if (isOpenLength(d)) {
            consume(0);
            continue;
        }
        std::int64_t partial = 0;
        // Example: a fixed 1000 with unit 500 and a measured 1500 that LongMatch rejects: 1000 is
        // subtracted and 500 is left as the next digit's.
        if (!d_.LongMatch(w, d)) {
            // Only the last duration may be longer: the rest is the next digit's.
            if (!lastD || magnitude(w) < magnitude(d)) return false;
            partial = d;
        }
        // A matched last duration that IsNearer treats as holding one unit more is split too.
        if (lastD && partial == 0 && IsNearer(w, d, magnitude(d) + unit)) partial = d;
        consume(partial);
    }
    return true;
}

// Finds where the pattern starts in the unread wave and returns digitCount less the units found
// before the best start; 0 when no candidate fits.
std::int32_t SegmentMatcher::LeadSearch(std::int32_t digitCount, const Int32List& pattern) const {
    const DurationGroups& symbols = d_.symbols;
    if (pattern.empty() || symbols.empty() || symbols[0].empty() || symbols[0].front() == 0) return 0;
    const std::int64_t unit = magnitude(symbols[0].front());
    const std::int64_t wanted = unit * digitCount;
    bool found = false;
    std::int64_t bestStart = 0;
    std::int64_t bestDistance = 0;
    std::int64_t before = 0; // durations of W ahead of candidate i
    for (std::size_t i = pos_; i < w_.size(); before += magnitude(w_[i]), ++i) {
        if (!SameSign(w_[i], pattern.front())) continue;
        bool candidate = true;
        std::int64_t extraFirst = 0;
        for (std::size_t t = 0; t < pattern.size() && candidate; ++t) {
            const std::int64_t q = pattern[t];
            if (i + t >= w_.size()) {
                // The capture may end before the pattern's final gap.
                candidate = t + 1 == pattern.size() && q < 0;
                break;
            }
            const std::int64_t w = w_[i + t];
            if (isOpenLength(q)) {
                candidate = SameSign(w, q);
            } else if (w > q) {
                // Longer than the pattern: whole units of a neighbouring digit merged in.
                const std::int64_t extra = CodecState::RoundCount(w - q, q);
                // Whole extra units must each short-match one unit; with none, the longer duration
                // must long-match the pattern.
                candidate = extra == 0 ? d_.LongMatch(w, q) : d_.ShortMatch(magnitude((w - q) / extra), unit);
                if (t == 0) extraFirst = extra;
            } else {
                candidate = d_.ShortMatch(w, q);
            }
        }
        if (!candidate) continue;
        // Units merged into the pattern's first duration belong to the digits, so they count
        // toward the start.
        const std::int64_t start = unit * extraFirst + before;
        const std::int64_t distance = magnitude(start - wanted);
        // The candidate whose start is nearest to wanted wins; ties keep the earliest.
        if (!found || distance < bestDistance) {
            found = true;
            bestStart = start;
            bestDistance = distance;
        }
    }
    if (!found) return 0;
    // Example: unit 500, eight digits, best start 3000: if RoundCount gives 6 units, two digits
    // were lost.
    return digitCount - CodecState::RoundCount(bestStart, unit);
}

} // namespace ir::engine
