/*
 * Drives the Qt forms against a fresh program folder per case, set up by DialogsTest with two
 * language files and language 1. The settings dialog reads config.ini and data/print.ini into its
 * widgets and writes them back only on OK. The brand dialog refuses empty fields and, through
 * editRemoteInfo, hands the typed texts back to the caller. BoxPrompts picks the parent for
 * message boxes, a single wait window serves the whole run, and the splash window sizes itself to
 * Help/Images/start.jpg. Widgets are found by object name through findChildNamed. Modal dialogs
 * are driven from a zero-delay timer that fires once their event loop runs.
 */
#include "FakePrompts.h"
#include "FindChild.h"
#include "FormsTestSupport.h"
#include "core/forms/BrandInputDialog.h"
#include "core/forms/SettingsDialog.h"
#include "core/forms/SplashWindow.h"
#include "core/forms/UserPrompts.h"
#include "core/forms/WaitDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace ir::core;
using namespace ir::core::forms;
using ir::fakes::findChildNamed;

namespace {

// Messages by language index and con_str key. Language 2 defines only con_str046, so the other
// keys must fall back to language 1, which ConfigureIsTranslated relies on.
const std::string kLanguageIni = "[1]\r\n"
                                 "con_str010=Info\r\n"
                                 "con_str011=Please input the device!\r\n"
                                 "con_str012=Please input the brand!\r\n"
                                 "con_str013=Please input the model!\r\n"
                                 "con_str046=Proxy server\r\n"
                                 "con_str047=Port\r\n"
                                 "[2]\r\n"
                                 "con_str046=\xB4\xFA\xC0\xED\r\n"; // 代理

// Names for the language combo box and translated captions for the settings form. As
// ConfigureIsTranslated shows, language 2 reads the sections marked with 1. Language 1 uses the
// unmarked names and keeps the design texts for the form.
const std::string kLanguageSil = "[Language names]\r\n"
                                 "Language_1=English\r\n"
                                 "Language_2=Chinese\r\n"
                                 "[Language names_1]\r\n"
                                 "Language_1=\xD3\xA2\xCE\xC4\r\n"
                                 "Language_2=\xD6\xD0\xCE\xC4\r\n"
                                 "[1_FrmConfigure]\r\n"
                                 "Caption=\xC5\xE4\xD6\xC3\xB2\xCE\xCA\xFD\r\n" // 配置参数
                                 "Button2.Caption=Abbrechen\r\n"
                                 "TabSheet3.Caption=Suche\r\n";

// Fixture for every dialog case: the two language files sit under data/ and language 1 is current.
class DialogsTest : public ir::core::testing::CoreTempFolder {
  protected:
    void SetUp() override {
        CoreTempFolder::SetUp();
        put("data/Language.ini", kLanguageIni);
        put("data/Language.sil", kLanguageSil);
        core_.LangIndex = 1;
    }
    // The wait window lives for the whole run (see WaitWindow), so it is reset first. Otherwise a
    // window from one case would carry into the next, and this happens before the folder goes.
    void TearDown() override {
        resetWaitWindow();
        CoreTempFolder::TearDown();
    }
};

// Each config key maps to a widget. ignore=2D2F holds hex character codes in pairs: 0x2D is '-'
// and 0x2F is '/', so Edit1 shows "-/".
TEST_F(DialogsTest, ConfigureShowsTheFiles) {
    put("config.ini", "[Config]\r\ndirect=1\r\nproxySvr=10.1.1.1\r\nignore=2D2F\r\nAutoSearch=1\r\n");
    put("data/print.ini", "[Print]\r\ncompany=ACME, Inc.\r\n");
    SettingsDialog dialog(core_);
    dialog.show();
    // Pictures of all three tabs are saved only when IR_FORMS_PNG_DIR is set. The first tab is
    // then selected again for the checks below.
    for (int tab = 0; tab < 3; ++tab) {
        findChildNamed<QTabWidget>(dialog, "PageControl1")->setCurrentIndex(tab);
        ir::core::testing::savePicture(dialog, ("FrmConfigure" + std::to_string(tab + 1)).c_str());
    }
    findChildNamed<QTabWidget>(dialog, "PageControl1")->setCurrentIndex(0);

    EXPECT_EQ(dialog.windowTitle(), "Configuration parameters");
    EXPECT_EQ(findChildNamed<QTabWidget>(dialog, "PageControl1")->tabText(0), "Internet connection");
    EXPECT_EQ(findChildNamed<QTabWidget>(dialog, "PageControl1")->tabText(1), "Preset");
    EXPECT_EQ(findChildNamed<QTabWidget>(dialog, "PageControl1")->tabText(2), "Search Option");
    EXPECT_EQ(findChildNamed<QLabel>(dialog, "LabeledEdit3Label")->text(), "Proxy server");
    EXPECT_EQ(findChildNamed<QLabel>(dialog, "LabeledEdit4Label")->text(), "Port");
    // direct=1 selects the direct connection, which disables the proxy edit while it still shows
    // the stored address.
    EXPECT_TRUE(findChildNamed<QRadioButton>(dialog, "RadioButton1")->isChecked());
    EXPECT_FALSE(findChildNamed<QRadioButton>(dialog, "RadioButton2")->isChecked());
    EXPECT_FALSE(findChildNamed<QLineEdit>(dialog, "LabeledEdit3")->isEnabled());
    EXPECT_EQ(findChildNamed<QLineEdit>(dialog, "LabeledEdit3")->text(), "10.1.1.1");
    EXPECT_EQ(findChildNamed<QLineEdit>(dialog, "Edit1")->text(), "-/");
    EXPECT_TRUE(findChildNamed<QCheckBox>(dialog, "CheckBox1")->isChecked());
    EXPECT_TRUE(findChildNamed<QCheckBox>(dialog, "CheckBox2")->isChecked()) << "BrandLeft defaults to on";
    EXPECT_FALSE(findChildNamed<QCheckBox>(dialog, "chkbIgKeys")->isChecked())
        << "a Read takes the key records back unless told";
    EXPECT_FALSE(findChildNamed<QCheckBox>(dialog, "chkIdentify")->isChecked());
    EXPECT_EQ(findChildNamed<QLineEdit>(dialog, "Edit2")->text(), "ACME, Inc.");
    // The combo box entries come from the language names in Language.sil, one per language.
    ASSERT_EQ(findChildNamed<QComboBox>(dialog, "ComboBox1")->count(), 2);
    EXPECT_EQ(findChildNamed<QComboBox>(dialog, "ComboBox1")->itemText(1), "Chinese");
    EXPECT_EQ(findChildNamed<QComboBox>(dialog, "ComboBox1")->currentIndex(), 0);

    // The proxy radio button enables both proxy edits, and the direct one disables them again.
    findChildNamed<QRadioButton>(dialog, "RadioButton2")->click();
    EXPECT_TRUE(findChildNamed<QLineEdit>(dialog, "LabeledEdit3")->isEnabled());
    EXPECT_TRUE(findChildNamed<QLineEdit>(dialog, "LabeledEdit4")->isEnabled());
    findChildNamed<QRadioButton>(dialog, "RadioButton1")->click();
    EXPECT_FALSE(findChildNamed<QLineEdit>(dialog, "LabeledEdit4")->isEnabled());
}

// The scope closes the cancelled dialog before the files are checked.
TEST_F(DialogsTest, ConfigureOkWritesAndCancelDoesNot) {
    put("config.ini", "[Config]\r\nModel=7\r\n");
    {
        SettingsDialog dialog(core_);
        dialog.show();
        findChildNamed<QLineEdit>(dialog, "Edit1")->setText("x");
        // Cancel rejects and hides the dialog. Although Edit1 was changed, config.ini stays byte
        // for byte the same and print.ini is not created.
        findChildNamed<QPushButton>(dialog, "Button2")->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_FALSE(dialog.isVisible());
    }
    EXPECT_EQ(get(app() / "config.ini"), "[Config]\r\nModel=7\r\n");
    EXPECT_FALSE(std::filesystem::exists(app() / "data/print.ini"));

    SettingsDialog dialog(core_);
    dialog.show();
    findChildNamed<QRadioButton>(dialog, "RadioButton2")->click();
    findChildNamed<QLineEdit>(dialog, "LabeledEdit3")->setText("proxy");
    findChildNamed<QLineEdit>(dialog, "LabeledEdit4")->setText("3128");
    findChildNamed<QComboBox>(dialog, "ComboBox1")->setCurrentIndex(1);
    findChildNamed<QLineEdit>(dialog, "Edit1")->setText(" _");
    findChildNamed<QCheckBox>(dialog, "CheckBox3")->setChecked(true);
    findChildNamed<QCheckBox>(dialog, "CheckBox4")->setChecked(true);
    findChildNamed<QCheckBox>(dialog, "chkIdentify")->setChecked(true);
    findChildNamed<QLineEdit>(dialog, "Edit4")->setText("Tel. 1");
    // On OK the new keys are appended after the existing Model=7, which survives. Combo index 1 is
    // stored as lang=2, and Edit1 " _" becomes ignore=205F (0x20 space, 0x5F underscore).
    // proxtPort is the key name the code writes.
    findChildNamed<QPushButton>(dialog, "Button1")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(get(app() / "config.ini"),
              "[Config]\r\nModel=7\r\ndirect=0\r\nproxySvr=proxy\r\nproxtPort=3128\r\n"
              "lang=2\r\nignore=205F\r\nAutoSearch=0\r\nBrandLeft=1\r\nTypeByPage=1\r\n"
              "IgnoreKey=0\r\nAutoIdentify=1\r\nautoupdate=1\r\n");
    // All three print keys are written, including the ones left empty.
    EXPECT_EQ(get(app() / "data/print.ini"), "[Print]\r\ncompany=\r\naddress=\r\ncontact=Tel. 1\r\n");
    // What the callers read after OK.
    EXPECT_EQ(findChildNamed<QLineEdit>(dialog, "Edit1")->text(), " _");
    // The dialog keeps its values after closing, so a caller can read the chosen language and
    // characters from it.
    EXPECT_EQ(findChildNamed<QComboBox>(dialog, "ComboBox1")->currentIndex(), 1);
}

// With language 2, captions come from Language.sil and labels from the [2] section of
// Language.ini. A caption the file lacks keeps its design text. A label missing from [2] takes the
// [1] text. The combo box preselects the current language, so index 1 is chosen for language 2.
TEST_F(DialogsTest, ConfigureIsTranslated) {
    core_.LangIndex = 2;
    SettingsDialog dialog(core_);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("配置参数"));
    EXPECT_EQ(findChildNamed<QPushButton>(dialog, "Button2")->text(), "Abbrechen");
    EXPECT_EQ(findChildNamed<QTabWidget>(dialog, "PageControl1")->tabText(2), "Suche");
    EXPECT_EQ(findChildNamed<QPushButton>(dialog, "Button1")->text(), "Ok") << "not in the file: design text";
    EXPECT_EQ(findChildNamed<QLabel>(dialog, "LabeledEdit3Label")->text(), QString::fromUtf8("代理"));
    EXPECT_EQ(findChildNamed<QLabel>(dialog, "LabeledEdit4Label")->text(), "Port")
        << "language 1 fills the gap";
    EXPECT_EQ(findChildNamed<QComboBox>(dialog, "ComboBox1")->itemText(1), QString::fromUtf8("中文"));
    EXPECT_EQ(findChildNamed<QComboBox>(dialog, "ComboBox1")->currentIndex(), 1);
}

