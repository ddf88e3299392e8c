/*
 * Drives ProtocolSelectorDialog over the shipped protocol library, offscreen. The tests cover
 * opening on the whole list, filtering as the user types, choosing a row with Enter, a double
 * click or OK, and choosing nothing with Escape or Cancel. They also cover the static modal
 * helpers and the language texts. Throughout, the preview follows the grid's current row and gets
 * its code values from the key the dialog was opened for. Picking a row gives back its
 * libraryIndex, not the row number.
 */
#include "ShippedFormats.h"
#include "base/PathResolver.h"
#include "core/CoreState.h"
#include "core/forms/UserPrompts.h"
#include "engine/EncodeFormatWave.h"
#include "engine/FormatDecoder.h"
#include "library/forms/ProtocolSelectorDialog.h"
#include "library/forms/WaveScrollBar.h"
#include "library/forms/WaveformWidget.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace ir::library::forms {
namespace {

class ProtocolSelectorDialogTest : public ::testing::Test {
  protected:
    // Language 1 is the default here; the Chinese-text test and the opened-on-a-key test set it
    // again themselves.
    void SetUp() override {
        core_.AppPath = IR_APP_DIR;
        core_.LangIndex = 1;
    }
    core::CoreState core_;
};

// Column 2 is the centre of a visible cell, because column 0 is hidden.
QPoint cellCentre(QTableWidget* grid, int row) {
    return grid->visualRect(grid->model()->index(row, 2)).center();
}

TEST_F(ProtocolSelectorDialogTest, OpensOnTheWholeListWithThePreviewAtSixMillisecondsPerStep) {
    ProtocolSelectorDialog dialog(test::shippedLibrary(), &core_);
    dialog.show();
    EXPECT_EQ(dialog.grid()->rowCount(), static_cast<int>(dialog.model().rows().size()));
    EXPECT_GT(dialog.grid()->rowCount(), 50);
    EXPECT_TRUE(dialog.grid()->isColumnHidden(0));
    EXPECT_EQ(dialog.preview()->zoom(), ProtocolSelectorDialog::kPreviewZoom);
    EXPECT_EQ(dialog.previewScrollBar()->maximum(), 66667);
    // The first row is previewed.
    EXPECT_EQ(dialog.preview()->model().protocolId, dialog.model().rows()[0].protocolId);
    EXPECT_FALSE(dialog.preview()->model().durations.empty());
}

TEST_F(ProtocolSelectorDialogTest, EnterInTheGridChoosesTheCurrentRowOfTheFilteredList) {
    ProtocolSelectorDialog dialog(test::shippedLibrary(), &core_);
    dialog.show();
    // Typed text matches anywhere in the description, protocol id and chip name joined together,
    // regardless of case. The loop below checks every row that is left.
    QTest::keyClicks(dialog.searchEdit(), "rc5");
    ASSERT_GE(dialog.grid()->rowCount(), 1);
    for (const ProtocolSelectorRow& row : dialog.model().rows())
        EXPECT_NE(
            QString::fromStdString(row.description + row.protocolId + row.chipName).toUpper().indexOf("RC5"),
            -1)
            << row.description;
    const int last = dialog.grid()->rowCount() - 1;
    // Moving the current cell alone is enough to change the preview; no click is needed.
    dialog.grid()->setCurrentCell(last, 1);
    EXPECT_EQ(dialog.preview()->model().protocolId,
              dialog.model().rows()[static_cast<std::size_t>(last)].protocolId);
    QTest::keyClick(dialog.grid(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The choice is the row's libraryIndex, so it points into the library rather than into the
    // filtered grid.
    EXPECT_EQ(dialog.selectedProtocol(), dialog.model().rows()[static_cast<std::size_t>(last)].libraryIndex);
}

TEST_F(ProtocolSelectorDialogTest, ADoubleClickChoosesTheRowClicked) {
    ProtocolSelectorDialog dialog(test::shippedLibrary(), &core_);
    dialog.show();
    QTableWidget* grid = dialog.grid();
    const QPoint at = cellCentre(grid, 2);
    // The first click makes row 2 current, and the double click then accepts it.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.selectedProtocol(), dialog.model().rows()[2].libraryIndex);
}

TEST_F(ProtocolSelectorDialogTest, EscapeAndCancelChooseNothingAndOkNeedsARow) {
    {
        ProtocolSelectorDialog dialog(test::shippedLibrary(), &core_);
        dialog.show();
        QTest::keyClick(dialog.grid(), Qt::Key_Escape);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.selectedProtocol(), -1);
    }
    {
        ProtocolSelectorDialog dialog(test::shippedLibrary(), &core_);
        dialog.show();
        // A filter with no matches leaves no rows and an empty preview. OK then does nothing and
        // the dialog stays open, while Cancel rejects it.
        dialog.searchEdit()->setText("no protocol is called this");
        EXPECT_EQ(dialog.grid()->rowCount(), 0);
        EXPECT_TRUE(dialog.preview()->model().durations.empty());
        dialog.findChild<QPushButton*>("Button1")->click();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.selectedProtocol(), -1);
        dialog.findChild<QPushButton*>("Button2")->click();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
}

TEST_F(ProtocolSelectorDialogTest, TheModalHookReturnsTheChoiceOrNothing) {
    struct Case {
        std::string filter;
        Qt::Key key;
        bool chosen;
    };
    const Case cases[] = {{"PID0051", Qt::Key_Return, true}, {"PID0051", Qt::Key_Escape, false}};
    core::forms::BoxPrompts prompts(core_, nullptr);
    for (const Case& c : cases) {
        // chooseProtocol runs the dialog modally and does not return until it closes, so the steps
        // that drive it are queued on a zero-delay timer that fires inside the modal event loop.
        // ASSERT_NE there leaves only the lambda. Capturing c by reference is fine because
        // chooseProtocol returns before the loop moves to the next case.
        QTimer::singleShot(0, [&c] {
            auto* dialog = qobject_cast<ProtocolSelectorDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            QTest::keyClicks(dialog->searchEdit(), QString::fromStdString(c.filter));
            QTest::keyClick(dialog->grid(), c.key);
        });
        const std::optional<std::int32_t> got =
            ProtocolSelectorDialog::chooseProtocol(prompts, nullptr, test::shippedLibrary(), &core_);
        if (c.chosen) {
            ASSERT_TRUE(got);
            EXPECT_EQ(
                test::shippedLibrary()[static_cast<std::size_t>(*got)].format->root().protocol().protocolId,
                "PID0051");
        } else {
            EXPECT_FALSE(got);
        }
    }
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<ProtocolSelectorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // A lowercase filter still finds PID0045, and the keypad Enter key accepts just as Return
        // does.
        QTest::keyClicks(dialog->searchEdit(), "pid0045");
        QTest::keyClick(dialog->grid(), Qt::Key_Enter);
    });
    EXPECT_EQ(ProtocolSelectorDialog::chooseProtocolId(prompts, nullptr, test::shippedLibrary(), &core_),
              "PID0045");
}

