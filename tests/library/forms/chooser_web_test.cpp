// The chooser against the real web service: log in, list and take shared codes, upload a code
// set of the user database, and the owner's edit and delete, refused for another user's code.

#include "../../web/WebFixture.h"
#include "ChooserWidgets.h"
#include "FakePrompts.h"
#include "app/AppContext.h"
#include "core/UserDatabaseFile.h"
#include "library/forms/BrandListView.h"
#include "library/forms/CodeChooserDialog.h"
#include "library/forms/CodeSetGridView.h"
#include "server/DeviceTextHeader.h"
#include "web/ShareLists.h"
#include "web/WebLoginModel.h"
#include "web/WebState.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

namespace ir::library::test {
namespace {

using namespace ir::web::testing;
constexpr std::uint16_t kCustomer = 7;

class ChooserWebTest : public WebFixture {
  protected:
    void SetUp() override {
        // The chooser works on a context of its own: the fixture sets up its web state.
        context_ = std::make_unique<ir::app::AppContext>();
        useWeb(context_->web(), context_->jobs());
        WebFixture::SetUp();
        ir::app::AppContext& ctx = *context_;
        ctx.core().AppPath = app();
        ctx.core().LangIndex = 1;
        ctx.core().PcIdentifier = "0f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1f0";
        ctx.core().UserSettingsFile = dir_ / "home" / "settings.ini";
        for (const char* name : {"Language.ini", "Language.sil"})
            std::filesystem::copy_file(std::filesystem::path(IR_APP_DIR) / "data" / name,
                                       app() / "data" / name,
                                       std::filesystem::copy_options::overwrite_existing);
        ctx.factoryDb().CodeDbVersion = 1000000; // the service offers no newer factory database
        web().attach(ctx.core(), ctx.factoryDb(), ctx.jobs());
        web().CustomerNumber = kCustomer;
        AddParamsProtocol(ctx.engine().ProtocolLib, "PID0051", 3);
        core::UserCodeSets items(1);
        items[0] = {"1", "TV", "Sony", "RM-9"};
        core::UserCodeKey key;
        key.KeyId = 3;
        key.Name = "Power";
        key.ProtocolId = "PID0051";
        key.LibIndex = 0;
        key.Params = {4, 0xFB, 8};
        items[0].Keys.push_back(key);
        const std::vector<std::uint8_t> bytes = core::WriteMyDatabase(items, 1.0);
        put("data/MyDatabase.dat", std::string(bytes.begin(), bytes.end()));
    }
    void TearDown() override {
        chooser_.reset();
        WebFixture::TearDown();
        context_.reset();
    }

    forms::CodeChooserDialog& open() {
        chooser_ = std::make_unique<forms::CodeChooserDialog>(*context_, prompts);
        prompts.standingAnswer = core::forms::PromptAnswer::Yes;
        // The shared lists' download runs as the user sees it; the login dialog: erin logs in.
        prompts.standingDialog = [this](QDialog& dialog) {
            if (dialog.objectName() == "frmDownShare") return dialog.exec() == QDialog::Accepted;
            if (dialog.objectName() != "frmInputWebInfo") return false;
            std::string error;
            return web::WebLoginModel(web()).Login("erin", "pass-erin", false, error);
        };
        return *chooser_;
    }
    // "caption: text" of every message the chooser showed.
    std::vector<QString> messages() const {
        std::vector<QString> out;
        for (const std::string& m : prompts.captioned())
            out.push_back(QString::fromStdString(m));
        return out;
    }

    // Runs a web action and waits for its end.
    bool waitFor(forms::CodeChooserDialog& c, const std::function<void()>& action) {
        QSignalSpy spy(&c, &forms::CodeChooserDialog::webActionFinished);
        action();
        return processEventsUntil([&] { return !spy.isEmpty(); }) && spy.front().at(0).toBool();
    }

    // A list refresh runs a modal dialog; one that does not end by itself is closed.
    static void refresh(QToolButton* button) {
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        });
        guard.start(20000);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    std::int64_t uploadAs(std::int64_t userId, const std::string& text) {
        server::UserRecord user;
        user.id = userId;
        user.guestno = kCustomer;
        const auto header = server::ReadDeviceTextHeader(text);
        EXPECT_TRUE(header.has_value());
        return server_->uploads().add(user, *header, text);
    }

