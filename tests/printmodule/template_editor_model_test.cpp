/*
 * Exercises TemplateEditorModel without any widgets. Edits to items, labels, pages and the sheet
 * are checked against their limits: a refused edit returns a reason and leaves both the sheet and
 * modified() unchanged. Loading a missing or broken file still yields a new template that can be
 * edited and saved. A save must leave FIFOs, links and read-only files as they were.
 */
#include "printmodule/TemplateEditorModel.h"
#include "printmodule/TemplateReader.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace ir::print {
namespace {

// One item edit. taken states whether setItem must accept it.
struct ItemEdit {
    const char* name;
    double x, y, width, height, size;
    const char* field;
    bool taken;
};

class ItemEdits : public ::testing::TestWithParam<ItemEdit> {};

TEST_P(ItemEdits, AreTakenOnlyInsideTheLimits) {
    const ItemEdit& e = GetParam();
    TemplateEditorModel model;
    // A path that does not exist loads the new template: one 210 mm wide sheet whose label is 60 x
    // 90 mm.
    model.load(QStringLiteral("/nonexistent/pm4.frf"));
    const LabelTemplate before = model.sheet();
    LabelItem item = model.currentLabel()->items.at(0);
    item.x = e.x;
    item.y = e.y;
    item.width = e.width;
    item.height = e.height;
    item.size = e.size;
    item.field = e.field;
    const std::string fault = model.setItem(0, item);
    // setItem returns "" when it accepts the edit, else the fault. Worked cases: x 20 + width 50 =
    // 70 lies past the 60 mm edge; y 85 + 8 = 93 lies past 90. x 0 + 60 = 60 exactly fits. Size 2
    // and a field containing "../" are refused.
    EXPECT_EQ(fault.empty(), e.taken) << fault;
    EXPECT_EQ(model.modified(), e.taken);
    if (e.taken)
        EXPECT_EQ(model.currentLabel()->items.at(0), item);
    else
        EXPECT_EQ(model.sheet(), before);
}

// The new template's label is 60 x 90 mm.
INSTANTIATE_TEST_SUITE_P(Editor, ItemEdits,
                         ::testing::Values(ItemEdit{"Inside", 1, 1, 50, 8, 10, "Brand0", true},
                                           ItemEdit{"FillsTheLabel", 0, 0, 60, 90, 10, "Brand0", true},
                                           ItemEdit{"PastTheRightEdge", 20, 1, 50, 8, 10, "Brand0", false},
                                           ItemEdit{"PastTheBottom", 1, 85, 20, 8, 10, "Brand0", false},
                                           ItemEdit{"FontTooSmall", 1, 1, 20, 8, 2, "Brand0", false},
                                           ItemEdit{"FieldWithDots", 1, 1, 20, 8, 10, "../x", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TemplateEditorModel, NewLabelsGoBesideThenBelowAndStayOnTheSheet) {
    TemplateEditorModel model;
    model.load(QStringLiteral("/nonexistent/pm4.frf"));
    // 60 mm labels from x 10 on a 210 mm sheet: two more fit beside the first, the fourth goes below.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(model.addLabel(), "");
    const auto& labels = model.sheet().pages[0].labels;
    ASSERT_EQ(labels.size(), 4u);
    // Each new label is placed 2 mm after the previous one: 10 + 60 + 2 = 72, then 134. The next
    // would end at 196 + 60 = 256 > 210, so it goes to x 10, y 10 + 90 + 2 = 102.
    EXPECT_EQ(labels[1].x, 72);
    EXPECT_EQ(labels[2].x, 134);
    EXPECT_EQ(labels[3].x, 10);
    EXPECT_EQ(labels[3].y, 102);
    // The label just added becomes the current one.
    EXPECT_EQ(model.label(), 3u);
    EXPECT_EQ(TemplateFault(model.sheet()), "");
}

TEST(TemplateEditorModel, KeepsOnePageAndRefusesASheetSmallerThanItsLabels) {
    TemplateEditorModel model;
    model.load(QStringLiteral("/nonexistent/pm4.frf"));
    // The last page cannot be removed, and a 50 mm sheet cannot hold the 60 mm label. Neither
    // refusal marks the model modified.
    EXPECT_NE(model.removePage(), "");
    EXPECT_NE(model.setSheetSize(50, 297), "");
    EXPECT_EQ(model.sheet().sheetWidth, 210);
    EXPECT_FALSE(model.modified());
    ASSERT_EQ(model.addPage(), "");
    // addPage selects the new page, index 1.
    EXPECT_EQ(model.page(), 1u);
    EXPECT_EQ(model.removePage(), "");
    EXPECT_EQ(model.sheet().pages.size(), 1u);
}

TEST(TemplateEditorModel, SavesWhatItReadsBackAndNamesABrokenFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pmX.frf"));
    {
        QFile broken(path);
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("{ not a template");
    }
    TemplateEditorModel model;
    model.load(path);
    // The broken file is named by a load error, yet the model goes on with a new template.
    EXPECT_NE(model.loadError().find("not JSON"), std::string::npos);
    ASSERT_EQ(model.addItem(), "");
    ASSERT_TRUE(model.save());
    EXPECT_FALSE(model.modified());
    const TemplateReadResult read = ReadTemplateFile(path);
    ASSERT_TRUE(read.sheet) << read.error;
    EXPECT_EQ(*read.sheet, model.sheet());
    // The new template's label had one item, and addItem added a second.
    EXPECT_EQ(read.sheet->pages[0].labels[0].items.size(), 2u);
}

// A save never puts a regular file in the place of a FIFO (or a link to one), where every other
// save of the program refuses too.
TEST(TemplateEditorModel, ASaveReplacesNoFifo) {
    // Both the FIFO and a symlink to it must survive a refused save unchanged in kind.
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pmFifo.frf"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = dir.filePath(QStringLiteral("pmLink.frf"));
    ASSERT_TRUE(QFile::link(fifo, link));
    for (const QString& path : {fifo, link}) {
        TemplateEditorModel model;
        model.load(path);
        ASSERT_EQ(model.addItem(), "");
        EXPECT_FALSE(model.save()) << path.toStdString();
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
}

// A read-only template (or a link to one) is refused as every other save refuses such a file: its
// bytes and its mode stay.
TEST(TemplateEditorModel, ASaveReplacesNoReadOnlyTemplate) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pmRo.frf"));
    TemplateEditorModel written;
    written.load(path);
    // A new template is saved first, so the file holds known bytes before being made read-only.
    ASSERT_TRUE(written.save());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    const QString link = dir.filePath(QStringLiteral("pmRoLink.frf"));
    ASSERT_TRUE(QFile::link(path, link));
    for (const QString& at : {path, link}) {
        TemplateEditorModel model;
        model.load(at);
        ASSERT_EQ(model.addItem(), "");
        // The refused save leaves the edit pending, and the file's bytes and 0444 mode untouched.
        EXPECT_FALSE(model.save()) << at.toStdString();
        EXPECT_TRUE(model.modified());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
        file.close();
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0444u);
    }
}

} // namespace
} // namespace ir::print
