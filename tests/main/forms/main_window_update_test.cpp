// The main window's Update menu item when the local web service offers something newer: the update
// dialog runs the download, and whatever follows the user's choice starts the updater program only
// through the signed-program starter. With IR_SHOTS_DIR set, the dialog leaves a picture there.

#include "../../web/SigningKey.h"
#include "../../web/UpdateFixture.h"
#include "AppCopy.h"
#include "FakePrompts.h"
#include "TestRun.h"
#include "app/AppContext.h"
#include "core/LanguageTexts.h"
#include "core/forms/StandardButtonTranslator.h"
#include "main/controllers/UpdateFlow.h"
#include "main/forms/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

using namespace ir::main;
using ir::main::forms::MainWindow;
using namespace ir::web::testing;

namespace fs = std::filesystem;

namespace {

// Later than any file of a fresh program folder.
const std::string kLater = "2099-01-01-12-00-00";

// The updater: writes its first argument into "updater-ran" in the folder it runs in; the file
// appears whole, by a rename.
const std::string kUpdaterScript = "#!/bin/sh\n"
                                   "printf '%s' \"$1\" > updater-ran.part\n"
                                   "mv updater-ran.part updater-ran\n";

enum class Offer : std::uint8_t {
    NewerUpdater,       // a newer updater and program: the dialog downloads, then the updater runs
    NewerUpdaterBadSig, // the same, with a signature that does not verify
    NewerDataFiles,     // only newer data files: the updater present runs at once, no dialog
};

enum class UserStep : std::uint8_t { WaitsForTheDialog, PressesAbort };

class MainWindowUpdateTest : public UpdateFixture {
  protected:
    void SetUp() override {
        UpdateFixture::SetUp();
        ir::main::test::LoadRun(run_.context(), app_.path());
        run_.context().core().UpdateBaseUrl = updateBase();
        run_.context().core().UsbMode = 0;
        // The starter's private copies go under TMPDIR: one of this case's own.
        if (const char* old = std::getenv("TMPDIR")) oldTmp_ = old;
        fs::create_directories(copies());
        ::setenv("TMPDIR", copies().c_str(), 1);
        // The update dialog runs as the user sees it.
        prompts_.standingDialog = [](QDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
        window_ = std::make_unique<MainWindow>(run_.context(), run_.devices(), &prompts_);
        window_->updates().setUpdaterKey(key_.publicPem());
    }
    void TearDown() override {
        window_.reset();
        if (oldTmp_)
            ::setenv("TMPDIR", oldTmp_->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        UpdateFixture::TearDown();
        run_.end();
    }

    fs::path copies() const { return dir_ / "tmp"; }
    fs::path marker() const { return app_.path() / "updater-ran"; }
    std::string text(std::int32_t n) { return ir::core::GetLangMessage(run_.context().core(), n); }

    // The update server's offer: up.txt and the files it names.
    void offer(Offer what) {
        if (what == Offer::NewerDataFiles) {
            serve("colors.clr", "new colours");
            list({"softid=25", "filecount=1", "filename0=Binn\\colors.clr", "filedate0=" + kLater});
            // The updater the program folder already holds, signed.
            const fs::path updater = app_.path() / "RUpdate.exe";
            WriteText(updater, kUpdaterScript);
            key_.signFile(updater);
            return;
        }
        serve("RUpdate.exe", kUpdaterScript);
        const std::vector<std::uint8_t> signature =
            key_.sign(what == Offer::NewerUpdater ? kUpdaterScript : kUpdaterScript + "# changed\n");
        serve("RUpdate.exe.sig", std::string(signature.begin(), signature.end()));
        // The program itself is newer too: it is left to the updater.
        list({"softid=25", "filecount=3", "filename0=RUpdate.exe", "filedate0=" + kLater,
              "filename1=RUpdate.exe.sig", "filedate1=" + kLater, "filename2=nuvasto.exe",
              "filedate2=" + kLater});
    }

    // Runs Tool > Update, with the user's step in the update dialog; whether the dialog showed.
    bool runUpdate(UserStep step, const char* picture) {
        bool seen = false;
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (seen || modal == nullptr || modal->objectName() != QLatin1String("frmUpdate")) return;
            seen = true;
            title_ = modal->windowTitle();
            shot(modal, picture);
            if (step == UserStep::PressesAbort)
                QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        });
        watch.start();
        QAction* update = window_->findChild<QAction*>(QStringLiteral("mnuUpdate"));
        EXPECT_NE(update, nullptr);
        if (update == nullptr) return false;
        update->trigger();
        // The dialog runs modally inside the window's queued handler; these events end with it.
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QTest::qWait(5);
        }
        return seen;
    }
    static void shot(QWidget* widget, const char* name) {
        const char* folder = std::getenv("IR_SHOTS_DIR");
        if (folder == nullptr || name == nullptr) return;
        QDir().mkpath(QString::fromLocal8Bit(folder));
        EXPECT_TRUE(
            widget->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromLatin1(name))));
    }
    // The updater started works on its own; a generous deadline for a loaded machine.
    bool waitForMarker() const {
        return processEventsUntil([this] { return fs::exists(marker()); });
    }

    ir::main::test::TestRun run_;
    ir::main::test::AppCopy app_;
    std::optional<std::string> oldTmp_;
    ir::fakes::FakePrompts prompts_;
    std::unique_ptr<MainWindow> window_;
    // The window's messages: text and caption.
    std::vector<std::pair<std::string, std::string>> shown() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& s : prompts_.shown)
            if (s.kind == ir::fakes::FakePrompts::Kind::Tell) out.emplace_back(s.text, s.caption);
        return out;
    }
    QString title_; // the update dialog's, once it showed
};

