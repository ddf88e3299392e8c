/*
 * Caches first frames by library entry and parameter values, encoding each one once through a
 * single owned decoder. It also compares two frames duration by duration within a relative
 * tolerance.
 */
#include "library/models/FirstFrames.h"

#include "engine/EncodeFormatWave.h"

#include <algorithm>
#include <cstdlib>

namespace ir::library {

FirstFrames::FirstFrames() : decoder_(std::make_unique<engine::FormatDecoder>()) {}

const engine::Int32List& FirstFrames::frameOf(const engine::ProtocolList& library, std::int32_t libIndex,
                                              const engine::Int32List& values) {
    auto key = std::make_pair(libIndex, values);
    if (const auto it = frames_.find(key); it != frames_.end()) return it->second;
    // An out-of-range index still stores an empty entry, so the same question is answered from the
    // cache next time.
    engine::Int32List& frame = frames_[std::move(key)];
    if (libIndex < 0 || static_cast<std::size_t>(libIndex) >= library.size()) return frame;
    engine::ProtocolFormat& format = *library[static_cast<std::size_t>(libIndex)].format;
    frame = engine::EncodeFirstFrame(*decoder_, format, values);
    // Only one trailing negative duration is removed.
    if (!frame.empty() && frame.back() < 0) frame.pop_back();
    return frame;
}

bool FirstFrames::same(const engine::Int32List& a, const engine::Int32List& b) {
    if (a.empty() || a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if ((a[i] < 0) != (b[i] < 0)) return false;
        const std::int64_t x = std::abs(static_cast<std::int64_t>(a[i]));
        const std::int64_t y = std::abs(static_cast<std::int64_t>(b[i]));
        // Multiplying by 20 sets a 5 % bound: 560 against 590 differs by 30, and 600 > 590 fails;
        // 560 against 580 gives 400 ≤ 580, which passes.
        if (std::abs(x - y) * 20 > std::max(x, y)) return false;
    }
    return true;
}

} // namespace ir::library
