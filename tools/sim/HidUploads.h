#pragma once
// Learned signals as the HID programmers upload them (the program's decoders read them back):
//
// Generic (devices 0-10), 3 MHz ticks, little-endian:
//   0 AA   1 00   2 P pairs   3 S symbols   4..5 carrier cycles in the first mark (0 = none)
//   6..7 final mark   8+8i mark of pair i (2)   10+8i space of pair i (3)   13+8i 00 00 00
//   8(P+1) symbols, 4-bit pair indexes, low nibble first
// Device 11, 12 MHz ticks: 0 AA   1 variant (2 = carrier 38 kHz, 4 = measured)   2..3 N values LE
//   4..5 L upload length LE   6.. N varints (7 bits a byte, low group first, bit 7 = more);
//   with variant 4 and a carrier every mark goes out as its carrier pulses, as the device sees it
// Device 12, 2 MHz ticks, big-endian: 0 AA   1 00   2..3 S   4 P   5..6 carrier edges in the first
//   pair's mark   7 00   8+8i mark (2)   10+8i space (4)   14+8i 00 00   8(P+1) symbols
//
// Durations are in us, alternately mark and space (signs ignored). The generic upload ends with a
// mark (a trailing space is dropped); the device 12 upload ends with a space (a closing 20 ms space
// is added to a signal that ends with a mark). At most 16 distinct pairs.

#include "SimBytes.h"

#include <string>

namespace ir::sim {

bool EncodeGenericUpload(std::int32_t carrierHz, const std::vector<std::int32_t>& durationsUs, Bytes& upload,
                         std::string& error);
bool EncodeVarintUpload(std::int32_t carrierHz, const std::vector<std::int32_t>& durationsUs, Bytes& upload,
                        std::string& error);
bool EncodePairsBigEndianUpload(std::int32_t carrierHz, const std::vector<std::int32_t>& durationsUs,
                                Bytes& upload, std::string& error);

} // namespace ir::sim
