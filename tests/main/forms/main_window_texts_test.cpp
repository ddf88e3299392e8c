// What the main window says stays true and readable: the status line's transfer result goes with
// the slots and the language it spoke of, the program's own words show in the chosen language,
// outside texts (a brand) are shown as text, and no column or label is cut.

#include "FindChild.h"
#include "SimWindowRun.h"
#include "core/FactoryDb.h"
#include "core/LanguageTexts.h"
#include "core/SlotQueries.h"
#include "core/TextIds.h"
#include "core/forms/StandardButtonTranslator.h"
#include "engine/FormatNode.h"
#include "engine/ProtocolFormat.h"
#include "fixtures/CodeKeyFill.h"
#include "fixtures/ModelIdPoke.h"
#include "library/forms/CodeChooserDialog.h"
#include "main/controllers/ProjectFiles.h"
#include "main/controllers/ReadProgram.h"
#include "main/forms/AboutDialog.h"
#include "main/forms/KeyGridWidget.h"
#include "main/forms/MainWindow.h"
#include "main/forms/ModelSelectorDialog.h"
#include "main/forms/ReporterBoxes.h"
#include "main/models/KeyGridModel.h"
#include "web/forms/WebLoginDialog.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

using namespace ir;
using namespace ir::main;
using ir::main::forms::MainWindow;

namespace {

constexpr std::uint16_t kTv1 = 0x0101;
constexpr std::uint16_t kDuo2 = 0x0102;
constexpr std::uint8_t kEnglish = 1;
constexpr std::uint8_t kChinese = 2;

// Each test starts with the programmer started, the simulator told the kDuo2 id, and a shown
// window with kDuo2 loaded. Helpers here read labels by object name and compare them with the
// message texts of the current language.
class MainWindowTexts : public ::testing::Test {
  protected:
    void SetUp() override {
        // ASSERT_NO_FATAL_FAILURE ends SetUp here if the start fails, so no window is made over a
        // run that did not start.
        ASSERT_NO_FATAL_FAILURE(run_.startProgrammer());
        ASSERT_EQ(run_.sim.Command(fixtures::ModelIdPoke(kDuo2)), "ok");
        run_.makeWindow();
        window().show();
        ASSERT_TRUE(window().selectModel(kDuo2, true, false));
    }
    void TearDown() override {
        // English is restored whatever language a test switched to, before the run is ended.
        run_.context().core().LangIndex = kEnglish;
        run_.end();
    }
    MainWindow& window() const { return *run_.window; }
    // findChild gives null when no QLabel has that name, and this dereferences it at once, so
    // callers must pass a name the window holds.
    QString label(const char* name) const { return window().findChild<QLabel*>(QLatin1String(name))->text(); }
    // Message n in the language LangIndex now holds, so an expected status text follows the
    // language the test has switched to.
    std::string text(std::int32_t n) const { return core::GetLangMessage(run_.context().core(), n); }
    // Programs the filled DUO2: the status line then says it finished.
    void programmed() {
        ASSERT_TRUE(fixtures::FillEveryCodeKey(run_.context().project().CurrCodeInfo,
                                               run_.context().engine().ProtocolLib));
        ASSERT_TRUE(window().readProgram().prepareTransfer(ir::device::TransferOperation::Program));
        window().readProgram().runTransferDialog();
        ASSERT_EQ(label("StatusBar1Panel0").toStdString(), text(core::msg::kProgrammingFinished));
    }
    std::vector<forms::KeyGridWidget*> grids() const {
        // The QList of found grids is copied into a std::vector for indexing and range-for by
        // callers.
        const auto found = window().findChildren<forms::KeyGridWidget*>();
        return {found.begin(), found.end()};
    }
    // The lower grid is told apart only by its parent's object name "pnlPage2"; null is returned
    // when no grid sits on that page.
    forms::KeyGridWidget* lowerGrid() const {
        for (forms::KeyGridWidget* grid : grids())
            if (grid->parentWidget()->objectName() == QLatin1String("pnlPage2")) return grid;
        return nullptr;
    }

