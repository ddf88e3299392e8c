// The serial probe goes to USB adapters and configured ports only.

#include "main/models/SerialProbePorts.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace ir::main;

// Configured ports come first, in their given order and each only once. They are followed by
// flagged system ports not already listed. An unflagged system port is probed only when it is
// configured.
TEST(SerialProbePorts, OnlyConfiguredPortsAndUsbAdapters) {
    struct Case {
        const char* what;
        std::vector<std::string> configured;
        std::vector<SystemSerialPort> system;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"on-board UARTs are left alone", {}, {{"/dev/ttyS0", false}, {"/dev/ttyS1", false}}, {}},
        {"a USB adapter is probed", {}, {{"/dev/ttyS0", false}, {"/dev/ttyUSB0", true}}, {"/dev/ttyUSB0"}},
        {"configured first, each once",
         {"/dev/pts/7", "/dev/ttyUSB0"},
         {{"/dev/ttyACM0", true}, {"/dev/ttyUSB0", true}},
         {"/dev/pts/7", "/dev/ttyUSB0", "/dev/ttyACM0"}},
        {"a configured on-board port is probed", {"/dev/ttyS3"}, {{"/dev/ttyS3", false}}, {"/dev/ttyS3"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(probeablePorts(c.configured, c.system), c.expected) << c.what;
}

// The comma list in [Config] is trimmed and read first, then the colon list in IR_SERIAL_PORTS.
// /dev/ttyS4, which appears in both, keeps its first place. The variable is unset afterwards so
// that it cannot leak into later tests.
TEST(SerialProbePorts, ConfiguredPortsComeFromTheSettingsAndTheEnvironment) {
    ir::base::IniFile config;
    config.loadFromText("[Config]\nSerialPorts=/dev/ttyS4, /dev/ttyUSB3\n");
    ::setenv("IR_SERIAL_PORTS", "/dev/pts/3:/dev/ttyS4", 1);
    EXPECT_EQ(configuredSerialPorts(config),
              (std::vector<std::string>{"/dev/ttyS4", "/dev/ttyUSB3", "/dev/pts/3"}));
    ::unsetenv("IR_SERIAL_PORTS");
    // With no settings and no variable, the result is an empty list.
    EXPECT_EQ(configuredSerialPorts(ir::base::IniFile{}), std::vector<std::string>{});
}
