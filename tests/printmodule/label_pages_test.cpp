// What goes on paper: labels of pages the remote's model does not have are left off, and a
// page's label lists that page's keys.

#include "core/ModelRecord.h"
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

// Each field becomes one item asking for that field. When fixedText is set, one item with the
// fixed text "Brand:" follows them.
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

// A label with no fields prints on its fixed text. Otherwise it needs a field whose text is not
// empty: an empty or unanswered field does not count, nor do key-name fields alone. Fixed text
// does not make up for fields that are all empty.
TEST(LabelPages, ALabelPrintsWhenOneOfItsFieldsHasAText) {
    const FieldTexts texts = {{"Page0", QStringLiteral("TV")},
                              {"Page3", QString()},
                              {"Brand3", QString()},
                              {"Deskey0", QStringLiteral("POWER")},
                              {"Deskey1", QStringLiteral("MUTE")}};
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
        {"key names only", LabelAsking({"Page3", "Deskey0", "Deskey1"}), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LabelPrinted(c.label, texts), c.printed) << c.what;
}

// After the page field, each key n gets a name item at x 2, y 10 + 5n and a code item at x 25 on
// the same row. The code item asks for "Custom" plus slot plus n, for example Custom12 for slot 1,
// key 2.
Label KeyRowsLabel(int slot, int keys) {
    Label label;
    LabelItem page;
    page.field = "Page" + std::to_string(slot);
    label.items.push_back(page);
    for (int n = 0; n < keys; ++n) {
        LabelItem name;
        name.field = "Deskey" + std::to_string(n);
        name.x = 2;
        name.y = 10 + 5 * n;
        LabelItem code = name;
        code.field = "Custom" + std::to_string(slot) + std::to_string(n);
        code.x = 25;
        label.items.push_back(name);
        label.items.push_back(code);
    }
    return label;
}

// The texts of the label in placing order, each with its place.
std::vector<std::tuple<std::string, double, double>> Placed(const Label& label, const FieldTexts& texts) {
    std::vector<std::tuple<std::string, double, double>> out;
    // Items with no text, such as the unanswered Custom fields, are left out of the layout.
    for (const PlacedText& p : LayOutLabel(label, texts))
        out.emplace_back(p.text.toStdString(), p.x, p.y);
    return out;
}

// With no page key fields set, empty texts drop out but the rows keep the template's y of 10 to
// 25. Once keys 2 and 3 are marked as on page 1, only those rows are listed. They move up to the
// first rows, y 10 and 15, and the code item moves with its name.
TEST(LabelPages, ALabelListsItsPagesKeysFromItsFirstRow) {
    const Label label = KeyRowsLabel(1, 4);
    FieldTexts texts = {{"Page1", QStringLiteral("LEARN")},  {"Deskey0", QStringLiteral("POWER")},
                        {"Deskey1", QStringLiteral("MUTE")}, {"Deskey2", QStringLiteral("NETFLIX")},
                        {"Deskey3", QStringLiteral("APPS")}, {"Custom12", QStringLiteral("learned")}};
    using P = std::vector<std::tuple<std::string, double, double>>;
    // Nothing told about the page: the rows stay where the template puts them.
    EXPECT_EQ(Placed(label, texts), (P{{"LEARN", 0, 0},
                                       {"POWER", 2, 10},
                                       {"MUTE", 2, 15},
                                       {"NETFLIX", 2, 20},
                                       {"learned", 25, 20},
                                       {"APPS", 2, 25}}));
    texts[PageKeyField(1, 2)] = QStringLiteral("1");
    texts[PageKeyField(1, 3)] = QStringLiteral("1");
    EXPECT_EQ(Placed(label, texts),
              (P{{"LEARN", 0, 0}, {"NETFLIX", 2, 10}, {"learned", 25, 10}, {"APPS", 2, 15}}));
    // A key of another slot's page says nothing about this label.
    const Label other = KeyRowsLabel(0, 4);
    texts["Page0"] = QStringLiteral("TV");
    // The five texts are the page name and four key names, since no Custom0n field has a text; the
    // marks for slot 1 move nothing here.
    EXPECT_EQ(Placed(other, texts).size(), 5U);
    // One page key field is listed per key-name item, and only for a label that has a page field.
    EXPECT_EQ(LabelPageKeyFields(label), (std::vector<std::string>{PageKeyField(1, 0), PageKeyField(1, 1),
                                                                   PageKeyField(1, 2), PageKeyField(1, 3)}));
    EXPECT_TRUE(LabelPageKeyFields(LabelAsking({"Company", "Deskey0"})).empty());
}