    std::unique_ptr<ir::app::AppContext> context_;
    fakes::FakePrompts prompts;
    std::unique_ptr<forms::CodeChooserDialog> chooser_;
};

TEST_F(ChooserWebTest, SharedCodesUploadAndTheOwnersActions) {
    addUser("erin", "pass-erin", kCustomer);
    const std::int64_t other = addUser("other", "pass-other", kCustomer);
    const std::int64_t foreign = uploadAs(other, deviceText("LG", "OTHER1", "TV"));
    server_->codeLists().putShared("s1", {"NUVASTO", "TV", "Zenith", "Z-1"}, "irremote", 0,
                                   deviceText("Zenith", "Z-1", "TV", "1,Mute=0051 1 2 3\r\n"));

    forms::CodeChooserDialog& c = open();
    const ChooserWidgets w(c);
    c.show();
    QTest::mouseClick(w.loginLabel, Qt::LeftButton);
    EXPECT_EQ(w.loginLabel->text(), "Logout  >>erin[admin user]");

    // The public list, and one of its codes taken into the result.
    w.tabs->setCurrentIndex(3);
    refresh(w.publicUpdateButton);
    ASSERT_EQ(w.publicBrands->count(), 1);
    EXPECT_EQ(w.publicBrands->text(0), "ZENITH");
    EXPECT_EQ(w.publicCountLabel->text(), "1 codes");
    ASSERT_EQ(w.publicGrid->rowCount(), 1);
    w.publicGrid->setCurrentCell(0, 2);
    emit w.publicGrid->cellDoubleClicked(0, 2);
    ASSERT_TRUE(processEventsUntil([&] { return !c.isVisible(); }));
    EXPECT_EQ(c.result(), QDialog::Accepted);
    const ChooserResult& taken = c.chosen();
    EXPECT_EQ(taken.brand, "Zenith");
    EXPECT_EQ(taken.model, "Z-1");
    EXPECT_EQ(taken.codeName, "File");
    EXPECT_EQ(taken.how, TakenBy::DoubleClick);
    ASSERT_EQ(taken.keys.size(), 1u);
    EXPECT_EQ(taken.keys[0].Params[2], 3);

    // Upload a code set of My Database, then find it in the owner tab.
    c.show();
    w.tabs->setCurrentIndex(0);
    ASSERT_EQ(w.myGrid->rowCount(), 1);
    ASSERT_TRUE(waitFor(c, [&] { w.uploadMyAction->trigger(); })) << messages().back().toStdString();
    // The form's captions come back when a web action ends; the label stays the logged-in one.
    EXPECT_EQ(w.loginLabel->text(), "Logout  >>erin[admin user]");
    w.tabs->setCurrentIndex(2);
    refresh(w.ownerUpdateButton);
    ASSERT_EQ(w.ownerGrid->rowCount(), 2);
    int own = -1;
    int others = -1;
    for (int r = 0; r < 2; ++r) {
        const QString model = w.ownerGrid->text(r, kOwnerModel);
        if (model == "RM-9") own = r;
        if (model == "OTHER1") others = r;
    }
    ASSERT_GE(own, 0);
    ASSERT_GE(others, 0);
    EXPECT_EQ(w.ownerGrid->text(others, kOwnerCodeNo), "V" + QString::number(foreign));

    // The owner edits and deletes the upload.
    QSignalSpy edits(&c, &forms::CodeChooserDialog::editUploadRequested);
    w.ownerGrid->setCurrentCell(own, 1);
    ASSERT_TRUE(waitFor(c, [&] { w.ownerEditAction->trigger(); }));
    ASSERT_EQ(edits.size(), 1);
    EXPECT_TRUE(edits.front().at(1).toString().contains("RM-9"));

    // Someone else's upload is refused, and the refusal is shown.
    prompts.clear();
    w.ownerGrid->setCurrentCell(others, 1);
    EXPECT_FALSE(waitFor(c, [&] { w.ownerEditAction->trigger(); }));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_TRUE(messages()[0].contains("403")) << messages()[0].toStdString();
    prompts.clear();
    EXPECT_FALSE(waitFor(c, [&] { w.ownerDeleteAction->trigger(); }));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(w.ownerGrid->rowCount(), 2);

    w.ownerGrid->setCurrentCell(own, 1);
    ASSERT_TRUE(waitFor(c, [&] { w.ownerDeleteAction->trigger(); }));
    ASSERT_EQ(w.ownerGrid->rowCount(), 1);
    EXPECT_EQ(w.ownerGrid->text(0, kOwnerModel), "OTHER1");

    // The upload page opens through a one-time link, never with the password.
    ASSERT_TRUE(waitFor(c, [&] { QTest::mouseClick(w.manageUploadsLabel, Qt::LeftButton); }));
    const std::vector<std::string> opened = prompts.addresses();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].find("TokenLogin?token="), std::string::npos) << opened[0];
    EXPECT_EQ(opened[0].find("pass-erin"), std::string::npos);
}