// Adds a helper that fills the three edits and a fake prompt sink. messages() returns each shown
// message as "caption: text", with the caption taken from con_str010.
class InputBrandTest : public DialogsTest {
  protected:
    void fill(BrandInputDialog& d, const char* device, const char* brand, const char* model) {
        findChildNamed<QLineEdit>(d, "iptcmbDev")->setText(device);
        findChildNamed<QLineEdit>(d, "iptedtBrand")->setText(brand);
        findChildNamed<QLineEdit>(d, "iptedtModel")->setText(model);
    }
    ir::fakes::FakePrompts prompts;
    std::vector<std::string> messages() const { return prompts.captioned(); }
};

// The fields are checked in order (device, brand, model). Text of spaces only counts as empty.
// Each refusal shows one message and leaves the dialog open with result 0. The final valid OK adds
// no message: the count stays at 3.
TEST_F(InputBrandTest, RefusesEmptyFields) {
    BrandInputDialog dialog(core_);
    dialog.setPrompts(prompts);
    dialog.show();
    ir::core::testing::savePicture(dialog, "frmInputBrand");
    EXPECT_EQ(dialog.windowTitle(), "Remote control Info.");
    EXPECT_EQ(findChildNamed<QLineEdit>(dialog, "iptedtBrand")->maxLength(), 20);

    fill(dialog, "TV", "   ", "RM-1");
    findChildNamed<QPushButton>(dialog, "btnOk")->click();
    EXPECT_EQ(messages(), std::vector<std::string>{"Info: Please input the brand!"});
    EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";

    fill(dialog, "", "", "");
    findChildNamed<QPushButton>(dialog, "btnOk")->click();
    EXPECT_EQ(messages().back(), "Info: Please input the device!");
    fill(dialog, "TV", "Sony", " ");
    findChildNamed<QPushButton>(dialog, "btnOk")->click();
    EXPECT_EQ(messages().back(), "Info: Please input the model!");
    EXPECT_EQ(dialog.result(), 0);

    fill(dialog, "TV", "Sony", "RM-1");
    findChildNamed<QPushButton>(dialog, "btnOk")->click();
    EXPECT_EQ(messages().size(), 3u);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Runs action on the modal dialog once it is showing.
void onModal(std::function<void(BrandInputDialog&)> action) {
    // editRemoteInfo blocks in the dialog's modal loop, so the action is queued to run once that
    // loop is processing events. A failed ASSERT here only leaves the lambda.
    QTimer::singleShot(0, [action] {
        auto* dialog = qobject_cast<BrandInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        action(*dialog);
    });
}

// The dialog opens filled with the caller's device and brand. OK returns true and writes the texts
// back untrimmed, spaces and all. Cancel returns false and leaves the caller's strings untouched,
// even though the edit was changed.
TEST_F(InputBrandTest, EditRemoteInfoHandsBackTheTextsAsTyped) {
    std::string device = "TV", brand = "Sony", model = "";
    QString shown;
    onModal([&](BrandInputDialog& d) {
        shown = findChildNamed<QLineEdit>(d, "iptcmbDev")->text() + "|" +
                findChildNamed<QLineEdit>(d, "iptedtBrand")->text();
        findChildNamed<QLineEdit>(d, "iptedtBrand")->setText(" Philips ");
        findChildNamed<QLineEdit>(d, "iptedtModel")->setText("X");
        findChildNamed<QPushButton>(d, "btnOk")->click();
    });
    EXPECT_TRUE(editRemoteInfo(core_, device, brand, model));
    EXPECT_EQ(shown, "TV|Sony");
    EXPECT_EQ(brand, " Philips ");
    EXPECT_EQ(model, "X");

    onModal([](BrandInputDialog& d) {
        findChildNamed<QLineEdit>(d, "iptedtModel")->setText("changed");
        findChildNamed<QPushButton>(d, "btnCancel")->click();
    });
    EXPECT_FALSE(editRemoteInfo(core_, device, brand, model));
    EXPECT_EQ(model, "X");
}

// Each edit's length limit is 20 or the length of the name loaded into it, whichever is larger.
// The model loaded at 24 characters accepts 24 of the 30 typed. The device "TV" accepts 18 more,
// reaching 20.
TEST_F(InputBrandTest, StoredNamesComeBackWholeAndTypingKeepsTheLimit) {
    // Longer than the 20 characters a user may type: OK with nothing changed hands them back as
    // they were, so the caller sees the names unchanged.
    std::string device = "TV", brand = "Bang and Olufsen Danmark A/S", model = "BeoSound Century 2500 RC";
    const std::string brandBefore = brand, modelBefore = model;
    onModal([](BrandInputDialog& d) { findChildNamed<QPushButton>(d, "btnOk")->click(); });
    EXPECT_TRUE(editRemoteInfo(core_, device, brand, model));
    EXPECT_EQ(brand, brandBefore);
    EXPECT_EQ(model, modelBefore);

    onModal([](BrandInputDialog& d) {
        findChildNamed<QLineEdit>(d, "iptedtModel")->clear();
        QTest::keyClicks(findChildNamed<QLineEdit>(d, "iptedtModel"), QString(30, QLatin1Char('m')));
        QTest::keyClicks(findChildNamed<QLineEdit>(d, "iptcmbDev"), QString(30, QLatin1Char('d')));
        findChildNamed<QPushButton>(d, "btnOk")->click();
    });
    EXPECT_TRUE(editRemoteInfo(core_, device, brand, model));
    EXPECT_EQ(model.size(), 24u) << "a loaded longer name is the limit of its edit";
    EXPECT_EQ(device, "TV" + std::string(18, 'd'));
}

// A box asked for while a dialog is up shows over that dialog (a message box over the window
// behind it would sit under the dialog); with none up, over the window.
TEST_F(DialogsTest, BoxesShowOverTheDialogTheUserIsIn) {
    // With no modal dialog showing, boxes go over the window given to BoxPrompts. Once the modal
    // dialog shows, they go over it instead, and the choice reverts when it hides.
    QWidget window;
    BoxPrompts prompts(core_, &window);
    EXPECT_EQ(prompts.boxParent(), &window);
    QDialog dialog(&window);
    dialog.setModal(true);
    dialog.show();
    EXPECT_EQ(prompts.boxParent(), &dialog);
    QWidget* boxOver = nullptr;
    // tell blocks in the message box. The timer records the box's parent and closes the box so the
    // call returns.
    QTimer::singleShot(0, [&boxOver] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        boxOver = box->parentWidget();
        box->done(QMessageBox::Ok);
    });
    prompts.tell("Saved.", "Information", MessageKind::Information);
    EXPECT_EQ(boxOver, &dialog);
    dialog.hide();
    EXPECT_EQ(prompts.boxParent(), &window);
}

