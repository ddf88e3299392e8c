/*
 * Drives a group of waveform views from one horizontal scroll bar. The bar's value goes to every
 * attached view that is still alive, as its pixel position. A zoom change passes the level to each
 * view, and then the bar's maximum is reset from WaveScale for that level. A busy flag keeps the
 * bar's own range and value changes from echoing back into the views.
 */
#include "library/forms/WaveScrollBar.h"

#include "library/forms/WaveformWidget.h"
#include "library/models/WaveScale.h"

#include <QResizeEvent>

namespace ir::library::forms {

WaveScrollBar::WaveScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {
    setFocusPolicy(Qt::NoFocus);
    setSingleStep(10);
    connect(this, &QScrollBar::valueChanged, this, &WaveScrollBar::scrolled);
}

void WaveScrollBar::attach(WaveformWidget* view) {
    views_.emplace_back(view);
}

void WaveScrollBar::setZoomLevel(std::int32_t level) {
    if (level == level_ || level < 0 || level > WaveScale::kMaxLevel) return;
    for (const auto& v : views_)
        if (v) v->setZoom(level);
    level_ = level;
    updateRange();
}

void WaveScrollBar::setZoomAndPosition(std::int32_t level, std::int32_t position) {
    if (level == level_ || level < 0 || level > WaveScale::kMaxLevel) return;
    // The views already hold the new position, so the valueChanged raised by setMaximum or
    // setValue below must not call setPosition on them again.
    busy_ = true;
    for (const auto& v : views_) {
        if (!v) continue;
        v->setPosition(position);
        v->setZoom(level);
    }
    level_ = level;
    updateRange();
    setValue(position);
    busy_ = false;
}

void WaveScrollBar::resizeEvent(QResizeEvent* event) {
    QScrollBar::resizeEvent(event);
    setPageStep(qMax(1, width() - 20));
}

void WaveScrollBar::scrolled(int value) {
    if (busy_) return;
    for (const auto& v : views_)
        if (v) v->setPosition(value);
}

void WaveScrollBar::updateRange() {
    // Saved and restored rather than cleared, because setZoomAndPosition calls this while it is
    // already busy.
    const bool wasBusy = busy_;
    busy_ = true;
    setMaximum(WaveScale::scrollMaximum(level_));
    setPageStep(qMax(1, width() - 20));
    busy_ = wasBusy;
}

} // namespace ir::library::forms
