#pragma once
// The first frame a code sends, as a single captured frame shows it. Protocols that differ only
// in what a held key repeats (NECx1 and NECx2) send the same first frame, so one learned frame
// cannot tell them apart; comparing first frames treats them as one.

#include "engine/FormatDecoder.h"
#include "engine/IrTypes.h"
#include "engine/ProtocolLibrary.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace ir::library {

class FirstFrames {
  public:
    FirstFrames();

    // The first frame of library entry libIndex with these user parameter values, in us, without
    // its trailing gap (a capture cannot tell how long it was); empty when it sends nothing.
    // Encoding writes the values into the library's format; frames are kept for later questions.
    const engine::Int32List& frameOf(const engine::ProtocolList& library, std::int32_t libIndex,
                                     const engine::Int32List& values);

    // Same count of durations, each of the same sign and within 5 % of the other; two empty frames
    // are not the same.
    static bool same(const engine::Int32List& a, const engine::Int32List& b);

  private:
    std::unique_ptr<engine::FormatDecoder> decoder_;
    std::map<std::pair<std::int32_t, engine::Int32List>, engine::Int32List> frames_;
};

} // namespace ir::library
