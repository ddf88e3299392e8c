/*
 * Tests of the code chooser dialog on local data from ChooserFixture. They cover the tab it opens
 * on, taking a code set by Ok or double click, My Database rows and their edits, filters, the
 * owner menu, language texts, export, a damaged database, unreadable shared lists and device ticks
 * by page name. Each test or table case opens a fresh chooser with open(), reaches its widgets
 * through ChooserWidgets, and drives it with QTest clicks or by emitting the grid's signals
 * directly. Answers for questions, dialogs and file choices are set on prompts before the action
 * that asks. Checks then read the widgets, the chosen result, the files on disk and the "caption:
 * text" messages the fake prompts recorded.
 */
#include "ChooserFixture.h"
#include "ChooserWidgets.h"
#include "core/CodeNumberForm.h"
#include "core/LanguageTexts.h"
#include "core/TextIds.h"
#include "core/forms/FormTranslator.h"
#include "library/forms/BrandListView.h"
#include "library/models/FactoryTabModel.h"
#include "library/models/OwnerTabModel.h"
#include "library/models/PublicTabModel.h"
#include "web/CacheCipher.h"
#include "web/ShareLists.h"
#include "web/WebState.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <fstream>
#include <map>
#include <span>

namespace ir::library::test {
namespace {

using forms::CodeChooserDialog;

// Reads the whole file as raw bytes, so tests can compare a database before and after an action
// byte for byte; a file that cannot be opened gives an empty string.
std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Column 1 is only a cell that makes the row current; the tests act on the row, not on that
// column.
void selectRow(forms::CodeSetGridView* grid, int row) {
    grid->setCurrentCell(row, 1);
}

// An empty subclass, so these tests report under a suite name of their own while sharing the
// fixture's data and helpers.
class ChooserDialogTest : public ChooserFixture {};

TEST_F(ChooserDialogTest, OpensOnTheFactoryTabWithItsListsAndNames) {
    CodeChooserDialog& c = open();
    const ChooserWidgets w(c);
    EXPECT_EQ(c.objectName(), "frmCodeList");
    // In this file's tests tab 0 is My Database, 1 the factory database, 2 the owner's uploads and
    // 3 the shared list.
    EXPECT_EQ(w.tabs->currentIndex(), 1);
    EXPECT_EQ(w.factoryBrands->count(), 2);
    EXPECT_EQ(w.factoryBrands->text(0), "Acme");
    // Three device items, the first being "(All)", ticked at the start so every type is listed.
    EXPECT_EQ(w.factoryDevices->count(), 3);
    EXPECT_EQ(w.factoryDevices->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(w.factoryGrid->rowCount(), 1);
    EXPECT_EQ(w.myBrands->count(), 2);
    EXPECT_EQ(w.loginLabel->text(), "Login");
    // No shared list was ever fetched: the public tab says so instead of "0 codes".
    EXPECT_NE(w.publicCountLabel->text(), "0 codes");
    // Any non-empty text other than the count passes, so the check holds for either language text
    // the chooser may use here.
    EXPECT_FALSE(w.publicCountLabel->text().isEmpty());
}

// A table of cases, each on a new chooser. Brand row 1, grid row 1 has no code set behind it: a
// double click reports that and leaves the chooser open, while Ok reports it and closes with
// Rejected.
TEST_F(ChooserDialogTest, OkAndDoubleClickOnTheFactoryTab) {
    struct Case {
        int brandRow;
        int gridRow;
        TakenBy how;
        // Compared against QDialog::Accepted or Rejected; -1 marks the cases where the chooser
        // must stay visible.
        int expectedResult; // -1: still open
        const char* model;
    } cases[] = {
        {1, 0, TakenBy::OkButton, QDialog::Accepted, "KDL-32EX"},
        {1, 0, TakenBy::DoubleClick, QDialog::Accepted, "KDL-32EX"},
        {1, 1, TakenBy::DoubleClick, -1, ""},             // its code set is missing
        {1, 1, TakenBy::OkButton, QDialog::Rejected, ""}, // missing, and Ok closes
        {0, 0, TakenBy::OkButton, QDialog::Accepted, "A-1"},
    };
    for (const Case& k : cases) {
        // Clearing first makes the message counts below belong to this case alone.
        prompts.clear();
        CodeChooserDialog& c = open();
        const ChooserWidgets w(c);
        c.show();
        w.factoryBrands->setCurrentRow(k.brandRow);
        selectRow(w.factoryGrid, k.gridRow);
        if (k.how == TakenBy::OkButton) {
            QTest::mouseClick(w.okButton, Qt::LeftButton);
        } else {
            // The signal is emitted rather than simulated with the mouse; column 2 is the model
            // column, as the Chinese heading test shows.
            emit w.factoryGrid->cellDoubleClicked(k.gridRow, 2);
        }
        if (k.expectedResult < 0) {
            EXPECT_TRUE(c.isVisible());
            // Exactly one message: the report that the code set is missing.
            EXPECT_EQ(messages().size(), 1u);
            continue;
        }
        EXPECT_FALSE(c.isVisible());
        EXPECT_EQ(c.result(), k.expectedResult);
        if (k.expectedResult != QDialog::Accepted) {
            EXPECT_EQ(messages().size(), 1u) << "the missing code set is reported";
            continue;
        }
        const ChooserResult& r = c.chosen();
        EXPECT_EQ(r.model, k.model);
        EXPECT_EQ(r.how, k.how);
        EXPECT_EQ(r.tab, ChooserTab::Factory);
        // A factory row is not a shared-list row, which the public and owner tabs produce.
        EXPECT_FALSE(r.sharedRow);
        EXPECT_EQ(r.codeName, core::FormatCodeNumber(r.codeNo, 0));
    }
}

// Sony is row 1 in My Database's brand list and has one code set. Taking it gives code name "M1",
// code number 1 and index 0 in the database. A second chooser on the empty shared tab shows that
// Ok with no row closes with Rejected.
TEST_F(ChooserDialogTest, MyDatabaseRowAndNoRow) {
    CodeChooserDialog& c = open();
    const ChooserWidgets w(c);
    c.show();
    w.tabs->setCurrentIndex(0);
    w.myBrands->setCurrentRow(1); // Sony
    ASSERT_EQ(w.myGrid->rowCount(), 1);
    QTest::mouseClick(w.okButton, Qt::LeftButton);
    EXPECT_EQ(c.result(), QDialog::Accepted);
    EXPECT_EQ(c.chosen().brand, "Sony");
    EXPECT_EQ(c.chosen().codeName, "M1");
    EXPECT_EQ(c.chosen().codeNo, 1);
    EXPECT_EQ(c.chosen().index, 0);

    CodeChooserDialog& again = open();
    const ChooserWidgets other(again);
    again.show();
    other.tabs->setCurrentIndex(3); // nothing listed there
    QTest::mouseClick(other.okButton, Qt::LeftButton);
    EXPECT_EQ(again.result(), QDialog::Rejected);
}

// Waiting until the window is exposed lets the key event reach a mapped dialog; without it Escape
// may be lost and the check could fail for the wrong reason.
TEST_F(ChooserDialogTest, EscapeCloses) {
    CodeChooserDialog& c = open();
    const ChooserWidgets w(c);
    c.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&c));
    QTest::keyClick(&c, Qt::Key_Escape);
    EXPECT_FALSE(c.isVisible());
    EXPECT_EQ(c.result(), QDialog::Rejected);
}

// Return in a filter field runs the search instead of acting as Ok. "dvp" matches only Sony's
// DVP-9, so the brand list narrows to one entry with one row.
TEST_F(ChooserDialogTest, EnterInAFilterSearchesAndKeepsTheChooserOpen) {
    CodeChooserDialog& c = open();
    const ChooserWidgets w(c);
    c.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&c));
    w.factoryModelFilter->setFocus();
    QTest::keyClicks(w.factoryModelFilter, "dvp");
    QTest::keyClick(w.factoryModelFilter, Qt::Key_Return);
    EXPECT_TRUE(c.isVisible());
    ASSERT_EQ(w.factoryBrands->count(), 1);
    EXPECT_EQ(w.factoryBrands->text(0), "Sony");
    ASSERT_EQ(w.factoryGrid->rowCount(), 1);
    EXPECT_EQ(w.factoryGrid->text(0, kFactoryModel), "DVP-9");
}

