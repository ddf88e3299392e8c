#pragma once
// The device manager: the HID link with the product table loaded, the choice of device models per
// work mode, the decoders that turn a learned upload into durations and a carrier, and the chunked
// sending of long packets. The program has one, owned by its application context.
//
// The hand-over and the decoders run where the link runs its hand-over: on the owner's thread
// when an owner dispatcher is set, otherwise on the listener thread (HidLink.h). OnLearned
// and OnLearnNotice are called there.

#include "device/link/HidLink.h"
#include "device/link/LearnedUploads.h"
#include "device/link/ProgrammerProfile.h"

#include <functional>

namespace ir::device {

class DeviceManager : public HidLink {
  public:
    // What the wait window shows around a hand-over: Waiting ("Waiting..."), Failed (a serial
    // upload that did not decode: language text 105, left for 2 s), Done (hide it).
    enum class LearnNotice : std::uint8_t { Waiting, Failed, Done };
    using LearnNoticeHandler = std::function<void(LearnNotice)>;

    static constexpr std::int32_t kDeviceReplyMs = 400;
    static constexpr std::int32_t kSendReplyMs = 300;

    explicit DeviceManager(HidLinkParts parts);
    ~DeviceManager() override;

    // The last decoded upload, in 0.1 us, and its carrier in Hz (0 = unmodulated).
    const Int32List& LearnWave() const { return learnWave_; }
    void SetOnLearnNotice(LearnNoticeHandler handler) { onLearnNotice_ = std::move(handler); }

    // A HID upload of count bytes: true when it was taken (decoded, or an acknowledgement, or a
    // generic upload the decoder dropped, which re-arms at once); false asks the listener to re-arm
    // learning later (device 12 always answers false).
    bool DecodeLearnedUpload(const ByteArray& data, std::int32_t count) noexcept;
    // Decodes the first count bytes with the family's decoder, stores LearnWave and its carrier
    // and fires OnLearned. True only when it decoded and a handler took the signal without throwing.
    bool DecodeLearned(const ByteArray& data, std::int32_t count, const ProgrammerProfile& profile) noexcept;

    void LearnedDataArrived(const ByteArray& data, std::int32_t count, bool& reArm) override;
    void LearningChanged() noexcept override;
    bool ReadDeviceReply(ByteArray& reply) noexcept override;
    // The packet in reports of WriteLength bytes (id 0, the chunk, FF filling the last), device 11
    // with its marker first; true when the device answered. Serial links send 8-byte wrappers.
    bool SendBuffer(const ByteArray& packet) noexcept override;
    void SetWorkModeDevices(std::uint8_t workMode) noexcept override;

  private:
    // Stores the signal and fires OnLearned; true when a handler took it without throwing.
    bool Deliver(LearnedSignal signal) noexcept;
    void Notice(LearnNotice notice) noexcept;

    Int32List learnWave_;
    std::int32_t learnCarrier_ = 0;
    LearnNoticeHandler onLearnNotice_;
};

} // namespace ir::device
