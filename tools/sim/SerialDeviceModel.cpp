/*
 * Turns bytes from the program into replies for the two serial programmer kinds. Feed appends
 * bytes to pending_ and scans it: ParseAt picks a frame type, ParseFrame checks length and
 * checksum, and Handle00FF or Handle55 answers. Report commands inside 00 FF AE frames go to the
 * shared ReportCommands, whose learning flag both framings switch. Learn turns a signal into the
 * serial upload, but only while that flag is on.
 */
#include "SerialDeviceModel.h"

#include "SerialUpload.h"

#include <algorithm>

namespace ir::sim {

SerialDeviceModel::SerialDeviceModel(std::int32_t kind, RemoteMemory& memory, const SimIdentity& identity)
    : kind_(kind), memory_(memory), identity_(identity), reports_(memory, identity) {}

void SerialDeviceModel::Reset() {
    pending_.clear();
    reports_.Reset();
}

Bytes SerialDeviceModel::Frame(std::initializer_list<std::uint8_t> preamble, std::uint8_t cmd,
                               const Bytes& body) {
    // Layout: preamble, cmd, length, body, sum. The length counts cmd, the length byte and the sum
    // besides the body, and the sum starts at cmd. For example, cmd AC with body 01 gives 00 FF AC
    // 04 01 B1, since AC + 04 + 01 = B1.
    Bytes frame(preamble);
    const std::size_t start = frame.size();
    frame.push_back(cmd);
    frame.push_back(static_cast<std::uint8_t>(body.size() + 3));
    frame.insert(frame.end(), body.begin(), body.end());
    frame.push_back(SumOf(frame, start, frame.size()));
    return frame;
}

std::vector<Bytes> SerialDeviceModel::Feed(const std::uint8_t* data, std::size_t count, std::int64_t nowMs) {
    // The gap is measured when new bytes arrive, so a stale partial frame is dropped before they
    // join it.
    if (nowMs - lastByteMs_ > kFrameGapMs) pending_.clear();
    lastByteMs_ = nowMs;
    pending_.insert(pending_.end(), data, data + count);
    std::vector<Bytes> replies;
    std::size_t at = 0;
    while (at < pending_.size()) {
        std::size_t used = 0;
        const Parse result = ParseAt(at, used, replies, nowMs);
        // NeedMore keeps the bytes from at onward for the next Feed.
        if (result == Parse::NeedMore) break;
        // Skip advances a single byte, so a bad start resynchronises at the next byte.
        at += result == Parse::Done ? used : 1;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
    // A flood of bytes that never make a frame must not grow without bound.
    if (pending_.size() > kMaxPending) pending_.clear();
    return replies;
}

SerialDeviceModel::Parse SerialDeviceModel::ParseAt(std::size_t at, std::size_t& used,
                                                    std::vector<Bytes>& replies, std::int64_t nowMs) {
    const std::uint8_t b = pending_[at];
    if (b == 0x55) return ParseFrame(at, 1, used, replies, nowMs);
    // Any other byte, or 00 on kind 101, is skipped on its own.
    if (b != 0x00 || kind_ != 100) return Parse::Skip;
    // A 00 at the end could still begin 00 FF or a run of eight zeros.
    if (at + 1 >= pending_.size()) return Parse::NeedMore;
    if (pending_[at + 1] == 0xFF) return ParseFrame(at, 2, used, replies, nowMs);
    std::size_t zeros = 0;
    while (at + zeros < pending_.size() && pending_[at + zeros] == 0x00 && zeros < 8)
        ++zeros;
    if (zeros == 8) {
        ++frames_;
        reports_.SetLearning(false);
        replies.push_back(Frame({0x00, 0xFF}, 0xAC, {0x00}));
        used = 8;
        return Parse::Done;
    }
    // A run that reaches the end of the buffer may still grow to eight. A shorter run followed by
    // another byte skips one zero and tries again at the next.
    return at + zeros == pending_.size() ? Parse::NeedMore : Parse::Skip;
}

SerialDeviceModel::Parse SerialDeviceModel::ParseFrame(std::size_t at, std::size_t headerSize,
                                                       std::size_t& used, std::vector<Bytes>& replies,
                                                       std::int64_t nowMs) {
    const std::size_t cmdAt = at + headerSize;
    // Both the cmd and the length byte are needed before the length can be read.
    if (cmdAt + 2 > pending_.size()) return Parse::NeedMore;
    const std::size_t len = pending_[cmdAt + 1];
    // A length below 3 cannot hold cmd, length and sum.
    if (len < 3) return Parse::Skip;
    // The length counts from cmd. For example, 55 AE 03 B1 needs 3 bytes after the 55, and AE + 03
    // = B1.
    if (cmdAt + len > pending_.size()) return Parse::NeedMore;
    const Bytes frame(pending_.begin() + static_cast<std::ptrdiff_t>(cmdAt),
                      pending_.begin() + static_cast<std::ptrdiff_t>(cmdAt + len));
    if (SumOf(frame, 0, len - 1) != frame[len - 1]) return Parse::Skip;
    ++frames_;
    used = headerSize + len;
    if (headerSize == 2) {
        if (kind_ == 100) Handle00FF(frame, replies, nowMs);
    } else {
        Handle55(frame, replies);
    }
    return Parse::Done;
}

void SerialDeviceModel::Handle00FF(const Bytes& frame, std::vector<Bytes>& replies, std::int64_t nowMs) {
    // The body runs from after the length byte to before the sum.
    const Bytes body(frame.begin() + 2, frame.end() - 1);
    switch (frame[0]) {
    case 0xB0: {
        Bytes reply{0x00, 0xFF};
        reply.insert(reply.end(),
                     {0xB0, 0x0D, 0x00, 0x00, 0xFF, 0xFF, 0x32, 0x39, 0x36, 0x31, 0x00, 0x00, 0x8D});
        replies.push_back(reply);
        break;
    }
    case 0xAE: {
        // Only a body of exactly 8 bytes (length 0B) is passed to ReportCommands.
        if (body.size() != 8) break;
        const auto answer = reports_.Handle(body, nowMs);
        if (!answer) break;
        // A 00 goes before the reply's 8 bytes, which gives the wrapped frame length 0C.
        Bytes wrapped{0x00};
        wrapped.insert(wrapped.end(), answer->begin(), answer->end());
        replies.push_back(Frame({0x00, 0xFF}, 0xAE, wrapped));
        break;
    }
    case 0xAC:
        reports_.SetLearning(true);
        replies.push_back(Frame({0x00, 0xFF}, 0xAC, {0x01}));
        break;
    default:
        break;
    }
}

void SerialDeviceModel::Handle55(const Bytes& frame, std::vector<Bytes>& replies) {
    const Bytes body(frame.begin() + 2, frame.end() - 1);
    // The address is read little-endian from body bytes 0 and 1; it is called only after a size
    // check.
    const auto address = [&body] { return body[0] | (static_cast<std::uint32_t>(body[1]) << 8); };
    switch (frame[0]) {
    case 0xAF: {
        if (kind_ != 101) break;
        Bytes info{'I', 'R', ' ', '1', '9', '2', '0', '0'};
        for (int i = 0; i < 4; ++i)
            info.push_back(static_cast<std::uint8_t>(identity_.deviceNumber >> (8 * i)));
        // The text, then the device number little-endian, then zeros up to 48 bytes.
        info.resize(48, 0x00);
        replies.push_back(Frame({0x55}, 0xAF, info));
        break;
    }
    case 0xAE: {
        Bytes number;
        for (int i = 0; i < 4; ++i)
            number.push_back(static_cast<std::uint8_t>(identity_.deviceNumber >> (8 * i)));
        replies.push_back(Frame({0x55}, 0xAE, number));
        break;
    }
    case 0xAB: {
        if (body.size() != 3) break;
        // The unit count is clamped to 1..16, so 0 reads 8 bytes and anything above 16 reads 128.
        // Even the largest reply length, 135, fits in its length byte.
        const std::size_t units = std::clamp<std::size_t>(body[2], 1, 16);
        Bytes data{0x00, 0xAB, body[0], body[1]};
        const Bytes read = memory_.Read(address(), 8 * units);
        data.insert(data.end(), read.begin(), read.end());
        replies.push_back(Frame({0x55}, 0xA0, data));
        break;
    }
    case 0xAA: {
        if (body.size() < 2) break;
        // Everything after the two address bytes is written; a body of exactly two bytes writes
        // nothing but is still acknowledged.
        memory_.Write(address(), Bytes(body.begin() + 2, body.end()));
        replies.push_back(Frame({0x55}, 0xA1, {0x00, 0xAA, body[0], body[1], 0x00, 0x00}));
        break;
    }
    case 0xAD:
        reports_.SetLearning(false);
        break;
    case 0xAC:
        reports_.SetLearning(true);
        break;
    default:
        break;
    }
}

std::optional<Bytes> SerialDeviceModel::Learn(std::int32_t carrierHz,
                                              const std::vector<std::int32_t>& durationsUs,
                                              std::string& error) {
    // The flag lives in reports_, so it reflects AC frames, eight zeros, and report learning
    // commands alike.
    if (!reports_.Learning()) {
        error = "not learning";
        return std::nullopt;
    }
    Bytes upload;
    if (!EncodeSerialUpload(carrierHz, durationsUs, upload, error)) return std::nullopt;
    // Kind 100 stays in learning after an upload.
    if (kind_ == 100) return upload;
    // Kind 101 learns one signal per learning start.
    reports_.SetLearning(false);
    Bytes marked{0xAC, 0xFF, 0xFF};
    marked.insert(marked.end(), upload.begin(), upload.end());
    return marked;
}

} // namespace ir::sim
