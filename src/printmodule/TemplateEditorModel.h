#pragma once
// What the template editor edits: one label sheet template, the page and label in view, and
// every change checked against the template's limits before it is taken, so the editor can
// never save a template the printer would refuse.

#include "printmodule/LabelTemplate.h"

#include <QString>
#include <string>

namespace ir::print {

class TemplateEditorModel {
  public:
    // Reads the file; a missing file starts a new one-page template, an unreadable one also does
    // and keeps the reason in loadError() (saving then replaces the broken file).
    void load(const QString& path);
    bool save();
    const QString& path() const { return path_; }
    const std::string& loadError() const { return loadError_; }
    bool modified() const { return modified_; }

    const LabelTemplate& sheet() const { return sheet_; }
    std::size_t page() const { return page_; }
    std::size_t label() const { return label_; }
    const Label* currentLabel() const;

    // Each change returns an empty text when taken, else why it was refused (nothing changed).
    std::string setSheetSize(double width, double height);
    void selectPage(std::size_t page);
    void selectLabel(std::size_t label);
    std::string addPage();
    std::string removePage();
    std::string addLabel();
    std::string removeLabel();
    std::string setLabelPlace(double x, double y, double width, double height, bool frame);
    std::string addItem();
    std::string removeItem(std::size_t item);
    std::string setItem(std::size_t item, const LabelItem& value);

    static LabelTemplate newTemplate();

  private:
    std::string apply(const LabelTemplate& changed);

    QString path_;
    std::string loadError_;
    LabelTemplate sheet_ = newTemplate();
    std::size_t page_ = 0;
    std::size_t label_ = 0;
    bool modified_ = false;
};

} // namespace ir::print
