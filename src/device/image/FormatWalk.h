#pragma once
// The walk both device compilers make over a format: frames in tree order (not the frame
// sequence, so a repeat frame comes once), each frame sending its own fields or, for a same-as or
// inverted-copy frame, the fields of the frame it refers to; every field resolved to what it
// sends (a copy stands for its source).

#include "engine/FormatDecoder.h"
#include "engine/FormatQueries.h"
#include "engine/ProtocolFormat.h"

#include <cstdint>
#include <vector>

namespace ir::device {

struct WalkedField {
    const engine::FormatNode* frame = nullptr; // the frame being walked
    std::int32_t frameIndex = 0;               // its position among the frames
    bool repeat = false;                       // the walked frame's repeat flag
    bool frameIsCopy = false;                  // the frame sends another frame's fields
    bool frameInverted = false;                // ... through its inverted-copy id
    std::int32_t periodUs = 0;                 // the period of the frame whose fields are sent
    const engine::FormatNode* field = nullptr; // the field node (of the referenced frame for a copy)
    engine::ResolvedField resolved;            // what the field sends
    std::int32_t counter = 0;                  // position among all walked fields
    // Digits of the frame's earlier data fields (a copy counting its source's), as the encoder
    // counts them for alternating ones.
    std::int32_t digitsBefore = 0;

    const engine::FieldRecord& source() const { return resolved.data(); }
};

std::vector<WalkedField> WalkFormatFields(const engine::ProtocolFormat& format);

// The digits a data entry sends: the source's value, limited to the copy's digit range when that
// lies inside the source, inverted within count x bits-per-digit bits when the field is an
// inverted copy or sits in an inverted-copy frame (both together cancel out).
struct SentDigits {
    std::uint64_t value = 0;
    std::int32_t count = 0;
};
SentDigits DigitsOf(const WalkedField& entry, std::int32_t valueBase);

// Binds the format to the decoder, one repeat, sets the user parameters and runs the encoder
// over them, so that every field record holds that key's value (computed fields and the duration
// sums included). False when a check expression cannot be evaluated.
bool LoadKeyValues(engine::FormatDecoder& decoder, engine::ProtocolFormat& format,
                   const engine::Int32List& values);
// The same for a further key of the format LoadKeyValues bound last, which is not bound again.
bool LoadNextKeyValues(engine::FormatDecoder& decoder, const engine::Int32List& values);

} // namespace ir::device
