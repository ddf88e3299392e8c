#pragma once
// What the simulated programmer says about itself.

#include <array>
#include <cstdint>

namespace ir::sim {

struct SimIdentity {
    // Serial identification (kind 101 and the 55 frames of kind 100).
    std::uint32_t deviceNumber = 0x00012345;
    // Information bytes of the report identify reply; 09 09 is a chip of type 3.
    std::array<std::uint8_t, 4> chipInfo = {0x09, 0x09, 0x00, 0x00};
    // The model the remote on the programmer was made as; -1 = none (its memory decides).
    std::int32_t modelId = -1;
};

} // namespace ir::sim
