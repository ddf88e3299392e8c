/*
 * Checks the JSON template reader and writer. A good template must read with its defaults filled
 * in. Each malformed variant must be refused with an error that contains a given phrase. The
 * shipped pm4 and pm6 must read, list their fields and survive a write followed by a read
 * unchanged.
 */
#include "printmodule/TemplateReader.h"
#include "printmodule/TemplateWriter.h"

#include <QFile>
#include <gtest/gtest.h>

namespace ir::print {
namespace {

// A good template with one label and two items; each bad case changes one piece of it.
QByteArray sheetWith(const char* root, const char* label, const char* item) {
    // Builds a 100 x 80 sheet with one page and one 60 x 40 label at (5, 5). The label's first
    // item is a bold, centred Page0 field of size 10. root is inserted before "pages", label
    // before "items", and item becomes the second item.
    return QByteArray(
               R"({"format": "irremote-labels", "version": 1, "sheet": {"width": 100, "height": 80}, )") +
           root + R"("pages": [{"labels": [{"x": 5, "y": 5, "width": 60, "height": 40, )" + label +
           R"("items": [{"field": "Page0", "x": 1, "y": 1, "width": 50, "height": 6, "size": 10, "bold": true, "align": "center"}, )" +
           item + "]}]}]}";
}

// Sets no font, size, align or bold. The reader must fill these in as Sans, 8, Left and false.
constexpr const char* kGoodItem = R"({"text": "fixed", "x": 1, "y": 10, "width": 20, "height": 5})";

TEST(TemplateReader, ReadsAGoodTemplateWithItsDefaults) {
    // "frame": false is passed so that a read which ignored it would show.
    const TemplateReadResult read = ReadTemplate(sheetWith("", R"("frame": false, )", kGoodItem));
    ASSERT_TRUE(read.sheet) << read.error;
    const LabelTemplate& t = *read.sheet;
    EXPECT_EQ(t.sheetWidth, 100);
    EXPECT_EQ(t.sheetHeight, 80);
    ASSERT_EQ(t.pages.size(), 1u);
    ASSERT_EQ(t.pages[0].labels.size(), 1u);
    const Label& label = t.pages[0].labels[0];
    EXPECT_FALSE(label.frame);
    ASSERT_EQ(label.items.size(), 2u);
    EXPECT_EQ(label.items[0].field, "Page0");
    EXPECT_TRUE(label.items[0].bold);
    EXPECT_EQ(label.items[0].align, TextAlign::Center);
    EXPECT_EQ(label.items[0].size, 10);
    EXPECT_EQ(label.items[1].text, "fixed");
    EXPECT_EQ(label.items[1].font, "Sans");
    EXPECT_EQ(label.items[1].size, 8);
    EXPECT_EQ(label.items[1].align, TextAlign::Left);
    EXPECT_FALSE(label.items[1].bold);
}

struct BadCase {
    const char* name;
    QByteArray json;
    const char* reason; // part of the error text
};

class BadTemplates : public ::testing::TestWithParam<BadCase> {};

// Only part of the error must match. For example, label x 50 + 60 = 110 exceeds the 100 mm sheet,
// and item x 50 + 20 = 70 exceeds the 60 mm label. A width of 10 is refused as a sheet size even
// before the labels are checked.
TEST_P(BadTemplates, AreRefusedWithTheReason) {
    const TemplateReadResult read = ReadTemplate(GetParam().json);
    EXPECT_FALSE(read.sheet);
    // The reason is printed on failure, so a changed message is easy to spot.
    EXPECT_NE(read.error.find(GetParam().reason), std::string::npos) << read.error;
}

INSTANTIATE_TEST_SUITE_P(
    Reader, BadTemplates,
    ::testing::Values(
        BadCase{"NotJson", "{\"format\": ", "not JSON"}, BadCase{"ListAtTheTop", "[1, 2]", "no JSON object"},
        BadCase{"OtherFormat", R"({"format": "report", "version": 1})", "not a label template"},
        BadCase{"NewerVersion",
                QByteArray(sheetWith("", "", kGoodItem)).replace("\"version\": 1", "\"version\": 2"),
                "version"},
        BadCase{"UnknownRootKey", sheetWith(R"("colour": 1, )", "", kGoodItem), "unknown key \"colour\""},
        BadCase{"SheetWidthText",
                QByteArray(sheetWith("", "", kGoodItem)).replace("\"width\": 100", "\"width\": \"100\""),
                "\"width\" is not a number"},
        BadCase{"SheetTooSmall",
                QByteArray(sheetWith("", "", kGoodItem)).replace("\"width\": 100", "\"width\": 10"),
                "sheet size"},
        BadCase{
            "NoPages",
            R"({"format": "irremote-labels", "version": 1, "sheet": {"width": 100, "height": 80}, "pages": []})",
            "no page"},
        BadCase{"LabelOutsideSheet", sheetWith("", "", kGoodItem).replace("\"x\": 5,", "\"x\": 50,"),
                "page 1, label 1: outside the sheet"},
        BadCase{"ItemOutsideLabel",
                sheetWith("", "", R"({"text": "t", "x": 50, "y": 1, "width": 20, "height": 5})"),
                "item 2: outside its label"},
        BadCase{
            "FieldAndText",
            sheetWith("", "", R"({"field": "Page1", "text": "t", "x": 1, "y": 1, "width": 20, "height": 5})"),
            "both a field and a text"},
        BadCase{"NeitherFieldNorText", sheetWith("", "", R"({"x": 1, "y": 1, "width": 20, "height": 5})"),
                "neither a field nor a text"},
        BadCase{"FieldNameWithSpace",
                sheetWith("", "", R"({"field": "Page 1", "x": 1, "y": 1, "width": 20, "height": 5})"),
                "letters and digits"},
        BadCase{"FontTooLarge",
                sheetWith("", "", R"({"text": "t", "x": 1, "y": 1, "width": 20, "height": 5, "size": 200})"),
                "font size"},
        BadCase{"AlignUnknown",
                sheetWith("", "",
                          R"({"text": "t", "x": 1, "y": 1, "width": 20, "height": 5, "align": "middle"})"),
                "align"},
        BadCase{
            "UnknownItemKey",
            sheetWith("", "", R"({"text": "t", "x": 1, "y": 1, "width": 20, "height": 5, "colour": "red"})"),
            "item 2: unknown key \"colour\""},
        BadCase{"NegativePlace",
                sheetWith("", "", R"({"text": "t", "x": -1, "y": 1, "width": 20, "height": 5})"),
                "outside its label"},
        BadCase{"MissingHeight", sheetWith("", "", R"({"text": "t", "x": 1, "y": 1, "width": 20})"),
                "\"height\" is not a number"},
        BadCase{"FrameNotBool", sheetWith("", R"("frame": 1, )", kGoodItem),
                "\"frame\" is not true or false"},
        BadCase{"TooLarge", QByteArray(kMaxTemplateBytes + 1, ' '), "larger than 1 MiB"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TemplateReader, ShippedTemplatesReadAndSurviveAWriteAndRead) {
    struct Shipped {
        const char* file;
        std::size_t pages;
    };
    // pm4 has one page and pm6 has three. Both must provide the header, slot and custom fields
    // listed below.
    for (const Shipped s : {Shipped{"pm4.frf", 1}, Shipped{"pm6.frf", 3}}) {
        const TemplateReadResult read = ReadTemplateFile(QString(IR_DATA_SRC_DIR "/print/") + s.file);
        ASSERT_TRUE(read.sheet) << s.file << ": " << read.error;
        EXPECT_EQ(read.sheet->pages.size(), s.pages) << s.file;
        const std::vector<std::string> fields = TemplateFields(*read.sheet);
        for (const char* f : {"Company", "NVSM", "Page0", "Deskey0", "Custom00", "Custom339"})
            EXPECT_NE(std::find(fields.begin(), fields.end(), f), fields.end()) << s.file << " lacks " << f;
        // Writing and rereading must give an equal template, so nothing is lost or altered by
        // WriteTemplate.
        const TemplateReadResult again = ReadTemplate(WriteTemplate(*read.sheet));
        ASSERT_TRUE(again.sheet) << again.error;
        EXPECT_EQ(*again.sheet, *read.sheet) << s.file;
    }
}

} // namespace
} // namespace ir::print
