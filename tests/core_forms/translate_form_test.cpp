/*
 * Tests that a sectioned language file is applied to a form's widgets, matched by object name.
 * Each test writes kSil into the temp application folder, picks a language, builds a SampleForm
 * and reads the widget properties back after translateForm. Taken together, the tests show that
 * section and key names match in any letter case and that unknown components or properties are
 * skipped. A bad number changes nothing, and an empty section falls back to section 0. Without a
 * file the design texts stay, and FormTranslator re-applies a language only when it changes.
 */
#include "FormsTestSupport.h"
#include "core/forms/FormTranslator.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace ir::core;
using namespace ir::core::forms;

namespace {

// A small form with one component of each kind the language files address.
struct SampleForm {
    // Members are set up in declaration order, so form exists before the children that take &form
    // as their parent, and the children are deleted along with it.
    QWidget form;
    QLabel* label = new QLabel("design label", &form);
    QPushButton* button = new QPushButton("design button", &form);
    QComboBox* combo = new QComboBox(&form);
    QPlainTextEdit* memo = new QPlainTextEdit("design memo", &form);
    QGroupBox* group = new QGroupBox("design group", &form);
    QTabWidget* tabs = new QTabWidget(&form);
    // page starts without a parent; addTab in the constructor puts it under tabs, where its object
    // name TabSheet1 is still found.
    QWidget* page = new QWidget;
    QLineEdit* edit = new QLineEdit(&form);
    QTableWidget* grid = new QTableWidget(2, 3, &form);

