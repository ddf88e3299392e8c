// The code searches docked in the chooser, against the simulated programmer: the chooser's tab
// is held while a search is docked (mouse and keyboard), the search's result narrows the factory
// grid until the tab changes, a transmitting run stops when the chooser closes, and a learning
// search gives the link's handlers back every time the chooser closes.

#include "ChooserFixture.h"
#include "ChooserWidgets.h"
#include "SearchRig.h"
#include "library/forms/BrandListView.h"
#include "library/forms/KeyCodeSearchPanel.h"
#include "library/forms/LearnSearchPanel.h"
#include "library/forms/TransmitSearchPanel.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <array>
#include <map>
#include <set>

namespace ir::library::test {
namespace {

using forms::CodeChooserDialog;

// The chooser's factory tab and the searches read the same ten code sets 400 .. 409: Sony has
// S400 .. S404, Acme A405 .. A409.
class ChooserSearchDockTest : public ChooserFixture {
  protected:
    void SetUp() override {
        ChooserFixture::SetUp();
        ASSERT_TRUE(rig.startDevice(0));
        core::FactoryIndex remote;
        remote.Devices = {{"TV"}, {"DVD"}};
        remote.Brands = {{"Sony", 0}, {"Acme", 5}};
        for (std::int32_t i = 0; i < 10; ++i)
            remote.Models.push_back({i < 5 ? 0 : 1, (i < 5 ? "S" : "A") + std::to_string(400 + i),
                                     static_cast<std::uint16_t>(i == 9 ? 1 : 0),
                                     static_cast<std::uint16_t>(400 + i)});
        context().factoryDb().RemoteDb = remote;
        context().factoryDb().CodeNumbers = rig.factory.CodeNumbers;
        rig.factory.RemoteDb = remote;
    }
    void TearDown() override {
        chooser.reset(); // before the link it searches through
        ChooserFixture::TearDown();
    }

    CodeChooserDialog& openShown() {
        CodeChooserDialog& c = open();
        const ChooserWidgets w(c);
        c.setSearchContext([this] { return rig.context(); });
        c.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&c));
        return c;
    }
    QTabBar* tabBar() const { return ChooserWidgets(*chooser).tabs->findChild<QTabBar*>(); }
    void clickTab(int tab) const {
        QTest::mouseClick(tabBar(), Qt::LeftButton, {}, tabBar()->tabRect(tab).center());
    }

    // Every model the factory grid lists, brand by brand.
    std::set<std::string> factoryModels() const {
        std::set<std::string> models;
        const ChooserWidgets w(*chooser);
        for (int b = 0; b < w.factoryBrands->count(); ++b) {
            w.factoryBrands->setCurrentRow(b);
            for (int r = 0; r < w.factoryGrid->rowCount(); ++r)
                models.insert(w.factoryGrid->text(r, kFactoryModel).toStdString());
        }
        return models;
    }
    void settle() {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }

    library::testing::SearchRig rig;
};

