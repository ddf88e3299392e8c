#pragma once
// A factory key against the protocol library: its protocol code encoded the way the program sends
// it and recognised back the way a key learned from the real remote is (the capture ends with its
// last mark; the format's own carrier; DecodeWaveWithRetries: lenient gaps, tolerances 0.15/0.15/
// 0.55, then 0.30/0.30/0.60, then 0.30/0.30/0.80, the best result kept).

#include "engine/FormatDecoder.h"
#include "engine/IrTypes.h"
#include "engine/ProtocolLibrary.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ir::mkdata {

struct RecognisedKey {
    bool recognised = false;
    std::string protocolId;           // of the best result
    std::vector<std::int64_t> values; // its user parameters, toggle fields left out
    // Recognised as exactly this protocol with these values.
    bool is(std::string_view id, const std::vector<std::uint32_t>& expected) const;
    // "PID0051 (4, 251, 8)" or "nothing".
    std::string text() const;
};

class FactoryRoundTrip {
  public:
    // Encoding and recognition write values into the library's formats, as in the program.
    explicit FactoryRoundTrip(engine::ProtocolList& library) : library_(library) {}

    // One send of the protocol code in us, toggle fields 0; empty when the library has no such
    // protocol or the values do not encode.
    engine::Int32List encode(std::string_view protocolId, const std::vector<std::uint32_t>& values);
    // What recognition makes of the encoded key.
    RecognisedKey recognise(std::string_view protocolId, const std::vector<std::uint32_t>& values);
    // The key is recognised as exactly this protocol with these values.
    bool roundTrips(std::string_view protocolId, const std::vector<std::uint32_t>& values);
    // Both codes encode to the same durations on the same carrier (and encode at all).
    bool sameWave(std::string_view protocolA, const std::vector<std::uint32_t>& valuesA,
                  std::string_view protocolB, const std::vector<std::uint32_t>& valuesB);

  private:
    engine::ProtocolList& library_;
    engine::FormatDecoder encoder_;
    engine::FormatDecoder decoder_;
};

// The values as a code record holds them; false when there are more than 8 or one is outside
// 0 .. 2^32 - 1.
bool StoredValues(const std::vector<std::int64_t>& values, std::vector<std::uint32_t>& stored);

} // namespace ir::mkdata
