#pragma once
// The segments of any frame sequence of a format (its root node): runs of data digits and fixed waveforms, as
// ExpandSegments (FormatExpansions) builds them for the sequences of a repeat count.

#include "engine/FormatNode.h"
#include "engine/internal/FrameSegments.h"

#include <vector>

namespace ir::engine {

ExpandedSegments ExpandSequenceSegments(const FormatNode& root, const FrameSequence& sequence);

// The first frames of one transmission (the repeat section sent once) that a capture may hold alone
// because every frame after them only copies, inverts or fixes what they sent: a learned key press
// that stopped early. Longest first; the whole transmission is not among them. Empty with frames
// after the repeat section or without one.
std::vector<FrameSequence> PartialTransmissions(const FormatNode& root);

} // namespace ir::engine
