/*
 * Wraps a protocol library built from the sources, together with the decoder shared by every call.
 * build must succeed first. The recognise variants then pass library_ and decoder_ to the
 * program's retry path, to its tolerance ladder, or to one all-results pass at the loosest
 * tolerances, while decodeWith and encode look up a single format by protocol id.
 */
#include "recognition/ShippedLibrary.h"

#include "core/DecodeRetries.h"
#include "engine/EncodeFormatWave.h"
#include "engine/Recognizer.h"
#include "mkdata/MkdataCommands.h"

#include <limits>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace ir::recognition {

bool ShippedLibrary::build(const std::filesystem::path& sourceDir, std::string& error) {
    // One folder per process: the test executables may run side by side.
    const std::filesystem::path workDir =
        std::filesystem::temp_directory_path() / ("shipped_library_" + std::to_string(::getpid()));
    // Leftovers of an earlier run under the same process id are cleared before building.
    std::filesystem::remove_all(workDir);
    std::ostringstream out;
    std::ostringstream err;
    bool ok = mkdata::RunProtocolsCommand(sourceDir, workDir, out, err, false) == mkdata::kExitOk;
    if (!ok) error = "mkdata protocols failed: " + err.str();
    if (ok && engine::LoadProtocolLibrary(workDir / "sys02.lib", library_) != engine::LibraryLoadResult::Ok) {
        error = "the built sys02.lib does not load";
        ok = false;
    }
    // Cleanup runs whether or not the steps succeeded, and a failure to clean up is ignored rather
    // than changing the result.
    std::error_code ignored;
    std::filesystem::remove_all(workDir, ignored);
    return ok;
}

engine::RecognitionResults ShippedLibrary::recognise(const engine::Int32List& wave01us,
                                                     std::int32_t carrierHz) {
    // Only this variant passes core_ and reporter_ along with the library and decoder.
    return core::DecodeWaveWithRetries(library_, decoder_, wave01us, carrierHz, true, core_, reporter_);
}

engine::RecognitionResults ShippedLibrary::recognisePlain(const engine::Int32List& wave01us,
                                                          std::int32_t carrierHz) {
    return core::RecognizeWithLadder(library_, decoder_, wave01us, carrierHz, true);
}

engine::RecognitionResults ShippedLibrary::recogniseAll(const engine::Int32List& wave01us,
                                                        std::int32_t carrierHz) {
    // The last entry of kDecodeAttempts is taken as the loosest step.
    const core::DecodeTolerances& loosest = core::kDecodeAttempts.back();
    engine::DecodeOptions options;
    options.spaceTolerance = loosest.space;
    options.markTolerance = loosest.mark;
    options.longTolerance = loosest.longer;
    options.lenientGaps = true;
    return engine::RecognizeAll(library_, decoder_, wave01us, carrierHz, options);
}

bool ShippedLibrary::decodeWith(const std::string& protocolId, const engine::Int32List& wave01us,
                                float markTolerance, float spaceTolerance, float longTolerance,
                                engine::RecognitionResult& result) {
    const std::int32_t index = engine::FindProtocolIn(library_, protocolId);
    // An unknown protocol id fails without decoding; of the results, only the first is kept.
    if (index < 0) return false;
    engine::DecodeOptions options;
    options.markTolerance = markTolerance;
    options.spaceTolerance = spaceTolerance;
    options.longTolerance = longTolerance;
    options.lenientGaps = true;
    const engine::RecognitionResults results =
        engine::DecodeWithEntry(library_, decoder_, wave01us, engine::kCarrierNotMeasured, index, options);
    if (results.empty()) return false;
    result = results.front();
    return true;
}

bool ShippedLibrary::encode(const std::string& protocolId, const engine::Int32List& values,
                            engine::Int32List& wave01us, std::int32_t& carrierHz) {
    const std::int32_t index = engine::FindProtocolIn(library_, protocolId);
    if (index < 0) return false;
    engine::ProtocolFormat& format = *library_[static_cast<std::size_t>(index)].format;
    // A fresh encoder and a local toggle starting at 0 on each call, so no toggle state carries
    // from one call to the next.
    std::int32_t toggle = 0;
    engine::FormatDecoder encoder;
    const engine::Int32List waveUs = engine::EncodeFormatWave(encoder, toggle, format, values);
    wave01us.clear();
    for (const std::int32_t d : waveUs) {
        // Each duration is scaled to 0.1 us only if the product fits in int32. For example,
        // 300000000 us exceeds 214748364, so the call fails and leaves wave01us partly filled.
        if (d > std::numeric_limits<std::int32_t>::max() / 10 ||
            d < std::numeric_limits<std::int32_t>::min() / 10)
            return false;
        wave01us.push_back(d * 10);
    }
    carrierHz = format.root().protocol().carrierHz;
    // An empty encoding counts as failure, though carrierHz is still set.
    return !wave01us.empty();
}

} // namespace ir::recognition
