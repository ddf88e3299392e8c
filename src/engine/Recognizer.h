#pragma once
// Recognition of a learned waveform against the protocol library.
//
// Waves come in 0.1 us; the decoder reads them in us (each duration divided by 10, toward zero).
// A measured carrier of kCarrierNotMeasured means not measured, 0 to 1000 Hz means unmodulated.
// Each call sets the decoder's tolerances and lenient-gaps flag from its options and leaves them
// there; decoding writes the values found into the library's formats.

#include "engine/DecodeOptions.h"
#include "engine/IrTypes.h"
#include "engine/ProtocolLibrary.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ir::engine {

class FormatDecoder;

// Results keep this many characters of a format's description.
inline constexpr std::size_t kResultDescriptionChars = 18;

// Whether a format whose carrier is formatCarrierHz is tried for a capture measured at
// measuredCarrierHz: modulated formats (1000 Hz and up) for modulated captures within 20 % of
// the format's carrier, unmodulated formats for unmodulated captures.
bool CarrierAllowsFormat(std::int32_t formatCarrierHz, std::int32_t measuredCarrierHz);

// One result per library entry (run-time entries left out) that the carrier allows and that
// decodes the wave, in library order; empty when no protocol does. options.bestOnly is not looked at.
// With onlyEntries (ascending library indices) the other entries are not tried.
RecognitionResults RecognizeAll(ProtocolList& library, FormatDecoder& decoder, const Int32List& wave01us,
                                std::int32_t carrierHz, const DecodeOptions& options,
                                std::span<const std::size_t> onlyEntries = {});

// Library indices, ascending, of the formats recognition tries that check more than `digits`
// digits (CheckedDigitCount).
std::vector<std::size_t> FormatsCheckingMoreDigits(ProtocolList& library, std::int32_t digits);

// Whether the format's later frames send fields (or a whole frame) inverted: halves that
// alternate, as Sharp's and Denon's.
bool SendsInvertedFrames(const ProtocolFormat& format);

// Library indices, ascending, of the formats recognition tries that SendsInvertedFrames.
std::vector<std::size_t> FormatsWithInvertedFrames(const ProtocolList& library);

// RecognizeAll; with options.bestOnly the list is cut to the one result PickBestResult chooses.
RecognitionResults Recognize(ProtocolList& library, FormatDecoder& decoder, const Int32List& wave01us,
                             std::int32_t carrierHz, const DecodeOptions& options,
                             std::span<const std::size_t> onlyEntries = {});

// Index of the chosen result: the lowest score, with single-duration formats last when other
// formats decoded too; a "PID0051" result within 25 of the best wins; between two results within
// 5 of each other the format whose carrier lies nearer the measured one (by 1001 Hz or more) wins.
// 0 for one result, -1 for none.
std::int32_t PickBestResult(const ProtocolList& library, const RecognitionResults& results,
                            std::int32_t carrierHz);

// Decodes against one entry only, whatever its category and carrier: one result (score and flag
// 0) when it decodes. Otherwise empty, or with reportFailure one result whose library index is -1
// and whose repeat count is the decoder's (its parameters are not valid).
RecognitionResults DecodeWithEntry(ProtocolList& library, FormatDecoder& decoder, const Int32List& wave01us,
                                   std::int32_t carrierHz, std::int32_t libIndex,
                                   const DecodeOptions& options, bool reportFailure = false);

// The first count characters (not bytes) of UTF-8 text; never cuts inside a character.
std::string FirstUtf8Chars(std::string_view text, std::size_t count);

} // namespace ir::engine