struct UpdateCase {
    const char* name;
    Offer offer;
    UserStep step;
    bool chinese;
    bool dialogShown;
    bool updaterRuns;
    std::int32_t message; // 0 none
    const char* picture;
};

void PrintTo(const UpdateCase& c, std::ostream* os) {
    *os << c.name;
}

class MainWindowUpdateCases : public MainWindowUpdateTest,
                              public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(MainWindowUpdateCases, WhatFollowsTheUserStepGoesThroughTheSignedStarter) {
    const UpdateCase& c = GetParam();
    if (c.chinese) {
        QMenu* languages = window_->findChild<QMenu*>(QStringLiteral("mnuLanguage"));
        ASSERT_GE(languages->actions().size(), 2);
        languages->actions()[1]->trigger();
        QCoreApplication::processEvents();
    }
    offer(c.offer);
    EXPECT_EQ(runUpdate(c.step, c.picture), c.dialogShown);
    if (c.dialogShown) EXPECT_EQ(title_ == QLatin1String("Update data"), !c.chinese) << title_.toStdString();
    if (c.updaterRuns) {
        ASSERT_TRUE(waitForMarker());
        // One argument: the running program's path, the family (|0) and the program's soft id.
        const QByteArray decoded = QByteArray::fromBase64(QByteArray::fromStdString(ReadText(marker())));
        EXPECT_EQ(decoded.toStdString(), QCoreApplication::applicationFilePath().toStdString() + "|025");
        EXPECT_TRUE(shown().empty()) << shown()[0].first;
    } else {
        // Nothing was copied to start, and nothing ran.
        EXPECT_TRUE(fs::is_empty(copies()));
        EXPECT_FALSE(fs::exists(marker()));
        if (c.message == 0) {
            EXPECT_TRUE(shown().empty()) << shown()[0].first;
        } else {
            ASSERT_EQ(shown().size(), 1u);
            EXPECT_EQ(shown()[0], std::make_pair(text(c.message), std::string("Error")));
        }
    }
    if (c.offer != Offer::NewerDataFiles) {
        // The dialog's run fetched the updater unless the user stopped it first.
        EXPECT_EQ(fs::exists(app_.path() / "RUpdate.exe"), c.step == UserStep::WaitsForTheDialog);
        EXPECT_FALSE(fs::exists(app_.path() / "nuvasto.exe"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    LocalServer, MainWindowUpdateCases,
    ::testing::Values(UpdateCase{"NewerUpdaterRunsAfterTheDialog", Offer::NewerUpdater,
                                 UserStep::WaitsForTheDialog, false, true, true, 0, "5_update_dialog_en.png"},
                      UpdateCase{"NewerUpdaterRunsAfterTheDialogInChinese", Offer::NewerUpdater,
                                 UserStep::WaitsForTheDialog, true, true, true, 0, "5_update_dialog_zh.png"},
                      UpdateCase{"AnUpdaterWhoseSignatureFailsIsRefused", Offer::NewerUpdaterBadSig,
                                 UserStep::WaitsForTheDialog, false, true, false, 279, nullptr},
                      UpdateCase{"AbortInTheDialogStartsNothing", Offer::NewerUpdater, UserStep::PressesAbort,
                                 false, true, false, 0, nullptr},
                      UpdateCase{"NewerDataFilesRunTheUpdaterAtOnce", Offer::NewerDataFiles,
                                 UserStep::WaitsForTheDialog, false, false, true, 0, nullptr}),
    [](const ::testing::TestParamInfo<UpdateCase>& info) { return std::string(info.param.name); });

// At start the check runs by itself once its wait is over, and asks only while the window is the
// active one; the answer decides whether the update dialog and then the updater follow.
TEST_F(MainWindowUpdateTest, AtStartAFoundUpdateIsOfferedAndOnlyYesRunsIt) {
    // The question's buttons in the window's language, as start-up sets them.
    ir::core::forms::StandardButtonTranslator buttons(run_.context().core());
    QCoreApplication::installTranslator(&buttons);
    offer(Offer::NewerUpdater);
    serveTo(run_.context().web());
    struct Answer {
        bool yes;
        bool chinese;
        const char* picture;
    };
    for (const Answer a : {Answer{false, true, "5b_update_question_zh.png"},
                           Answer{true, false, "5b_update_question_en.png"}}) {
        SCOPED_TRACE(a.yes ? "Yes" : "No");
        // The window's own boxes: the question is a real one, in the window's language.
        window_ = std::make_unique<MainWindow>(run_.context(), run_.devices());
        window_->updates().setUpdaterKey(key_.publicPem());
        window_->setAutoRead(false);
        QMenu* languages = window_->findChild<QMenu*>(QStringLiteral("mnuLanguage"));
        ASSERT_GE(languages->actions().size(), 2);
        languages->actions()[a.chinese ? 1 : 0]->trigger();
        window_->show();
        // In the first round another window has the focus while the check finds the update.
        QWidget other;
        other.resize(200, 100);
        QWidget* active = a.yes ? static_cast<QWidget*>(window_.get()) : &other;
        active->show();
        active->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(active));

        QString question;
        QStringList others; // any other box
        bool dialogSeen = false;
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal); box != nullptr && question.isEmpty()) {
                question = box->text();
                shot(box, a.picture);
                QTest::mouseClick(box->button(a.yes ? QMessageBox::Yes : QMessageBox::No), Qt::LeftButton);
            } else if (box != nullptr) {
                others << box->text();
                box->reject();
            } else if (modal != nullptr && modal->objectName() == QLatin1String("frmUpdate")) {
                dialogSeen = true;
            }
        });
        watch.start();
        window_->startUp(-1, true);
        if (active == &other) {
            ASSERT_TRUE(processEventsUntil([&] { return requested("up.txt"); }));
            QTest::qWait(1200);
            EXPECT_TRUE(question.isEmpty()) << "asked while another window was active";
            window_->activateWindow();
        }
        ASSERT_TRUE(processEventsUntil([&] { return !question.isEmpty(); }));
        EXPECT_EQ(question.toStdString(), text(27));
        if (a.yes) {
            ASSERT_TRUE(waitForMarker());
            EXPECT_TRUE(dialogSeen);
            EXPECT_TRUE(fs::exists(app_.path() / "RUpdate.exe"));
        } else {
            QTest::qWait(300);
            EXPECT_FALSE(dialogSeen);
            EXPECT_FALSE(fs::exists(app_.path() / "RUpdate.exe"));
            EXPECT_TRUE(fs::is_empty(copies()));
        }
        EXPECT_TRUE(others.isEmpty()) << others.join('\n').toStdString();
    }
    QCoreApplication::removeTranslator(&buttons);
}

} // namespace