// With the result filter on, only Acme with a single row remains; the factory tab's Reset button
// drops the filter and both brands come back.
TEST_F(ChooserDialogTest, ResultFilterOfASearchPanel) {
    CodeChooserDialog& c = open();
    const ChooserWidgets w(c);
    c.setResultFilter(true, {13});
    ASSERT_EQ(w.factoryBrands->count(), 1);
    EXPECT_EQ(w.factoryBrands->text(0), "Acme");
    EXPECT_EQ(w.factoryGrid->rowCount(), 1);
    QTest::mouseClick(w.factoryResetButton, Qt::LeftButton); // Reset drops it
    EXPECT_EQ(w.factoryBrands->count(), 2);
}

// The owner menu needs a login whose guestno equals the web state's CustomerNumber (7). Logged out
// gives "Login" with no menu. Guestno 8 gives a plain logout caption and no menu. Guestno 7 gives
// the admin caption, the edit and delete actions and the actions context menu.
TEST_F(ChooserDialogTest, OwnerMenuOnlyForTheOwner) {
    web::WebState& web = context().web();
    web.CustomerNumber = 7;
    struct Case {
        bool logged;
        int guestno;
        bool menu;
        const char* caption;
    } cases[] = {{false, 7, false, "Login"},
                 {true, 8, false, "Logout   ann"},
                 {true, 7, true, "Logout  >>ann[admin user]"}};
    for (const Case& k : cases) {
        web.UserInfo.Logged = k.logged;
        web.UserInfo.guestno = k.guestno;
        web.UserInfo.UserName = "ann";
        CodeChooserDialog& c = open();
        const ChooserWidgets w(c);
        c.show();
        EXPECT_EQ(w.loginLabel->text(), k.caption);
        EXPECT_EQ(w.ownerGrid->actions().contains(w.ownerDeleteAction), k.menu);
        EXPECT_EQ(w.ownerGrid->actions().contains(w.ownerEditAction), k.menu);
        EXPECT_EQ(w.ownerGrid->contextMenuPolicy() == Qt::ActionsContextMenu, k.menu);
    }
    // A click on the label logs the owner out and takes the menu away.
    CodeChooserDialog& c = open();
    const ChooserWidgets w(c);
    c.show();
    QTest::mouseClick(w.loginLabel, Qt::LeftButton);
    EXPECT_EQ(w.loginLabel->text(), "Login");
    EXPECT_TRUE(w.ownerGrid->actions().isEmpty());
}

