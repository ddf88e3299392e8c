// "Edit Code" of the chooser's My Database tab through the real main window and the web service:
// after the code editor closes, the user's records go to the service in the background; a row
// whose record is gone says so.

#include "../../web/WebFixture.h"
#include "AppCopy.h"
#include "FakePrompts.h"
#include "TestRun.h"
#include "app/AppContext.h"
#include "core/LanguageTexts.h"
#include "core/UserDatabaseFile.h"
#include "library/forms/CodeChooserDialog.h"
#include "library/models/UserDatabaseActions.h"
#include "main/forms/CodeSourceActions.h"
#include "main/forms/MainWindow.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <fstream>
#include <gtest/gtest.h>

using namespace ir;
using namespace ir::main;
using ir::main::forms::MainWindow;

namespace {

core::UserCodeSet Record(const char* number, const char* model) {
    core::UserCodeSet item{number, "TV", "Sony", model};
    core::UserCodeKey key;
    key.KeyId = 3;
    key.Name = "Power";
    key.ProtocolId = "PID0051";
    key.Params = {4, 0xFB, 8};
    item.Keys.push_back(key);
    return item;
}

class EditMyCodeTest : public web::testing::WebFixture {
  protected:
    void SetUp() override {
        WebFixture::SetUp();
        // The run is loaded from the copied app folder before the web client is pointed at the
        // fixture's server and before the window is built from the same context.
        test::LoadRun(run_.context(), app_.path());
        serveTo(run_.context().web());
        // The server counts uploads under this identifier, and both tests look the count up as "pc
        // edit".
        run_.context().core().PcIdentifier = "pc edit";
        // Two records are written to MyDatabase.dat before the window exists, so the My Database
        // tab has two rows to offer and a request for row 5 points past them.
        const std::vector<std::uint8_t> bytes =
            core::WriteMyDatabase({Record("1", "RM-1"), Record("2", "RM-2")}, 1.0);
        std::ofstream(app_.path() / "data" / "MyDatabase.dat", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // The editor runs as the program runs it; messages are kept.
        prompts_.standingDialog = [](QDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
        window_ = std::make_unique<MainWindow>(run_.context(), run_.devices(), &prompts_);
        // 0x0102 is passed as it stands; if loading fails, the assertion prints the window's load
        // error.
        ASSERT_TRUE(window_->selectModel(0x0102, true, false)) << window_->lastLoadError();
        forms::CodeSourceActions* sources = window_->codeSources();
        // startUp creates the chooser that the tests emit on, and the assertion stops the test
        // before a null chooser is used.
        sources->startUp();
        ASSERT_NE(sources->chooser(), nullptr);
    }
    void TearDown() override {
        // The window goes first, then the background jobs are waited for, so no upload is still
        // running when the run ends and the fixture's server goes away.
        window_.reset();
        run_.context().jobs().waitAll();
        run_.end();
        WebFixture::TearDown();
    }
    // The code editor is closed unchanged as soon as it shows.
    void closeNextModal() {
        // A polling timer is used because the editor runs through exec(), which blocks the emit;
        // the timer still fires inside that modal loop. Parenting it to the window deletes it
        // along with the window if no dialog ever shows.
        auto* timer = new QTimer(window_.get());
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [this, timer] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            shown.push_back(dialog->objectName().toStdString());
            // Rejecting closes the editor unchanged, and deleteLater stops the polling after the
            // first dialog, so only one name is recorded.
            dialog->reject();
            timer->deleteLater();
        });
        timer->start();
    }

    test::TestRun run_;
    test::AppCopy app_;
    fakes::FakePrompts prompts_;
    std::unique_ptr<MainWindow> window_;
    std::vector<std::string> messages() const { return prompts_.messages(); }
    std::vector<std::string> shown;
};

TEST_F(EditMyCodeTest, ClosingTheEditorSendsTheRecordsInTheBackground) {
    // The timer must start before the emit, since the emit returns only after the editor has
    // closed.
    closeNextModal();
    emit window_->codeSources()->chooser()->editMyCodeRequested(1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "frmCodeEditor");
    const std::filesystem::path tempMy = app_.path() / "data" / "tempmy";
    // The upload runs in the background, so the test waits first for tempmy to appear and then for
    // the jobs to finish before checking it.
    ASSERT_TRUE(processEventsUntil([&] { return std::filesystem::exists(tempMy); }));
    run_.context().jobs().waitAll();
    // The "2" and the two uploads match the two records written in SetUp.
    EXPECT_EQ(readFile(tempMy), "2");
    EXPECT_EQ(server_->uploads().pcUploadCount("pc edit"), 2);
    EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
}

TEST_F(EditMyCodeTest, ARowWhoseRecordIsGoneSaysSo) {
    // Row 5 has no record, so one message is shown and nothing reaches the server.
    emit window_->codeSources()->chooser()->editMyCodeRequested(5);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], std::string(library::kRecordGoneText));
    EXPECT_EQ(server_->uploads().pcUploadCount("pc edit"), 0);
}

} // namespace