    SampleForm() {
        form.setObjectName("frmSample");
        form.setWindowTitle("design title");
        label->setObjectName("Label1");
        button->setObjectName("Button1");
        combo->setObjectName("ComboBox1");
        combo->addItems({"x", "y"});
        // Selecting item 1 of two lets the test check that replacing the list with three items
        // keeps the selection.
        combo->setCurrentIndex(1);
        memo->setObjectName("Memo1");
        group->setObjectName("GroupBox1");
        page->setObjectName("TabSheet1");
        tabs->addTab(page, "design tab");
        edit->setObjectName("Edit1");
        // Twenty is the value that the unparsable "abc" in the file must leave as it is.
        edit->setMaxLength(20);
        grid->setObjectName("Grid1");
        grid->setHorizontalHeaderLabels({"c0", "c1", "c2"});
        // A width of 10 makes the file's 77 visible as a change.
        grid->setColumnWidth(2, 10);
    }
};

// Section 1 is written in upper case with mixed-case keys, and the test expects them applied
// anyway. Nothing.Caption and Button1.NoSuchProperty must be passed over. Section 2 is empty for
// the fallback test.
const std::string kSil =
    "[Language names]\r\n"
    "Language_1=English\r\n"
    "Language_2=Chinese\r\n"
    "Language_3=Other\r\n"
    "[0_frmSample]\r\n"
    "Caption=Sample\r\n"
    "Label1.Caption=Zero\r\n"
    "[1_FRMSAMPLE]\r\n"
    "Caption=\xC5\xE4\xD6\xC3#$D#$Araw\r\n" // 配置, the form's own text is taken as it is
    "label1.caption=one#$D#$Atwo\r\n"
    "Button1.Hint=Press, \"now\"\r\n"
    "ComboBox1.Items=a,b,c\r\n"
    "Memo1.Lines=l1,l2,l3\r\n"
    "GroupBox1.Caption=Group\r\n"
    "TabSheet1.Caption=Tab\r\n"
    "Edit1.MaxLength=abc\r\n"
    "Edit1.PlaceholderText=type here\r\n"
    "Grid1.ColWidths[2]=77\r\n"
    "Grid1.Col[1].Heading=Second\r\n"
    "Nothing.Caption=ignored\r\n"
    "Button1.NoSuchProperty=ignored\r\n"
    "FONT.NAME=DejaVu Serif\r\n"
    "Font.Size=13\r\n"
    "[2_frmSample]\r\n";

using TranslateFormTest = ir::core::testing::CoreTempFolder;

TEST_F(TranslateFormTest, AppliesTheCurrentLanguageByObjectName) {
    put("data/Language.sil", kSil);
    // LangIndex 2 reads section 1, the one holding most of the entries.
    core_.LangIndex = 2;
    SampleForm s;
    // The button gets its own font first, to show that the form's family reaches it while its size
    // does not.
    s.button->setFont(QFont("DejaVu Sans", 9));
    translateForm(&s.form, core_);

    // In the form caption #$D#$A stays as written, while in the label caption below it becomes
    // line breaks.
    EXPECT_EQ(s.form.windowTitle(), QString::fromUtf8("配置#$D#$Araw"));
    EXPECT_EQ(s.label->text(), "one\ntwo\n");
    EXPECT_EQ(s.button->toolTip(), "Press, \"now\"");
    // Button1.Hint sets only the tooltip; the button's text keeps its design value.
    EXPECT_EQ(s.button->text(), "design button");
    ASSERT_EQ(s.combo->count(), 3);
    EXPECT_EQ(s.combo->itemText(2), "c");
    EXPECT_EQ(s.combo->currentIndex(), 1) << "the selection survives new items";
    EXPECT_EQ(s.memo->toPlainText(), "l1\nl2\nl3");
    EXPECT_EQ(s.group->title(), "Group");
    EXPECT_EQ(s.tabs->tabText(0), "Tab");
    EXPECT_EQ(s.edit->maxLength(), 20) << "a bad number changes nothing";
    EXPECT_EQ(s.edit->placeholderText(), "type here");
    EXPECT_EQ(s.grid->columnWidth(2), 77);
    EXPECT_EQ(s.grid->horizontalHeaderItem(1)->text(), "Second");
    EXPECT_EQ(s.form.font().family(), "DejaVu Serif");
    EXPECT_EQ(s.form.font().pointSize(), 13);
    EXPECT_EQ(s.button->font().family(), "DejaVu Serif") << "components with their own font follow too";
    EXPECT_EQ(s.button->font().pointSize(), 9) << "the size is the form's only";
}

TEST_F(TranslateFormTest, AnEmptyLanguageSectionShowsLanguageZero) {
    put("data/Language.sil", kSil);
    // LangIndex 3 selects the empty section 2, so section 0's texts appear. The combo keeps its
    // two design items because section 0 has no Items line.
    core_.LangIndex = 3;
    SampleForm s;
    translateForm(&s.form, core_);
    EXPECT_EQ(s.form.windowTitle(), "Sample");
    EXPECT_EQ(s.label->text(), "Zero");
    EXPECT_EQ(s.combo->count(), 2);
}

TEST_F(TranslateFormTest, LanguageZeroBeforeStartUpHasReadOne) {
    put("data/Language.sil", kSil);
    // LangIndex 0 reads section 0 as well.
    core_.LangIndex = 0;
    SampleForm s;
    translateForm(&s.form, core_);
    EXPECT_EQ(s.form.windowTitle(), "Sample");
}

TEST_F(TranslateFormTest, WithoutLanguageFileTheDesignTextsStay) {
    // No put() here, so there is no language file.
    core_.LangIndex = 2;
    SampleForm s;
    translateForm(&s.form, core_);
    EXPECT_EQ(s.form.windowTitle(), "design title");
    EXPECT_EQ(s.label->text(), "design label");
}

TEST_F(TranslateFormTest, SetLanguageAppliesOnlyOnChange) {
    put("data/Language.sil", kSil);
    SampleForm s;
    FormTranslator lang(&s.form);
    // folder must point at the temp application folder before setLanguage, which takes the section
    // number directly: 1 gives section 1, 0 gives section 0.
    lang.folder = app();
    lang.setLanguage(1);
    EXPECT_EQ(s.label->text(), "one\ntwo\n");
    s.label->setText("changed since");
    // Setting the same language again applies nothing, so the text set by hand survives.
    lang.setLanguage(1);
    EXPECT_EQ(s.label->text(), "changed since");
    lang.setLanguage(0);
    EXPECT_EQ(s.label->text(), "Zero");

    // Although 5 is asked for, the list holds only the three Language_n names the file has.
    lang.loadLanguageNamesIn(5);
    EXPECT_EQ(lang.languages, (std::vector<std::string>{"English", "Chinese", "Other"}));
}

} // namespace