TEST_F(ChooserDialogTest, ChineseTexts) {
    // LangIndex 2 selects the Chinese texts, 1 the English ones, as the tests of this file use
    // them.
    context().core().LangIndex = 2;
    CodeChooserDialog& c = open();
    const ChooserWidgets w(c);
    EXPECT_EQ(w.tabs->tabText(1), QStringLiteral("出厂数据库"));
    EXPECT_EQ(w.okButton->text(), QStringLiteral("确定(&O)"));
    EXPECT_EQ(w.factoryGrid->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("型号"));
}

// Each grid's columns are numbered as the language file numbers their headings: in Chinese every
// heading names the field its column shows, and the id column stays hidden.
TEST_F(ChooserDialogTest, ChineseHeadingsNameTheFieldOfTheirColumn) {
    // Grids are found by object name: tsGrid2, tsGrid3 and tsGrid4 are checked against the
    // factory, public and owner column tables. Each column's hidden flag must match its table
    // entry. Each visible heading must equal the Chinese name of its field; a field missing from
    // the map makes at() throw and fails the test.
    context().core().LangIndex = 2;
    CodeChooserDialog& c = open();
    const std::map<CodeSetField, QString> chinese = {{CodeSetField::Brand, QStringLiteral("品牌")},
                                                     {CodeSetField::Device, QStringLiteral("设备")},
                                                     {CodeSetField::Model, QStringLiteral("型号")},
                                                     {CodeSetField::CodeNumber, QStringLiteral("码号")},
                                                     {CodeSetField::Provider, QStringLiteral("提供者")},
                                                     {CodeSetField::Downloads, QStringLiteral("下载次数")}};
    const struct {
        const char* grid;
        std::span<const CodeSetColumn> columns;
    } grids[] = {{"tsGrid2", kFactoryColumns}, {"tsGrid3", kPublicColumns}, {"tsGrid4", kOwnerColumns}};
    for (const auto& [name, columns] : grids) {
        const auto* grid = fakes::findChildNamed<forms::CodeSetGridView>(c, name);
        ASSERT_EQ(grid->model()->columnCount(), static_cast<int>(columns.size())) << name;
        for (int column = 0; column < static_cast<int>(columns.size()); ++column) {
            const CodeSetColumn& expected = columns[static_cast<std::size_t>(column)];
            EXPECT_EQ(grid->isColumnHidden(column), expected.hidden) << name << " column " << column;
            if (expected.hidden) continue;
            EXPECT_EQ(grid->model()->headerData(column, Qt::Horizontal).toString(),
                      chinese.at(expected.field))
                << name << " column " << column;
        }
    }
}

