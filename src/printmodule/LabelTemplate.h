#pragma once
// A label sheet template: the sheet's size, one or more pages, on each page labels placed on the
// sheet, and on each label text items placed inside it. Lengths are millimetres from the top left
// corner of the sheet (labels) or of the label (items); font sizes are points.

#include <string>
#include <vector>

namespace ir::print {

enum class TextAlign { Left, Center, Right };

struct LabelItem {
    std::string field; // asked of the program by name; empty for a fixed text
    std::string text;  // the fixed text when field is empty
    double x = 0;
    double y = 0;
    double width = 20;
    double height = 5;
    std::string font = "Sans";
    double size = 8;
    bool bold = false;
    TextAlign align = TextAlign::Left;

    bool operator==(const LabelItem&) const = default;
};

struct Label {
    double x = 0;
    double y = 0;
    double width = 50;
    double height = 30;
    bool frame = true;
    std::vector<LabelItem> items;

    bool operator==(const Label&) const = default;
};

struct LabelPage {
    std::vector<Label> labels;
    bool operator==(const LabelPage&) const = default;
};

struct LabelTemplate {
    double sheetWidth = 210;
    double sheetHeight = 297;
    std::vector<LabelPage> pages;

    bool operator==(const LabelTemplate&) const = default;
};

// Limits a template must keep (the reader refuses, the editor keeps values inside them).
inline constexpr double kMinSheetSide = 20;
inline constexpr double kMaxSheetSide = 1200;
inline constexpr double kMinItemSide = 1;
inline constexpr double kMinFontSize = 4;
inline constexpr double kMaxFontSize = 144;
inline constexpr std::size_t kMaxPages = 50;
inline constexpr std::size_t kMaxLabelsPerPage = 200;
inline constexpr std::size_t kMaxItemsPerLabel = 400;
inline constexpr std::size_t kMaxFieldName = 64;
inline constexpr std::size_t kMaxFixedTextBytes = 255;

// The first fault of the template, or an empty text when it keeps every limit.
std::string TemplateFault(const LabelTemplate& sheet);

// Field names are ASCII letters and digits only, so they pass the C border unchanged.
bool IsFieldName(const std::string& name);

// Every field name the template asks for, each once, in the order first met.
std::vector<std::string> TemplateFields(const LabelTemplate& sheet);

} // namespace ir::print
