// The chooser against the real web service: log in, list and take shared codes, upload a code
// set of the user database, and the owner's edit and delete, refused for another user's code.

#include "../../web/WebFixture.h"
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
        chooser_ = std::make_unique<forms::CodeChooserDialog>(*context_);
        chooser_->showMessage = [this](const QString& text, const QString& caption) {
            messages.push_back(caption + ": " + text);
        };
        chooser_->askQuestion = [](const QString&, const QString&) { return true; };
        chooser_->openAddress = [this](const QString& a) { opened.push_back(a); };
        chooser_->showLogin = [this] {
            std::string error;
            return web::WebLoginModel(web()).Login("erin", "pass-erin", false, error);
        };
        return *chooser_;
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
    std::unique_ptr<forms::CodeChooserDialog> chooser_;
    std::vector<QString> messages;
    std::vector<QString> opened;
};

TEST_F(ChooserWebTest, SharedCodesUploadAndTheOwnersActions) {
    addUser("erin", "pass-erin", kCustomer);
    const std::int64_t other = addUser("other", "pass-other", kCustomer);
    const std::int64_t foreign = uploadAs(other, deviceText("LG", "OTHER1", "TV"));
    server_->codeLists().putShared("s1", {"NUVASTO", "TV", "Zenith", "Z-1"}, "irremote", 0,
                                   deviceText("Zenith", "Z-1", "TV", "1,Mute=0051 1 2 3\r\n"));

    forms::CodeChooserDialog& c = open();
    c.show();
    QTest::mouseClick(c.loginLabel, Qt::LeftButton);
    EXPECT_EQ(c.loginLabel->text(), "Logout  >>erin[admin user]");

    // The public list, and one of its codes taken into the result.
    c.tabs->setCurrentIndex(3);
    refresh(c.publicUpdateButton);
    ASSERT_EQ(c.publicBrands->count(), 1);
    EXPECT_EQ(c.publicBrands->text(0), "ZENITH");
    EXPECT_EQ(c.publicCountLabel->text(), "1 codes");
    ASSERT_EQ(c.publicGrid->rowCount(), 1);
    c.publicGrid->setCurrentCell(0, 2);
    emit c.publicGrid->cellDoubleClicked(0, 2);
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
    c.tabs->setCurrentIndex(0);
    ASSERT_EQ(c.myGrid->rowCount(), 1);
    ASSERT_TRUE(waitFor(c, [&] { c.uploadMyAction->trigger(); })) << messages.back().toStdString();
    // The form's captions come back when a web action ends; the label stays the logged-in one.
    EXPECT_EQ(c.loginLabel->text(), "Logout  >>erin[admin user]");
    c.tabs->setCurrentIndex(2);
    refresh(c.ownerUpdateButton);
    ASSERT_EQ(c.ownerGrid->rowCount(), 2);
    int own = -1;
    int others = -1;
    for (int r = 0; r < 2; ++r) {
        const QString model = c.ownerGrid->text(r, kOwnerModel);
        if (model == "RM-9") own = r;
        if (model == "OTHER1") others = r;
    }
    ASSERT_GE(own, 0);
    ASSERT_GE(others, 0);
    EXPECT_EQ(c.ownerGrid->text(others, kOwnerCodeNo), "V" + QString::number(foreign));

    // The owner edits and deletes the upload.
    QSignalSpy edits(&c, &forms::CodeChooserDialog::editUploadRequested);
    c.ownerGrid->setCurrentCell(own, 1);
    ASSERT_TRUE(waitFor(c, [&] { c.ownerEditAction->trigger(); }));
    ASSERT_EQ(edits.size(), 1);
    EXPECT_TRUE(edits.front().at(1).toString().contains("RM-9"));

    // Someone else's upload is refused, and the refusal is shown.
    messages.clear();
    c.ownerGrid->setCurrentCell(others, 1);
    EXPECT_FALSE(waitFor(c, [&] { c.ownerEditAction->trigger(); }));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains("403")) << messages[0].toStdString();
    messages.clear();
    EXPECT_FALSE(waitFor(c, [&] { c.ownerDeleteAction->trigger(); }));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(c.ownerGrid->rowCount(), 2);

    c.ownerGrid->setCurrentCell(own, 1);
    ASSERT_TRUE(waitFor(c, [&] { c.ownerDeleteAction->trigger(); }));
    ASSERT_EQ(c.ownerGrid->rowCount(), 1);
    EXPECT_EQ(c.ownerGrid->text(0, kOwnerModel), "OTHER1");

    // The upload page opens through a one-time link, never with the password.
    ASSERT_TRUE(waitFor(c, [&] { QTest::mouseClick(c.manageUploadsLabel, Qt::LeftButton); }));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].contains("TokenLogin?token=")) << opened[0].toStdString();
    EXPECT_FALSE(opened[0].contains("pass-erin"));
}