// The language changes while the chooser is hidden between two uses: the main window puts the new
// captions on every form, and the chooser's own texts follow when it is shown again.
TEST_F(ChooserDialogTest, BackToEnglishAfterChinese) {
    // The caption of the device lists' first item shows that the chooser really opened in Chinese
    // before the language is switched back.
    context().core().LangIndex = 2;
    CodeChooserDialog& c = open();
    const ChooserWidgets w(c);
    c.show();
    ASSERT_EQ(w.factoryDevices->item(0)->text(), QStringLiteral("（全部）"));
    c.hide();
    context().core().LangIndex = 1;
    // Called by hand, as the main window does for every form when the language changes; the
    // chooser's own texts must then follow on show().
    core::forms::translateForm(&c, context().core());
    c.show();
    const std::pair<const char*, QString> texts[] = {
        {"factory tab", w.tabs->tabText(1)},
        {"Ok", w.okButton->text()},
        {"open search", w.openSearchButton->text()},
        {"factory devices", w.factoryDevices->item(0)->text()},
        {"my devices", w.myDevices->item(0)->text()},
        {"shared devices", w.publicDevices->item(0)->text()},
        {"owner devices", w.ownerDevices->item(0)->text()},
        {"owner search", w.ownerSearchButton->text()},
        {"shared list", w.publicCountLabel->text()},
        {"model heading", w.factoryGrid->model()->headerData(2, Qt::Horizontal).toString()},
    };
    // Matches CJK ideographs, CJK punctuation and full-width forms, so any Chinese text left over
    // from before the switch is caught.
    const QRegularExpression chinese(
        QStringLiteral("[\\x{4e00}-\\x{9fff}\\x{3000}-\\x{303f}\\x{ff00}-\\x{ffef}]"));
    for (const auto& [what, text] : texts)
        EXPECT_FALSE(text.contains(chinese)) << what << ": " << text.toStdString();
    EXPECT_EQ(w.factoryDevices->item(0)->text(), "(All)");
    EXPECT_EQ(w.openSearchButton->text(), "Open Code Search");
}