TEST_F(ChooserSearchDockTest, ADockedSearchHoldsTheTabAndItsResultNarrowsTheFactoryGrid) {
    CodeChooserDialog& c = openShown();
    const ChooserWidgets w(c);
    ASSERT_EQ(w.tabs->currentIndex(), 1);
    QTest::mouseClick(w.openSearchButton, Qt::LeftButton);
    auto* keys = qobject_cast<forms::KeyCodeSearchPanel*>(c.dockedSearch());
    ASSERT_NE(keys, nullptr);
    EXPECT_TRUE(w.searchTabs->isVisible());
    EXPECT_EQ(w.openSearchButton->text(), "Close Code Search");
    EXPECT_EQ(c.searchCandidates().size(), 10u);
    EXPECT_EQ(keys->resultList()->count(), 10);

    // The owner and shared tabs refuse the mouse, the arrow keys and Ctrl+Tab alike.
    for (int tab : {2, 3}) {
        clickTab(tab);
        EXPECT_EQ(w.tabs->currentIndex(), 1) << tab;
    }
    tabBar()->setFocus();
    QTest::keyClick(tabBar(), Qt::Key_Right);
    EXPECT_EQ(w.tabs->currentIndex(), 1);
    QTest::keyClick(w.tabs, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(w.tabs->currentIndex(), 0) << "past the refused tabs to My Database";
    EXPECT_EQ(keys->model().source(), SearchSource::UserDatabase);
    EXPECT_EQ(c.searchCandidates().size(), 2u) << "the two user records";
    // On My Database the result narrows the user's records by record number.
    w.myModelFilter->setText("K");
    c.applySearchScope({1});
    EXPECT_TRUE(w.myModelFilter->text().isEmpty());
    ASSERT_EQ(w.myBrands->count(), 1);
    EXPECT_EQ(w.myBrands->text(0), "LG");
    ASSERT_EQ(w.myGrid->rowCount(), 1);
    EXPECT_EQ(w.myGrid->text(0, kMyModel), "D1");
    EXPECT_EQ(w.myGrid->toolTip(), "Filtered by the code search");
    QTest::keyClick(tabBar(), Qt::Key_Right);
    EXPECT_EQ(w.tabs->currentIndex(), 1);
    EXPECT_EQ(keys->model().source(), SearchSource::Factory);
    EXPECT_TRUE(w.myGrid->toolTip().isEmpty()) << "the tab change dropped it";
    EXPECT_EQ(w.myBrands->count(), 2);
    w.tabs->setCurrentIndex(3);
    EXPECT_EQ(w.tabs->currentIndex(), 1) << "sent back to the factory tab";

    // S403's OK key is shared by the odd code sets: the result leaves only them in the grid.
    w.factoryBrands->setCurrentRow(w.factoryBrands->rowOf("Sony"));
    w.factoryGrid->setCurrentCell(3, kFactoryModel);
    ASSERT_EQ(w.factoryGrid->text(3, kFactoryModel), "S403");
    keys->assignCode();
    keys->model().picture().setActive(1);
    keys->markClicked(true);
    ASSERT_EQ(keys->resultList()->count(), 5);
    w.factoryModelFilter->setText("S40");
    keys->applyScope();
    EXPECT_TRUE(w.factoryModelFilter->text().isEmpty());
    EXPECT_EQ(factoryModels(), (std::set<std::string>{"S401", "S403", "A405", "A407", "A409"}));
    EXPECT_EQ(w.factoryGrid->toolTip(), "Filtered by the code search");

    // Any tab change drops it.
    clickTab(0);
    clickTab(1);
    EXPECT_TRUE(w.factoryGrid->toolTip().isEmpty());
    EXPECT_EQ(factoryModels().size(), 10u);

    // An empty result: the filter is on with no codes, and the tab lists nothing.
    keys->markClicked(false);
    keys->model().picture().setActive(0);
    keys->markClicked(true);
    ASSERT_EQ(keys->resultList()->count(), 1);
    c.applySearchScope({});
    EXPECT_EQ(w.factoryBrands->count(), 0);
    EXPECT_EQ(w.factoryGrid->rowCount(), 0);
    QTest::mouseClick(w.factoryResetButton, Qt::LeftButton); // Reset
    EXPECT_EQ(factoryModels().size(), 10u);

    // Closed: the tabs are free again and nothing is docked.
    QTest::mouseClick(w.openSearchButton, Qt::LeftButton);
    EXPECT_EQ(c.dockedSearch(), nullptr);
    EXPECT_FALSE(w.searchTabs->isVisible());
    EXPECT_EQ(w.openSearchButton->text(), "Open Code Search");
    c.applySearchScope({0});
    EXPECT_EQ(factoryModels().size(), 10u) << "no search docked: nothing changes";
    clickTab(2);
    EXPECT_EQ(w.tabs->currentIndex(), 2);
    EXPECT_FALSE(w.openSearchButton->isEnabled());
}

TEST_F(ChooserSearchDockTest, ClosingTheChooserStopsATransmittingRun) {
    CodeChooserDialog& c = openShown();
    const ChooserWidgets w(c);
    w.searchTabs->setCurrentIndex(1);
    QTest::mouseClick(w.openSearchButton, Qt::LeftButton);
    auto* rush = qobject_cast<forms::TransmitSearchPanel*>(c.dockedSearch());
    ASSERT_NE(rush, nullptr);
    ASSERT_EQ(rush->resultList()->count(), 10);
    rush->setStepIntervalMs(0);
    rush->model().picture().setActive(0);
    const std::int64_t before = rig.packetCount();
    rush->startAuto();
    ASSERT_EQ(rig.packetCount(), before + 1);
    c.reject();
    EXPECT_FALSE(rush->autoRunning());
    settle();
    EXPECT_EQ(rig.packetCount(), before + 1);
    // Another search chosen while docked replaces the panel.
    w.searchTabs->setCurrentIndex(2);
    EXPECT_NE(qobject_cast<forms::LearnSearchPanel*>(c.dockedSearch()), nullptr);
}

TEST_F(ChooserSearchDockTest, TheLinksHandlersAreFreeAfterEachClosing) {
    // The main window's own hold on the connection notices, under the chooser's.
    int mainHeard = 0;
    device::ConnectionNoticeHold mainNotices = rig.bridge->holdConnectionNotices([&](bool) { ++mainHeard; });
    CodeChooserDialog& c = open();
    const ChooserWidgets w(c);
    c.setSearchContext([this] { return rig.context(); });
    w.searchTabs->setCurrentIndex(2);
    QTest::mouseClick(w.openSearchButton, Qt::LeftButton);
    auto* learn = qobject_cast<forms::LearnSearchPanel*>(c.dockedSearch());
    ASSERT_NE(learn, nullptr);
    for (int showing = 0; showing < 2; ++showing) {
        c.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&c));
        ASSERT_TRUE(learn->holdsNotices()) << showing;
        learn->setLearning(LearnSearchModel::Learning::Near);
        ASSERT_TRUE(rig.bridge->isLearningClaimed()) << showing;
        ASSERT_TRUE(QTest::qWaitFor([&] { return rig.status("learning") == "1"; }, 30000)) << showing;

        c.reject();
        EXPECT_FALSE(rig.bridge->isLearningClaimed()) << showing;
        EXPECT_FALSE(learn->holdsNotices()) << showing;
        EXPECT_EQ(c.dockedSearch(), learn) << "stays docked for the next showing";
        // The main window learns again, and hears the programmer go and come back.
        QObject owner;
        EXPECT_TRUE(rig.bridge->claimLearning(&owner, [](const device::LearnedSignal&) {}).has_value())
            << showing;
        const int heard = mainHeard;
        ASSERT_EQ(rig.sim.Command("unplug"), "ok");
        ASSERT_TRUE(QTest::qWaitFor([&] { return mainHeard > heard; }, 30000)) << showing;
        ASSERT_EQ(rig.sim.Command("plug").rfind("ok", 0), 0u);
        ASSERT_TRUE(QTest::qWaitFor([&] { return mainHeard > heard + 1 && rig.link->Connected(); }, 30000))
            << showing;
    }
}

