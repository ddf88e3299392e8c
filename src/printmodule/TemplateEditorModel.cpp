/*
 * Holds one template, the page and label in view, and whether it differs from what was last loaded
 * or saved. Each editing method copies the sheet, changes the copy and hands it to apply. apply
 * runs TemplateFault and takes the copy only when it passes, so a refusal leaves sheet, selection
 * and flag untouched. apply also clamps page_ and label_, so page_ always names an existing page;
 * the methods that index changed.pages[page_] rely on that.
 */
#include "printmodule/TemplateEditorModel.h"

#include "printmodule/TemplateReader.h"
#include "printmodule/TemplateWriter.h"

#include <QFileInfo>
#include <algorithm>

namespace ir::print {

// On the default 210 x 297 mm sheet: one framed 60 x 90 mm label at (10, 10), with a centred bold
// title asking for Page0, so LabelSlot sees slot 0.
LabelTemplate TemplateEditorModel::newTemplate() {
    LabelTemplate sheet;
    Label label;
    label.x = 10;
    label.y = 10;
    label.width = 60;
    label.height = 90;
    LabelItem title;
    title.field = "Page0";
    title.x = 2;
    title.y = 2;
    title.width = 56;
    title.height = 8;
    title.size = 11;
    title.bold = true;
    title.align = TextAlign::Center;
    label.items.push_back(title);
    sheet.pages.push_back(LabelPage{{label}});
    return sheet;
}

void TemplateEditorModel::load(const QString& path) {
    path_ = path;
    // State is reset before reading, so a missing or refused file leaves a fresh template at page
    // 0, label 0, unmodified.
    loadError_.clear();
    sheet_ = newTemplate();
    page_ = 0;
    label_ = 0;
    modified_ = false;
    if (!QFileInfo::exists(path)) return;
    TemplateReadResult read = ReadTemplateFile(path);
    if (read.sheet)
        sheet_ = std::move(*read.sheet);
    else
        loadError_ = read.error;
}

bool TemplateEditorModel::save() {
    if (!SaveTemplateFile(path_, sheet_)) return false;
    modified_ = false;
    // The file now holds a valid template, so an earlier load error no longer applies.
    loadError_.clear();
    return true;
}

const Label* TemplateEditorModel::currentLabel() const {
    if (page_ >= sheet_.pages.size()) return nullptr;
    const auto& labels = sheet_.pages[page_].labels;
    // nullptr when the page has no labels; the label and item methods turn that into "no label
    // chosen".
    return label_ < labels.size() ? &labels[label_] : nullptr;
}

std::string TemplateEditorModel::apply(const LabelTemplate& changed) {
    std::string fault = TemplateFault(changed);
    if (!fault.empty()) return fault;
    // Only a change to an unequal sheet sets modified_, and only load and save clear it.
    if (!(changed == sheet_)) modified_ = true;
    sheet_ = changed;
    // TemplateFault has ensured at least one page, so size() - 1 cannot wrap; e.g. removing page 3
    // of 3 moves page_ from 2 to 1.
    page_ = std::min(page_, sheet_.pages.size() - 1);
    const std::size_t labels = sheet_.pages[page_].labels.size();
    // With an empty page label_ becomes 0 and currentLabel() returns nullptr.
    label_ = labels == 0 ? 0 : std::min(label_, labels - 1);
    return {};
}

std::string TemplateEditorModel::setSheetSize(double width, double height) {
    LabelTemplate changed = sheet_;
    changed.sheetWidth = width;
    changed.sheetHeight = height;
    return apply(changed);
}

void TemplateEditorModel::selectPage(std::size_t page) {
    if (page >= sheet_.pages.size()) return;
    page_ = page;
    // A newly chosen page always starts at its first label, which may not exist.
    label_ = 0;
}

void TemplateEditorModel::selectLabel(std::size_t label) {
    if (page_ < sheet_.pages.size() && label < sheet_.pages[page_].labels.size()) label_ = label;
}

std::string TemplateEditorModel::addPage() {
    LabelTemplate changed = sheet_;
    changed.pages.push_back(LabelPage{});
    std::string fault = apply(changed);
    // The new page is empty and becomes the one in view.
    if (fault.empty()) selectPage(sheet_.pages.size() - 1);
    return fault;
}

std::string TemplateEditorModel::removePage() {
    // Refused here before apply, since TemplateFault would refuse an empty template with a less
    // telling message.
    if (sheet_.pages.size() <= 1) return "a template keeps at least one page";
    LabelTemplate changed = sheet_;
    changed.pages.erase(changed.pages.begin() + static_cast<std::ptrdiff_t>(page_));
    return apply(changed);
}

std::string TemplateEditorModel::addLabel() {
    LabelTemplate changed = sheet_;
    auto& labels = changed.pages[page_].labels;
    Label label;
    // Beside the last label when it fits there, else below the first row, else at the corner.
    if (!labels.empty()) {
        const Label& last = labels.back();
        label.width = last.width;
        label.height = last.height;
        // Example on a 210 mm sheet with 60 mm labels starting at x 10: the next goes at x 72,
        // then 134. A fourth would end at 256, so it starts a new row at x 10, 2 mm below the last
        // label.
        label.x = last.x + last.width + 2;
        label.y = last.y;
        if (label.x + label.width > changed.sheetWidth) {
            label.x = labels.front().x;
            label.y = last.y + last.height + 2;
        }
        // Past the bottom, the label goes to the sheet's top left corner, over whatever lies
        // there.
        if (label.y + label.height > changed.sheetHeight) label.x = label.y = 0;
    }
    // On an empty page the label keeps Label's defaults at (0, 0), shrunk only to fit a smaller
    // sheet; a place still outside is refused by apply.
    label.width = std::min(label.width, changed.sheetWidth);
    label.height = std::min(label.height, changed.sheetHeight);
    labels.push_back(label);
    std::string fault = apply(changed);
    // Only a label that was taken becomes current; on refusal the selection stays.
    if (fault.empty()) label_ = sheet_.pages[page_].labels.size() - 1;
    return fault;
}

std::string TemplateEditorModel::removeLabel() {
    if (currentLabel() == nullptr) return "no label chosen";
    LabelTemplate changed = sheet_;
    auto& labels = changed.pages[page_].labels;
    labels.erase(labels.begin() + static_cast<std::ptrdiff_t>(label_));
    return apply(changed);
}

std::string TemplateEditorModel::setLabelPlace(double x, double y, double width, double height, bool frame) {
    if (currentLabel() == nullptr) return "no label chosen";
    LabelTemplate changed = sheet_;
    Label& label = changed.pages[page_].labels[label_];
    label.x = x;
    label.y = y;
    label.width = width;
    label.height = height;
    label.frame = frame;
    return apply(changed);
}

std::string TemplateEditorModel::addItem() {
    const Label* current = currentLabel();
    if (current == nullptr) return "no label chosen";
    LabelTemplate changed = sheet_;
    Label& label = changed.pages[page_].labels[label_];
    LabelItem item;
    // A placeholder field, read by LabelLayout as slot 0, key 0, for the user to rename.
    item.field = "Custom000";
    item.width = std::min(item.width, label.width);
    item.height = std::min(item.height, label.height);
    if (!label.items.empty()) {
        const LabelItem& last = label.items.back();
        item.x = last.x;
        // Stacked directly under the last item at its x, and moved to the label's top when it
        // would pass the bottom.
        item.y = last.y + last.height;
        if (item.y + item.height > label.height) item.y = 0;
    }
    label.items.push_back(item);
    return apply(changed);
}

std::string TemplateEditorModel::removeItem(std::size_t item) {
    const Label* current = currentLabel();
    if (current == nullptr || item >= current->items.size()) return "no item chosen";
    LabelTemplate changed = sheet_;
    auto& items = changed.pages[page_].labels[label_].items;
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(item));
    return apply(changed);
}

std::string TemplateEditorModel::setItem(std::size_t item, const LabelItem& value) {
    const Label* current = currentLabel();
    if (current == nullptr || item >= current->items.size()) return "no item chosen";
    LabelTemplate changed = sheet_;
    changed.pages[page_].labels[label_].items[item] = value;
    return apply(changed);
}

} // namespace ir::print