// The texts the chooser makes itself follow the language: the login label for nobody, another
// user and the owner, the code counts and the device lists' first item; whether the chooser opens
// in Chinese or is kept while the language changes, hidden or shown.
TEST_F(ChooserDialogTest, ChineseLoginLabelAndCountsHoldNoEnglish) {
    // Two share caches are written with the web state's cache key, so the public tab has a list to
    // count. The user name holds no Latin letter, so any Latin letter in the login label can only
    // come from untranslated text of the chooser itself. Three language changes times three users
    // give nine choosers.
    app::AppContext& ctx = context();
    web::WebState& web = ctx.web();
    ASSERT_TRUE(web::WriteCacheFile(ctx.core().appFile(web::kShareListCache),
                                    R"(0[{"ID":3,"pp":"Sony","xh":"RM-1","dev":"TV","ct":9,"n":"amy"}])",
                                    web.CacheKeyText));
    ASSERT_TRUE(web::WriteCacheFile(ctx.core().appFile(web::kShareIndexCache),
                                    R"([{"ID":4,"pp":"LG","xh":"A1","dev":"TV","ct":1,"n":"bob"}])",
                                    web.CacheKeyText));
    web.CustomerNumber = 7;
    web.UserInfo.UserName = "安"; // no Latin letter of its own
    enum class Change { OpenedInChinese, WhileHidden, WhileShown };
    struct User {
        bool logged;
        int guestno;
    } users[] = {{false, 0}, {true, 8}, {true, 7}};
    const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    for (const Change change : {Change::OpenedInChinese, Change::WhileHidden, Change::WhileShown}) {
        for (const User& u : users) {
            web.UserInfo.Logged = u.logged;
            web.UserInfo.guestno = u.guestno;
            // Cases that change the language later start in English, so the change under test is
            // the one that has to put Chinese in.
            ctx.core().LangIndex = change == Change::OpenedInChinese ? 2 : 1;
            CodeChooserDialog& c = open();
            const ChooserWidgets w(c);
            c.show();
            if (change == Change::WhileHidden) {
                c.hide();
                ctx.core().LangIndex = 2;
                core::forms::translateForm(&c, ctx.core()); // as the main window does for every form
                c.show();
            } else if (change == Change::WhileShown) {
                ctx.core().LangIndex = 2;
                QEvent languageChange(QEvent::LanguageChange);
                // Only the event is sent here, with no translateForm call, so the chooser's own
                // LanguageChange handling must redo its texts.
                QApplication::sendEvent(&c, &languageChange);
            }
            const std::pair<const char*, QString> texts[] = {
                {"login", w.loginLabel->text()},
                {"factory count", w.factoryCountLabel->text()},
                {"shared count", w.publicCountLabel->text()},
                {"factory devices", w.factoryDevices->item(0)->text()},
                {"my devices", w.myDevices->item(0)->text()},
                {"shared devices", w.publicDevices->item(0)->text()},
                {"owner devices", w.ownerDevices->item(0)->text()},
            };
            for (const auto& [what, text] : texts) {
                EXPECT_FALSE(text.isEmpty()) << what;
                // The streamed trace names the change kind, the user's guestno and the widget, to
                // tell the nine runs apart.
                EXPECT_FALSE(text.contains(latin)) << static_cast<int>(change) << " " << u.guestno << " "
                                                   << what << ": " << text.toStdString();
            }
            // The count is a digit, not a Latin letter, so this text passes the check above.
            EXPECT_EQ(w.publicCountLabel->text(), QStringLiteral("1 个码组"));
        }
    }
}

// The fake names dialog types newModel into the model field and accepts. A copy with unchanged
// names leaves the file byte for byte as it was and gives one message. With "KDL2" the copy adds a
// second row. A delete answered No keeps both rows; answered Yes it removes one.
TEST_F(ChooserDialogTest, CopyRenameDeleteThroughTheTab) {
    CodeChooserDialog& c = open();
    const ChooserWidgets w(c);
    c.show();
    w.tabs->setCurrentIndex(0);
    w.myBrands->setCurrentRow(1); // Sony
    std::string newModel = "KDL";
    // The record's names dialog: the model typed, then OK.
    prompts.standingDialog = [&](QDialog& names) {
        fakes::findChildNamed<QLineEdit>(names, "iptedtModel")->setText(QString::fromStdString(newModel));
        return true;
    };
    const std::string before = readAll(myDatabase());
    w.copyMyAction->trigger(); // unchanged names
    EXPECT_EQ(readAll(myDatabase()), before);
    ASSERT_EQ(messages().size(), 1u);
    newModel = "KDL2";
    w.copyMyAction->trigger();
    EXPECT_EQ(w.myGrid->rowCount(), 2);
    answerQuestions(false);
    w.deleteMyAction->trigger();
    EXPECT_EQ(w.myGrid->rowCount(), 2);
    answerQuestions(true);
    w.deleteMyAction->trigger();
    EXPECT_EQ(w.myGrid->rowCount(), 1);
}