    test::SimWindowRun run_{0.25};
};

TEST_F(MainWindowTexts, ATransferResultGoesWithTheSlotsAndTheLanguageItSpokeOf) {
    // A change of language.
    ASSERT_NO_FATAL_FAILURE(programmed());
    // The menu's actions are ordered one below the language indexes (Pictures picks
    // actions()[language - 1]), so action 1 is Chinese and action 0 is English.
    window().findChild<QMenu*>(QStringLiteral("mnuLanguage"))->actions()[1]->trigger();
    QApplication::processEvents();
    // A finished transfer's status does not outlive a language change; it is cleared, not carried
    // over in the old words.
    EXPECT_EQ(label("StatusBar1Panel0"), QString());
    window().findChild<QMenu*>(QStringLiteral("mnuLanguage"))->actions()[0]->trigger();
    QApplication::processEvents();
    // Another model.
    ASSERT_NO_FATAL_FAILURE(programmed());
    ASSERT_TRUE(window().selectModel(kTv1, true, false));
    EXPECT_EQ(label("StatusBar1Panel0"), QString());
    // A project file opened in place of what was read.
    window().readProgram().readOrProgram(ir::device::TransferOperation::ReadBack);
    ASSERT_EQ(label("StatusBar1Panel0").toStdString(), text(core::msg::kReadFinished));
    const std::filesystem::path file = run_.app.path() / "kept.irp";
    run_.prompts.standingFile = file;
    // The save only makes a file to open; the status is checked after the open that replaces what
    // was read.
    window().projectFiles().saveProject();
    ASSERT_TRUE(std::filesystem::exists(file));
    window().projectFiles().openProject();
    EXPECT_EQ(label("StatusBar1Panel0"), QString());
}

// The status hint is filled with 400 letters and the window resized. The hint's right edge must
// stay left of the model panel, and the model name must still fit its own panel.
TEST_F(MainWindowTexts, ALongResultStaysInItsPanel) {
    QLabel* hint = window().findChild<QLabel*>(QStringLiteral("StatusBar1Panel0"));
    QLabel* model = window().findChild<QLabel*>(QStringLiteral("StatusBar1Panel1"));
    ASSERT_NO_FATAL_FAILURE(programmed());
    hint->setText(QString(400, QLatin1Char('W')));
    window().resize(900, 700);
    QApplication::processEvents();
    EXPECT_LE(hint->geometry().right(), model->geometry().left());
    EXPECT_LE(model->fontMetrics().horizontalAdvance(model->text()), model->contentsRect().width());
}

// A learned wave is set on the lower grid's first row. Each grid's Panel3 and labPP texts and that
// row's description are then read in English and again in Chinese, and every non-empty English
// text must change.
TEST_F(MainWindowTexts, TheProgramsOwnWordsFollowTheLanguage) {
    core::Project& p = run_.context().project().CurrCodeInfo;
    forms::KeyGridWidget* lower = lowerGrid();
    ASSERT_FALSE(lower->model().rowKeys().empty());
    // rowKeys maps grid rows to project key indexes; taking row 0 makes the description read later
    // at row 0 belong to this key.
    const auto key = static_cast<std::size_t>(lower->model().rowKeys()[0]);
    // A learned raw wave on the lower grid's page, as learning leaves it.
    p.Brand[1] = "Learned";
    p.SlotState[1] = core::kSlotEdited;
    // SlotWaves[1] is sized to the slot's key count before it is indexed by key.
    p.SlotWaves[1].resize(p.SlotKeys[1].size());
    p.SlotWaves[1][key] = engine::RawWave{38000, {90000, 45000, 5600, 5600}};
    p.SlotKeys[1][key].LibIndex = -1;
    window().refreshSlots();
    const auto shown = [this] {
        std::vector<QString> out;
        for (forms::KeyGridWidget* grid : grids()) {
            out.push_back(grid->findChild<QLabel*>(QStringLiteral("Panel3"))->text().trimmed());
            out.push_back(grid->findChild<QLabel*>(QStringLiteral("labPP"))->text());
        }
        const auto* table = lowerGrid()->findChild<QTableView*>();
        // The description is pushed last, which is why english.back() is that cell.
        out.push_back(table->model()->index(0, grid::kDescription).data().toString());
        return out;
    };
    window().refreshSlots();
    const std::vector<QString> english = shown();
    EXPECT_NE(std::find(english.begin(), english.end(), QStringLiteral("BOX")), english.end());
    EXPECT_NE(std::find(english.begin(), english.end(), QStringLiteral("LEARN")), english.end());
    EXPECT_NE(std::find(english.begin(), english.end(), QStringLiteral("Learned")), english.end());
    EXPECT_EQ(english.back(), QStringLiteral("unknow"));
    window().findChild<QMenu*>(QStringLiteral("mnuLanguage"))->actions()[1]->trigger();
    QApplication::processEvents();
    const std::vector<QString> chinese = shown();
    ASSERT_EQ(chinese.size(), english.size());
    // Empty entries are skipped, since an empty text is the same in both languages.
    for (std::size_t i = 0; i < english.size(); ++i)
        if (!english[i].isEmpty()) EXPECT_NE(chinese[i], english[i]) << english[i].toStdString();
}

// A red PNG is written into the app folder and set as the current folder, so a brand read as rich
// text could draw it. Equal red-pixel counts for a plain brand and an img tag show nothing was
// drawn.
TEST_F(MainWindowTexts, ABrandIsShownAsTextAndLoadsNothing) {
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    ASSERT_TRUE(red.save(QString::fromStdString((run_.app.path() / "red.png").string())));
    const QString before = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(run_.app.path().string()));
    core::Project& p = run_.context().project().CurrCodeInfo;
    // Red pixels of the window with a brand (the remote's picture has red of its own).
    const auto redWith = [&](const char* brand) {
        p.Brand[0] = brand;
        window().refreshSlots();
        QApplication::processEvents();
        // The window's picture is converted to RGB32 so pixelColor reads each pixel the same way
        // whatever format grab gives.
        const QImage shot = window().grab().toImage().convertToFormat(QImage::Format_RGB32);
        int red = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                // A pixel counts as red only when red is above 200 and green and blue are below
                // 60. The remote picture's own red is in both counts, so only a difference
                // matters: a drawn 40×40 image would add up to 1600.
                if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++red;
            }
        return red;
    };
    const int plain = redWith("Sony");
    EXPECT_EQ(redWith("<img src=red.png>"), plain);
    bool shownAsText = false;
    // The markup must appear literally in at least one labPP label.
    for (QLabel* brand : window().findChildren<QLabel*>(QStringLiteral("labPP")))
        shownAsText = shownAsText || brand->text() == QStringLiteral("<img src=red.png>");
    EXPECT_TRUE(shownAsText);
    // The folder is restored before the PlainText loop, since those EXPECTs cannot stop the test
    // early.
    QDir::setCurrent(before);
    for (QLabel* label : window().findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
}