// Closing the chooser and opening it again leaves a transmitting search where the user left it:
// the confirmed key, the narrowed list and the selected line.
TEST_F(ChooserSearchDockTest, ReopeningTheChooserKeepsTheTransmittingSearchsProgress) {
    CodeChooserDialog& c = openShown();
    const ChooserWidgets w(c);
    w.searchTabs->setCurrentIndex(1);
    QTest::mouseClick(w.openSearchButton, Qt::LeftButton);
    auto* rush = qobject_cast<forms::TransmitSearchPanel*>(c.dockedSearch());
    ASSERT_NE(rush, nullptr);
    ASSERT_EQ(rush->resultList()->count(), 10);
    rush->model().picture().setActive(1); // OK: the odd code sets share theirs
    rush->resultList()->setCurrentRow(3);
    auto* confirm = rush->findChild<QAbstractButton*>("CheckBox1");
    ASSERT_NE(confirm, nullptr);
    ASSERT_TRUE(confirm->isEnabled());
    confirm->click();
    const int narrowed = rush->resultList()->count();
    ASSERT_LT(narrowed, 10);
    rush->resultList()->setCurrentRow(1);
    const std::int32_t line = rush->model().selectedLine();
    ASSERT_GE(line, 0);

    c.reject();
    settle();
    c.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&c));
    EXPECT_EQ(c.dockedSearch(), rush);
    EXPECT_EQ(rush->resultList()->count(), narrowed);
    EXPECT_EQ(rush->model().selectedLine(), line);
    EXPECT_TRUE(rush->model().picture().keyChecked(1));
    EXPECT_EQ(rush->resultList()->currentRow(), line);
}