// An upload needs a login: logged out, the login dialog comes first; cancelled, nothing is sent.
TEST_F(ChooserWebTest, AnUploadLoggedOutAsksForTheLoginFirst) {
    addUser("erin", "pass-erin", kCustomer);
    forms::CodeChooserDialog& c = open();
    const ChooserWidgets w(c);
    c.show();
    w.tabs->setCurrentIndex(0);
    ASSERT_EQ(w.myGrid->rowCount(), 1);
    w.myGrid->setCurrentCell(0, 1);
    const QString loggedOut = w.loginLabel->text();

    prompts.answerDialog([](QDialog&) { return false; });
    QSignalSpy finished(&c, &forms::CodeChooserDialog::webActionFinished);
    w.uploadMyAction->trigger();
    ASSERT_EQ(prompts.texts(fakes::FakePrompts::Kind::Dialog), std::vector<std::string>{"frmInputWebInfo"});
    EXPECT_FALSE(c.webRunner()->busy());
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_EQ(w.loginLabel->text(), loggedOut);

    ASSERT_TRUE(waitFor(c, [&] { w.uploadMyAction->trigger(); }));
    EXPECT_EQ(prompts.texts(fakes::FakePrompts::Kind::Dialog).size(), 2u);
    EXPECT_EQ(w.loginLabel->text(), "Logout  >>erin[admin user]");
}

TEST_F(ChooserWebTest, AddingAWebCodeAsksBeforeReplacingOne) {
    server_->codeLists().putShared("s1", {"NUVASTO", "TV", "Sony", "RM-9"}, "irremote", 0,
                                   deviceText("Sony", "RM-9", "TV", "1,Mute=0051 1 2 3\r\n"));
    forms::CodeChooserDialog& c = open();
    const ChooserWidgets w(c);
    prompts.answer(core::forms::PromptAnswer::No);
    c.show();
    w.tabs->setCurrentIndex(3);
    refresh(w.publicUpdateButton);
    ASSERT_EQ(w.publicGrid->rowCount(), 1);
    w.publicGrid->setCurrentCell(0, 2);
    const std::filesystem::path file = app() / "data" / "MyDatabase.dat";
    const std::string before = readFile(file);
    w.addToMyDatabaseAction->trigger(); // My Database holds Sony RM-9 TV already: No keeps it
    EXPECT_EQ(prompts.questions().size(), 1u);
    EXPECT_FALSE(c.webRunner()->busy());
    EXPECT_EQ(readFile(file), before);
    ASSERT_TRUE(waitFor(c, [&] { w.addToMyDatabaseAction->trigger(); }));
    EXPECT_EQ(prompts.questions().size(), 2u);
    core::UserCodeSets items;
    ASSERT_EQ(core::LoadMyDatabase(file, items), core::MyDatabaseResult::Ok);
    ASSERT_EQ(items.size(), 1u);
    ASSERT_EQ(items[0].Keys.size(), 1u);
    EXPECT_EQ(items[0].Keys[0].Name, "Mute");
}

TEST_F(ChooserWebTest, AFailedDownloadAfterOkClosesWithCancel) {
    server_->codeLists().putShared("s1", {"NUVASTO", "TV", "Zenith", "Z-1"}, "irremote", 0,
                                   deviceText("Zenith", "Z-1", "TV", "1,Mute=0051 1 2 3\r\n"));
    forms::CodeChooserDialog& c = open();
    const ChooserWidgets w(c);
    c.show();
    w.tabs->setCurrentIndex(3);
    refresh(w.publicUpdateButton);
    ASSERT_EQ(w.publicGrid->rowCount(), 1);
    web().WebServiceRoot = DeadRoot();
    w.publicGrid->setCurrentCell(0, 2);
    emit w.publicGrid->cellDoubleClicked(0, 2);
    ASSERT_TRUE(processEventsUntil([&] { return !c.webRunner()->busy(); }));
    EXPECT_TRUE(c.isVisible()) << "a double click that took nothing leaves it open";
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_TRUE(messages()[0].startsWith("Error: "));
    QTest::mouseClick(w.okButton, Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return !c.isVisible(); }));
    EXPECT_EQ(c.result(), QDialog::Rejected);
    EXPECT_EQ(messages().size(), 2u);
}

