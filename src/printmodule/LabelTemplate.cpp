/*
 * Checks a template against the limits in LabelTemplate.h and lists its field names. TemplateFault
 * walks the sheet, then each page, label and item. It stops at the first broken limit, with a
 * message naming the place counted from 1. Both the reader and the editor model run it, so the
 * template they hold keeps every limit.
 */
#include "printmodule/LabelTemplate.h"

#include <algorithm>
#include <cmath>

namespace ir::print {

namespace {

std::string where(std::size_t page, std::size_t label) {
    return "page " + std::to_string(page + 1) + ", label " + std::to_string(label + 1);
}

bool finite(double v) {
    return std::isfinite(v);
}

} // namespace

bool IsFieldName(const std::string& name) {
    // Allows 1 to 64 characters, each an ASCII letter or digit; e.g. "Custom012" passes, while
    // "Key-1" and an empty name do not.
    if (name.empty() || name.size() > kMaxFieldName) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

std::string TemplateFault(const LabelTemplate& sheet) {
    // Non-finite values are tested first, because NaN fails every comparison and would otherwise
    // slip past the range tests.
    if (!finite(sheet.sheetWidth) || !finite(sheet.sheetHeight) || sheet.sheetWidth < kMinSheetSide ||
        sheet.sheetHeight < kMinSheetSide || sheet.sheetWidth > kMaxSheetSide ||
        sheet.sheetHeight > kMaxSheetSide)
        return "sheet size outside 20 to 1200 mm";
    if (sheet.pages.empty()) return "no page";
    if (sheet.pages.size() > kMaxPages) return "more than 50 pages";
    for (std::size_t p = 0; p < sheet.pages.size(); ++p) {
        const LabelPage& page = sheet.pages[p];
        if (page.labels.size() > kMaxLabelsPerPage)
            return "page " + std::to_string(p + 1) + ": too many labels";
        for (std::size_t l = 0; l < page.labels.size(); ++l) {
            const Label& label = page.labels[l];
            // The 1e-9 slack lets a label end exactly on the sheet edge despite rounding; e.g. x
            // 160 with width 50 on a 210 mm sheet passes.
            if (!finite(label.x) || !finite(label.y) || !finite(label.width) || !finite(label.height) ||
                label.x < 0 || label.y < 0 || label.width < kMinItemSide || label.height < kMinItemSide ||
                label.x + label.width > sheet.sheetWidth + 1e-9 ||
                label.y + label.height > sheet.sheetHeight + 1e-9)
                return where(p, l) + ": outside the sheet";
            if (label.items.size() > kMaxItemsPerLabel) return where(p, l) + ": too many items";
            for (std::size_t i = 0; i < label.items.size(); ++i) {
                const LabelItem& item = label.items[i];
                const std::string at = where(p, l) + ", item " + std::to_string(i + 1);
                if (!finite(item.x) || !finite(item.y) || !finite(item.width) || !finite(item.height) ||
                    item.x < 0 || item.y < 0 || item.width < kMinItemSide || item.height < kMinItemSide ||
                    item.x + item.width > label.width + 1e-9 || item.y + item.height > label.height + 1e-9)
                    return at + ": outside its label";
                if (!item.field.empty() && !IsFieldName(item.field))
                    return at + ": field name not letters and digits";
                // Every item needs a field or a text; an item with both is refused by the reader,
                // not here.
                if (item.field.empty() && item.text.empty()) return at + ": neither a field nor a text";
                // The fixed-text cap is tested even when the item names a field.
                if (item.text.size() > kMaxFixedTextBytes) return at + ": text longer than 255 bytes";
                if (!finite(item.size) || item.size < kMinFontSize || item.size > kMaxFontSize)
                    return at + ": font size outside 4 to 144 points";
                // Font names share the 64-byte cap of field names.
                if (item.font.empty() || item.font.size() > kMaxFieldName) return at + ": no font name";
            }
        }
    }
    return {};
}

std::vector<std::string> TemplateFields(const LabelTemplate& sheet) {
    std::vector<std::string> names;
    for (const LabelPage& page : sheet.pages)
        for (const Label& label : page.labels)
            for (const LabelItem& item : label.items)
                if (!item.field.empty() && std::find(names.begin(), names.end(), item.field) == names.end())
                    names.push_back(item.field);
    return names;
}

} // namespace ir::print
