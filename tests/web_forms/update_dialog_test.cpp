/*
 * Runs UpdateDialog against the fixture's update service and checks how it looks and ends. The
 * cases are a successful run, an unreachable server, a listing that announces a newer setup
 * program, and the dialog being destroyed mid-download. Each test fills the served files and the
 * signed listing first, then builds the dialog from web(), hands it the public half of key_ and
 * shows it. It then pumps Qt events until the dialog reaches the state under test. savePicture
 * stores a picture of each state.
 */
#include "../core_forms/FormPicture.h"
#include "../web/LocalHttpServer.h"
#include "../web/UpdateFixture.h"
#include "FindChild.h"
#include "web/forms/UpdateDialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

using namespace ir::web;
using namespace ir::web::forms;
using namespace ir::web::testing;
using ir::core::testing::savePicture;
using ir::fakes::findChildNamed;

namespace {

// Used as filedate0 so the listed file counts as newer and gets downloaded, as the first test
// shows.
const std::string kNewer = kSixMinutesLater.listText();

using UpdateDialogTest = UpdateFixture;

// The listing names Binn\a.bin, so the download must land in the Binn folder of app().
TEST_F(UpdateDialogTest, ShowsRunsAgainstTheServerAndCloses) {
    serve("a.bin", "new a");
    list({"softid=25", "filecount=1", "filename0=Binn\\a.bin", "filedate0=" + kNewer});
    UpdateDialog dialog(web());
    dialog.setPublicKey(key_.publicPem());
    EXPECT_EQ(dialog.windowTitle(), "Update data");
    EXPECT_EQ(findChildNamed<QLabel>(dialog, "Label1")->text(), "Please wait...");
    EXPECT_EQ(findChildNamed<QPushButton>(dialog, "BitBtn1")->text(), "&Abort");
    EXPECT_EQ(findChildNamed<QTimer>(dialog, "Timer1")->interval(), 1000);
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    dialog.show();
    // The progress bar stays hidden while the dialog is first shown, before any download progress.
    EXPECT_FALSE(findChildNamed<QProgressBar>(dialog, "Gauge_process")->isVisible());
    savePicture(dialog, "frmUpdate");
    // The run ends by hiding the dialog on its own; ASSERT stops here if that never happens, since
    // the checks below need a finished run.
    ASSERT_TRUE(processEventsUntil([&] { return !dialog.isVisible(); }));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.updateResult(), 0);
    EXPECT_FALSE(findChildNamed<QPushButton>(dialog, "BitBtn1")->isVisible());
    EXPECT_EQ(readFile(app() / "Binn" / "a.bin"), "new a");
}

TEST_F(UpdateDialogTest, AFailedRunStaysOpenWithClose) {
    // DeadRoot gives an update address where nothing answers, so the listing fetch fails.
    core_.UpdateBaseUrl = DeadRoot();
    UpdateDialog dialog(web());
    dialog.setPublicKey(key_.publicPem());
    dialog.show();
    // On failure the abort button is relabelled Close rather than the dialog closing, so the loop
    // waits for that text.
    ASSERT_TRUE(processEventsUntil([&] {
        return findChildNamed<QPushButton>(dialog, "BitBtn1")->text() == "Close";
    })); // language text 42
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(findChildNamed<QLabel>(dialog, "Label1")->text(), "Get Fileup.txt: Socket err:0");
    savePicture(dialog, "frmUpdate-failed");
    // Clicking Close after a failure ends with kResultAbort and sets abortRequested, not Accepted.
    findChildNamed<QPushButton>(dialog, "BitBtn1")->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), UpdateDialog::kResultAbort);
    EXPECT_TRUE(dialog.abortRequested());
    EXPECT_EQ(dialog.updateResult(), 0);
}

TEST_F(UpdateDialogTest, ANewerSetupProgramKeepsItOpenOnTheNotice) {
    serve("setup.exe", "MZ");
    // No files are listed; last_setupid names setup 26, and with it the dialog stops on the
    // new-version notice.
    list({"softid=26", "last_setupid=26", "filecount=0"});
    UpdateDialog dialog(web());
    dialog.setPublicKey(key_.publicPem());
    dialog.show();
    ASSERT_TRUE(processEventsUntil(
        [&] { return findChildNamed<QPushButton>(dialog, "BitBtn1")->text() == "Close"; }));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(findChildNamed<QLabel>(dialog, "Label1")->text(), "A new version exists.");
    savePicture(dialog, "frmUpdate-newversion");
    findChildNamed<QPushButton>(dialog, "BitBtn1")->click();
    EXPECT_EQ(dialog.updateResult(), 0);
    // The setup program is served but must not be written into the program folder.
    EXPECT_FALSE(std::filesystem::exists(app() / "setup.exe"));
}

// The server holds the download of a.bin until released, so the dialog can be destroyed while the
// request is still open.
TEST_F(UpdateDialogTest, FreeingTheDialogDuringADownloadEndsTheRun) {
    LocalHttpServer local;
    // filehash0 is the real SHA-256 of the body "late", so a missing file afterwards can only come
    // from the run ending, not from a hash mismatch.
    routeSignedList(local, "filecount=1\r\nfilename0=a.bin\r\nfiledate0=" + kNewer +
                               "\r\nfilehash0=" + ir::web::Sha256Hex("late") + "\r\n");
    local.server().Get("/update/a.bin", [&](const httplib::Request&, httplib::Response& res) {
        local.holdUntilReleased();
        res.set_content("late", "application/octet-stream");
    });
    local.start();
    core_.UpdateBaseUrl = "http://127.0.0.1:" + std::to_string(local.port()) + "/update/";
    {
        UpdateDialog dialog(web());
        dialog.setPublicKey(key_.publicPem());
        dialog.show();
        ASSERT_TRUE(processEventsUntil(
            [&] { return findChildNamed<QLabel>(dialog, "Label1")->text() == "Downloading:a.bin"; }));
        // Waits until the request is actually held on the server, so the dialog is destroyed
        // mid-download and not before the request was sent.
        local.waitUntilHeld();
    }
    // Releasing the held request only after the dialog is gone lets a late reply arrive with no
    // dialog left to finish the run.
    local.release();
    EXPECT_FALSE(std::filesystem::exists(app() / "a.bin"));
}

} // namespace
