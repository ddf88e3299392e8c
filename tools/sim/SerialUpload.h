#pragma once
// A learned signal as the serial programmers upload it (4 MHz ticks):
//   0        00 (not read by the program)
//   1        carrier divisor d: carrier = 3,580,000 / (d + 1) Hz; 0 = unmodulated
//   2        P, number of distinct (mark, space) pairs, at most 16
//   3 + 5i   mark of pair i, 16-bit little-endian; 5 + 5i: space of pair i, 24-bit little-endian
//   5P + 3   S, number of symbols; 5P + 4: 00
//   5P + 5   symbols, one 4-bit pair index each, low nibble first

#include "SimBytes.h"

#include <string>

namespace ir::sim {

// Durations in us, alternately mark and space (signs are ignored); an odd count gets a closing
// 20 ms space. False when the signal needs more than 16 pairs or 255 symbols.
bool EncodeSerialUpload(std::int32_t carrierHz, const std::vector<std::int32_t>& durationsUs, Bytes& upload,
                        std::string& error);

} // namespace ir::sim