TEST_F(ChooserWebTest, AddingAWebCodeAsksBeforeReplacingOne) {
    server_->codeLists().putShared("s1", {"NUVASTO", "TV", "Sony", "RM-9"}, "irremote", 0,
                                   deviceText("Sony", "RM-9", "TV", "1,Mute=0051 1 2 3\r\n"));
    forms::CodeChooserDialog& c = open();
    bool answer = false;
    int asked = 0;
    c.askQuestion = [&](const QString&, const QString&) {
        ++asked;
        return answer;
    };
    c.show();
    c.tabs->setCurrentIndex(3);
    refresh(c.publicUpdateButton);
    ASSERT_EQ(c.publicGrid->rowCount(), 1);
    c.publicGrid->setCurrentCell(0, 2);
    const std::filesystem::path file = app() / "data" / "MyDatabase.dat";
    const std::string before = readFile(file);
    c.addToMyDatabaseAction->trigger(); // My Database holds Sony RM-9 TV already: No keeps it
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(c.webRunner()->busy());
    EXPECT_EQ(readFile(file), before);
    answer = true;
    ASSERT_TRUE(waitFor(c, [&] { c.addToMyDatabaseAction->trigger(); }));
    EXPECT_EQ(asked, 2);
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
    c.show();
    c.tabs->setCurrentIndex(3);
    refresh(c.publicUpdateButton);
    ASSERT_EQ(c.publicGrid->rowCount(), 1);
    web().WebServiceRoot = DeadRoot();
    c.publicGrid->setCurrentCell(0, 2);
    emit c.publicGrid->cellDoubleClicked(0, 2);
    ASSERT_TRUE(processEventsUntil([&] { return !c.webRunner()->busy(); }));
    EXPECT_TRUE(c.isVisible()) << "a double click that took nothing leaves it open";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].startsWith("Error: "));
    QTest::mouseClick(c.okButton, Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return !c.isVisible(); }));
    EXPECT_EQ(c.result(), QDialog::Rejected);
    EXPECT_EQ(messages.size(), 2u);
}

// The factory tab lists the owner's uploads by their place in the shared list: a deleted one leaves
// it at once, and a row whose list entry changed under it is never taken for another code set.
TEST_F(ChooserWebTest, ADeletedUploadLeavesTheFactoryTabAndAStaleRowTakesNothing) {
    const std::int64_t erin = addUser("erin", "pass-erin", kCustomer);
    uploadAs(erin, deviceText("Sony", "RM-1", "TV", "1,Mute=0051 1 2 3\r\n"));
    uploadAs(erin, deviceText("Sony", "RM-2", "TV", "1,Mute=0051 4 5 6\r\n"));
    uploadAs(erin, deviceText("Sony", "RM-3", "TV", "1,Mute=0051 7 8 9\r\n"));
    forms::CodeChooserDialog& c = open();
    c.show();
    QTest::mouseClick(c.loginLabel, Qt::LeftButton);
    c.tabs->setCurrentIndex(2);
    refresh(c.ownerUpdateButton);
    ASSERT_EQ(c.ownerGrid->rowCount(), 3);
    const auto rowOf = [](forms::CodeSetGridView* grid, int column, const QString& model) {
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->text(r, column) == model) return r;
        return -1;
    };
    const auto showSony = [&] {
        c.tabs->setCurrentIndex(1);
        const int found = c.factoryBrands->rowOf(QStringLiteral("SONY"));
        ASSERT_GE(found, 0);
        c.factoryBrands->setCurrentRow(found);
    };
    showSony();
    ASSERT_EQ(c.factoryGrid->rowCount(), 3);

    // The owner deletes RM-1: no tab shows it any more.
    c.tabs->setCurrentIndex(2);
    c.ownerGrid->setCurrentCell(rowOf(c.ownerGrid, kOwnerModel, "RM-1"), 1);
    ASSERT_TRUE(waitFor(c, [&] { c.ownerDeleteAction->trigger(); }));
    EXPECT_EQ(rowOf(c.ownerGrid, kOwnerModel, "RM-1"), -1);
    showSony();
    EXPECT_EQ(c.factoryGrid->rowCount(), 2);
    EXPECT_EQ(rowOf(c.factoryGrid, kFactoryModel, "RM-1"), -1);

    // The list loses an entry without the tab being shown again: the row under the cursor no
    // longer names its entry, so nothing is taken and the tabs are brought up to date.
    const int rm2 = rowOf(c.factoryGrid, kFactoryModel, "RM-2");
    ASSERT_GE(rm2, 0);
    const auto listed = std::find_if(web().ShareList.begin(), web().ShareList.end(),
                                     [](const web::SharedCodeItem& e) { return e.xh == "RM-2"; });
    ASSERT_NE(listed, web().ShareList.end());
    web::DeleteShareItem(web(), listed - web().ShareList.begin());
    messages.clear();
    c.factoryGrid->setCurrentCell(rm2, kFactoryModel);
    emit c.factoryGrid->cellDoubleClicked(rm2, kFactoryModel);
    processEventsUntil([&] { return !c.webRunner()->busy(); });
    EXPECT_TRUE(c.isVisible());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains("no longer")) << messages[0].toStdString();
    EXPECT_EQ(rowOf(c.factoryGrid, kFactoryModel, "RM-2"), -1);

    // The remaining row is taken as itself.
    const int rm3 = rowOf(c.factoryGrid, kFactoryModel, "RM-3");
    ASSERT_GE(rm3, 0);
    c.factoryGrid->setCurrentCell(rm3, kFactoryModel);
    emit c.factoryGrid->cellDoubleClicked(rm3, kFactoryModel);
    ASSERT_TRUE(processEventsUntil([&] { return !c.isVisible(); }));
    EXPECT_EQ(c.chosen().model, "RM-3");
}

} // namespace
} // namespace ir::library::test
