#pragma once
// Mends of a learned wave that no format reads as it is: what a demodulating receiver and a
// learning cut-off do to a transmission. Recognition tries them only after the plain wave failed,
// so a wave that decodes never gets another reading from them.
//
// Waves are in 0.1 us, marks positive, as learning delivers them.

#include "engine/IrTypes.h"
#include "engine/ProtocolLibrary.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ir::engine {

class LearnedWaveRepair {
  public:
    struct Skew {
        std::int32_t excess01us = 0;
        // Library indices, ascending, of the formats whose own mark unit gives this excess: only
        // they can read the wave mended by it. Empty when any format may (the excess of units
        // sent as a mark and a space of one length).
        std::vector<std::size_t> formats;
    };
    // Library indices, ascending, of the formats each mend can apply to whatever the wave: worked
    // out once per format and kept with it, so that a miss walks no format's tree.
    struct Mendable {
        std::vector<std::size_t> inverted;    // later frames send fields inverted (SendsInvertedFrames)
        std::vector<std::size_t> halves;      // WithFirstHalfBack
        std::vector<std::size_t> startFrames; // WithLeadingFramesOf
        std::vector<std::size_t> startPulses; // WithoutRepeatedStartPulse
    };
    static Mendable MendableFormats(ProtocolList& library);
    // Mark excesses in 0.1 us worth correcting, most likely first; empty when the
    // short marks are not longer than a unit the library knows. A receiver stretches every mark
    // by about the same amount and shortens every space by it, so that the periods stay.
    static std::vector<Skew> SkewCandidates(const ProtocolList& library, const Int32List& wave01us);
    // Marks shortened by excess01us and spaces lengthened by it.
    static Int32List WithoutSkew(const Int32List& wave01us, std::int32_t excess01us);
    // The wave up to its last frame gap when what follows the gap is shorter than the first frame
    // (learning stopped inside a repeat); empty when there is no such fragment. A wave without
    // frame gaps takes its longest spaces as gaps when they stand well apart from every other space.
    static Int32List WithoutTrailingFragment(const Int32List& wave01us);
    // The wave from its first frame gap on when what comes before the gap is shorter than the
    // whole frame after it (learning started inside the first frame); empty otherwise. A wave
    // without frame gaps takes its longest spaces as gaps when they stand well apart from every
    // other space, and must end with a whole frame.
    static Int32List WithoutLeadingFragment(const Int32List& wave01us);
    // The wave after its first frame and the gap behind it, when the frame after that gap has as
    // many durations (a whole frame of the same kind was dropped); empty otherwise. Formats whose
    // frames alternate (a half and its inverse) start with the other half once a late start's
    // fragment is gone.
    static Int32List WithoutFirstFrame(const Int32List& wave01us);
    // The wave after the frames the format sends before its repeat section, when those frames
    // carry nothing of the key (fixed values only) and each ends with a frame gap: a learner that
    // missed them holds the key's frames alone, which the format reads only after them. Empty when
    // the format has no such frames.
    static Int32List WithLeadingFramesOf(ProtocolFormat& format, const Int32List& wave01us);
    // The wave without the copies of the format's start pulse that a remote sent again before
    // each later frame: the format's first frame is one fixed mark and space (carrying nothing of
    // the key), sent once, and its repeated frames end with the same pair, so the capture holds
    // the pair twice in a row between frames. Empty when the format has no such start pulse or
    // the wave repeats none.
    static Int32List WithoutRepeatedStartPulse(ProtocolFormat& format, const Int32List& wave01us);
    // The wave with the format's first frame put back before it, rebuilt from the wave's first
    // frame: for a format whose repeat frame sends the first frame's fields again, some inverted,
    // with other fixed digits (Sharp's and Denon's second half), a learner that caught only such
    // halves holds no frame the format reads first. Empty when the format is not of that kind or
    // the wave's first frame has not the half's digit count.
    static Int32List WithFirstHalfBack(ProtocolFormat& format, const Int32List& wave01us);
};

} // namespace ir::engine
