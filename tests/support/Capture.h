#pragma once
// One recorded IR transmission from a public collection, in the engine's own units, with what the
// collection says it is. Tests recognise the durations and compare with `protocol` and `stated`.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ir::testsupport {

struct Capture {
    std::string source; // the collection's folder: "flipper-irdb-cc0", "Arduino-IRremote", "sigrok-dumps"
    std::string file;   // path inside the collection's folder, '/' separated
    std::string
        protocol; // the collection's own name ("NEC", "RC5", "SIRC", "Samsung32"); empty when unstated
    // The collection's parameters under its own (lower-cased) names: address, command, extra, toggle, bits,
    // mode, ... Empty when the collection states no values for this capture.
    std::map<std::string, std::int64_t> stated;
    std::int32_t carrierHz = 0;              // 0 when unknown: a receiver's output carries no carrier
    std::vector<std::int32_t> durations01us; // positive mark, negative space, units of 0.1 us
    // The collection's label for it: a Flipper signal name, "line N" of a log, a key named in a README.
    std::string name;
};

// A Flipper signal stored as protocol and values only; tests encode it and recognise it back.
struct ParsedSignal {
    std::string file;
    std::string name;
    std::string protocol;
    std::uint32_t address = 0;
    std::uint32_t command = 0;
};

// What a loader read and what it passed over. Every skip adds one line to notes ("file: why").
struct LoadReport {
    int filesRead = 0;
    int filesSkipped = 0;
    int itemsSkipped = 0; // signals, dumps or transmissions inside files that were read
    std::vector<std::string> notes;
};

} // namespace ir::testsupport
