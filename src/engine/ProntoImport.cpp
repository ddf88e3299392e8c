/*
 * Turns Pronto hex text into a protocol code. ImportProntoCode reads the format word and hands the
 * split words to one of two paths. For a predefined format, importPredefined maps the data words
 * straight to values of a fixed library protocol. For a learned code, importLearned packs the
 * words into bytes, converts them with ProntoToWave, flattens them with BuildProntoWave into 0.1
 * us units and runs recognition against the library. ProntoToWave and BuildProntoWave can also be
 * called on their own, in that order, for any learned code held as bytes.
 */
#include "engine/ProntoImport.h"

#include "engine/FormatDecoder.h"
#include "engine/Recognizer.h"
#include "engine/TextHelpers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

namespace ir::engine {

namespace {

// Format words of learned codes; any other word must match an entry of kPredefined or the text is
// refused.
constexpr std::uint16_t kLearnedModulated = 0x0000;
constexpr std::uint16_t kLearnedUnmodulated = 0x0100;
// Four header words of two bytes each: format, frequency code, once pairs, repeat pairs.
constexpr std::size_t kHeaderBytes = 8;
// The header plus one pair, a mark word and a space word.
constexpr std::size_t kMinimumBytes = 12;
// Durations are stored in 0.1 us as Int32; longer ones (only a damaged code has them) saturate
// below the open length, which a measured wave never holds.
constexpr std::int64_t kLongestDuration01us = std::numeric_limits<std::int32_t>::max() - 1;

// A predefined format: its format word, the library protocol id it maps to, and the exact number
// of words its text must have.
struct PredefinedFormat {
    std::uint16_t formatWord;
    std::string_view protocolId;
    std::size_t wordCount;
};
constexpr std::array<PredefinedFormat, 4> kPredefined{{
    {0x5000, "PID0045", 6}, // RC5
    {0x5001, "PID0047", 8}, // RC5x
    {0x6000, "PID0176", 6}, // RC6
    {0x900A, "PID0295", 6}, // NEC
}};

// 1 to 4 hexadecimal digits.
bool parseHexWord(std::string_view text, std::uint16_t& value) {
    // At most four digits keeps v within 16 bits, so the cast at the end loses nothing; a sign, a
    // prefix or any other character fails.
    if (text.empty() || text.size() > 4) return false;
    std::uint32_t v = 0;
    for (const char c : text) {
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<std::uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        else
            return false;
        v = v * 16 + digit;
    }
    value = static_cast<std::uint16_t>(v);
    return true;
}

// Only the space character separates: runs of spaces give no empty words, and a tab stays inside a
// word, so a tab-separated line fails the hex parse later.
std::vector<std::string_view> splitWords(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

std::optional<ProtocolCode> importPredefined(const ProtocolList& library, const PredefinedFormat& format,
                                             const std::vector<std::string_view>& words) {
    // Only the word count is checked here; the header words after the format word are not read.
    if (words.size() != format.wordCount) return std::nullopt;
    // Words 5 to 7 (as far as the format has them) carry the code.
    std::array<std::int64_t, 3> high{};
    std::array<std::int64_t, 3> low{};
    // For 6-word formats only words 5 and 6 are read, leaving high[2] and low[2] at 0; for 5001
    // word 7 fills the third slot.
    for (std::size_t i = 4; i < std::min<std::size_t>(words.size(), 7); ++i) {
        std::uint16_t word = 0;
        if (!parseHexWord(words[i], word)) return std::nullopt;
        high[i - 4] = word >> 8;
        low[i - 4] = word & 0xFF;
    }
    Int64List v(kProntoValueCount, 0);
    switch (format.formatWord) {
    case 0x5000:
        v[0] = 2;
        v[1] = low[0];
        v[2] = low[1];
        break;
    case 0x5001:
        v[0] = 2;
        v[1] = low[0];
        v[2] = low[1];
        v[3] = low[2];
        break;
    case 0x6000:
        v[0] = 1;
        v[1] = 0;
        v[2] = low[0];
        v[3] = low[1];
        break;
    default: // 900A
        // NEC takes both bytes of each word: w5 = 1234 and w6 = 56A9 give the values 0x12, 0x34,
        // 0x56, 0xA9.
        v[0] = high[0];
        v[1] = low[0];
        v[2] = high[1];
        v[3] = low[1];
        break;
    }
    // A library without the mapped protocol id gives no code at all, unlike a learned code that
    // only fails recognition.
    const std::int32_t index = FindProtocolIn(library, format.protocolId);
    if (index < 0) return std::nullopt;
    return ProtocolCode{index, std::move(v)};
}

std::optional<ProtocolCode> importLearned(ProtocolList& library, FormatDecoder& decoder,
                                          const std::vector<std::string_view>& words) {
    // Each word becomes its high byte, then its low byte, the order ProntoToWave reads back; one
    // word that is not 1 to 4 hex digits refuses the whole text.
    std::vector<std::uint8_t> bytes;
    bytes.reserve(words.size() * 2);
    for (const std::string_view text : words) {
        std::uint16_t word = 0;
        if (!parseHexWord(text, word)) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(word >> 8));
        bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
    }
    const std::optional<ProntoWave> wave = ProntoToWave(bytes);
    if (!wave) return std::nullopt;
    const std::int32_t carrierHz = wave->carrierHz;
    const Int32List wave01us = BuildProntoWave(wave->waveUs, wave->onceEnd, wave->repeatEnd);

    // Lenient gaps stay as the decoder has them.
    DecodeOptions options = DecodeOptions::of(decoder);
    // bestOnly asks for a single result; the looser second pass runs only when the first finds
    // none.
    options.bestOnly = true;
    options.spaceTolerance = 0.15f;
    options.markTolerance = 0.15f;
    options.longTolerance = 0.55f;
    RecognitionResults results = Recognize(library, decoder, wave01us, carrierHz, options);
    if (results.empty()) {
        options.spaceTolerance = 0.23f;
        options.markTolerance = 0.23f;
        options.longTolerance = 0.60f;
        results = Recognize(library, decoder, wave01us, carrierHz, options);
    }

    // The decoder's parameter list never holds toggle fields, so its order is that of the
    // format's user parameters without toggles, which is how codes pass values to the encoder.
    Int64List v(kProntoValueCount, 0);
    std::int32_t index = -1;
    // Zero or several results leave index -1 and all values 0, which still counts as an imported
    // code.
    if (results.size() == 1) {
        index = results.front().libIndex;
        const UserParameters& params = results.front().parameters;
        // Parameters past the eighth are dropped; missing ones stay 0.
        for (std::size_t i = 0; i < std::min(params.size(), kProntoValueCount); ++i)
            v[i] = params[i].value;
    }
    return ProtocolCode{index, std::move(v)};
}

std::int32_t scaledTo01us(std::int32_t us) {
    // Multiplied in 64 bits: the largest learned duration, about 1,036,000,000 us, becomes about
    // 10,360,000,000 before it is clamped to just under Int32's maximum, with its sign kept.
    const std::int64_t d = std::int64_t{us} * 10;
    return static_cast<std::int32_t>(std::clamp(d, -kLongestDuration01us, kLongestDuration01us));
}

} // namespace

std::optional<ProtocolCode> ImportProntoCode(ProtocolList& library, FormatDecoder& decoder,
                                             std::string_view text) {
    // The format word comes from the first four characters of the trimmed text, so "0000 006D ..."
    // works, while a first word shorter than four digits brings a space into those characters and
    // fails.
    const std::string trimmed = TrimAscii(text);
    std::uint16_t formatWord = 0;
    if (!parseHexWord(std::string_view(trimmed).substr(0, 4), formatWord)) return std::nullopt;
    const std::vector<std::string_view> words = splitWords(trimmed);
    if (formatWord == kLearnedModulated || formatWord == kLearnedUnmodulated)
        return importLearned(library, decoder, words);
    for (const PredefinedFormat& format : kPredefined)
        if (format.formatWord == formatWord) return importPredefined(library, format, words);
    return std::nullopt;
}

std::optional<ProntoWave> ProntoToWave(std::span<const std::uint8_t> bytes) {
    // Fewer than 12 bytes cannot hold the header and one pair; this also keeps bytes.size() -
    // kHeaderBytes below from wrapping.
    if (bytes.size() < kMinimumBytes) return std::nullopt;
    // Word i is byte 2i (high) followed by byte 2i + 1 (low).
    const auto word = [&](std::size_t i) -> std::uint32_t { return (bytes[2 * i] << 8) | bytes[2 * i + 1]; };
    const std::uint32_t formatWord = word(0);
    if (formatWord != kLearnedModulated && formatWord != kLearnedUnmodulated) return std::nullopt;
    // A frequency code of 0 gives a period of 0: no carrier and no durations.
    const std::uint32_t frequencyCode = word(1);
    if (frequencyCode == 0) return std::nullopt;
    const std::size_t oncePairs = word(2);
    const std::size_t repeatPairs = word(3);
    const std::size_t pairs = oncePairs + repeatPairs;
    // The counts are checked against the bytes present, never trusted on their own.
    if (pairs == 0 || (bytes.size() - kHeaderBytes) / 4 < pairs) return std::nullopt;

    // Frequency code 0x006D (109) gives 26.296 us per period and a carrier of about 38029 Hz.
    const double periodUs = frequencyCode * kProntoPeriodUsPerUnit;
    ProntoWave out;
    Int32List& wave = out.waveUs;
    wave.resize(2 * pairs);
    for (std::size_t i = 0; i < wave.size(); ++i) {
        // At most 65535 x 15810 us: within Int32.
        const auto d = static_cast<std::int32_t>(std::nearbyint(word(4 + i) * periodUs));
        // Even positions are marks; odd positions are spaces, stored negative.
        wave[i] = i % 2 == 0 ? d : -d;
    }
    out.carrierHz =
        formatWord == kLearnedModulated ? static_cast<std::int32_t>(std::nearbyint(1000000.0 / periodUs)) : 0;
    // Once pairs 2 and repeat pairs 3 give onceEnd 5 and repeatEnd 10; once pairs 0 gives onceEnd
    // 1, an empty once part.
    out.onceEnd = static_cast<std::int32_t>(2 * oncePairs + 1);
    out.repeatEnd = repeatPairs > 0 ? static_cast<std::int32_t>(2 * pairs) : 0;
    return out;
}

Int32List BuildProntoWave(const Int32List& waveUs, std::int32_t onceEnd, std::int32_t repeatEnd) {
    Int32List wave01us;
    const auto size = static_cast<std::int64_t>(waveUs.size());
    // The once part is onceEnd - 1 durations, clamped to the wave, and the repeat part runs up to
    // repeatEnd but never ends before the once part. With onceEnd 5, repeatEnd 10 and ten
    // durations, all ten are taken; with repeatEnd 0 only the first four are taken.
    const std::int64_t onceCount = std::clamp<std::int64_t>(std::int64_t{onceEnd} - 1, 0, size);
    const std::int64_t end = repeatEnd > 0 ? std::clamp<std::int64_t>(repeatEnd, onceCount, size) : onceCount;
    wave01us.reserve(static_cast<std::size_t>(end));
    for (std::int64_t i = 0; i < end; ++i)
        wave01us.push_back(scaledTo01us(waveUs[static_cast<std::size_t>(i)]));
    // A wave from ProntoToWave always ends in a space, so this drops the final gap and the wave
    // ends on a mark.
    if (!wave01us.empty() && wave01us.back() < 0) wave01us.pop_back();
    return wave01us;
}

} // namespace ir::engine
