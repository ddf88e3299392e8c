/*
 * Walks a HID report descriptor one item at a time and keeps the global report size, count and id
 * in a Globals value, which push saves to a stack and pop restores from it. Every input or output
 * main item adds size times count bits to a per-id total for its direction. Long items are skipped
 * whole, and an item cut short by the end of the data yields nothing. The longest total in each
 * direction becomes a byte length that includes one report id byte.
 */
#include "device/link/HidReportDescriptor.h"

#include <algorithm>
#include <map>
#include <vector>

namespace ir::device {

namespace {

constexpr std::uint8_t kTypeMain = 0;
constexpr std::uint8_t kTypeGlobal = 1;
constexpr std::uint8_t kTagInput = 0x8;
constexpr std::uint8_t kTagOutput = 0x9;
constexpr std::uint8_t kTagReportSize = 0x7;
// Shares 0x8 with kTagInput; the item type tells the two apart.
constexpr std::uint8_t kTagReportId = 0x8;
constexpr std::uint8_t kTagReportCount = 0x9;
constexpr std::uint8_t kTagPush = 0xA;
constexpr std::uint8_t kTagPop = 0xB;
// Descriptors nest a few levels at most; a deeper stack is a broken descriptor.
constexpr std::size_t kMaxPushDepth = 32;
// Bit counts stop growing here, far beyond any report a device can send.
constexpr std::uint64_t kMaxBits = std::uint64_t{1} << 40;

struct Globals {
    std::uint64_t reportSize = 0;
    std::uint64_t reportCount = 0;
    std::uint32_t reportId = 0;
};

// Rounds the largest per-id bit total up to whole bytes and adds the report id byte: 64 fields of
// 8 bits give 512 bits, and (512 + 7) / 8 + 1 = 65.
std::int32_t LongestInBytes(const std::map<std::uint32_t, std::uint64_t>& bits) {
    std::uint64_t longest = 0;
    for (const auto& [id, count] : bits)
        longest = std::max(longest, count);
    const std::uint64_t bytes = (longest + 7) / 8 + 1;
    return static_cast<std::int32_t>(std::min<std::uint64_t>(bytes, 0x7FFFFFFF));
}

} // namespace

std::optional<HidReportLengths> ReportLengthsFromDescriptor(std::span<const std::uint8_t> descriptor) {
    Globals globals;
    std::vector<Globals> stack;
    std::map<std::uint32_t, std::uint64_t> inputBits;
    std::map<std::uint32_t, std::uint64_t> outputBits;
    std::size_t at = 0;
    while (at < descriptor.size()) {
        const std::uint8_t prefix = descriptor[at];
        if (prefix == 0xFE) {
            // A long item must have its size byte and tag byte after FE before its data can be
            // skipped.
            if (at + 2 >= descriptor.size()) return std::nullopt;
            const std::size_t size = descriptor[at + 1];
            if (at + 3 + size > descriptor.size()) return std::nullopt;
            at += 3 + size;
            continue;
        }
        // Size code 3 means four data bytes, not three, and the data is little-endian, so 0x95
        // 0x40 sets the report count to 64.
        const std::size_t size = (prefix & 3) == 3 ? 4 : (prefix & 3);
        if (at + 1 + size > descriptor.size()) return std::nullopt;
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < size; ++i)
            value |= static_cast<std::uint32_t>(descriptor[at + 1 + i]) << (8 * i);
        at += 1 + size;
        const std::uint8_t type = (prefix >> 2) & 3;
        const std::uint8_t tag = prefix >> 4;
        if (type == kTypeGlobal) {
            if (tag == kTagReportSize) globals.reportSize = value;
            if (tag == kTagReportCount) globals.reportCount = value;
            if (tag == kTagReportId) globals.reportId = value;
            if (tag == kTagPush) {
                if (stack.size() >= kMaxPushDepth) return std::nullopt;
                stack.push_back(globals);
            }
            // A pop with nothing pushed is ignored, and the current globals stay as they are.
            if (tag == kTagPop && !stack.empty()) {
                globals = stack.back();
                stack.pop_back();
            }
        } else if (type == kTypeMain && (tag == kTagInput || tag == kTagOutput)) {
            auto& bits = tag == kTagInput ? inputBits : outputBits;
            // Both factors come from 32-bit item data, so the product fits in 64 bits; the clamp
            // keeps the running total from overflowing across many items.
            const std::uint64_t added = std::min(globals.reportSize * globals.reportCount, kMaxBits);
            auto& total = bits[globals.reportId];
            total = std::min(total + added, kMaxBits);
        }
    }
    if (inputBits.empty() && outputBits.empty()) return std::nullopt;
    HidReportLengths lengths;
    lengths.input = inputBits.empty() ? 0 : LongestInBytes(inputBits);
    lengths.output = outputBits.empty() ? 0 : LongestInBytes(outputBits);
    return lengths;
}

} // namespace ir::device