// A one-tab model like NV-SPECIAL: four TV keys on the code page, two learnable special keys on
// its learning page.
ir::core::Project OneTabWithSpecialKeys() {
    // Two slots share one tab. The first four keys are ordinary and cannot be learned; the last
    // two are special and learnable.
    ir::core::Project project;
    project.SlotCount = 2;
    project.TabCount = 1;
    project.SlotName[0] = "TV";
    project.SlotName[1] = "LEARN";
    const char* names[] = {"POWER", "MUTE", "VOL+", "VOL-", "NETFLIX", "APPS"};
    for (int k = 0; k < 6; ++k) {
        ir::core::ModelTableKey key;
        key.Name = names[k];
        key.Shown = 1;
        key.Kind = k < 4 ? ir::core::kKeyKindOrdinary : ir::core::kKeyKindSpecial;
        key.Learnable = k < 4 ? 0 : 1;
        project.Keys.push_back(key);
    }
    project.KeysPerGrid = 6;
    project.LearnableKeyCount = 2;
    project.HasLearnableSpecialKey = 1;
    for (int s = 0; s < 2; ++s)
        project.SlotKeys[s].assign(6, ir::core::SlotKey{});
    // The learned source sits on NETFLIX in slot 1, so that key has a code text on the learning
    // page.
    project.SlotKeys[1][4].Source = "learned";
    return project;
}

// Whether anything was drawn inside the label's box on the painted page.
bool InkInside(const QImage& image, const Label& label, double dotsPerMm) {
    // Millimetres are turned into dots by truncation. The scan includes the right and bottom
    // edges, is clamped to the image, and any pixel that is not white counts as ink.
    const int left = static_cast<int>(label.x * dotsPerMm), top = static_cast<int>(label.y * dotsPerMm);
    const int right = static_cast<int>((label.x + label.width) * dotsPerMm),
              bottom = static_cast<int>((label.y + label.height) * dotsPerMm);
    for (int y = std::max(top, 0); y <= bottom && y < image.height(); ++y)
        for (int x = std::max(left, 0); x <= right && x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) return true;
    return false;
}

// The shipped sheets over a model of two pages, painted: the boxes of those pages are on the page,
// the others are not, and each box lists its own page's keys.
TEST(LabelPages, TheShippedSheetsPrintOnlyTheModelsPages) {
    const ir::core::Project project = OneTabWithSpecialKeys();
    const ir::main::PrintFieldSource source(project, {}, "NV-SPECIAL");
    for (const char* file : {"pm4.frf", "pm6.frf"}) {
        SCOPED_TRACE(file);
        const TemplateReadResult read =
            ReadTemplateFile(QStringLiteral(IR_DATA_SRC_DIR "/print/") + QLatin1String(file));
        ASSERT_TRUE(read.sheet);
        // Each field name the sheet uses is answered by the model's print field source.
        const FieldTexts texts = CollectFieldTexts(
            *read.sheet, [&](const std::string& name) { return QString::fromStdString(source.value(name)); });
        int slotLabels = 0;
        constexpr double kDotsPerMm = 2;
        for (std::size_t p = 0; p < read.sheet->pages.size(); ++p) {
            // One dot is added to each side of the sheet size, so the inclusive right and bottom
            // edges scanned by InkInside still lie inside the image.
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
                        // Only a field of exactly "Page" plus one digit marks a slot label, and
                        // that digit gives the slot; labels without one are skipped.
                        return item.field.rfind("Page", 0) == 0 && item.field.size() == 5;
                    });
                if (named == label.items.end()) continue;
                const int slot = named->field[4] - '0';
                ++slotLabels;
                // The model has only slots 0 and 1, so the boxes of slot 2 and above must stay
                // blank.
                EXPECT_EQ(InkInside(image, label, kDotsPerMm), slot < 2) << named->field;
                if (slot >= 2) continue;
                std::vector<std::string> listed;
                for (const PlacedText& placed : LayOutLabel(label, texts))
                    if (placed.item->field.rfind("Deskey", 0) == 0)
                        listed.push_back(placed.text.toStdString());
                const std::vector<std::string> page =
                    slot == 0 ? std::vector<std::string>{"POWER", "MUTE", "VOL+", "VOL-"}
                              : std::vector<std::string>{"NETFLIX", "APPS"};
                // Slot 0 lists the four ordinary keys and slot 1 the two learnable special keys,
                // in layout order.
                EXPECT_EQ(listed, page);
            }
        }
        // More than two slot labels are required, so at least one label of a page the model lacks
        // was checked blank.
        EXPECT_GT(slotLabels, 2);
    }
}

} // namespace