// The brand field's limit is raised to 64 so that 33 characters fit into it, one more than the 32
// named in the refusal. Both copy and rename must give exactly that refusal and leave the file
// unchanged.
TEST_F(ChooserDialogTest, CopyAndRenameRefuseNamesMyDatabaseCannotHold) {
    CodeChooserDialog& c = open();
    const ChooserWidgets w(c);
    c.show();
    w.tabs->setCurrentIndex(0);
    w.myBrands->setCurrentRow(1); // Sony
    // Longer than can be typed, as an existing record's names may be.
    prompts.standingDialog = [](QDialog& names) {
        auto* brand = fakes::findChildNamed<QLineEdit>(names, "iptedtBrand");
        brand->setMaxLength(64);
        brand->setText(QString(33, QLatin1Char('S')));
        return true;
    };
    const std::string before = readAll(myDatabase());
    // Built from the language file, so the check holds in whatever language the fixture uses;
    // endsWith skips the caption part of "caption: text".
    const QString refusal =
        QString::fromStdString(core::GetLangMessage(context().core(), ir::core::msg::kBrandTooLong, {"32"}));
    for (QAction* action : {w.copyMyAction, w.renameMyAction}) {
        SCOPED_TRACE(action->objectName().toStdString());
        prompts.clear();
        action->trigger();
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_TRUE(messages()[0].endsWith(refusal)) << messages()[0].toStdString();
        EXPECT_EQ(readAll(myDatabase()), before);
    }
}

// Saving rows of My Database to files asks for a folder: cancelled, nothing is written;
// chosen, the rows' code sets land there.
TEST_F(ChooserDialogTest, ExportAsksForAFolderAndACancelWritesNothing) {
    CodeChooserDialog& c = open();
    const ChooserWidgets w(c);
    c.show();
    w.tabs->setCurrentIndex(0);
    w.myBrands->setCurrentRow(1); // Sony
    selectRow(w.myGrid, 0);
    const std::filesystem::path out = dir / "out";
    std::filesystem::create_directories(out);
    // Counts only file prompts captioned "folder", so each export must ask for its folder exactly
    // once.
    const auto folderAsks = [this] {
        std::size_t n = 0;
        for (const fakes::FakePrompts::Shown& s : prompts.shown)
            n += s.kind == fakes::FakePrompts::Kind::File && s.caption == "folder" ? 1 : 0;
        return n;
    };
    // No path means the folder dialog was cancelled: nothing may be written and no message shown.
    prompts.answerFile(std::nullopt);
    w.exportRowsAction->trigger();
    EXPECT_EQ(folderAsks(), 1u);
    EXPECT_TRUE(std::filesystem::is_empty(out));
    EXPECT_TRUE(messages().empty());

    prompts.answerFile(out);
    w.exportRowsAction->trigger();
    EXPECT_EQ(folderAsks(), 2u);
    // The streamed text is only built when the check fails, and then messages() has an entry, so
    // indexing [0] is fine there.
    EXPECT_TRUE(messages().empty()) << messages()[0].toStdString();
    EXPECT_FALSE(std::filesystem::is_empty(out));
}

// Cutting the last byte damages My Database. On opening, the chooser asks once whether to set the
// file aside; No leaves it exactly as it was. An add then runs into the damaged file, and this
// time Yes moves it aside under a "MyDatabase.damaged-" name with its bytes kept. A second add
// creates a new database holding the one added brand.
TEST_F(ChooserDialogTest, DamagedDatabaseSetAsideWhenTheUserAgrees) {
    std::string bytes = readAll(myDatabase());
    bytes.resize(bytes.size() - 1);
    writeMyDatabase(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    answerQuestions(false);
    CodeChooserDialog& c = open();
    const ChooserWidgets w(c);
    c.show();
    ASSERT_EQ(prompts.questions().size(), 1u);
    EXPECT_EQ(readAll(myDatabase()), bytes) << "refused: left alone";
    w.tabs->setCurrentIndex(1);
    w.factoryBrands->setCurrentRow(1);
    selectRow(w.factoryGrid, 0);
    answerQuestions(true);
    w.addToMyDatabaseAction->trigger(); // refused by the damaged file, then the way out is offered
    EXPECT_FALSE(std::filesystem::exists(myDatabase()));
    bool asideKept = false;
    // The set-aside copy counts only if both its name prefix and its contents match, so an
    // unrelated file in the folder cannot pass for it.
    for (const auto& e : std::filesystem::directory_iterator(myDatabase().parent_path()))
        asideKept = asideKept || (e.path().filename().string().starts_with("MyDatabase.damaged-") &&
                                  readAll(e.path()) == bytes);
    EXPECT_TRUE(asideKept);
    w.addToMyDatabaseAction->trigger();
    EXPECT_TRUE(std::filesystem::exists(myDatabase()));
    EXPECT_EQ(w.myBrands->count(), 1);
}

} // namespace
} // namespace ir::library::test

