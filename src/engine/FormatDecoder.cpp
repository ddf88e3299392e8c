/*
 * Forwards each FormatDecoder call to the one FormatCodec it owns, so the header can leave that
 * type incomplete and engine code can reach it through StateOf. All decode and encode state (bound
 * format, tolerances, leader filter, lenient gaps, repeat count, raw output) lives in that codec,
 * so each call sees whatever the previous call left there. CountRulesOut alone does not touch the
 * instance: it calls a static FormatCodec function.
 */
#include "engine/FormatDecoder.h"

#include "engine/internal/FormatCodec.h"
#include "engine/internal/LeaderFilter.h"

namespace ir::engine {

// One allocation per decoder, none per decode: recognition binds and decodes with one decoder.
FormatDecoder::FormatDecoder() : codec_(std::make_unique<FormatCodec>()) {}

// Defaulted here, where FormatCodec is complete, because destroying a std::unique_ptr needs the
// full type.
FormatDecoder::~FormatDecoder() = default;

void FormatDecoder::Reset() {
    codec_->Reset();
}

void FormatDecoder::SetFormat(ProtocolFormat* boundFormat) {
    codec_->SetFormat(boundFormat);
}

bool FormatDecoder::Decode(const Int32List& waveUs, UserParameters& params) {
    return codec_->Decode(waveUs, params);
}

bool FormatDecoder::CountRulesOut(const ProtocolFormat& format, const Int32List& waveUs) {
    return FormatCodec::CountRulesOut(format, waveUs);
}

// Passes this decoder's codec so the leader test runs at its current tolerances, without binding
// the format.
bool FormatDecoder::LeaderRulesOut(ProtocolFormat& format, const Int32List& waveUs) const {
    return engine::LeaderRulesOut(format, waveUs, *codec_);
}

bool FormatDecoder::LeaderFilter() const {
    return codec_->leaderFilter;
}

void FormatDecoder::SetLeaderFilter(bool on) {
    codec_->leaderFilter = on;
}

std::int32_t FormatDecoder::SetValues(const Int32List& values, bool withToggle) {
    return codec_->SetValues(values, withToggle);
}

std::int32_t FormatDecoder::SetValuesToggle(const Int32List& values, std::uint8_t toggle) {
    return codec_->SetValuesToggle(values, toggle);
}

EncodedWave FormatDecoder::Encode() {
    return codec_->Encode();
}

bool FormatDecoder::BuildSegments() {
    return codec_->BuildSegments();
}

bool FormatDecoder::ComputeFieldValues() {
    return codec_->ComputeFieldValues();
}

float FormatDecoder::SpaceTolerance() const {
    return codec_->spaceTolerance;
}

float FormatDecoder::MarkTolerance() const {
    return codec_->markTolerance;
}

float FormatDecoder::LongTolerance() const {
    return codec_->longTolerance;
}

void FormatDecoder::SetTolerances(float space, float mark, float longer) {
    codec_->spaceTolerance = space;
    codec_->markTolerance = mark;
    codec_->longTolerance = longer;
}

bool FormatDecoder::LenientGaps() const {
    return codec_->lenientGaps;
}

void FormatDecoder::SetLenientGaps(bool on) {
    codec_->lenientGaps = on;
}

void FormatDecoder::SetRepeatCount(std::int32_t count) {
    codec_->repeatCount = count;
}

// The reference points into the codec, which lives as long as this decoder.
const Int32List& FormatDecoder::RawOutput() const {
    return codec_->rawOutput;
}

} // namespace ir::engine
