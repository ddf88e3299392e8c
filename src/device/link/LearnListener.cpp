/*
 * Learns on its own thread from construction until destruction. It arms the programmer and gathers
 * received bytes into buffer_, where count_ marks the end of the valid bytes. When the line stays
 * quiet for kQuietMs, the gathered bytes go to the link as one learned signal. HID programmers are
 * read report by report with the id byte stripped, and a lone learn acknowledgement is discarded
 * and learning armed again. Serial programmers are read as a byte stream.
 */
#include "device/link/LearnListener.h"

#include "device/link/DeviceReports.h"
#include "device/link/HidLink.h"
#include "device/link/LinkWait.h"
#include "device/link/ProductTable.h"
#include "device/link/ProgrammerProfile.h"
#include "device/link/SerialFrames.h"

#include <algorithm>

namespace ir::device {

LearnListener::LearnListener(HidLink& link) : link_(link) {
    thread_ = std::jthread([this](const std::stop_token& stop) { Execute(stop); });
}

LearnListener::~LearnListener() {
    // The stop request ends Execute's loop, and the jthread's own destructor then joins it, unless
    // it was detached below.
    thread_.request_stop();
    // The link never destroys a listener from the listener's own thread; should it happen, the
    // thread is left to end by itself rather than waiting for itself forever.
    if (thread_.joinable() && IsCurrentThread()) thread_.detach();
}

void LearnListener::Execute(const std::stop_token& stop) noexcept {
    try {
        count_ = 0;
        if (link_.Transport() == HidLink::TransportSerial)
            ExecuteSerial(stop);
        else
            ExecuteHid(stop);
    } catch (...) {
        // Nothing here throws on purpose; a failed allocation ends the listening.
    }
}

void LearnListener::Collect(const std::uint8_t* data, std::size_t count, std::size_t growBy) {
    // Bytes past kMaxCollectSize are dropped. The buffer grows by at least growBy at a time, so
    // small reads do not resize it each time, and it never grows beyond the cap.
    const std::size_t take = std::min(count, kMaxCollectSize - count_);
    if (count_ + take > buffer_.size())
        buffer_.resize(std::min(kMaxCollectSize, std::max(buffer_.size() + growBy, count_ + take)));
    std::copy_n(data, take, buffer_.begin() + static_cast<std::ptrdiff_t>(count_));
    count_ += take;
}

bool LearnListener::HoldsLoneAck(std::size_t reportPayload) const {
    // True only when the buffer holds exactly one report payload and that payload is a learn
    // acknowledgement.
    return count_ == reportPayload && IsLearnAckPayload(buffer_.data(), count_);
}

void LearnListener::DropStartReply() {
    // 00 FF AC 04 on sum, with sum = AC + 04 + on.
    if (count_ < kKind100StartReply || buffer_[0] != 0x00 || buffer_[1] != 0xFF || buffer_[2] != 0xAC ||
        buffer_[3] != 0x04 || static_cast<std::uint8_t>(0xAC + 0x04 + buffer_[4]) != buffer_[5])
        return;
    // The checksum is taken mod 256, so with on = 01 the sixth byte must be B1. The reply is then
    // cut from the front, and whatever followed it is kept.
    std::copy(buffer_.begin() + kKind100StartReply, buffer_.begin() + static_cast<std::ptrdiff_t>(count_),
              buffer_.begin());
    count_ -= kKind100StartReply;
}

void LearnListener::HandOver(const std::stop_token& stop) {
    // HandOverLearned may change the copy, and reArm_ takes the new value only when the hand-over
    // succeeds; the bytes are dropped either way.
    bool reArm = reArm_;
    const ByteArray data(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(count_));
    if (link_.HandOverLearned(data, static_cast<std::int32_t>(count_), reArm, stop)) reArm_ = reArm;
    count_ = 0;
}

void LearnListener::ExecuteHid(const std::stop_token& stop) {
    LinkClock& clock = link_.Clock();
    ByteArray report;
    // What a programmer that cannot cancel learning sent while nobody listened (a key pressed
    // after learning ended) belongs to no learner: it is dropped, not taken as this one's.
    for (std::int32_t n = 0; n < kMaxStaleReports && !stop.stop_requested() && link_.ReadReport(report, 0);
         ++n) {
    }
    link_.StartLearning();
    std::int64_t lastDataMs = clock.NowMs();
    std::int64_t reArmFromMs = lastDataMs;
    while (!stop.stop_requested() && link_.Connected()) {
        const std::int32_t readLength = link_.ReadLength();
        // The payload is the report length minus the id byte. With no length known it stays 0, and
        // no report is collected.
        const std::size_t payload = readLength > 1 ? static_cast<std::size_t>(readLength - 1) : 0;
        if (link_.ReadReport(report, kHidReadMs) && payload > 0 && report.size() > payload) {
            Collect(report.data() + 1, payload, kHidGrowBy);
            // On devices that re-arm on an acknowledgement, a lone ack restarts learning without
            // counting as signal data, so lastDataMs does not move.
            if (ReArmsOnAckIndex(link_.DeviceIndex()) && HoldsLoneAck(payload))
                link_.StartLearning();
            else
                lastDataMs = clock.NowMs();
        } else {
            if (count_ > 0 && clock.NowMs() - lastDataMs > kQuietMs) {
                // After kQuietMs without data, a lone acknowledgement is discarded and learning
                // armed again; anything else is handed over as one signal.
                if (HoldsLoneAck(payload)) {
                    count_ = 0;
                    reArm_ = true;
                    if (!link_.IsSelfArming()) link_.StartLearning();
                } else {
                    HandOver(stop);
                }
                if (!reArm_) reArmFromMs = clock.NowMs();
            }
            // If nothing has armed learning again within kReArmMs of reArmFromMs, it is armed
            // here, unless the programmer arms itself.
            if (!reArm_ && clock.NowMs() - reArmFromMs > kReArmMs && !link_.IsSelfArming()) {
                link_.StartLearning();
                reArm_ = true;
            }
        }
        if (!SleepUnlessStopped(clock, kHidPauseMs, stop)) break;
    }
    // Programmers that cannot cancel learning are left learning; the stale-report drain at the
    // next start takes care of what they send.
    if (link_.CanCancelLearn()) link_.StopLearning();
}

void LearnListener::ExecuteSerial(const std::stop_token& stop) {
    LinkClock& clock = link_.Clock();
    SerialPortSession& com = link_.Com();
    // Kind 100 learns until stopped; kind 101 needs a start for every signal.
    const bool kind100 = ProfileFor(link_.DeviceIndex()).learnSetup == LearnSetup::SerialUntilStop;
    const auto sendStart = [&] {
        // Transact gets the reply length to wait for, and the reply is read back out of frame
        // below.
        ByteArray frame = kind100 ? Kind100LearnStart() : WithZeroPrefix(Kind101LearnStart());
        const std::int32_t count =
            com.Transact(frame, kind100 ? static_cast<std::int32_t>(kKind100StartReply) : 0);
        link_.CheckSerialPort();
        // A key pressed at once is uploaded right behind the acknowledgement, and read with it.
        if (kind100 && count > 0)
            Collect(frame.data(), std::min(static_cast<std::size_t>(count), frame.size()), kSerialGrowBy);
    };
    if (link_.Connected()) {
        sendStart();
        if (kind100) SleepUnlessStopped(clock, kKind100StartPauseMs, stop);
    }
    std::int64_t lastDataMs = clock.NowMs();
    ByteArray bytes;
    for (;;) {
        // Stopping sends the kind 100 stop frame with 6 as the reply length; a disconnect returns
        // without sending it.
        if (stop.stop_requested()) {
            ByteArray off = Kind100LearnStop();
            com.Transact(off, 6);
            link_.CheckSerialPort();
            return;
        }
        if (!link_.Connected()) return;
        const std::int32_t count = com.ReadAvailable(bytes);
        link_.CheckSerialPort();
        if (count > 0) {
            Collect(bytes.data(), std::min(static_cast<std::size_t>(count), bytes.size()), kSerialGrowBy);
            lastDataMs = clock.NowMs();
        } else if (count_ > 0 && clock.NowMs() - lastDataMs > kQuietMs) {
            // Kind 100's start reply can lead the buffer and is removed before the hand-over; kind
            // 101 is armed again for its next signal.
            if (kind100) DropStartReply();
            if (count_ > 0) HandOver(stop);
            if (!kind100) sendStart();
        }
        SleepUnlessStopped(clock, kSerialPauseMs, stop);
    }
}

} // namespace ir::device