namespace ir::library::test {
namespace {

// A second suite on the same fixture, for the shared lists and the device ticks.
class ChooserListsTest : public ChooserFixture {};

TEST_F(ChooserListsTest, AListThatCannotBeReadSaysSo) {
    // The cache is removed before each case, so the earlier case's file cannot carry over into the
    // next one.
    const std::filesystem::path cache = context().core().AppPath / "data" / "ShareIndex.dat";
    struct Case {
        const char* cache; // nullptr: no file
        int text;
    } cases[] = {{nullptr, 241}, {"not a cache at all", 240}};
    for (const Case& k : cases) {
        std::filesystem::remove(cache);
        if (k.cache != nullptr) std::ofstream(cache, std::ios::binary) << k.cache;
        forms::CodeChooserDialog& c = open();
        const ChooserWidgets w(c);
        // Each case expects the language message its number selects, and the grid must stay empty.
        EXPECT_EQ(w.publicCountLabel->text().toStdString(), core::GetLangMessage(context().core(), k.text));
        EXPECT_EQ(w.publicGrid->rowCount(), 0);
    }
}

// With typeByPage off, the page name is ignored and every type stays ticked. With it on, "tv/dvd"
// ticks TV and DVD whatever the letter case, but not "(All)". "SAT" and the empty name tick
// nothing. My Database's device list must get the same ticks.
TEST_F(ChooserListsTest, DeviceTypesTickedByThePageName) {
    struct Case {
        bool typeByPage;
        const char* page;
        std::vector<Qt::CheckState> factory; // (All), TV, DVD
    } cases[] = {
        {false, "TV/DVD", {Qt::Checked, Qt::Checked, Qt::Checked}},
        {true, "tv/dvd", {Qt::Unchecked, Qt::Checked, Qt::Checked}},
        {true, "SAT", {Qt::Unchecked, Qt::Unchecked, Qt::Unchecked}},
        {true, "", {Qt::Unchecked, Qt::Unchecked, Qt::Unchecked}},
    };
    for (const Case& k : cases) {
        forms::CodeChooserDialog& c = open();
        const ChooserWidgets w(c);
        // Set after opening and before the call, so the option is read when
        // selectDevicesByPageName runs.
        c.options().typeByPage = k.typeByPage;
        c.selectDevicesByPageName(QString::fromLatin1(k.page));
        ASSERT_EQ(w.factoryDevices->count(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(w.factoryDevices->item(i)->checkState(), k.factory[static_cast<std::size_t>(i)])
                << k.page << i;
            EXPECT_EQ(w.myDevices->item(i)->checkState(), k.factory[static_cast<std::size_t>(i)])
                << k.page << i;
        }
        // Only the ticked types stay in the grid.
        w.factoryBrands->setCurrentRow(1); // Sony: a TV and a DVD model
        // "(All)" ticked lists both of Sony's models; otherwise each ticked type adds one row. For
        // example, "tv/dvd" gives 1 + 1 = 2 and "SAT" gives 0.
        const int expected =
            k.factory[0] == Qt::Checked ? 2 : (k.factory[1] == Qt::Checked) + (k.factory[2] == Qt::Checked);
        EXPECT_EQ(w.factoryGrid->rowCount(), expected) << k.page;
    }
}

} // namespace
} // namespace ir::library::test