// Opened for a key: the key's protocol is the current row and its preview sends the key's values,
// whatever the library's format was last coded with; another protocol's preview sends zeros.
TEST_F(ProtocolSelectorDialogTest, OpensOnTheKeysProtocolWithTheKeysValues) {
    engine::ProtocolList library;
    ASSERT_EQ(engine::LoadProtocolLibrary(base::PathResolver(IR_APP_DIR).resolve("data\\sys02.lib"), library),
              engine::LibraryLoadResult::Ok);
    const std::int32_t nec = engine::FindProtocolIn(library, "PID0051");
    ASSERT_GT(nec, 0);
    // Another key was coded through the library's own format last.
    engine::FormatDecoder other;
    // A second decoder codes 55 66 77 through the same format object as the key. The preview must
    // still show the key's own values and not these.
    engine::EncodeFirstFrame(other, *library[static_cast<std::size_t>(nec)].format, {0x55, 0x66, 0x77});
    // The same checks are run under both languages.
    for (const int lang : {1, 2}) {
        core_.LangIndex = lang;
        ProtocolSelectorDialog dialog(library, &core_);
        dialog.openOn(nec, {0x12, 0x34, 0x56});
        dialog.show();
        ASSERT_EQ(dialog.model().currentProtocol(), nec);
        const int row = dialog.model().currentRow();
        EXPECT_EQ(dialog.grid()->currentRow(), row);
        EXPECT_EQ(dialog.preview()->model().protocolId, "PID0051");
        const std::string shown = dialog.preview()->model().codeValueText();
        EXPECT_EQ(shown.rfind("12 34 56", 0), 0U) << shown;
        // Moving to any other row previews that row's protocol without the key's values, and
        // moving back gives the identical text again.
        dialog.grid()->setCurrentCell(row == 0 ? 1 : 0, 1);
        EXPECT_EQ(dialog.preview()->model().codeValueText().find("55"), std::string::npos);
        dialog.grid()->setCurrentCell(row, 1);
        EXPECT_EQ(dialog.preview()->model().codeValueText(), shown);
    }
}

// LangIndex 2 gives the title, the OK button and the name column header from the language file.
TEST_F(ProtocolSelectorDialogTest, TheChineseTextsComeFromTheLanguageFile) {
    core_.LangIndex = 2;
    ProtocolSelectorDialog dialog(test::shippedLibrary(), &core_);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("红外格式选择"));
    EXPECT_EQ(dialog.findChild<QPushButton*>("Button1")->text(), QStringLiteral("确定"));
    EXPECT_EQ(dialog.grid()->horizontalHeaderItem(2)->text(), QStringLiteral("名称"));
}

} // namespace
} // namespace ir::library::forms
