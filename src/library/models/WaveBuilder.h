#pragma once
// The waveform view's durations and labelled segments of a protocol format with the current
// values of its fields, as the engine's encoder sends and labels them.
// Building writes into the format as the encoder does: computed values and duration sums.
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
        std::uint8_t repeats = 0;      // the frame list's repeat count; 0 = every frame once
        std::uint32_t alternative = 0; // which alternative of a "|" fixed field is sent
        bool chinese = false;          // copy suffixes in Chinese
    };

    // The decoder is bound to the format while building.
    WaveBuilder(engine::FormatDecoder& decoder, engine::ProtocolFormat& format);

    WaveModel build(const Options& options);
    // The alternative actually used by the last build (0 when the asked one lay beyond the last).
    std::uint32_t alternativeUsed() const { return alternativeUsed_; }

  private:
    engine::FormatDecoder& decoder_;
    engine::ProtocolFormat& format_;
    std::uint32_t alternativeUsed_ = 0;
};

} // namespace ir::library
