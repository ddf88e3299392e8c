/*
 * Builds the rig behind the search panel tests. The constructor loads the program's protocol
 * library and a ten-set factory database made in memory. startDevice launches the simulated
 * programmer and puts a device manager and its bridge in front of it. status, lastPacket and
 * packetCount query the simulator by text command and parse its replies. context dereferences
 * bridge, so it needs startDevice to have succeeded first.
 */
#include "SearchRig.h"

#include "core/KeysDataFile.h"
#include "device/link/HidSocketBackend.h"

#include <QTest>
#include <gtest/gtest.h>
#include <sstream>

namespace ir::library::testing {

SearchRig::SearchRig() {
    core.AppPath = IR_APP_DIR;
    EXPECT_EQ(engine::LoadProtocolLibrary(std::filesystem::path(IR_APP_DIR) / "data" / "sys02.lib", library),
              engine::LibraryLoadResult::Ok);
    necIndex = engine::FindProtocolIn(library, "PID0051");
    core::FactoryCodeSets sets;
    // Set i gets number 400+i; POWER params {i,0,i+16} differ in every set, while OK params
    // {i%2,0,5} take only two values, so 401, 403 … 409 share one OK code and the even sets the
    // other.
    for (std::uint32_t i = 0; i < 10; ++i) {
        core::FactoryCodeSet set;
        set.CodeNumber = static_cast<std::int32_t>(400 + i);
        core::FactoryKey power;
        power.ProtocolId = "PID0051";
        power.KeyIndex = 0;
        power.Params = {i, 0, i + 16};
        core::FactoryKey ok;
        ok.ProtocolId = "PID0051";
        ok.KeyIndex = 24;
        ok.Params = {i % 2, 0, 5};
        set.Items = {power, ok};
        sets.push_back(set);
    }
    engine::Int32List numbers;
    // The sets are written to the keys data file format and loaded back from those bytes; the
    // loaded numbers become the database's CodeNumbers.
    EXPECT_EQ(factory.LoadKeysDatabaseBytes(numbers, core::WriteKeysDataFile({sets})),
              core::FactoryDbResult::Ok);
    factory.CodeNumbers = numbers;
}

SearchRig::~SearchRig() {
    // Drops the bridge before the manager it was constructed on.
    bridge.reset();
    link.reset();
}

bool SearchRig::startDevice(std::int32_t index) {
    std::string error;
    if (!sim.Start(100, 0.25, {"--hid", std::to_string(index)}, error)) {
        ADD_FAILURE() << error;
        return false;
    }
    device::HidLinkParts parts;
    parts.hid = std::make_unique<device::HidSocketBackend>(std::vector<std::string>{sim.PortPath()});
    // No serial ports are offered, so the simulated HID port is the only device the manager can
    // find.
    parts.serialPorts = [] { return std::vector<std::string>{}; };
    parts.clock = &clock;
    parts.watchDevices = true;
    link = std::make_unique<device::DeviceManager>(std::move(parts));
    bridge = std::make_unique<device::DeviceLinkBridge>(*link);
    bool told = false;
    const QMetaObject::Connection notice = QObject::connect(
        bridge.get(), &device::DeviceLinkBridge::connectionChanged, [&told] { told = true; });
    link->SetWorkModeDevices(0xFF);
    // The detection's own notice arrives first, as it does before any window can learn.
    QTest::qWaitFor([&] { return told; }, 10000);
    QObject::disconnect(notice);
    return link->Connected();
}

// Returns the text after "field=" in the first matching word of the status reply, e.g. learning=1
// gives "1"; an absent field gives an empty string.
std::string SearchRig::status(const std::string& field) {
    std::istringstream in(sim.Command("status"));
    std::string word;
    while (in >> word)
        if (word.rfind(field + "=", 0) == 0) return word.substr(field.size() + 1);
    return {};
}

// Skips the first three characters, as many as the "ok " prefix packetCount checks, then pairs the
// remaining hex digits into bytes: "ok 0A 1f" gives {0x0A, 0x1F}, and an odd last digit is
// dropped.
std::vector<std::uint8_t> SearchRig::lastPacket() {
    const std::string reply = sim.Command("packet");
    std::vector<std::uint8_t> bytes;
    std::string digits;
    for (std::size_t i = 3; i < reply.size(); ++i)
        if (std::isxdigit(static_cast<unsigned char>(reply[i]))) digits += reply[i];
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

// "ok 17" gives 17; any reply not starting with "ok " gives -1.
std::int64_t SearchRig::packetCount() {
    const std::string reply = sim.Command("packets");
    return reply.rfind("ok ", 0) == 0 ? std::stoll(reply.substr(3)) : -1;
}

// The context refers to the rig's members and reads deviceType through a lambda, so panels see
// later changes to it and the rig must outlive each context.
forms::SearchPanelContext SearchRig::context() {
    return forms::SearchPanelContext{
        SearchData{library, factory, names, std::filesystem::path(IR_APP_DIR) / "none.dat"},
        *bridge,
        core,
        reporter,
        decoder,
        [this] { return deviceType; },
        prompts};
}

// All ten factory code sets, 400 to 409, in order.
SearchCandidates SearchRig::candidates() const {
    SearchCandidates list;
    for (std::int32_t i = 0; i < 10; ++i)
        list.push_back({0, 400 + i, 1});
    return list;
}

} // namespace ir::library::testing
