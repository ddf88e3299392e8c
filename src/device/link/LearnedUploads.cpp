/*
 * Turns the byte uploads of the four programmer families into a LearnedSignal of 0.1 us durations
 * and a carrier in Hz. Each pair-table decoder first checks that the upload is as long as the
 * counts in its header require. It then reads a table of mark and space tick counts and walks the
 * 4-bit symbol indexes into that table, emitting one mark and one space per symbol. Device 11
 * instead reads a varint stream. Ticks become microseconds through RoundDiv, and every output
 * value passes through Clamp32.
 */
#include "device/link/LearnedUploads.h"

#include "engine/WaveHelpers.h"

#include <algorithm>
#include <limits>

namespace ir::device {

namespace {

// kLimit works out to 2147483640, and the lower bound is its negation, so a clamped mark and a
// clamped space keep equal magnitudes.
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
// Out-of-range durations stop at a whole microsecond, so they still read as whole 0.1 us tens.
constexpr std::int64_t kLimit = kInt32Max - kInt32Max % 10;

// rnd(num / den) for num >= 0, den > 0; halves go to the even neighbour.
std::int64_t RoundDiv(std::int64_t num, std::int64_t den) {
    const std::int64_t q = num / den;
    const std::int64_t twiceRest = 2 * (num % den);
    // Worked: 7/2 gives q 3 and twiceRest 2 equal to den, and q is odd, so 4. 5/2 gives q 2, which
    // is even, so it stays 2. 8/3 gives twiceRest 4 above 3, so 3.
    if (twiceRest > den || (twiceRest == den && (q & 1) != 0)) return q + 1;
    return q;
}

std::int32_t Clamp32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, -kLimit, kLimit));
}

// Assembles count bytes (four at most fit) lowest first; callers check the upload length before
// reading, as span indexing does no bounds check.
std::uint32_t Le(UploadBytes d, std::size_t at, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value |= static_cast<std::uint32_t>(d[at + i]) << (8 * i);
    return value;
}

// Same as Le but highest byte first, for the device 12 layout.
std::uint32_t Be(UploadBytes d, std::size_t at, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value = (value << 8) | d[at + i];
    return value;
}

std::size_t SymbolBytes(std::size_t symbols) {
    return (symbols + 1) / 2;
}

// Symbol i sits in byte i/2: even i in the low nibble, odd i in the high one, so symbols 0 and 1
// share the first symbol byte.
std::uint8_t SymbolAt(UploadBytes d, std::size_t from, std::size_t i) {
    const std::uint8_t b = d[from + i / 2];
    return (i % 2 == 0) ? (b & 0x0F) : (b >> 4);
}

// (P + 1 + ceil(ceil(S / 2) / 8)) x 8
std::size_t PaddedPairUploadSize(std::size_t pairs, std::size_t symbols) {
    // Example: P 3 and S 10 give 5 symbol bytes, which round up to one 8-byte group, so (3 + 1 +
    // 1) x 8 = 40 bytes.
    return (pairs + 1 + (SymbolBytes(symbols) + 7) / 8) * 8;
}

struct Pair {
    std::int64_t mark;
    std::int64_t space;
};

} // namespace

bool GenericUploadComplete(UploadBytes upload) {
    // The size check comes first, so bytes 2 and 3 are read only once four bytes are there.
    return upload.size() >= 4 && upload.size() >= PaddedPairUploadSize(upload[2], upload[3]);
}

bool VarintUploadComplete(UploadBytes upload) {
    return upload.size() >= 6 && upload.size() >= Le(upload, 4, 2);
}