// With "type by page" on, the key grid ticks the page's device types each time it opens the
// chooser: the same page leaves a transmitting search where the user left it; another page's
// types give it new candidates.
TEST_F(ChooserSearchDockTest, OpeningForTheSamePageKeepsTheTransmittingSearchsProgress) {
    CodeChooserDialog& c = openShown();
    const ChooserWidgets w(c);
    c.options().typeByPage = true;
    w.searchTabs->setCurrentIndex(1);
    QTest::mouseClick(w.openSearchButton, Qt::LeftButton);
    auto* rush = qobject_cast<forms::TransmitSearchPanel*>(c.dockedSearch());
    ASSERT_NE(rush, nullptr);
    c.selectDevicesByPageName("TV");
    ASSERT_EQ(rush->resultList()->count(), 9) << "the TV code sets";
    rush->model().picture().setActive(1);
    rush->resultList()->setCurrentRow(1);
    auto* confirm = rush->findChild<QAbstractButton*>("CheckBox1");
    ASSERT_NE(confirm, nullptr);
    ASSERT_TRUE(confirm->isEnabled());
    confirm->click();
    const int narrowed = rush->resultList()->count();
    ASSERT_LT(narrowed, 9);

    c.reject();
    settle();
    c.selectDevicesByPageName("TV");
    c.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&c));
    EXPECT_TRUE(rush->model().picture().keyChecked(1));
    EXPECT_EQ(rush->resultList()->count(), narrowed);

    c.reject();
    settle();
    c.selectDevicesByPageName("DVD");
    EXPECT_FALSE(rush->model().picture().keyChecked(1));
    EXPECT_EQ(rush->resultList()->count(), 1) << "the DVD code set";
}

} // namespace
} // namespace ir::library::test

