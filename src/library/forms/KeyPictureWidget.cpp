/*
 * Paints and drives the search-key picture kept in a KeyPictureModel: the decoded background and
 * button pixmaps, each key's button and name, a dashed frame on the active key, green ticks on
 * checked keys and a red wave over the active key. The model holds the keys, their geometry and
 * the flash state. The widget only keeps the wave frame to draw in frame_ and asks the model for
 * each step through a QTimer ticking at the model's flash interval. Mouse input goes to the model:
 * in edit mode presses and drags move keys, otherwise a press picks a key, emits keyPressed and
 * starts the timer when the model reports a running flash. Anything that changes sizes must end in
 * modelChanged so the fixed size follows.
 */
#include "library/forms/KeyPictureWidget.h"

#include <QMouseEvent>
#include <QPainter>

namespace ir::library::forms {

KeyPictureWidget::KeyPictureWidget(KeyPictureModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    timer_.setInterval(KeyPictureModel::kFlashIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &KeyPictureWidget::tick);
    modelChanged();
}

// Returns a null pixmap for a failed read (nonzero result), for any kind other than JPEG or PNG,
// or for bytes Qt cannot decode; callers take null to mean the plain look.
QPixmap KeyPictureWidget::decode(const PictureFile& file) {
    QPixmap pixmap;
    if (file.result != 0) return pixmap;
    // Bitmaps are read but not shown, like any kind the picture does not take.
    const char* format = file.kind == PictureKind::Jpeg  ? "JPG"
                         : file.kind == PictureKind::Png ? "PNG"
                                                         : nullptr;
    if (format == nullptr ||
        !pixmap.loadFromData(file.bytes.data(), static_cast<uint>(file.bytes.size()), format))
        return {};
    return pixmap;
}

void KeyPictureWidget::loadPictures(const std::filesystem::path& background,
                                    const std::filesystem::path& button) {
    background_ = decode(loadPictureFile(background, kMaxSearchBackgroundBytes));
    button_ = decode(loadPictureFile(button, kMaxSearchButtonBytes));
    // The model learns the button size only from a decoded button picture; a null pixmap passes
    // nullopt.
    model_.setButtonSize(button_.isNull()
                             ? std::nullopt
                             : std::optional<KeyPoint>(KeyPoint{button_.width(), button_.height()}));
    modelChanged();
}

void KeyPictureWidget::modelChanged() {
    // A model width of 0 falls back to 266, matching backgroundWidth without a background. The
    // height is the largest of model height, background height and fitHeight: 200, 240 and 220
    // give 240.
    const int w = model_.width() > 0 ? model_.width() : 266;
    const int h = std::max(model_.height(), background_.isNull() ? 0 : background_.height());
    setFixedSize(w, std::max(h, model_.fitHeight()));
    // Once the model's flash has ended, the timer stops and frame_ returns to -1 so paintEvent
    // draws no wave.
    if (!model_.flashRunning()) {
        timer_.stop();
        frame_ = -1;
    }
    update();
}

void KeyPictureWidget::restartFlash() {
    model_.restartFlash();
    // The timer starts only if the model accepted the restart; otherwise the timer and frame_ are
    // left as they were.
    if (model_.flashRunning()) timer_.start();
}

// Reports the fixed size set by modelChanged, so layouts take exactly that.
QSize KeyPictureWidget::sizeHint() const {
    return size();
}

void KeyPictureWidget::tick() {
    switch (model_.flashTick()) {
    case KeyPictureModel::FlashStep::Frame:
        // Model frames count from 1 here: frame 1 becomes frame_ 0, which paintEvent accepts
        // because it checks frame_ >= 0.
        frame_ = model_.flashFrame() - 1;
        break;
    case KeyPictureModel::FlashStep::Plain:
        frame_ = -1;
        timer_.stop();
        break;
    case KeyPictureModel::FlashStep::None:
        // No repaint on this step; the timer stops only once the model says the flash is over.
        if (!model_.flashRunning()) timer_.stop();
        return;
    }
    update();
}

void KeyPictureWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The Button colour fills first, so any area outside a smaller background is still painted.
    p.fillRect(rect(), palette().color(QPalette::Button));
    if (!background_.isNull()) p.drawPixmap(0, 0, background_);
    const QFontMetrics metrics(font());
    for (std::int32_t i = 0; i < model_.keyCount(); ++i) {
        const PictureKey& key = model_.key(i);
        const KeyRect r = model_.keyRect(i);
        // The button picture sits at the key rectangle's corner shifted by the model's drawOffset;
        // without a picture each key is a blue rectangle outlined in white.
        if (!button_.isNull()) {
            const KeyPoint offset = model_.drawOffset(i);
            p.drawPixmap(r.left + offset.x, r.top + offset.y, button_);
        } else {
            p.setPen(Qt::white);
            p.setBrush(Qt::blue);
            p.drawRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
        }
        // A key without a name shows its 1-based index: key 0 shows "1". Keys with a code are
        // labelled white, others grey.
        const QString text = key.name.empty() ? QString::number(i + 1) : QString::fromStdString(key.name);
        p.setPen(key.code.hasCode() ? QColor(Qt::white) : QColor(128, 128, 128));
        // Centres the text on the key point: half the advance to the left, and the baseline at y
        // minus half the font height plus the ascent.
        p.drawText(key.x - metrics.horizontalAdvance(text) / 2,
                   key.y - metrics.height() / 2 + metrics.ascent(), text);
    }
    // The active frame is drawn after every button so no button covers it.
    if (model_.hasActive()) {
        const KeyRect r = model_.keyRect(model_.active());
        p.setPen(QPen(Qt::red, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    p.setPen(QPen(QColor(0, 128, 0), 3));
    for (std::int32_t i = 0; i < model_.keyCount(); ++i) {
        const PictureKey& key = model_.key(i);
        if (!key.checked) continue;
        // A tick from 10 left of the key point, down to 10 below it, then up to 20 right and 10
        // above.
        const QPoint tick[] = {{key.x - 10, key.y}, {key.x, key.y + 10}, {key.x + 20, key.y - 10}};
        p.drawPolyline(tick, 3);
    }
    if (frame_ >= 0 && model_.hasActive()) {
        const PictureKey& key = model_.key(model_.active());
        p.setPen(QPen(Qt::red, 1));
        p.setBrush(Qt::NoBrush);
        const std::int32_t r = KeyPictureModel::flashRadius(frame_);
        // Three concentric arcs around the flash radius: radius 6 gives 6, 10 and 2; radius 3
        // gives 3 and 7, and -1 is skipped.
        for (const std::int32_t radius : {r, r + 4, r - 4}) {
            if (radius <= 0) continue; // nothing to draw at radius 0 or below
            // The upper quarter: from 45 to 135 degrees, counter-clockwise.
            p.drawArc(key.x - radius, key.y - radius, 2 * radius, 2 * radius, 45 * 16, 90 * 16);
        }
    }
}

void KeyPictureWidget::mousePressEvent(QMouseEvent* event) {
    const KeyPoint point{event->position().toPoint().x(), event->position().toPoint().y()};
    // In edit mode only the left button reaches the model, and no keyPressed is emitted.
    if (model_.editMode()) {
        if (event->button() == Qt::LeftButton) {
            model_.editMouseDown(point);
            update();
        }
        return;
    }
    const KeyPictureModel::Press press = model_.mouseDown(point);
    // A negative key means the press hit no key: no signal and no repaint.
    if (press.key < 0) return;
    emit keyPressed(press.key);
    if (model_.flashRunning()) timer_.start();
    update();
}

void KeyPictureWidget::mouseMoveEvent(QMouseEvent* event) {
    // Drags count only in edit mode with the left button held. Ctrl is passed to the model, and
    // the widget repaints only when the model reports a change.
    if (!model_.editMode() || !(event->buttons() & Qt::LeftButton)) return;
    const QPoint at = event->position().toPoint();
    if (model_.drag({at.x(), at.y()}, event->modifiers() & Qt::ControlModifier)) update();
}

void KeyPictureWidget::mouseReleaseEvent(QMouseEvent*) {
    // Every release goes to the model in both modes.
    model_.mouseUp();
    update();
}

void KeyPictureWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    // The double click is first handled as a press, so the key is active before
    // pictureDoubleClicked is emitted; LearnSearchPanel's handler checks that active key.
    mousePressEvent(event);
    emit pictureDoubleClicked();
}

} // namespace ir::library::forms