// hideWaitMessage with nothing shown must not create the window. Later shows reuse the single
// instance. The text is shown verbatim: format specifiers are not expanded. The window is
// non-modal, stays on top and has no close button. The caption is checked exactly as the code
// spells it.
TEST_F(DialogsTest, WaitWindow) {
    hideWaitMessage();
    EXPECT_EQ(waitWindow(), nullptr) << "hiding before showing makes nothing";

    showWaitMessage("Connecting...");
    WaitDialog* first = waitWindow();
    ASSERT_NE(first, nullptr);
    showWaitMessage("Reading %s %d");
    EXPECT_EQ(waitWindow(), first) << "one window for the run";
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->isModal());
    EXPECT_EQ(findChildNamed<QLabel>(first, "Label1")->text(), "Reading %s %d");
    EXPECT_EQ(first->windowTitle(), "Infomation");
    EXPECT_TRUE(first->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(first->windowFlags() & Qt::WindowCloseButtonHint);
    ir::core::testing::savePicture(*first, "frmmsg");

    hideWaitMessage();
    EXPECT_FALSE(first->isVisible());
    showWaitMessage("again");
    EXPECT_TRUE(first->isVisible());
}

// Without a picture, the splash keeps a 646×303 size and an empty image label.
TEST_F(DialogsTest, SplashWithoutPicture) {
    SplashWindow splash(core_);
    splash.show();
    EXPECT_EQ(splash.size(), QSize(646, 303));
    EXPECT_TRUE(findChildNamed<QLabel>(splash, "imglogin")->pixmap().isNull());
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
}

