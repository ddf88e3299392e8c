/*
 * Hand-built protocol formats for waveform tests: one protocol record with two binary symbols,
 * frames under the root, and fixed or data fields under a frame. Call setBinarySymbols first, then
 * addFrame, then add fields to the frame node it returns.
 */
#pragma once
// Small hand-made protocol formats for the waveform view's tests.
#include "engine/ProtocolFormat.h"

#include <string>

namespace ir::library::test {

// Symbols: digit 0 = 100,-100; digit 1 = 100,-300 (us).
inline void setBinarySymbols(engine::ProtocolFormat& f) {
    engine::ProtocolRecord& p = f.root().protocol();
    p.protocolId = "PID0900";
    p.description = "Test";
    p.carrierHz = 38000;
    p.symbolLists[0] = "100,-100";
    p.symbolLists[1] = "100,-300";
}

inline engine::FormatNode& addFrame(engine::ProtocolFormat& f, std::int32_t id, const std::string& name) {
    // The frame is created directly under the root, and its id and name are set on the node's
    // frame data.
    engine::FormatNode& n = *f.CreateNode(f.root(), name);
    n.frameData().id = id;
    n.frameData().name = name;
    return n;
}

inline engine::FormatNode& addFixed(engine::ProtocolFormat& f, engine::FormatNode& frame, std::int32_t id,
                                    const std::string& name, const std::string& list) {
    engine::FormatNode& n = *f.CreateNode(frame, name);
    engine::FieldRecord& r = n.fieldData();
    r.id = id;
    r.name = name;
    // A fixed field keeps its symbol list as text and sets no data flag or type, unlike a data
    // field.
    r.text = list;
    return n;
}

inline engine::FormatNode& addData(engine::ProtocolFormat& f, engine::FormatNode& frame, std::int32_t id,
                                   const std::string& name, std::int32_t digits, std::int64_t value) {
    engine::FormatNode& n = *f.CreateNode(frame, name);
    engine::FieldRecord& r = n.fieldData();
    r.id = id;
    r.name = name;
    // A data field's digit count is stored as its text; its value, data flag, type and
    // user-parameter flag are set alongside it.
    r.text = std::to_string(digits);
    r.dataFlag = 1;
    r.type = engine::kFieldTypeData;
    r.userParam = 1;
    r.value = value;
    return n;
}

} // namespace ir::library::test
