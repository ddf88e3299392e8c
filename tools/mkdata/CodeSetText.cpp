/*
 * Writes a code set as a NUVASTO device text and checks single keys against a protocol library.
 * WriteCodeSetText emits a fixed header, the optional Device, Brand and Model lines, and the total
 * button count. It then writes each group's keys in order with their parameters in hex, followed
 * by a fixed end marker, with every line ending in CRLF. CheckCodeKey answers an empty string for
 * a valid key, or one error text.
 */
#include "CodeSetText.h"

#include "engine/FormatQueries.h"

#include <cstdio>

namespace ir::mkdata {

namespace {

constexpr const char* kEol = "\r\n";

// Uppercase hex without leading zeros: 255 gives "FF" and 0 gives "0".
std::string hexValue(std::uint32_t value) {
    char text[12];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(value));
    return text;
}

// The largest value that digitCount digits of the base can hold; 0 when it passes 32 bits.
std::uint64_t largestValue(std::int32_t base, std::int32_t digitCount) {
    std::uint64_t limit = 1;
    for (std::int32_t i = 0; i < digitCount; ++i) {
        limit *= static_cast<std::uint64_t>(base);
        // The loop stops as soon as the product exceeds 2^32. With base 16, 8 digits reach
        // 0x100000000, which is not above the limit, so the answer is 0xFFFFFFFF. A ninth digit
        // passes the limit and yields 0.
        if (limit > 0x100000000ull) return 0;
    }
    return limit - 1;
}

} // namespace

std::string WriteCodeSetText(const std::vector<CodeSetGroup>& groups, std::string_view device,
                             std::string_view brand, std::string_view model) {
    std::size_t count = 0;
    // The button count is taken over all groups before any line is written.
    for (const CodeSetGroup& group : groups)
        count += group.keys.size();
    std::string text;
    text += std::string("FileFormat=NUVASTO") + kEol;
    text += std::string("Remote control descripe=:  ") + kEol;
    text += std::string("keymap=universal") + kEol;
    if (!device.empty()) text += "  Device=" + std::string(device) + kEol;
    if (!brand.empty()) text += "  Brand=" + std::string(brand) + kEol;
    if (!model.empty()) text += "  Model=" + std::string(model) + kEol;
    text += kEol;
    text += "Button's counts=" + std::to_string(count) + kEol;
    for (const CodeSetGroup& group : groups) {
        // Groups with a negative number are written without a GD line, so their keys follow the
        // previous lines directly.
        if (group.group >= 0) text += "GD" + std::to_string(group.group) + "=" + kEol;
        for (const CodeSetKey& key : group.keys) {
            // Each key line is index,name= followed by the protocol id without its first three
            // characters, then each parameter in hex, separated by spaces.
            text += std::to_string(key.keyIndex) + "," + key.name + "=" + key.protocolId.substr(3);
            for (const std::uint32_t value : key.params)
                text += " " + hexValue(value);
            text += kEol;
        }
    }
    text += kEol;
    text += std::string("********device file end********") + kEol;
    text += kEol;
    return text;
}

std::string CheckCodeKey(const engine::ProtocolList& library, const CodeSetKey& key) {
    const std::int32_t index = engine::FindProtocolIn(library, key.protocolId);
    if (index < 0) return "the protocol library has no " + key.protocolId;
    const engine::ProtocolFormat& format = *library[static_cast<std::size_t>(index)].format;
    // The parameters are compared in count and in order with the format's user parameters.
    const engine::UserParameters params = engine::GetTrueParams(format, false);
    if (params.size() != key.params.size())
        return key.protocolId + " takes " + std::to_string(params.size()) + " parameters, not " +
               std::to_string(key.params.size());
    const std::int32_t base = engine::GetDigitBase(format);
    for (std::size_t i = 0; i < params.size(); ++i) {
        const std::uint64_t largest = largestValue(base, params[i].digitCount);
        // A zero limit means the digits can hold more than 32 bits, and every uint32 value fits,
        // so no check is made.
        if (largest != 0 && key.params[i] > largest)
            return "parameter " + std::to_string(i + 1) + " of " + key.protocolId + " is at most " +
                   hexValue(static_cast<std::uint32_t>(largest));
    }
    return {};
}

} // namespace ir::mkdata
