#pragma once
// The editor's picture of one template page: the sheet scaled to the widget, each field shown by
// its name in braces so the places can be told apart.

#include "printmodule/LabelTemplate.h"

#include <QWidget>

namespace ir::print {

class LabelPreviewWidget : public QWidget {
    Q_OBJECT
  public:
    explicit LabelPreviewWidget(QWidget* parent = nullptr);
    void showPage(const LabelTemplate& sheet, std::size_t page, std::size_t label);
    QSize sizeHint() const override { return {320, 420}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    LabelTemplate sheet_;
    std::size_t page_ = 0;
    std::size_t label_ = 0;
};

} // namespace ir::print