// The yellow band only makes the saved picture recognisable to a person. The checks are that the
// window and label take the picture's 400×180 size.
TEST_F(DialogsTest, SplashShowsThePictureAtItsSize) {
    std::filesystem::create_directories(app() / "Help" / "Images");
    QImage picture(400, 180, QImage::Format_RGB32);
    picture.fill(QColor(30, 80, 160));
    for (int x = 0; x < 400; ++x)
        for (int y = 70; y < 110; ++y)
            picture.setPixel(x, y, qRgb(240, 200, 40));
    ASSERT_TRUE(picture.save(QString::fromStdString((app() / "Help/Images/start.jpg").string()), "JPG"));

    SplashWindow splash(core_);
    splash.show();
    ir::core::testing::savePicture(splash, "FrmLogin");
    EXPECT_EQ(splash.size(), QSize(400, 180));
    EXPECT_EQ(findChildNamed<QLabel>(splash, "imglogin")->pixmap().size(), QSize(400, 180));
}

// A file at this differently cased path, whether matched or not, is not a valid JPEG. The splash
// falls back to the default size with no picture.
TEST_F(DialogsTest, SplashWithABrokenPicture) {
    put("help/images/Start.JPG", "not a jpeg at all");
    SplashWindow splash(core_);
    splash.show();
    EXPECT_EQ(splash.size(), QSize(646, 303));
    EXPECT_TRUE(findChildNamed<QLabel>(splash, "imglogin")->pixmap().isNull());
}

} // namespace
