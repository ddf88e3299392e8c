/*
 * Draws one template page scaled to the widget, with each field shown as its name in braces and
 * the chosen label outlined in blue. showPage copies the template and both indices, then asks for
 * a repaint, and paintEvent does all the drawing from that copy.
 */
#include "printmodule/forms/LabelPreviewWidget.h"

#include "printmodule/LabelPainter.h"

#include <QPainter>
#include <algorithm>

namespace ir::print {

LabelPreviewWidget::LabelPreviewWidget(QWidget* parent) : QWidget(parent) {
    setMinimumSize(200, 260);
}

void LabelPreviewWidget::showPage(const LabelTemplate& sheet, std::size_t page, std::size_t label) {
    sheet_ = sheet;
    page_ = page;
    label_ = label;
    update();
}

void LabelPreviewWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Mid));
    if (page_ >= sheet_.pages.size()) return;
    // Uses the scale that fits both sides inside a 4-pixel margin. For example, a 320x420 widget
    // with a 210x297 mm sheet gives min(312/210, 412/297), which is about 1.387 pixels per mm.
    const double dotsPerMm = std::min((width() - 8) / sheet_.sheetWidth, (height() - 8) / sheet_.sheetHeight);
    const QRectF paper(4, 4, sheet_.sheetWidth * dotsPerMm, sheet_.sheetHeight * dotsPerMm);
    painter.fillRect(paper, Qt::white);
    painter.translate(paper.topLeft());
    // Fonts are points on the screen, so the preview scales them along with the sheet.
    painter.scale(dotsPerMm * 25.4 / logicalDpiY(), dotsPerMm * 25.4 / logicalDpiY());
    FieldTexts names;
    for (const std::string& field : TemplateFields(sheet_))
        names[field] = QStringLiteral("{%1}").arg(QString::fromStdString(field));
    PaintLabelPage(painter, sheet_, page_, names, logicalDpiY() / 25.4);
    const auto& labels = sheet_.pages[page_].labels;
    if (label_ < labels.size()) {
        const Label& l = labels[label_];
        // The painter is already scaled, so the outline uses the same units per mm that
        // PaintLabelPage was given.
        const double mm = logicalDpiY() / 25.4;
        painter.setPen(QPen(QColor(0, 120, 215), 2));
        painter.drawRect(QRectF(l.x * mm, l.y * mm, l.width * mm, l.height * mm));
    }
}

} // namespace ir::print
