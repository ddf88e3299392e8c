/*
 * Drives the template editor dialog through its child widgets, looked up by object name. It checks
 * three things: a grid edit that breaks a limit is refused, with the model and cell restored and
 * the reason in the status label; a valid edit is saved and read back; and both languages are
 * applied by translateForm. shoot saves a screenshot only when IR_PRINT_SHOTS names a folder.
 */
#include "core/forms/FormTranslator.h"
#include "printmodule/TemplateReader.h"
#include "printmodule/forms/TemplateEditorDialog.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ir::print {
namespace {

// Does nothing unless IR_PRINT_SHOTS is set. Otherwise it writes <folder>/<name>.png from the
// widget's grab.
void shoot(QWidget& w, const char* name) {
    if (const QByteArray shots = qgetenv("IR_PRINT_SHOTS"); !shots.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(shots));
        w.grab().save(QStringLiteral("%1/%2.png").arg(QString::fromLocal8Bit(shots), QLatin1String(name)));
    }
}

TEST(TemplateEditorDialog, ARefusedCellEditKeepsTheTemplateAndSaysWhy) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pm4.frf"));
    // The template is copied into a temporary folder, so saving cannot touch the shipped pm4.
    QFile::copy(QStringLiteral(IR_DATA_SRC_DIR "/print/pm4.frf"), path);
    TemplateEditorDialog dialog(path);
    dialog.show();
    auto* grid = dialog.findChild<QTableWidget*>(QStringLiteral("grdItems"));
    auto* status = dialog.findChild<QLabel*>(QStringLiteral("lblStatus"));
    ASSERT_TRUE(grid && status);
    // The first label is the page header: four items.
    ASSERT_EQ(grid->rowCount(), 4);
    const LabelTemplate before = dialog.model().sheet();
    // Column 2 holds x. After the refusal, the cell must show the old value 3 again.
    grid->item(0, 2)->setText(QStringLiteral("500")); // x far past the label's right edge
    EXPECT_NE(status->text().indexOf(QStringLiteral("outside its label")), -1)
        << status->text().toStdString();
    EXPECT_EQ(dialog.model().sheet(), before);
    EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("3"));

    // Column 0 holds the field name. An accepted edit clears the status text.
    grid->item(0, 0)->setText(QStringLiteral("Brand0"));
    EXPECT_TRUE(status->text().isEmpty());
    ASSERT_TRUE(dialog.saveTemplate());
    const TemplateReadResult saved = ReadTemplateFile(path);
    ASSERT_TRUE(saved.sheet) << saved.error;
    EXPECT_EQ(saved.sheet->pages[0].labels[0].items[0].field, "Brand0");
}

TEST(TemplateEditorDialog, ShowsInBothLanguages) {
    core::CoreState core;
    core.AppPath = IR_APP_DIR;
    // Language 1 gives the English captions and language 2 the Chinese ones. A new dialog is built
    // for each language.
    for (const std::uint8_t language : {std::uint8_t{1}, std::uint8_t{2}}) {
        core.LangIndex = language;
        TemplateEditorDialog dialog(QStringLiteral(IR_DATA_SRC_DIR "/print/pm6.frf"));
        core::forms::translateForm(&dialog, core);
        dialog.show();
        const auto* save = dialog.findChild<QPushButton*>(QStringLiteral("btnSave"));
        const auto* grid = dialog.findChild<QTableWidget*>(QStringLiteral("grdItems"));
        ASSERT_TRUE(save && grid);
        EXPECT_EQ(save->text(), language == 1 ? QStringLiteral("&Save") : QStringLiteral("保存(&S)"));
        EXPECT_EQ(grid->horizontalHeaderItem(0)->text(),
                  language == 1 ? QStringLiteral("Field") : QStringLiteral("字段"));
        shoot(dialog, language == 1 ? "editor-en" : "editor-zh");
    }
}

} // namespace
} // namespace ir::print