namespace ir::library::test {
namespace {

// objectName -> caption of the panel's labels and buttons that carry one.
std::map<QString, QString> captions(QWidget& panel) {
    std::map<QString, QString> texts;
    for (QLabel* label : panel.findChildren<QLabel*>())
        if (!label->text().isEmpty() && label->pixmap().isNull()) texts[label->objectName()] = label->text();
    for (QAbstractButton* button : panel.findChildren<QAbstractButton*>())
        texts[button->objectName()] = button->text();
    return texts;
}

// Each search docked in English and Chinese: the panel gets the room it needs, keeps its own
// captions when the chooser translates itself again, and is saved to IR_SHOTS_DIR when set.
TEST_F(ChooserSearchDockTest, EachSearchFitsItsDockInBothLanguages) {
    const char* names[] = {"key_code_search", "transmitting_search", "learning_search"};
    for (std::uint8_t language : {1, 2}) {
        context().core().LangIndex = language;
        rig.core.LangIndex = language;
        CodeChooserDialog& c = openShown();
        const ChooserWidgets w(c);
        const int closedWidth = c.width();
        QTest::mouseClick(w.openSearchButton, Qt::LeftButton);
        for (int kind = 0; kind < 3; ++kind) {
            w.searchTabs->setCurrentIndex(kind);
            forms::CodeSearchPanel* panel = c.dockedSearch();
            ASSERT_NE(panel, nullptr);
            settle();
            const std::map<QString, QString> own = captions(*panel);
            emit c.webRunner()->busyChanged(false); // the chooser translates itself again
            EXPECT_EQ(captions(*panel), own) << names[kind] << " captions taken by the chooser's own";
            EXPECT_EQ(w.okButton->text(), language == 1 ? "&Ok" : QString::fromUtf8("确定(&O)"));
            EXPECT_EQ(w.openSearchButton->text(),
                      language == 1 ? "Close Code Search" : QString::fromUtf8("关闭码值搜索"));
            EXPECT_GE(w.searchTabs->width(), SearchDock::kSlotWidth);
            EXPECT_GE(panel->width(), panel->minimumSizeHint().width()) << names[kind];
            EXPECT_GE(c.width(), c.minimumSizeHint().width()) << names[kind];
            for (const auto& [name, text] : own) {
                QWidget* w = panel->findChild<QWidget*>(name);
                if (!w->isVisible() || name == "labCurrCounts" || name == "labCurrCodeNo" ||
                    name == "labPressGuide")
                    continue;
                EXPECT_GE(w->width(), w->minimumSizeHint().width())
                    << names[kind] << " " << name.toStdString() << " cut off in language " << int(language);
            }
            EXPECT_EQ(w.searchTabs->tabText(kind),
                      QString::fromUtf8(
                          language == 1
                              ? std::array{"Key Code Search", "Transimitting Search", "Learning Search"}[kind]
                              : std::array{"键码搜索", "发射搜索", "学习搜索"}[kind]));
            if (const QByteArray dir = qgetenv("IR_SHOTS_DIR"); !dir.isEmpty())
                c.grab().save(
                    QString("%1/chooser_%2_%3.png").arg(dir, names[kind], language == 1 ? "en" : "zh"));
        }
        QTest::mouseClick(w.openSearchButton, Qt::LeftButton);
        EXPECT_EQ(c.width(), closedWidth);
        chooser.reset();
    }
}

// The smallest screen the chooser must fit, docked search included, whatever the tab, the search
// and the language; and it stays where the user put it when a tab or the search changes.
TEST_F(ChooserSearchDockTest, TheDockedChooserFitsASmallScreenAndStaysPut) {
    const QSize screen(1280, 800);
    for (std::uint8_t language : {1, 2}) {
        context().core().LangIndex = language;
        rig.core.LangIndex = language;
        CodeChooserDialog& c = openShown();
        const ChooserWidgets w(c);
        QTest::mouseClick(w.openSearchButton, Qt::LeftButton);
        // Opening the search centres the chooser without pushing its left edge off the screen.
        EXPECT_GE(c.frameGeometry().left(), c.screen()->availableGeometry().left()) << int(language);
        for (int kind = 0; kind < 3; ++kind) {
            c.move(0, 20);
            settle();
            const QPoint before = c.pos();
            w.searchTabs->setCurrentIndex(kind);
            settle();
            EXPECT_EQ(c.pos(), before) << "search " << kind << " language " << int(language);
            for (int tab : {0, 1, 0}) {
                c.move(10 + tab, 20);
                settle();
                const QPoint at = c.pos();
                w.tabs->setCurrentIndex(tab);
                settle();
                const std::string where = "search " + std::to_string(kind) + " tab " + std::to_string(tab) +
                                          " language " + std::to_string(language);
                EXPECT_EQ(c.pos(), at) << where;
                EXPECT_LE(c.minimumSizeHint().width(), screen.width()) << where;
                EXPECT_LE(c.minimumSizeHint().height(), screen.height()) << where;
                EXPECT_LE(c.sizeHint().width(), screen.width()) << where;
                EXPECT_LE(c.sizeHint().height(), screen.height()) << where;
                EXPECT_LE(c.frameGeometry().width(), screen.width()) << where;
                EXPECT_LE(c.frameGeometry().height(), screen.height()) << where;
                EXPECT_GE(c.width(), c.minimumSizeHint().width()) << where;
            }
        }
        chooser.reset();
    }
}

// "Assign Code" takes the row the chooser's grid stands on: with no rows it has nothing to take.
TEST_F(ChooserSearchDockTest, AssignCodeNeedsRowsInTheChoosersGrid) {
    CodeChooserDialog& c = openShown();
    const ChooserWidgets w(c);
    QTest::mouseClick(w.openSearchButton, Qt::LeftButton);
    auto* keys = qobject_cast<forms::KeyCodeSearchPanel*>(c.dockedSearch());
    ASSERT_NE(keys, nullptr);
    auto* assign = keys->findChild<QPushButton*>("BitBtn1");
    ASSERT_NE(assign, nullptr);
    w.factoryBrands->setCurrentRow(w.factoryBrands->rowOf("Sony"));
    ASSERT_GT(w.factoryGrid->rowCount(), 0);
    EXPECT_TRUE(assign->isEnabled());
    c.setResultFilter(true, {9999}); // no code set has that number
    ASSERT_EQ(w.factoryGrid->rowCount(), 0);
    EXPECT_FALSE(assign->isEnabled());
    c.setResultFilter(false, {});
    w.factoryBrands->setCurrentRow(w.factoryBrands->rowOf("Sony"));
    EXPECT_TRUE(assign->isEnabled());
}

} // namespace
} // namespace ir::library::test
