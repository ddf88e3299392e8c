/*
 * Draws the labels of one template page that LabelPrinted lets through. Each label gets its frame,
 * with millimetres turned into device dots, then each text LayOutLabel placed, in its item's font,
 * alignment and box. The painter's state is saved first and restored at the end, so the caller
 * keeps its pen, brush and font.
 */
#include "printmodule/LabelPainter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

namespace ir::print {

namespace {

Qt::Alignment alignment(TextAlign align) {
    switch (align) {
    case TextAlign::Center:
        return Qt::AlignHCenter;
    case TextAlign::Right:
        return Qt::AlignRight;
    case TextAlign::Left:
        break;
    }
    // Left falls through to here with any value not matched above.
    return Qt::AlignLeft;
}

} // namespace

void PaintLabelPage(QPainter& painter, const LabelTemplate& sheet, std::size_t page, const FieldTexts& texts,
                    double dotsPerMm) {
    // A page index past the template draws nothing.
    if (page >= sheet.pages.size()) return;
    auto mm = [dotsPerMm](double v) { return v * dotsPerMm; };
    painter.save();
    QPen framePen(Qt::black);
    // The frame is 0.2 mm thick but never thinner than one dot; at 300 dpi (about 11.8 dots per
    // mm) that is about 2.4 dots.
    framePen.setWidthF(std::max(1.0, mm(0.2)));
    for (const Label& label : sheet.pages[page].labels) {
        // A label that is not printed gets no frame either.
        if (!LabelPrinted(label, texts)) continue;
        const QRectF box(mm(label.x), mm(label.y), mm(label.width), mm(label.height));
        if (label.frame) {
            painter.setPen(framePen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box);
        }
        for (const PlacedText& placed : LayOutLabel(label, texts)) {
            const LabelItem& item = *placed.item;
            const QString& value = placed.text;
            QFont font(QString::fromStdString(item.font));
            font.setPointSizeF(item.size);
            font.setBold(item.bold);
            painter.setFont(font);
            painter.setPen(Qt::black);
            // The item's place is the label box's corner plus the offset LayOutLabel chose, which
            // may differ from the item's own x and y.
            const QRectF place(box.x() + mm(placed.x), box.y() + mm(placed.y), mm(item.width),
                               mm(item.height));
            // A text wider than its place is elided rather than spilling into the next key's.
            const QString shown =
                QFontMetricsF(font, painter.device()).elidedText(value, Qt::ElideRight, place.width());
            painter.drawText(place,
                             static_cast<int>(alignment(item.align) | Qt::AlignVCenter | Qt::TextSingleLine),
                             shown);
        }
    }
    painter.restore();
}

} // namespace ir::print