// The library's longest description is put on the first key. In every visible grid, each
// description's pixel width plus 8 must not exceed its column's width.
TEST_F(MainWindowTexts, DescriptionsAreShownWhole) {
    core::Project& p = run_.context().project().CurrCodeInfo;
    const engine::ProtocolList& library = run_.context().engine().ProtocolLib;
    ASSERT_TRUE(fixtures::FillEveryCodeKey(p, library));
    // The library's longest description on the first key.
    std::size_t longest = 0;
    // Only a strictly longer description replaces the current one, so among equal lengths the
    // first index is kept.
    for (std::size_t i = 0; i < library.size(); ++i)
        if (library[i].format->root().protocol().description.size() >
            library[longest].format->root().protocol().description.size())
            longest = i;
    // The test stops unless the longest description has more than 12 characters.
    ASSERT_GT(library[longest].format->root().protocol().description.size(), 12u);
    p.SlotKeys[0][0].LibIndex = static_cast<std::int32_t>(longest);
    window().refreshSlots();
    window().resize(900, 700);
    QApplication::processEvents();
    for (forms::KeyGridWidget* grid : grids()) {
        const auto* table = grid->findChild<QTableView*>();
        // Only visible tables are measured.
        if (!table->isVisible()) continue;
        const QFontMetrics metrics(table->font());
        for (int r = 0; r < table->model()->rowCount(); ++r) {
            const QString description = table->model()->index(r, grid::kDescription).data().toString();
            EXPECT_LE(metrics.horizontalAdvance(description) + 8, table->columnWidth(grid::kDescription))
                << description.toStdString();
        }
    }
}

// Each dialog is built after LangIndex is set, so its caption is read in that language.
TEST_F(MainWindowTexts, TheModelSelectorNamesItsPageCount) {
    for (std::uint8_t language : {kEnglish, kChinese}) {
        run_.context().core().LangIndex = language;
        forms::ModelSelectorDialog dialog(run_.context().core(), run_.context().models());
        auto* caption = dialog.findChild<QLabel*>(QStringLiteral("Label1"));
        ASSERT_NE(caption, nullptr);
        EXPECT_FALSE(caption->text().isEmpty());
        // Both sides are bools: the English caption must be exactly "Pages:" and the Chinese one
        // must not be.
        EXPECT_EQ(language == kEnglish, caption->text() == QStringLiteral("Pages:"));
    }
}

// The about box's two lines are named apart in either language, and it counts the code sets the
// factory database holds.
TEST_F(MainWindowTexts, TheAboutBoxNamesEachLineOnceAndCountsTheDatabase) {
    const core::FactoryDb& factory = run_.context().factoryDb();
    for (std::uint8_t language : {kEnglish, kChinese}) {
        run_.context().core().LangIndex = language;
        forms::AboutDialog about(run_.context().core(), factory);
        const auto text = [&about](const char* name) {
            return about.findChild<QLabel*>(QLatin1String(name))->text();
        };
        QString dataName = text("Label2");
        // Trailing ASCII or full-width colons and whitespace are stripped, so a caption such as
        // "Name:" is looked for as "Name" in labVersions.
        dataName.remove(QRegularExpression(QStringLiteral("[:：\\s]+$")));
        ASSERT_FALSE(dataName.isEmpty());
        EXPECT_FALSE(text("labVersions").contains(dataName, Qt::CaseInsensitive))
            << text("labVersions").toStdString() << " / " << dataName.toStdString();
        // The update line must end with the count of models in the factory RemoteDb.
        EXPECT_TRUE(text("labUpdate").endsWith(QString::number(factory.RemoteDb.Models.size())))
            << text("labUpdate").toStdString();
    }
}

