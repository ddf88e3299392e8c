#pragma once
// Builds the waveform view's durations and labelled segments from a protocol format and the
// current values of its fields, by the same rules the engine's encoder sends it.
// Building writes into the format as the encoder does: computed values and frame lengths.
#include "library/models/WaveModel.h"

#include <cstdint>

namespace ir::engine {
class FormatDecoder;
class ProtocolFormat;
} // namespace ir::engine

namespace ir::library {

class WaveBuilder {
  public:
    struct Options {
        std::uint8_t repeats = 0;     // the frame list's repeat count; 0 = every frame once
        std::uint32_t alternative = 0; // which alternative of a "|" fixed field is sent
        bool chinese = false;         // copy suffixes in Chinese
    };

    // The decoder is bound to the format while building (its digit base and symbols are used).
    WaveBuilder(engine::FormatDecoder& decoder, engine::ProtocolFormat& format);

    WaveModel build(const Options& options);
    // The alternative actually used by the last build (0 when the asked one lay beyond the last).
    std::uint32_t alternativeUsed() const { return alternativeUsed_; }

    // Durations are capped so that a damaged format cannot exhaust memory.
    static constexpr std::size_t kMaxDurations = std::size_t{1} << 20;

  private:
    engine::FormatDecoder& decoder_;
    engine::ProtocolFormat& format_;
    std::uint32_t alternativeUsed_ = 0;
};

} // namespace ir::library
