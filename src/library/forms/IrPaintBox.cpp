/*
 * Keeps an RGB image the size of the widget, refilled with the initial colour on every resize, and
 * copies it to the screen only once flip() has been called or auto-flip is on.
 */
#include "library/forms/IrPaintBox.h"

#include <QPainter>
#include <QResizeEvent>

namespace ir::library::forms {

IrPaintBox::IrPaintBox(QWidget* parent) : QWidget(parent) {
    // The buffer covers every pixel: Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // At least one pixel each way, so the image is never null before the first resize.
    buffer_ = QImage(qMax(1, width()), qMax(1, height()), QImage::Format_RGB32);
    buffer_.fill(initColor_);
}

void IrPaintBox::flip() {
    flipped_ = true;
    update();
}

void IrPaintBox::paintEvent(QPaintEvent* /*event*/) {
    if (!autoFlip_ && !flipped_) return;
    QPainter p(this);
    p.drawImage(0, 0, buffer_);
}

void IrPaintBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize s = event->size().expandedTo(QSize(1, 1));
    buffer_ = QImage(s, QImage::Format_RGB32);
    buffer_.fill(initColor_);
    bufferResized();
    emit resized();
}

} // namespace ir::library::forms