// Pictures of the main window, the chooser, the about box and a failed login in both languages,
// for a person to look at; written only when IR_SHOTS_DIR names a folder. A window's caption is
// drawn over its picture, as no window manager frames it here.
TEST_F(MainWindowTexts, Pictures) {
    const QString dir = qEnvironmentVariable("IR_SHOTS_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "IR_SHOTS_DIR not set";
    // Each picture is the form's grab drawn below a 24-pixel strip holding its title. A 400×300
    // form gives a 400×324 PNG in the chosen folder.
    const auto save = [&dir](QWidget& form, const QString& name) {
        const QImage body = form.grab().toImage();
        QImage shot(body.width(), body.height() + 24, QImage::Format_RGB32);
        shot.fill(QColor(60, 90, 140));
        QPainter paint(&shot);
        paint.setPen(Qt::white);
        paint.drawText(QRect(8, 0, shot.width() - 8, 24), Qt::AlignVCenter, form.windowTitle());
        paint.drawImage(0, 24, body);
        paint.end();
        shot.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    };
    // The translator lives on this stack frame, so it is removed at the end before it is
    // destroyed.
    core::forms::StandardButtonTranslator buttons(run_.context().core());
    QCoreApplication::installTranslator(&buttons);
    main::forms::installReporterBoxes(run_.context().reporter(), run_.context().core(), QStringLiteral("IR"),
                                      true);
    ASSERT_TRUE(fixtures::FillEveryCodeKey(run_.context().project().CurrCodeInfo,
                                           run_.context().engine().ProtocolLib));
    window().refreshSlots();
    // A first Program is run before the loop. Inside the loop the status is refilled after each
    // language change, since such a change clears it.
    ASSERT_TRUE(window().readProgram().prepareTransfer(ir::device::TransferOperation::Program));
    window().readProgram().runTransferDialog();
    for (std::uint8_t language : {kEnglish, kChinese}) {
        const QString tag = language == kEnglish ? QStringLiteral("en") : QStringLiteral("zh");
        // English (1) triggers action 0, Chinese (2) action 1.
        window().findChild<QMenu*>(QStringLiteral("mnuLanguage"))->actions()[language - 1]->trigger();
        QApplication::processEvents();
        window().setCurrentTab(0);
        ASSERT_TRUE(window().readProgram().prepareTransfer(ir::device::TransferOperation::Program));
        window().readProgram().runTransferDialog();
        window().resize(1000, 720);
        QApplication::processEvents();
        save(window(), QStringLiteral("main-") + tag);

        library::forms::CodeChooserDialog chooser(run_.context(), run_.prompts);
        chooser.show();
        QApplication::processEvents();
        save(chooser, QStringLiteral("chooser-") + tag);
        chooser.hide();

        forms::AboutDialog about(run_.context().core(), run_.context().factoryDb());
        about.show();
        QApplication::processEvents();
        save(about, QStringLiteral("about-") + tag);

        // Nobody answers there: the login fails at once.
        run_.context().web().WebServiceRoot = "http://127.0.0.1:9/root/";
        web::forms::WebLoginDialog login(run_.context().web(), run_.context().reporter());
        login.show();
        ir::fakes::findChildNamed<QLineEdit>(login, "edtUserName")->setText(QStringLiteral("erin"));
        ir::fakes::findChildNamed<QLineEdit>(login, "edtPasswd")->setText(QStringLiteral("wrong"));
        bool boxSeen = false;
        QTimer poll;
        // Clicking OK can leave control in a modal message box. The 20 ms poll runs in that loop,
        // and the first box it finds is captured after 100 ms and accepted, which ends the box so
        // the click returns.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // boxSeen keeps a second timeout from scheduling another capture while the box is
            // still up during the 100 ms wait.
            if (box == nullptr || boxSeen) return;
            boxSeen = true;
            // With the box as context object, the single shot is dropped if the box is destroyed
            // before it fires.
            QTimer::singleShot(100, box, [box, &save, tag] {
                save(*box, QStringLiteral("login-failed-") + tag);
                box->accept();
            });
        });
        poll.start(20);
        ir::fakes::findChildNamed<QPushButton>(login, "btnOk")->click();
        QApplication::processEvents();
        // A login that never showed a message box fails here.
        EXPECT_TRUE(boxSeen);
        save(login, QStringLiteral("login-") + tag);
    }
    // Action 0 brings the window back to English after the Chinese pass.
    window().findChild<QMenu*>(QStringLiteral("mnuLanguage"))->actions()[0]->trigger();
    QCoreApplication::removeTranslator(&buttons);
}

} // namespace