std::optional<LearnedSignal> DecodeGenericUpload(UploadBytes d) {
    if (!GenericUploadComplete(d)) return std::nullopt;
    const std::size_t pairCount = d[2];
    const std::size_t symbolCount = d[3];
    std::vector<Pair> pairs;
    for (std::size_t i = 0; i < pairCount; ++i)
        pairs.push_back({RoundDiv(Le(d, 8 + 8 * i, 2), 3), RoundDiv(Le(d, 10 + 8 * i, 3), 3)});
    const std::size_t symbolsAt = 8 * (pairCount + 1);
    engine::Int32List us;
    for (std::size_t s = 0; s < symbolCount; ++s) {
        const std::size_t index = SymbolAt(d, symbolsAt, s);
        // An index past the pair table drops the whole upload, unlike the serial decoder, which
        // keeps what came before.
        if (index >= pairCount) return std::nullopt;
        us.push_back(Clamp32(pairs[index].mark));
        us.push_back(Clamp32(-pairs[index].space));
    }
    // Each symbol adds two values, so fewer than 5 values means fewer than 3 symbols.
    if (us.size() < 5) return std::nullopt;
    // The final mark from bytes 6..7 is appended last, so the list ends on a mark.
    us.push_back(Clamp32(RoundDiv(Le(d, 6, 2), 3)));
    LearnedSignal signal;
    // 21 cycles over a 564 us first mark give 21000000 / 564 = 37234 Hz. A carrier under 1000 Hz,
    // zero included, counts as unusable; us[size-3] is then the last symbol's mark, since its
    // space sits at size-2.
    const std::int64_t cycles = Le(d, 4, 2);
    // A first mark of 0 us with counted cycles has no period to speak of: unmodulated.
    if (cycles != 0 && us[0] > 0) signal.carrierHz = Clamp32(RoundDiv(1000000 * cycles, us[0]));
    // Without a usable carrier the final mark is not trusted: repeat the last symbol's mark.
    if (signal.carrierHz < 1000) us.back() = us[us.size() - 3];
    // The values so far are in microseconds; times 10 turns 564 into 5640 (0.1 us units).
    for (auto& v : us)
        v = Clamp32(std::int64_t{v} * 10);
    signal.durations01us = std::move(us);
    return signal;
}

std::optional<LearnedSignal> DecodeVarintUpload(UploadBytes d) {
    if (d.size() < 6) return std::nullopt;
    // Reading stops at L or at the end of the buffer, whichever comes first, so a value that runs
    // past either drops the upload.
    const std::size_t valueCount = Le(d, 2, 2);
    const std::size_t end = std::min<std::size_t>(Le(d, 4, 2), d.size());
    engine::Int32List ticks;
    std::size_t at = 6;
    for (std::size_t k = 0; k < valueCount; ++k) {
        std::uint64_t value = 0;
        unsigned shift = 0;
        for (;;) {
            if (at >= end) return std::nullopt;
            const std::uint8_t b = d[at++];
            // Bits beyond the first 40 are ignored, and the value is capped at kInt32Max below, so
            // a long varint cannot overflow. Worked: 0x96 0x01 decodes to 0x16 + (1 << 7) = 150.
            if (shift < 40) value |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            shift += 7;
            if ((b & 0x80) == 0) break;
        }
        const auto magnitude = static_cast<std::int64_t>(std::min<std::uint64_t>(value, kInt32Max));
        ticks.push_back(static_cast<std::int32_t>(k % 2 == 0 ? magnitude : -magnitude));
    }
    LearnedSignal signal;
    if (d[1] == 2) {
        signal.carrierHz = 38000;
    } else if (ticks.size() > 8) {
        std::int64_t sum = 0;
        for (std::size_t i = 0; i < 8; ++i)
            sum += ticks[i] < 0 ? -std::int64_t{ticks[i]} : ticks[i];
        if (sum > 0 && sum < 2880) signal.carrierHz = Clamp32(RoundDiv(48000000, sum));
    }
    // The device reports every carrier pulse: gaps under 720 ticks (60 us) belong to the mark.
    for (const std::int32_t v : engine::MergeShortGaps(ticks, 12)) {
        // 12 ticks make one microsecond, so ticks x 10 / 12 gives 0.1 us: 7200 ticks become 6000.
        // Rounding is done on the magnitude, so marks and spaces round alike.
        const std::int64_t scaled = RoundDiv((v < 0 ? -std::int64_t{v} : v) * 10, 12);
        signal.durations01us.push_back(Clamp32(v < 0 ? -scaled : scaled));
    }
    return signal;
}

