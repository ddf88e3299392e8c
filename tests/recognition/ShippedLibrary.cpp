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
    std::filesystem::remove_all(workDir);
    std::ostringstream out;
    std::ostringstream err;
    bool ok = mkdata::RunProtocolsCommand(sourceDir, workDir, out, err, false) == mkdata::kExitOk;
    if (!ok) error = "mkdata protocols failed: " + err.str();
    if (ok && engine::LoadProtocolLibrary(workDir / "sys02.lib", library_) != engine::LibraryLoadResult::Ok) {
        error = "the built sys02.lib does not load";
        ok = false;
    }
    std::error_code ignored;
    std::filesystem::remove_all(workDir, ignored);
    return ok;
}

engine::RecognitionResults ShippedLibrary::recognise(const engine::Int32List& wave01us,
                                                   std::int32_t carrierHz) {
    engine::RecognitionResults results;
    core::DecodeWaveWithRetries(library_, decoder_, wave01us, carrierHz, true, results);
    return results;
}

engine::RecognitionResults ShippedLibrary::recognisePlain(const engine::Int32List& wave01us,
                                                        std::int32_t carrierHz) {
    decoder_.lenientGaps = true;
    engine::RecognitionResults results;
    for (const core::DecodeTolerances& t : core::kDecodeAttempts) {
        decoder_.spaceTolerance = t.space;
        decoder_.markTolerance = t.mark;
        decoder_.longTolerance = t.longer;
        engine::Recognize(library_, decoder_, wave01us, results, carrierHz, true);
        if (!results.empty()) break;
    }
    return results;
}

engine::RecognitionResults ShippedLibrary::recogniseAll(const engine::Int32List& wave01us,
                                                      std::int32_t carrierHz) {
    const core::DecodeTolerances& loosest = core::kDecodeAttempts.back();
    decoder_.spaceTolerance = loosest.space;
    decoder_.markTolerance = loosest.mark;
    decoder_.longTolerance = loosest.longer;
    decoder_.lenientGaps = true;
    engine::RecognitionResults results;
    engine::RecognizeAll(library_, decoder_, wave01us, results, carrierHz);
    return results;
}

bool ShippedLibrary::decodeWith(const std::string& protocolId, const engine::Int32List& wave01us,
                                float markTolerance, float spaceTolerance, float longTolerance,
                                engine::RecognitionResult& result) {
    const std::int32_t index = engine::FindProtocolIn(library_, protocolId);
    if (index < 0) return false;
    decoder_.markTolerance = markTolerance;
    decoder_.spaceTolerance = spaceTolerance;
    decoder_.longTolerance = longTolerance;
    decoder_.lenientGaps = true;
    engine::RecognitionResults results;
    if (!engine::DecodeWithEntry(library_, decoder_, wave01us, results, engine::kCarrierNotMeasured, false,
                                 index))
        return false;
    result = results.front();
    return true;
}

bool ShippedLibrary::encode(const std::string& protocolId, const engine::Int32List& values,
                            engine::Int32List& wave01us, std::int32_t& carrierHz) {
    const std::int32_t index = engine::FindProtocolIn(library_, protocolId);
    if (index < 0) return false;
    engine::ProtocolFormat& format = *library_[static_cast<std::size_t>(index)].format;
    engine::Int32List waveUs;
    std::int32_t toggle = 0;
    engine::FormatDecoder encoder;
    engine::EncodeFormatWave(encoder, toggle, format, values, waveUs);
    wave01us.clear();
    for (const std::int32_t d : waveUs) {
        if (d > std::numeric_limits<std::int32_t>::max() / 10 ||
            d < std::numeric_limits<std::int32_t>::min() / 10)
            return false;
        wave01us.push_back(d * 10);
    }
    carrierHz = format.root().protocol().carrierHz;
    return !wave01us.empty();
}

} // namespace ir::recognition
