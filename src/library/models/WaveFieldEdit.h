#pragma once
// What a double click on a field box of the waveform view edits: the value of a user parameter,
// or the alternative of a fixed field written with "|".
#include "library/models/WaveModel.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ir::engine {
class FormatNode;
}

namespace ir::library {

struct WaveEditTarget {
    enum class Kind : std::uint8_t { None, Value, Alternative };
    Kind kind = Kind::None;
    engine::FormatNode* field = nullptr;
    std::string prompt;    // the field's name
    std::string valueText; // its value in hexadecimal (Value only)
};

// The field of the last field segment over the duration; Value for a data field that is a user
// parameter, not a copy and not computed; Alternative for a fixed field with "|" alternatives.
WaveEditTarget findWaveEditTarget(const WaveModel& model, engine::FormatNode& root,
                                  std::int32_t durationIndex);

// The typed text read as hexadecimal (blanks around it ignored, at most 16 digits); nothing when
// it is not one.
std::optional<std::int64_t> parseHexValue(std::string_view text);

// The next alternative of a "|" field: 0 after the last.
std::uint32_t nextAlternative(std::uint32_t current, const engine::FormatNode& field);

} // namespace ir::library
