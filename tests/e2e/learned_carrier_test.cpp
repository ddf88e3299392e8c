// Learned signals of other carriers than 38 kHz, and unmodulated ones, from each upload family:
// the simulator measures the carrier as the device would (cycles in the leader, carrier pulses,
// edges, a divisor of 3.58 MHz) and OnLearned must report it to the device's resolution. Several
// signals go through one learning session, as a user learns key after key.
#include "SimRig.h"

#include <gtest/gtest.h>
#include <mutex>
#include <ostream>

namespace ir::device::e2e {
namespace {

struct Carrier {
    std::int32_t sentHz;
    std::int32_t reportedHz;
};

struct FamilyCase {
    const char* name;
    std::int32_t device; // HID product index, or serial kind
    std::vector<Carrier> carriers;
};

void PrintTo(const FamilyCase& c, std::ostream* os) {
    *os << c.name;
}

// Leader, 16 bits, and a final mark longer than the bit marks, in us.
std::vector<std::int32_t> SignalUs() {
    std::vector<std::int32_t> us = {9000, 4500};
    for (int bit = 0; bit < 16; ++bit) {
        us.push_back(560);
        us.push_back(bit % 3 == 0 ? 1690 : 560);
    }
    us.push_back(700);
    return us;
}

class LearnedCarriers : public ::testing::TestWithParam<FamilyCase> {
  protected:
    bool Serial() const { return GetParam().device >= 100; }

    std::size_t LearnedCount() {
        std::lock_guard lock(mutex);
        return learned.size();
    }

    SimRig rig;
    std::mutex mutex;
    std::vector<std::pair<engine::Int32List, std::int32_t>> learned;
};

TEST_P(LearnedCarriers, OnLearnedReportsTheCarrierOfEverySignal) {
    std::string error;
    ASSERT_TRUE(Serial() ? rig.StartSerial(GetParam().device, error)
                         : rig.StartHid(GetParam().device, "09090000", 65, error))
        << error;
    rig.link->SetOnLearned([this](const engine::Int32List& durations, std::int32_t carrierHz) {
        std::lock_guard lock(mutex);
        learned.emplace_back(durations, carrierHz);
    });
    rig.link->SetLearning(true);
    const std::vector<std::int32_t> us = SignalUs();
    for (const Carrier& carrier : GetParam().carriers) {
        const std::size_t before = LearnedCount();
        // Devices that learn one signal per start are started again after each hand-over.
        ASSERT_TRUE(WaitUntil([&] { return rig.StatusField("learning") == "1"; }))
            << carrier.sentHz << ": " << rig.Command("status");
        std::string line = "learn " + std::to_string(carrier.sentHz);
        for (const std::int32_t d : us)
            line += " " + std::to_string(d);
        ASSERT_EQ(rig.Command(line).rfind("ok ", 0), 0u) << carrier.sentHz;
        ASSERT_TRUE(WaitUntil([&] { return LearnedCount() == before + 1; })) << carrier.sentHz;

        engine::Int32List want;
        for (std::size_t i = 0; i < us.size(); ++i)
            want.push_back(i % 2 == 0 ? 10 * us[i] : -10 * us[i]);
        // The generic upload trusts its final mark only with a carrier: otherwise the last bit's.
        if (GetParam().device < 100 && GetParam().device != 11 && GetParam().device != 12 &&
            carrier.reportedHz < 1000)
            want.back() = want[want.size() - 3];
        // The serial upload ends with the device's 20 ms gap.
        if (Serial()) want.push_back(-200000);
        std::lock_guard lock(mutex);
        EXPECT_EQ(learned.back().second, carrier.reportedHz) << carrier.sentHz;
        EXPECT_EQ(learned.back().first, want) << carrier.sentHz;
    }
    rig.link->SetLearning(false);
}

// The 38400-baud programmer acknowledges the learning start and uploads a signal right behind it
// when a key is pressed at once: the signal must not go down with the acknowledgement, whether
// that comes inside the start's 200 ms read window or after it.
TEST(LearnedAtOnce, ASignalRightBehindTheLearningStartIsKept) {
    SimRig rig;
    std::string error;
    ASSERT_TRUE(rig.StartSerial(100, error)) << error;
    std::mutex mutex;
    std::vector<std::int32_t> carriers;
    rig.link->SetOnLearned([&](const engine::Int32List&, std::int32_t carrierHz) {
        std::lock_guard lock(mutex);
        carriers.push_back(carrierHz);
    });
    std::string line = "learn 38000";
    for (const std::int32_t d : SignalUs())
        line += " " + std::to_string(d);
    for (const int delayMs : {150, 300}) {
        ASSERT_EQ(rig.Command("delay " + std::to_string(delayMs)), "ok");
        rig.link->SetLearning(true);
        ASSERT_TRUE(WaitUntil([&] { return rig.StatusField("learning") == "1"; }));
        ASSERT_EQ(rig.Command(line).rfind("ok ", 0), 0u);
        EXPECT_TRUE(WaitUntil([&] {
            std::lock_guard lock(mutex);
            return !carriers.empty();
        })) << "acknowledged after "
            << delayMs << " ms";
        rig.link->SetLearning(false);
        std::lock_guard lock(mutex);
        EXPECT_EQ(carriers, std::vector<std::int32_t>{38085}) << delayMs;
        carriers.clear();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Families, LearnedCarriers,
    ::testing::Values(
        // Cycles counted in the 9 ms leader: exact for these carriers.
        FamilyCase{"Generic", 4, {{36000, 36000}, {56000, 56000}, {0, 0}}},
        // Every carrier pulse at 12 MHz: 56 kHz is a period of 214 ticks, 4 periods in 8 values.
        FamilyCase{"Varint", 11, {{56000, 56075}, {40000, 40000}, {0, 0}}},
        FamilyCase{"PairsBigEndian", 12, {{36000, 36000}, {56000, 56000}, {0, 0}}},
        // 3.58 MHz / (d + 1): 56 kHz is 3.58 MHz / 64 = 55937.5, rounded to the even neighbour.
        FamilyCase{"Serial38400", 100, {{56000, 55938}, {0, 0}}},
        FamilyCase{"Serial19200", 101, {{36000, 36162}, {0, 0}}}),
    [](const ::testing::TestParamInfo<FamilyCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace ir::device::e2e
