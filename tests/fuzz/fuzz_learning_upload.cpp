// Learned uploads come from a device. Byte 0 of the input picks the device index (mod 13), the
// rest is the upload: every decoder must stay within the upload and give durations of the shape
// its family promises, and the manager's hand-over must take any upload without harm.
#include "device/link/DeviceManager.h"
#include "device/link/HidTransport.h"
#include "device/link/LearnedUploads.h"
#include "device/link/LinkClock.h"
#include "device/link/ProductTable.h"

#include <array>
#include <cstdlib>
#include <memory>

namespace {

using namespace ir::device;

void check(bool condition) {
    if (!condition) std::abort();
}

// Marks non-negative at even positions, spaces non-positive at odd ones, all in whole us.
void checkAlternating(const LearnedSignal& signal) {
    const auto& d = signal.durations01us;
    for (std::size_t i = 0; i < d.size(); ++i) {
        check(i % 2 == 0 ? d[i] >= 0 : d[i] <= 0);
        check(d[i] % 10 == 0);
    }
    check(signal.carrierHz >= 0);
}

class NoTime : public LinkClock {
  public:
    std::int64_t NowMs() noexcept override { return now; }
    void SleepMs(std::int64_t ms) noexcept override { now += ms > 0 ? ms : 1; }
    std::int64_t now = 0;
};

// A programmer that swallows every report and never answers.
class SilentDevice : public HidDevice {
  public:
    std::int32_t InputReportLength() const noexcept override { return 65; }
    std::int32_t OutputReportLength() const noexcept override { return 65; }
    std::int32_t Write(const std::uint8_t*, std::size_t count, std::int32_t) noexcept override {
        return static_cast<std::int32_t>(count);
    }
    std::int32_t Read(std::uint8_t*, std::size_t, std::int32_t) noexcept override { return 0; }
};

class OneDevice : public HidBackend {
  public:
    explicit OneDevice(std::int32_t index) : index_(index) {}
    std::vector<HidInterface> Enumerate() noexcept override {
        return {{"fuzz", std::string(HidProductName(index_)), "fuzz"}};
    }
    std::unique_ptr<HidDevice> Open(const HidInterface&) noexcept override {
        return std::make_unique<SilentDevice>();
    }

  private:
    std::int32_t index_;
};

DeviceManager& managerFor(std::int32_t index) {
    static NoTime clock;
    static std::array<std::unique_ptr<DeviceManager>, kHidProductCount> managers;
    auto& manager = managers[static_cast<std::size_t>(index)];
    if (!manager) {
        HidLinkParts parts;
        parts.hid = std::make_unique<OneDevice>(index);
        parts.serialPorts = [] { return std::vector<std::string>{}; };
        parts.clock = &clock;
        parts.watchDevices = false;
        manager = std::make_unique<DeviceManager>(std::move(parts));
        manager->SetWorkModeDevices(0xFF);
        manager->SetOnLearned([](const ir::engine::Int32List& durations, std::int32_t carrierHz) {
            check(carrierHz >= 0);
            check(durations.size() < 1000000);
        });
    }
    return *manager;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto index = static_cast<std::int32_t>(data[0] % kHidProductCount);
    const UploadBytes upload(data + 1, size - 1);

    if (const auto generic = DecodeGenericUpload(upload)) {
        checkAlternating(*generic);
        check(generic->durations01us.size() % 2 == 1 && generic->durations01us.size() >= 7);
        check(GenericUploadComplete(upload));
    }
    if (const auto pairs = DecodePairsBigEndianUpload(upload)) {
        checkAlternating(*pairs);
        check(pairs->durations01us.size() % 2 == 1 && pairs->durations01us.size() >= 5);
    }
    if (const auto serial = DecodeSerialUpload(upload)) {
        checkAlternating(*serial);
        check(serial->durations01us.size() % 2 == 0);
    }
    if (const auto varint = DecodeVarintUpload(upload)) {
        check(varint->carrierHz >= 0);
        // Every value takes at least one byte of the upload; merging the short gaps splits a
        // zero-length value off at most once.
        check(varint->durations01us.size() <= 2 * upload.size());
    }

    DeviceManager& manager = managerFor(index);
    const ir::engine::ByteArray bytes(upload.begin(), upload.end());
    bool reArm = false;
    manager.LearnedDataArrived(bytes, static_cast<std::int32_t>(bytes.size()), reArm);
    // A count beyond the bytes must not lead the decoders past them.
    manager.DecodeLearnedUpload(bytes, static_cast<std::int32_t>(bytes.size()) + 64);
    manager.DecodeLearned(bytes, static_cast<std::int32_t>(bytes.size()) + 64, ProfileFor(kSerialKind38400));
    return 0;
}
