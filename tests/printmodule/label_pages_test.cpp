// What goes on paper: labels of pages the remote's model does not have are left off.

#include "main/models/PrintFieldSource.h"
#include "printmodule/LabelPainter.h"
#include "printmodule/LabelPrinter.h"
#include "printmodule/TemplateReader.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <gtest/gtest.h>

using namespace ir::print;

namespace {

Label LabelAsking(std::vector<std::string> fields, bool fixedText = false) {
    Label label;
    for (std::string& field : fields) {
        LabelItem item;
        item.field = std::move(field);
        label.items.push_back(item);
    }
    if (fixedText) {
        LabelItem item;
        item.text = "Brand:";
        label.items.push_back(item);
    }
    return label;
}

TEST(LabelPages, ALabelPrintsWhenOneOfItsFieldsHasAText) {
    const FieldTexts texts = {{"Page0", QStringLiteral("TV")}, {"Page3", QString()}, {"Brand3", QString()}};
    struct Case {
        const char* what;
        Label label;
        bool printed;
    } cases[] = {
        {"fixed texts only", LabelAsking({}, true), true},
        {"a field with a text", LabelAsking({"Page0"}), true},
        {"one of two fields with a text", LabelAsking({"Page3", "Page0"}), true},
        {"every field empty", LabelAsking({"Page3", "Brand3"}, true), false},
        {"a field nobody answered", LabelAsking({"Model7"}), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LabelPrinted(c.label, texts), c.printed) << c.what;
}

// Whether anything was drawn inside the label's box on the painted page.
bool InkInside(const QImage& image, const Label& label, double dotsPerMm) {
    const int left = static_cast<int>(label.x * dotsPerMm), top = static_cast<int>(label.y * dotsPerMm);
    const int right = static_cast<int>((label.x + label.width) * dotsPerMm),
              bottom = static_cast<int>((label.y + label.height) * dotsPerMm);
    for (int y = std::max(top, 0); y <= bottom && y < image.height(); ++y)
        for (int x = std::max(left, 0); x <= right && x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) return true;
    return false;
}

// The shipped sheets over a model of two pages, painted: the boxes of those pages are on the page,
// the others are not.
TEST(LabelPages, TheShippedSheetsPrintOnlyTheModelsPages) {
    ir::core::Project project;
    project.SlotCount = 2;
    project.SlotName[0] = "TV";
    project.SlotName[1] = "LEARN";
    const ir::main::PrintFieldSource source(project, {}, "NV-DUO");
    for (const char* file : {"pm4.frf", "pm6.frf"}) {
        SCOPED_TRACE(file);
        const TemplateReadResult read =
            ReadTemplateFile(QStringLiteral(IR_DATA_SRC_DIR "/print/") + QLatin1String(file));
        ASSERT_TRUE(read.sheet);
        const FieldTexts texts = CollectFieldTexts(
            *read.sheet, [&](const std::string& name) { return QString::fromStdString(source.value(name)); });
        int slotLabels = 0;
        constexpr double kDotsPerMm = 2;
        for (std::size_t p = 0; p < read.sheet->pages.size(); ++p) {
            QImage image(static_cast<int>(read.sheet->sheetWidth * kDotsPerMm) + 1,
                         static_cast<int>(read.sheet->sheetHeight * kDotsPerMm) + 1, QImage::Format_RGB32);
            image.fill(Qt::white);
            {
                QPainter painter(&image);
                PaintLabelPage(painter, *read.sheet, p, texts, kDotsPerMm);
            }
            for (const Label& label : read.sheet->pages[p].labels) {
                const auto named =
                    std::find_if(label.items.begin(), label.items.end(), [](const LabelItem& item) {
                        return item.field.rfind("Page", 0) == 0 && item.field.size() == 5;
                    });
                if (named == label.items.end()) continue;
                const int slot = named->field[4] - '0';
                ++slotLabels;
                EXPECT_EQ(InkInside(image, label, kDotsPerMm), slot < 2) << named->field;
            }
        }
        EXPECT_GT(slotLabels, 2);
    }
}

} // namespace
