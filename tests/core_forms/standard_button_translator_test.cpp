// The standard buttons of Qt's message boxes take their captions from the language texts.

#include "FormsTestSupport.h"
#include "core/forms/StandardButtonTranslator.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

using namespace ir::core;
using namespace ir::core::forms;

namespace {

const std::string kLanguageIni = "[1]\r\n"
                                 "con_str280=&Yes\r\n"
                                 "con_str281=&No\r\n"
                                 "con_str282=OK\r\n"
                                 "con_str283=Cancel\r\n"
                                 "[2]\r\n"
                                 "con_str280=\xCA\xC7(&Y)\r\n"      // 是(&Y)
                                 "con_str281=\xB7\xF1(&N)\r\n"      // 否(&N)
                                 "con_str282=\xC8\xB7\xB6\xA8\r\n"  // 确定
                                 "con_str283=\xC8\xA1\xCF\xFB\r\n"; // 取消

class StandardButtonTranslatorTest : public ir::core::testing::CoreTempFolder {
  protected:
    // Each test starts from a fresh temp folder holding the two-section language file, with
    // section 1 chosen, before any box is built.
    void SetUp() override {
        CoreTempFolder::SetUp();
        put("data/Language.ini", kLanguageIni);
        core_.LangIndex = 1;
        // Qt keeps only a pointer to an installed translator, so it is removed in TearDown before
        // the fixture, and translator_ with it, is destroyed.
        QCoreApplication::installTranslator(&translator_);
    }
    void TearDown() override {
        QCoreApplication::removeTranslator(&translator_);
        CoreTempFolder::TearDown();
    }
    // The captions of a fresh box's Yes, No, OK and Cancel buttons.
    static std::vector<QString> captions() {
        // A new box is made on every call because the tests expect a box's captions to be fixed
        // when it is created, not when LangIndex changes later.
        QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("q"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
        std::vector<QString> out;
        for (QMessageBox::StandardButton b :
             {QMessageBox::Yes, QMessageBox::No, QMessageBox::Ok, QMessageBox::Cancel})
            out.push_back(box.button(b)->text());
        return out;
    }
    // translator_ is built once from core_, yet the tests see other captions after changing
    // core_.LangIndex, so the index is read at each lookup.
    StandardButtonTranslator translator_{core_};
};

TEST_F(StandardButtonTranslatorTest, ButtonsFollowTheLanguageOfTheMomentTheBoxIsMade) {
    EXPECT_EQ(captions(), (std::vector<QString>{"&Yes", "&No", "OK", "Cancel"}));
    core_.LangIndex = 2;
    EXPECT_EQ(captions(), (std::vector<QString>{QStringLiteral("是(&Y)"), QStringLiteral("否(&N)"),
                                                QStringLiteral("确定"), QStringLiteral("取消")}));
    // Switching back to 1 shows that nothing from section 2 stays behind.
    core_.LangIndex = 1;
    EXPECT_EQ(captions(), (std::vector<QString>{"&Yes", "&No", "OK", "Cancel"}));
}

TEST_F(StandardButtonTranslatorTest, OtherTextsAndAMissingLanguageFileAreLeftToQt) {
    core_.LangIndex = 1;
    // A null result, not just an empty one, is Qt's sign that no translation exists, so Qt keeps
    // its own text.
    EXPECT_TRUE(translator_.translate("QFileDialog", "Look in:").isNull());
    EXPECT_TRUE(translator_.translate("QPlatformTheme", "Apply").isNull());
    core_.LangIndex = 2;
    // In Chinese, Qt's own dialogs speak Chinese too (Qt's translation, installed with the program).
    EXPECT_FALSE(translator_.translate("QFileDialog", "Look in:").isEmpty());
    EXPECT_NE(translator_.translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
    EXPECT_FALSE(translator_.translate("QPlatformTheme", "Apply").isEmpty());
    // The "&Yes" source text of this context gets section 2's con_str280 caption, the same one the
    // Yes button showed above.
    EXPECT_EQ(translator_.translate("QPlatformTheme", "&Yes"), QStringLiteral("是(&Y)"));
    // Without a language file Qt's own caption stays.
    CoreState bare;
    // The folder under AppPath holds no language file, so even with LangIndex 2 nothing is
    // translated.
    bare.AppPath = dir_ / "elsewhere";
    bare.LangIndex = 2;
    const StandardButtonTranslator missing(bare);
    EXPECT_TRUE(missing.translate("QPlatformTheme", "&No").isNull());
}

} // namespace
