/*
 * Turns recognition results into a code key: the first result's protocol index and non-toggle
 * parameters when that index lies inside the library, otherwise the raw wave.
 */
#include "main/models/LearnedCodeKey.h"

namespace ir::main {

core::CodeKey LearnedCodeKey(const engine::ProtocolList& library, const engine::RecognitionResults& results,
                             const engine::RawWave& wave, const std::string& name) {
    core::CodeKey key;
    key.Name = name;
    const bool matched = !results.empty() && results.front().libIndex >= 0 &&
                         static_cast<std::size_t>(results.front().libIndex) < library.size();
    if (!matched) {
        key.Wave = wave;
        return key;
    }
    key.LibIndex = results.front().libIndex;
    std::size_t j = 0;
    for (const engine::UserParameter& p : results.front().parameters) {
        if (j >= key.Params.size()) break;
        if (p.toggle) continue;
        // Only the low 32 bits are kept, zero-extended, so -1 becomes 4294967295.
        key.Params[j++] = static_cast<std::int64_t>(static_cast<std::uint32_t>(p.value));
    }
    return key;
}

} // namespace ir::main