std::optional<LearnedSignal> DecodePairsBigEndianUpload(UploadBytes d) {
    if (d.size() < 8) return std::nullopt;
    const std::size_t symbolCount = Be(d, 2, 2);
    const std::size_t pairCount = d[4];
    // Fewer than 3 symbols, or an upload shorter than its padded size, is dropped before any pair
    // is read.
    if (symbolCount < 3 || d.size() < PaddedPairUploadSize(pairCount, symbolCount)) return std::nullopt;
    std::vector<Pair> pairs;
    for (std::size_t i = 0; i < pairCount; ++i)
        pairs.push_back({RoundDiv(Be(d, 8 + 8 * i, 2), 2) * 10, -(RoundDiv(Be(d, 10 + 8 * i, 4), 2) * 10)});
    const std::size_t symbolsAt = 8 * (pairCount + 1);
    LearnedSignal signal;
    auto& out = signal.durations01us;
    for (std::size_t s = 0; s < symbolCount; ++s) {
        const std::size_t index = SymbolAt(d, symbolsAt, s);
        if (index >= pairCount) return std::nullopt;
        out.push_back(Clamp32(pairs[index].mark));
        out.push_back(Clamp32(pairs[index].space));
    }
    // The last symbol's space is dropped, so the durations end on a mark. At least three symbols
    // guarantee that out is not empty here.
    out.pop_back();
    // pairs is not empty here, since with no pairs every symbol index would have failed above.
    // Worked: 42 edges over a 5640 first mark give 420000000 / 11280 = 37234 Hz.
    const std::int64_t edges = Be(d, 5, 2);
    const std::int64_t mark0 = pairs[0].mark;
    // A first mark of 0 cannot carry the counted edges: unmodulated.
    if (edges != 0 && mark0 > 0) signal.carrierHz = Clamp32(RoundDiv(10000000 * edges, 2 * mark0));
    return signal;
}

std::optional<LearnedSignal> DecodeSerialUpload(UploadBytes d) {
    // Byte 2 holds P, so an upload needs three bytes before anything can be said about it.
    if (d.size() < 3) return std::nullopt;
    const std::size_t pairCount = d[2];
    // Each pair takes 5 bytes from byte 3, then S sits at 5P+3 with one byte after it, so with P 2
    // the symbols start at byte 15.
    const std::size_t symbolsAt = 5 * pairCount + 5;
    if (d.size() < symbolsAt) return std::nullopt;
    const std::size_t symbolCount = d[5 * pairCount + 3];
    // S is read only after symbolsAt bytes are known to be present; with S 7 the symbols need 4
    // more bytes.
    if (d.size() < symbolsAt + SymbolBytes(symbolCount) || symbolCount < 3) return std::nullopt;
    std::vector<Pair> pairs;
    for (std::size_t i = 0; i < pairCount; ++i)
        pairs.push_back({RoundDiv(Le(d, 3 + 5 * i, 2), 4) * 10, -(RoundDiv(Le(d, 5 + 5 * i, 3), 4) * 10)});
    LearnedSignal signal;
    for (std::size_t s = 0; s < symbolCount; ++s) {
        const std::size_t index = SymbolAt(d, symbolsAt, s);
        if (index >= pairCount) break;
        signal.durations01us.push_back(Clamp32(pairs[index].mark));
        signal.durations01us.push_back(Clamp32(pairs[index].space));
    }
    const std::int64_t divisor = d[1];
    // Worked: divisor 93 gives 3580000 / 94 = 38085 Hz; a divisor of 0 leaves carrierHz at 0.
    if (divisor != 0) signal.carrierHz = Clamp32(RoundDiv(3580000, divisor + 1));
    return signal;
}

} // namespace ir::device
