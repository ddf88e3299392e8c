/*
 * Helpers that grow a ProtocolFormat tree, creating frames under the root and fields under a frame
 * in the order they are sent. Each helper returns the node so a builder can adjust its record
 * afterwards, and buildNecLike uses them for a two-frame NEC-like format.
 */
#pragma once
// Small formats built node by node for the engine tests.

#include "engine/ProtocolFormat.h"

#include <initializer_list>
#include <string>

namespace ir::engine::test {

// Lists fill the symbol slots from index 0 in order; slots past the last list are left as they
// were.
inline void setSymbols(ProtocolFormat& format, std::initializer_list<const char*> lists) {
    std::size_t i = 0;
    for (const char* list : lists)
        format.root().protocol().symbolLists.at(i++) = list;
}

// The node and its record share the name, and lastDigitWithSymbols is set to 1 on every frame made
// here.
inline FormatNode& addFrame(ProtocolFormat& format, std::int32_t id, const std::string& name,
                            bool repeat = false) {
    FormatNode* frame = format.CreateNode(format.root(), name);
    frame->frameData().id = id;
    frame->frameData().name = name;
    frame->frameData().repeatFrame = repeat ? 1 : 0;
    frame->frameData().lastDigitWithSymbols = 1;
    return *frame;
}

// The duration list goes in text and the node is named F plus the id; the record's name is not
// set.
inline FormatNode& addFixed(ProtocolFormat& format, FormatNode& frame, std::int32_t id,
                            const std::string& list) {
    FormatNode* field = format.CreateNode(frame, "F" + std::to_string(id));
    field->fieldData().id = id;
    field->fieldData().text = list;
    field->fieldData().type = kFieldTypeFixed;
    return *field;
}

// text holds the digit count as decimal, so addData(..., 8) stores "8". Fields start as user
// parameters, and builders set userParam 0 on those the caller does not supply.
inline FormatNode& addData(ProtocolFormat& format, FormatNode& frame, std::int32_t id, std::int32_t digits,
                           const std::string& name = "D") {
    FormatNode* field = format.CreateNode(frame, name);
    field->fieldData().id = id;
    field->fieldData().name = name;
    field->fieldData().text = std::to_string(digits);
    field->fieldData().dataFlag = 1;
    field->fieldData().type = kFieldTypeData;
    field->fieldData().userParam = 1;
    return *field;
}

// NEC-like: L = leader, 16 address digits, 8 command digits, their inverted copy, stop bit;
// R = the repeat frame.
inline void buildNecLike(ProtocolFormat& format) {
    format.root().setName("NEC");
    format.root().protocol().protocolId = "PID0051";
    format.root().protocol().carrierHz = 38000;
    setSymbols(format, {"560,-560", "560,-1690"});
    FormatNode& lead = addFrame(format, 1, "L");
    addFixed(format, lead, 1, "9000,-4500");
    addData(format, lead, 2, 16, "用户码");
    addData(format, lead, 3, 8, "数据码");
    // Unlike buildPulseDistance, this inverted copy keeps userParam 1 from addData.
    FormatNode& inverted = addData(format, lead, 4, 8, "反码");
    inverted.fieldData().invertedCopyId = 3;
    addFixed(format, lead, 5, "560,-x");
    FormatNode& repeat = addFrame(format, 2, "R", true);
    addFixed(format, repeat, 6, "9000,-2250,560,-x");
}

} // namespace ir::engine::test
