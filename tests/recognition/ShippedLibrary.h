#pragma once
// The shipped protocol library built from data-src/protocols for a test, with the decoder the
// tests recognise, encode and diagnose with. Recognition goes through the program's retries
// (DecodeWaveWithRetries): tight tolerances first, looser ones only when nothing was recognised.

#include "core/CoreState.h"
#include "core/MessageReporter.h"
#include "engine/FormatDecoder.h"
#include "engine/IrTypes.h"
#include "engine/ProtocolLibrary.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace ir::recognition {

class ShippedLibrary {
  public:
    // Builds sys02.lib from sourceDir with the data builder (without its round-trip check) in a
    // temporary folder, loads it and removes the folder. False with error set when a step fails.
    bool build(const std::filesystem::path& sourceDir, std::string& error);

    engine::ProtocolList& library() { return library_; }
    engine::FormatDecoder& decoder() { return decoder_; }

    // The best result as the program picks it; empty when nothing is recognised.
    engine::RecognitionResults recognise(const engine::Int32List& wave01us, std::int32_t carrierHz);
    // The best result of the tolerance ladder alone, without the mends tried after it.
    engine::RecognitionResults recognisePlain(const engine::Int32List& wave01us, std::int32_t carrierHz);
    // Every result at the loosest tolerances the program tries.
    engine::RecognitionResults recogniseAll(const engine::Int32List& wave01us, std::int32_t carrierHz);
    // One format only at the given tolerances (lenient gaps on); the result's values or false.
    bool decodeWith(const std::string& protocolId, const engine::Int32List& wave01us, float markTolerance,
                    float spaceTolerance, float longTolerance, engine::RecognitionResult& result);

    // One transmission of the format with these values, in 0.1 us, and the format's carrier.
    bool encode(const std::string& protocolId, const engine::Int32List& values, engine::Int32List& wave01us,
                std::int32_t& carrierHz);

  private:
    engine::ProtocolList library_;
    engine::FormatDecoder decoder_;
    // No language texts: a recognition error is not shown.
    core::CoreState core_;
    core::MessageReporter reporter_;
};

} // namespace ir::recognition
