// The code chooser is made after the start, not during it, and without being asked for; the news
// the start asked the web service for show on it.

#include "../../web/WebFixture.h"
#include "AppCopy.h"
#include "EventSpin.h"
#include "FakePrompts.h"
#include "TestRun.h"
#include "app/AppContext.h"
#include "library/forms/CodeChooserDialog.h"
#include "main/forms/CodeSourceActions.h"
#include "main/forms/MainWindow.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace ir {
namespace {

using main::forms::MainWindow;

constexpr std::int64_t kDuo2 = 0x0102;
constexpr std::int64_t kCustomer = 7;

class ChooserNewsTest : public web::testing::WebFixture {
  protected:
    void SetUp() override {
        WebFixture::SetUp();
        main::test::LoadRun(run_.context(), app_.path());
        serveTo(run_.context().web());
        run_.context().web().CustomerNumber = kCustomer;
        window_ = std::make_unique<MainWindow>(run_.context(), run_.devices(), &prompts_);
    }
    void TearDown() override {
        window_.reset();
        WebFixture::TearDown();
        run_.end();
    }
    web::WebState& programWeb() { return run_.context().web(); }

    main::test::TestRun run_;
    main::test::AppCopy app_;
    fakes::FakePrompts prompts_;
    std::unique_ptr<MainWindow> window_;
};

TEST_F(ChooserNewsTest, TheChooserIsMadeAfterTheStartWithTheNewsOfTheStart) {
    // Two uploads under this installation and a tips page: the answer's flag shows it arrived.
    server_->codeLists().setSetting(server::CodeLists::kTips, 1);
    server::UserRecord user;
    user.id = addUser("owner", "pass-owner", kCustomer);
    user.guestno = kCustomer;
    server_->uploads().add(user, {"NUVASTO", "TV", "Sony", "X"}, deviceText("Sony", "X", "TV"));
    server_->uploads().add(user, {"NUVASTO", "TV", "Sony", "Y"}, deviceText("Sony", "Y", "TV"));
    programWeb().ShowTipsPage = false;

    window_->startUp(kDuo2, false);
    EXPECT_TRUE(window_->findChildren<library::forms::CodeChooserDialog*>().isEmpty());
    ASSERT_TRUE(main::test::SpinUntil([&] { return programWeb().ShowTipsPage; }));
    // The counters follow the flags on the same queue.
    QCoreApplication::processEvents();

    library::forms::CodeChooserDialog* chooser = window_->codeSources()->builtChooser();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(window_->codeSources()->chooser(), chooser);
    EXPECT_EQ(window_->findChildren<library::forms::CodeChooserDialog*>().size(), 1);
    auto* ownerNews = chooser->findChild<QWidget*>(QStringLiteral("pnlNewer2"));
    ASSERT_NE(ownerNews, nullptr);
    EXPECT_FALSE(ownerNews->isHidden());
    auto* count = chooser->findChild<QLabel*>(QStringLiteral("labNewCount"));
    ASSERT_NE(count, nullptr);
    EXPECT_TRUE(count->text().startsWith(QStringLiteral("2 "))) << count->text().toStdString();
}

} // namespace
} // namespace ir
