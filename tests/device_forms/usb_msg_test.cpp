// The wait box closes on a device change and gives the link its previous change handler back.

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
    int previousCalls = 0;
    link.SetOnChange([&previousCalls](bool) { ++previousCalls; });
    DeviceWaitDialog box(link);
    box.open();
    ASSERT_TRUE(box.isVisible());
    std::thread([&link] { link.Change(false); }).join(); // noticed off the GUI thread
    QDeadlineTimer deadline(20000);
    while (box.isVisible() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(previousCalls, 0); // the box's handler was the one installed
    link.Change(true);
    EXPECT_EQ(previousCalls, 1);
}

} // namespace
} // namespace ir::device
