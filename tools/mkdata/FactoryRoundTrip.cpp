/*
 * Checks stored keys by encoding protocol values to a wave with the engine and decoding that wave
 * back as a learned capture. encode returns an empty wave for an unknown protocol or when encoding
 * throws. recognise scales the microsecond wave to 0.1 us, drops trailing silence and runs the
 * program's decoder with retries at the protocol's carrier. roundTrips and sameWave are built on
 * these two, and both reuse the encoder_ and decoder_ members across calls. StoredValues checks
 * that values fit a key item's parameter slots.
 */
#include "FactoryRoundTrip.h"

#include "core/DecodeRetries.h"
#include "core/KeysDataFile.h"
#include "engine/EncodeFormatWave.h"

#include <algorithm>
#include <exception>
#include <sstream>

namespace ir::mkdata {

namespace {

// Durations in 0.1 us stay below the open-length marks.
constexpr std::int64_t kLongest01us = 2147483640;

} // namespace

std::string RecognisedKey::text() const {
    if (!recognised) return "nothing";
    std::ostringstream out;
    out << protocolId << " (";
    for (std::size_t i = 0; i < values.size(); ++i)
        out << (i ? ", " : "") << values[i];
    out << ")";
    return out.str();
}

engine::Int32List FactoryRoundTrip::encode(std::string_view protocolId,
                                           const std::vector<std::uint32_t>& values) {
    const std::int32_t index = engine::FindProtocolIn(library_, protocolId);
    if (index < 0) return {};
    // The encoder holds values in Int32; the bit pattern is what is sent.
    engine::Int32List encoded;
    for (const std::uint32_t v : values)
        encoded.push_back(static_cast<std::int32_t>(v));
    // Every call encodes from toggle state 0.
    std::int32_t toggle = 0;
    try {
        return engine::EncodeFormatWave(encoder_, toggle, *library_[static_cast<std::size_t>(index)].format,
                                        encoded);
    } catch (const std::exception&) {
        return {};
    }
}

RecognisedKey FactoryRoundTrip::recognise(std::string_view protocolId,
                                          const std::vector<std::uint32_t>& values) {
    RecognisedKey key;
    const std::int32_t index = engine::FindProtocolIn(library_, protocolId);
    const engine::Int32List waveUs = encode(protocolId, values);
    if (index < 0 || waveUs.empty()) return key;
    engine::Int32List capture01us;
    for (const std::int32_t d : waveUs) {
        // Negative durations are spaces. An overlong value is clamped: 300000000 us gives
        // 3000000000, which becomes 2147483640.
        const std::int64_t d01us =
            std::clamp<std::int64_t>(std::int64_t{d} * 10, -kLongest01us, kLongest01us);
        capture01us.push_back(static_cast<std::int32_t>(d01us));
    }
    // A learned capture never holds the silence after the last mark.
    while (!capture01us.empty() && capture01us.back() < 0)
        capture01us.pop_back();
    // The capture is decoded at the carrier of the protocol it was encoded with.
    const std::int32_t carrierHz =
        library_[static_cast<std::size_t>(index)].format->root().protocol().carrierHz;
    // No language texts here: a recognition error is not shown.
    const core::CoreState core;
    const core::MessageReporter reporter;
    const engine::RecognitionResults results =
        core::DecodeWaveWithRetries(library_, decoder_, capture01us, carrierHz, true, core, reporter);
    // Only the first recognition result is used.
    if (results.empty()) return key;
    key.recognised = true;
    key.protocolId = results.front().protocolId;
    // Toggle parameters are skipped so the values line up with the stored non-toggle values.
    for (const engine::UserParameter& p : results.front().parameters)
        if (!p.toggle) key.values.push_back(p.value);
    return key;
}

bool RecognisedKey::is(std::string_view id, const std::vector<std::uint32_t>& expected) const {
    if (!recognised || protocolId != id || values.size() != expected.size()) return false;
    // Recognised values are int64, so a negative value never equals an unsigned expected value.
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i] != static_cast<std::int64_t>(expected[i])) return false;
    return true;
}

bool FactoryRoundTrip::roundTrips(std::string_view protocolId, const std::vector<std::uint32_t>& values) {
    return recognise(protocolId, values).is(protocolId, values);
}

bool FactoryRoundTrip::sameWave(std::string_view protocolA, const std::vector<std::uint32_t>& valuesA,
                                std::string_view protocolB, const std::vector<std::uint32_t>& valuesB) {
    const std::int32_t a = engine::FindProtocolIn(library_, protocolA);
    const std::int32_t b = engine::FindProtocolIn(library_, protocolB);
    // The wave lists carry no carrier, so both protocols must share one to count as the same
    // signal.
    if (a < 0 || b < 0 ||
        library_[static_cast<std::size_t>(a)].format->root().protocol().carrierHz !=
            library_[static_cast<std::size_t>(b)].format->root().protocol().carrierHz)
        return false;
    const engine::Int32List waveA = encode(protocolA, valuesA);
    // An empty wave, meaning encoding failed, never counts as a match.
    return !waveA.empty() && waveA == encode(protocolB, valuesB);
}

// Fails on more values than kKeyItemParamCount or on any value outside 0 to 0xFFFFFFFF. stored is
// cleared first and may keep a partial list when the call fails.
bool StoredValues(const std::vector<std::int64_t>& values, std::vector<std::uint32_t>& stored) {
    stored.clear();
    if (values.size() > core::kKeyItemParamCount) return false;
    for (const std::int64_t v : values) {
        if (v < 0 || v > 0xFFFFFFFFll) return false;
        stored.push_back(static_cast<std::uint32_t>(v));
    }
    return true;
}

} // namespace ir::mkdata
