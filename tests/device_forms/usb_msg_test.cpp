// The wait box closes on a device change; while it is shown the change is its own, and once it is
// gone the bridge's other listeners hear of changes again.

#include "core/CoreState.h"
#include "device/forms/DeviceWaitDialog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

namespace ir::device {
namespace {

class ChangingLink : public ProgrammerLink {
  public:
    void Change(bool connected) { FireChange(connected); }
};

TEST(UsbWaitBox, ClosesOnADeviceChangeFromAnotherThreadAndRestoresTheHandler) {
    ChangingLink link;
    DeviceLinkBridge bridge(link);
    int previousCalls = 0;
    QObject::connect(&bridge, &DeviceLinkBridge::connectionChanged,
                     [&previousCalls](bool) { ++previousCalls; });
    const core::CoreState core;
    DeviceWaitDialog box(bridge, core);
    box.open();
    ASSERT_TRUE(box.isVisible());
    std::thread([&link] { link.Change(false); }).join(); // noticed off the GUI thread
    QDeadlineTimer deadline(20000);
    while (box.isVisible() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(previousCalls, 0); // the box alone heard of it
    link.Change(true);
    QDeadlineTimer again(20000);
    while (previousCalls == 0 && !again.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(previousCalls, 1);
}

} // namespace
} // namespace ir::device
