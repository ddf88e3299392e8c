#pragma once
// Counting the durations of a format's merged encoding (adjacent durations of one sign joined)
// without building it, as ProtocolFormat::Prepare and the partial transmissions count them.

#include "engine/FormatNode.h"
#include "engine/FormatQueries.h"
#include "engine/FormatRecords.h"
#include "engine/IrTypes.h"
#include "engine/internal/FrameSegments.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace ir::engine {

class FormatIdIndex;

// A count that does not fit a duration saturates at the open length.
inline std::int32_t SaturateDuration(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -kOpenLength, kOpenLength));
}

// Counts the entries of a wave as it would be after adjacent durations of one sign are merged.
// Repeated lists are counted arithmetically, so the cost does not grow with digit counts.
class MergedCounter {
  public:
    std::int64_t count() const { return count_; }

    void add(const Int32List& wave) {
        for (const std::int32_t d : wave) {
            if (d == 0) continue;
            const int sign = d > 0 ? 1 : -1;
            if (sign != lastSign_) {
                ++count_;
                lastSign_ = sign;
            }
        }
    }

    void addRepeated(const Int32List& wave, std::int64_t times);

  private:
    std::int64_t count_ = 0;
    int lastSign_ = 0;
};

// A field as the counting sees it: data digits, or a fixed waveform.
struct CountedField {
    bool data = false;
    std::int32_t digitCount = 0;
    Int32List fixedWave;
};

CountedField CountedFieldOf(const ResolvedField& field);

// One frame's fields counted as Prepare counts them: a fixed field is its waveform, a data field
// its digits in symbol-0 durations, except that the frame's last digit is its own digit-0 list
// when it has one. fieldAt(k) gives the k-th field as a CountedField.
template <typename FieldAt>
void CountFrameFields(MergedCounter& counter, std::size_t fieldCount, const FieldAt& fieldAt,
                      const FrameRecord& fd, const Int32List& own0, const Int32List& symbol0) {
    for (std::size_t k = 0; k < fieldCount; ++k) {
        const CountedField& field = fieldAt(k);
        if (!field.data) {
            counter.add(field.fixedWave);
            continue;
        }
        const bool lastDigitOwn = k + 1 == fieldCount && fd.lastDigitWithSymbols == 0 && !own0.empty();
        if (lastDigitOwn && field.digitCount > 0) {
            counter.addRepeated(symbol0, field.digitCount - 1);
            counter.add(own0);
        } else {
            counter.addRepeated(symbol0, field.digitCount);
        }
    }
}

// Durations of the merged encoding of a frame sequence with its final gap, counted as Prepare
// counts a transmission.
std::int64_t MergedCountOf(const FormatIdIndex& index, const FrameSequence& sequence,
                           const Int32List& symbol0);

} // namespace ir::engine
