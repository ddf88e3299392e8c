// The batch tool end to end: the main window's image handed over the local socket with a
// one-time token, then two remotes, one after the other, programmed through the tool's window and
// its transfer dialog against the simulated programmer, and counted.

#include "ProgramChecks.h"
#include "batch/forms/BatchProgramWindow.h"
#include "batch/models/BatchImageClient.h"
#include "core/forms/FormTranslator.h"
#include "device/bridge/DeviceLinkBridge.h"
#include "device/image/DeviceHeaderBlock.h"
#include "main/models/ImageHandOver.h"

#include <QApplication>
#include <future>
#include <gtest/gtest.h>

namespace ir::device::e2e {
namespace {

class BatchTool : public ProgrammedRemote {};

// The fetch runs on a worker thread while this thread keeps processing Qt events every 5 ms, so
// the hand-over created on this thread can serve the request. ticket is captured by reference;
// that holds because get() completes before the function returns.
batch::FetchedImage fetchWhileServing(const main::HandOverTicket& ticket) {
    auto fetched = std::async(std::launch::async,
                              [&] { return batch::fetchHandedImage(ticket.serverName, ticket.token); });
    while (fetched.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return fetched.get();
}

TEST_P(BatchTool, ProgramsTwoRemotesWithTheHandedImage) {
    // Skipped when no QApplication exists, since the window and the hand-over need one.
    if (QCoreApplication::instance() == nullptr) GTEST_SKIP() << "needs the forms environment";
    // The handed image is the fixture's image for kModelId, copied byte for byte into a
    // QByteArray.
    main::ImageHandOver handOver([this] {
        return main::HandedImage{
            0, kModelId, 0,
            QByteArray(reinterpret_cast<const char*>(image.data()), static_cast<qsizetype>(image.size()))};
    });
    const auto ticket = handOver.issueTicket();
    ASSERT_TRUE(ticket);
    const batch::FetchedImage fetched = fetchWhileServing(*ticket);
    ASSERT_TRUE(fetched.image) << fetched.error;

    DeviceLinkBridge bridge(*rig.link);
    // Each handed image gets settings that know only its own model as "RC-Test", with the serial
    // family off.
    auto hooks = [this](const main::HandedImage& handed) {
        TransferDialog::Hooks h;
        h.settings = [handed] { return MakeSettings(handed.modelId, {{handed.modelId, "RC-Test"}}, false); };
        h.text = [](std::int32_t n) { return "text" + std::to_string(n); };
        return h;
    };
    batch::BatchProgramWindow window(bridge, rig.pub, hooks);
    window.showImage(*fetched.image);
    window.show();

    // The second remote is another one of the model, written fewer times before.
    for (const std::uint16_t counter : {kPreviousCounter, std::uint16_t{7}}) {
        SCOPED_TRACE(counter);
        // Before each programNext the simulator is reset to a remote of the model, with the write
        // counter this pass expects.
        ASSERT_TRUE(PutProgrammedRemote(rig, GetParam().chipType, kModelId, counter));
        const BeforeProgram before = TakeBefore(rig);
        window.programNext();
        // Memory is read right after programNext returns, and the second stamp is taken then. A
        // seal made in either hour matches, with the sum taken from byte 0.
        const ByteArray sealed =
            MatchingSealedImage(rig.Memory(), image, before.stamp, LocalDateHourNow(), counter, 0);
        EXPECT_FALSE(sealed.empty()) << "the remote does not hold the handed image";
    }
    // Both remotes must have been counted as successes, with no failures.
    EXPECT_EQ(window.model().successes(), 2);
    EXPECT_EQ(window.model().failures(), 0);
    // Screenshots are taken only when IR_BATCH_SHOTS names a folder: one per language, language 2
    // saved as zh and language 1 as en.
    if (const QByteArray shots = qgetenv("IR_BATCH_SHOTS"); !shots.isEmpty()) {
        core::CoreState core;
        core.AppPath = IR_APP_DIR;
        for (const std::uint8_t language : {std::uint8_t{2}, std::uint8_t{1}}) {
            core.LangIndex = language;
            core::forms::translateForm(&window, core);
            window.grab().save(QStringLiteral("%1/batch-%2.png")
                                   .arg(QString::fromLocal8Bit(shots),
                                        language == 1 ? QStringLiteral("en") : QStringLiteral("zh")));
        }
    }
}

// Only the HID type-3 programmer is exercised.
INSTANTIATE_TEST_SUITE_P(Programmers, BatchTool, ::testing::Values(kDaloType3), RemoteKindName);

} // namespace
} // namespace ir::device::e2e
