/*
 * Decodes the 8-byte commands carried in report payloads and builds their checksummed replies.
 * Handle checks three things in a fixed order: an unfinished single-key packet claims incoming
 * payloads first, learning start and stop need no checksum, and every other command must pass
 * SumOk. Word reads and writes, and bulk images, go through the shared RemoteMemory. The learning
 * flags, the key packet being collected and the bulk counters persist between calls until Reset.
 */
#include "ReportCommands.h"

#include <algorithm>

namespace ir::sim {

namespace {

bool SumOk(const Bytes& command) {
    // Byte 7 must equal the checksum of bytes 0 to 6; a payload shorter than 8 bytes always fails.
    return command.size() >= 8 && SumOf(command, 0, 7) == command[7];
}

std::uint32_t Address(const Bytes& command) {
    // The address is little-endian in bytes 1 and 2; for example, 10 00 gives 0x0010.
    return command[1] | (static_cast<std::uint32_t>(command[2]) << 8);
}

} // namespace

Bytes ReportCommands::Reply(std::initializer_list<std::uint8_t> first7) {
    Bytes reply(first7);
    // Padding to seven zeros means a shorter list still yields an 8-byte reply.
    reply.resize(7, 0);
    reply.push_back(SumOf(reply, 0, 7));
    return reply;
}

void ReportCommands::Reset() {
    learning_ = false;
    farLearning_ = false;
    keyPacket_.clear();
    keyPacketSize_ = 0;
    bulkPackets_ = 0;
}

std::optional<Bytes> ReportCommands::Handle(const Bytes& payload, std::int64_t nowMs) {
    if (payload.size() < kCommandSize) return std::nullopt;
    // Within the gap, any payload counts as the packet's next part, even one shaped like a
    // command. After the gap, the partial packet is dropped and the payload is parsed afresh.
    if (keyPacketSize_ > 0) {
        if (nowMs - keyPacketAtMs_ <= kPacketGapMs) return ContinueKeyPacket(payload, nowMs);
        keyPacket_.clear();
        keyPacketSize_ = 0;
    }
    const Bytes command(payload.begin(), payload.begin() + kCommandSize);
    const std::uint8_t c0 = command[0];
    const std::uint8_t c1 = command[1];
    const std::uint8_t c2 = command[2];

    if (c0 == 0xAA && (c1 == 0xF1 || c1 == 0xF2) && c2 == 0xFF) {
        // The size counts the 8-byte head plus B; for example, B = 0x0120 expects 296 bytes.
        keyPacketSize_ = 8 + (command[3] | (static_cast<std::size_t>(command[4]) << 8));
        keyPacket_.clear();
        // The starting report is itself the first part of the packet, and all of its payload
        // counts, not just 8 bytes.
        return ContinueKeyPacket(payload, nowMs);
    }
    // Learning start is handled before the checksum test, so its bytes after the third are never
    // examined.
    if (c0 == 0xAA && (c1 == 0xF0 || c1 == 0xF4) && c2 == 0xFF) {
        learning_ = true;
        farLearning_ = c1 == 0xF4;
        return std::nullopt;
    }
    if (std::all_of(command.begin(), command.end(), [](std::uint8_t b) { return b == 0xFF; })) {
        learning_ = false;
        return command;
    }
    if (!SumOk(command)) return std::nullopt;

    // Identify must be tested before the general BB read, which would otherwise take it.
    if (c0 == 0xBB && c1 == 0xFF && c2 == 0xEE && command[3] == 0x2E) {
        const auto& info = identity_.chipInfo;
        return Reply({0xBB, 0x2E, 0x00, info[0], info[1], info[2], info[3]});
    }
    if (c0 == 0xBB) {
        const Bytes word = memory_.Read(Address(command), 4);
        return Reply({0xBB, c1, c2, word[0], word[1], word[2], word[3]});
    }
    if (c0 == 0xCC) {
        memory_.Write(Address(command), Bytes(command.begin() + 3, command.begin() + 7));
        return command;
    }
    if (c0 == 0xBE) {
        bulkPackets_ = 0;
        return std::nullopt;
    }
    if (c0 == 0xAA && c1 == 0x00 && c2 == 0x00) {
        const std::size_t n = command[3] | (static_cast<std::size_t>(command[4]) << 8);
        // At least two packets, and 1 to 6 bytes in the last one; otherwise no reply and no bulk
        // write starts.
        if (n < 2 || command[5] < 1 || command[5] > 6) return std::nullopt;
        bulkPackets_ = n;
        bulkNext_ = 1;
        bulkLast_ = command[5];
        bulkImage_.clear();
        return command;
    }
    if (c0 >= 0xA0 && c0 <= 0xA7) return ContinueBulk(command);
    return std::nullopt;
}

std::optional<Bytes> ReportCommands::ContinueKeyPacket(const Bytes& payload, std::int64_t nowMs) {
    keyPacketAtMs_ = nowMs;
    // Only the bytes still missing are taken; extra bytes in the final report are discarded.
    const std::size_t take = std::min(payload.size(), keyPacketSize_ - keyPacket_.size());
    keyPacket_.insert(keyPacket_.end(), payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(take));
    if (keyPacket_.size() < keyPacketSize_) return std::nullopt;
    lastKeyPacket_ = keyPacket_;
    ++keyPacketCount_;
    keyPacket_.clear();
    keyPacketSize_ = 0;
    const auto count = static_cast<std::uint32_t>(lastKeyPacket_.size());
    // The reply carries the packet's F1/F2 byte and its total length, little-endian.
    return Reply({0xAA, lastKeyPacket_[1], 0x00, static_cast<std::uint8_t>(count & 0xFF),
                  static_cast<std::uint8_t>(count >> 8), 0x00, 0x00});
}

std::optional<Bytes> ReportCommands::ContinueBulk(const Bytes& command) {
    if (bulkPackets_ == 0) return std::nullopt;
    // A repeated packet (its echo was lost) is echoed again without being stored twice.
    const std::size_t expected = 0xA0 + (bulkNext_ - 1) % 8;
    const std::size_t previous = 0xA0 + (bulkNext_ + 6) % 8;
    if (command[0] == previous && bulkNext_ > 1) return command;
    if (command[0] != expected || bulkNext_ > bulkPackets_) return std::nullopt;
    // Full packets carry 6 data bytes and the last carries bulkLast_. For example, n = 3 with last
    // = 2 gives an image of 6 + 6 + 2 = 14 bytes.
    const std::size_t count = bulkNext_ == bulkPackets_ ? bulkLast_ : 6;
    bulkImage_.insert(bulkImage_.end(), command.begin() + 1,
                      command.begin() + 1 + static_cast<std::ptrdiff_t>(count));
    // The image is written only once, when its final packet arrives. bulkNext_ then passes
    // bulkPackets_, so further new packets are refused.
    if (bulkNext_ == bulkPackets_) memory_.Write(kImageAddress, bulkImage_);
    ++bulkNext_;
    return command;
}

} // namespace ir::sim
