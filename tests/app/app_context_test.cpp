/*
 * Checks AppContext as the owner of the run's state objects. reset returns each object to its
 * default, and the web client and stores refer to this context's own core, factory database and
 * job runner. reset stops running web jobs before it clears the web state. An installed device
 * manager is handed out until it is replaced or reset.
 */
#include "app/AppContext.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ir::app {
namespace {

// A manager with no HID devices, no serial ports and no device watching: nothing to talk to.
std::unique_ptr<device::DeviceManager> quietManager() {
    // The empty port list and disabled watching let the manager be built and installed without
    // touching any hardware.
    device::HidLinkParts parts;
    parts.serialPorts = [] { return std::vector<std::string>{}; };
    parts.watchDevices = false;
    return std::make_unique<device::DeviceManager>(std::move(parts));
}

// Each object first gets a non-default value, so any field that reset forgets shows up as a failed
// check.
TEST(AppContext, ResetBringsEveryObjectBack) {
    AppContext context;
    context.engine().ProtocolLib.emplace_back();
    context.engine().ToggleState = 3;
    context.engine().IRDecoder.SetLenientGaps(true);
    context.core().AppPath = "/tmp/app";
    context.core().LangIndex = 2;
    context.project().CurrCodeInfo.Brand[0] = "x";
    context.factoryDb().CodeNumbers = {11};
    context.keyNames().setAppFolder("/tmp/names");
    context.userDatabaseIndex().MyDbIndex.ItemIndexes = {0};
    context.transfer().ChipType = 4;
    context.web().ShowTipsPage = true;
    bool shown = false;
    // The handler set here must be dropped by reset, which the show call after the reset checks.
    context.reporter().setHandler([&](std::string_view, std::string_view) { shown = true; });

    context.reset();
    EXPECT_TRUE(context.engine().ProtocolLib.empty());
    EXPECT_EQ(context.engine().ToggleState, 0);
    EXPECT_FALSE(context.engine().IRDecoder.LenientGaps());
    EXPECT_TRUE(context.core().AppPath.empty());
    EXPECT_EQ(context.core().LangIndex, 0);
    EXPECT_TRUE(context.project().CurrCodeInfo == core::Project{});
    EXPECT_TRUE(context.factoryDb().CodeNumbers.empty());
    EXPECT_TRUE(context.keyNames().appFolder().empty());
    EXPECT_TRUE(context.userDatabaseIndex().MyDbIndex.ItemIndexes.empty());
    EXPECT_EQ(context.transfer().ChipType, 0);
    EXPECT_FALSE(context.web().ShowTipsPage);
    context.reporter().show("gone");
    EXPECT_FALSE(shown);
}

TEST(AppContext, StoresAndWebClientFollowTheContextsProgramFolder) {
    AppContext context;
    // Set after the stores were made: they read it when they need it.
    context.core().AppPath = "/opt/remote";
    EXPECT_EQ(context.models().appFolder(), "/opt/remote");
    EXPECT_EQ(context.keyNames().appFolder(), "/opt/remote");
    EXPECT_EQ(&context.web().core(), &context.core());
    EXPECT_EQ(&context.web().factoryDb(), &context.factoryDb());
    EXPECT_EQ(&context.web().jobs(), &context.jobs());
    context.reset();
    // After reset the web state's references still match the context's own core and job runner.
    EXPECT_EQ(&context.web().core(), &context.core());
    EXPECT_EQ(&context.web().jobs(), &context.jobs());

    // Each context has a web client of its own.
    AppContext other;
    other.web().UserInfo.Logged = true;
    EXPECT_FALSE(context.web().UserInfo.Logged);
}

TEST(AppContext, ResetStopsTheWebJobsBeforeTheWebStateStartsOver) {
    AppContext context;
    std::atomic<bool> started{false};
    std::atomic<bool> sawStateAfterStop{false};
    context.web().SpiderMyRunning = true;
    context.jobs().start([&](const std::stop_token& stop) {
        started = true;
        while (!stop.stop_requested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Still the run's state: reset() waits for this job before it clears the state.
        sawStateAfterStop = context.web().SpiderMyRunning.load();
    });
    // Waiting for the job to start ensures reset meets a job that is really running.
    while (!started)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    context.reset();
    // Together these show the order: the job ended while the flag was still true, and only
    // afterwards did reset clear it.
    EXPECT_EQ(context.jobs().running(), 0u);
    EXPECT_TRUE(sawStateAfterStop);
    EXPECT_FALSE(context.web().SpiderMyRunning);
}

TEST(AppContext, AnInstalledDeviceManagerIsTheOneHandedOutUntilReset) {
    AppContext context;
    // A new context has no device manager until one is installed.
    EXPECT_FALSE(context.hasDeviceManager());
    auto manager = quietManager();
    device::DeviceManager* installed = manager.get();
    context.installDeviceManager(std::move(manager));
    ASSERT_TRUE(context.hasDeviceManager());
    EXPECT_EQ(&context.deviceManager(), installed);

    // A second install replaces the first.
    auto second = quietManager();
    device::DeviceManager* replacement = second.get();
    context.installDeviceManager(std::move(second));
    EXPECT_EQ(&context.deviceManager(), replacement);

    context.reset();
    // reset removes the installed manager as well.
    EXPECT_FALSE(context.hasDeviceManager());
}

} // namespace
} // namespace ir::app