// The factory tab lists the owner's uploads by their place in the shared list: a deleted one leaves
// it at once, and a row whose list entry changed under it is never taken for another code set.
TEST_F(ChooserWebTest, ADeletedUploadLeavesTheFactoryTabAndAStaleRowTakesNothing) {
    const std::int64_t erin = addUser("erin", "pass-erin", kCustomer);
    uploadAs(erin, deviceText("Sony", "RM-1", "TV", "1,Mute=0051 1 2 3\r\n"));
    uploadAs(erin, deviceText("Sony", "RM-2", "TV", "1,Mute=0051 4 5 6\r\n"));
    uploadAs(erin, deviceText("Sony", "RM-3", "TV", "1,Mute=0051 7 8 9\r\n"));
    forms::CodeChooserDialog& c = open();
    const ChooserWidgets w(c);
    c.show();
    QTest::mouseClick(w.loginLabel, Qt::LeftButton);
    w.tabs->setCurrentIndex(2);
    refresh(w.ownerUpdateButton);
    ASSERT_EQ(w.ownerGrid->rowCount(), 3);
    const auto rowOf = [](forms::CodeSetGridView* grid, int column, const QString& model) {
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->text(r, column) == model) return r;
        return -1;
    };
    const auto showSony = [&] {
        w.tabs->setCurrentIndex(1);
        const int found = w.factoryBrands->rowOf(QStringLiteral("SONY"));
        ASSERT_GE(found, 0);
        w.factoryBrands->setCurrentRow(found);
    };
    showSony();
    ASSERT_EQ(w.factoryGrid->rowCount(), 3);

    // The owner deletes RM-1: no tab shows it any more.
    w.tabs->setCurrentIndex(2);
    w.ownerGrid->setCurrentCell(rowOf(w.ownerGrid, kOwnerModel, "RM-1"), 1);
    ASSERT_TRUE(waitFor(c, [&] { w.ownerDeleteAction->trigger(); }));
    EXPECT_EQ(rowOf(w.ownerGrid, kOwnerModel, "RM-1"), -1);
    showSony();
    EXPECT_EQ(w.factoryGrid->rowCount(), 2);
    EXPECT_EQ(rowOf(w.factoryGrid, kFactoryModel, "RM-1"), -1);

    // The list loses an entry without the tab being shown again: the row under the cursor no
    // longer names its entry, so nothing is taken and the tabs are brought up to date.
    const int rm2 = rowOf(w.factoryGrid, kFactoryModel, "RM-2");
    ASSERT_GE(rm2, 0);
    const auto listed = std::find_if(web().ShareList.begin(), web().ShareList.end(),
                                     [](const web::SharedCodeItem& e) { return e.xh == "RM-2"; });
    ASSERT_NE(listed, web().ShareList.end());
    web::DeleteShareItem(web(), listed - web().ShareList.begin());
    prompts.clear();
    w.factoryGrid->setCurrentCell(rm2, kFactoryModel);
    emit w.factoryGrid->cellDoubleClicked(rm2, kFactoryModel);
    processEventsUntil([&] { return !c.webRunner()->busy(); });
    EXPECT_TRUE(c.isVisible());
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_TRUE(messages()[0].contains("no longer")) << messages()[0].toStdString();
    EXPECT_EQ(rowOf(w.factoryGrid, kFactoryModel, "RM-2"), -1);

    // The remaining row is taken as itself.
    const int rm3 = rowOf(w.factoryGrid, kFactoryModel, "RM-3");
    ASSERT_GE(rm3, 0);
    w.factoryGrid->setCurrentCell(rm3, kFactoryModel);
    emit w.factoryGrid->cellDoubleClicked(rm3, kFactoryModel);
    ASSERT_TRUE(processEventsUntil([&] { return !c.isVisible(); }));
    EXPECT_EQ(c.chosen().model, "RM-3");
}

} // namespace
} // namespace ir::library::test
