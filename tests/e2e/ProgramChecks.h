#pragma once
// A Program and a Read of the project's image through the simulator, each checked against the
// remote's memory: what a Program must leave there, and what a Read must hand the main window.

#include "SimRig.h"

#include <gtest/gtest.h>

namespace ir::device::e2e {

// A programmer and the remote behind it.
struct RemoteKind {
    const char* name;
    std::int32_t device;       // HID product index, or serial kind 100 / 101
    const char* chipHex;       // HID identification bytes
    std::int32_t reportLength; // HID report length, report id included
    std::int32_t chipType;     // what the programming thread makes of chipHex (101 on serial)
};

void PrintTo(const RemoteKind& kind, std::ostream* os);
// The test name of a parameter.
std::string RemoteKindName(const ::testing::TestParamInfo<RemoteKind>& info);

// The programmers most tests run against: a HID programmer with a chip of type 3 and the two
// serial kinds.
inline constexpr RemoteKind kDaloType3{"Dalo_type3", 0, "09090000", 65, 3};
inline constexpr RemoteKind kSerial38400{"Serial38400", 100, "", 0, 101};
inline constexpr RemoteKind kSerial19200{"Serial19200", 101, "", 0, 101};

bool IsSerialDevice(std::int32_t device);
bool StartRemote(SimRig& rig, const RemoteKind& kind, std::string& error);

// A remote of the model, programmed before: its id (and the id's complement) where the chip keeps
// it, and at address 16 a header that checks, with that write counter.
bool PutProgrammedRemote(SimRig& rig, std::int32_t chipType, std::uint16_t modelId, std::uint16_t counter);

// The memory and the stamps from before a Program, to check the remote against afterwards.
struct BeforeProgram {
    ByteArray memory;
    DeviceDateHour stamp;
};
BeforeProgram TakeBefore(SimRig& rig);
void StartProgram(Transfer& transfer, const RemoteKind& kind, const ByteArray& image, std::uint16_t modelId);

// After a Program of image that reported its result: the memory holds the sealed image at
// address 16 with the write counter one above previousCounter, and around it what the family
// writes (mode bytes, the serial trailer), nothing else. sealed gets the image as sealed.
::testing::AssertionResult CheckProgrammed(SimRig& rig, const TransferLog& log, const RemoteKind& kind,
                                           const ByteArray& image, const BeforeProgram& before,
                                           std::uint16_t previousCounter, ByteArray& sealed);

// StartProgram as the project of modelId, then CheckProgrammed.
::testing::AssertionResult ProgramAndCheck(SimRig& rig, Transfer& transfer, const RemoteKind& kind,
                                           const ByteArray& image, std::uint16_t modelId,
                                           std::uint16_t previousCounter, ByteArray& sealed);

// Reads the remote back and checks the bytes handed over against the sealed image: the
// configuration block, the name block with the protocol words, and the key area from
// ExtKeyAreaPos; then decodes them into a fresh project of the model and compares the keys
// with original.
::testing::AssertionResult ReadBackAndCheck(SimRig& rig, Transfer& transfer, const RemoteKind& kind,
                                            const ByteArray& sealed, const core::Project& original);

// A remote of model 0x1234 programmed before (write counter 41) behind the programmer of the
// test's parameter, and the image of a three-tab project of that model.
class ProgrammedRemote : public ::testing::TestWithParam<RemoteKind> {
  protected:
    static constexpr std::uint16_t kModelId = 0x1234;
    static constexpr std::uint16_t kPreviousCounter = 41;

    void SetUp() override;

    SimRig rig;
    core::Project project;
    ByteArray image;
};

} // namespace ir::device::e2e
