/*
 * Draws a remote's picture and forwards mouse input to RemotePictureModel, which owns the regions,
 * hover, selection and ticks. loadPicture decodes the JPEG, or reuses one of the last few decoded,
 * and hands the regions to the model. paintEvent then tints the highlighted regions within their
 * shapes and draws the ticks of the current layer. Mouse handlers update the model first and
 * repaint only when it reports a change.
 */
#include "main/forms/RemotePictureWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace ir::main::forms {

namespace {

// Stored colours keep red in the low byte, then green, then blue: 0x0000FF gives red 255, green 0,
// blue 0.
QColor storedColor(std::uint32_t c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

// Any shape value other than ellipse or polygon is drawn as the region's bounding rectangle.
QPainterPath shapeOf(const core::HotSpotRegion& region) {
    QPainterPath path;
    const PixelBox box = RemotePictureModel::boundsOf(region);
    if (region.shape == core::kSpotEllipse) {
        path.addEllipse(QRectF(box.left, box.top, box.width(), box.height()));
    } else if (region.shape == core::kSpotPolygon) {
        QPolygonF polygon;
        for (const auto& p : region.points)
            polygon << QPointF(p.x, p.y);
        path.addPolygon(polygon);
        path.closeSubpath();
        // Odd-even fill leaves the overlaps of a self-crossing polygon unfilled.
        path.setFillRule(Qt::OddEvenFill);
    } else {
        path.addRect(QRectF(box.left, box.top, box.width(), box.height()));
    }
    return path;
}

} // namespace

RemotePictureWidget::RemotePictureWidget(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
}

bool RemotePictureWidget::loadPicture(std::span<const std::uint8_t> jpeg,
                                      std::vector<core::HotSpotRegion> regions) {
    picture_ = QImage();
    if (!jpeg.empty()) {
        // fromRawData does not copy, so these bytes live only as long as the caller's span; the
        // cache entry below copies them.
        const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(jpeg.data()),
                                                         static_cast<qsizetype>(jpeg.size()));
        // Linear search that compares the whole file bytes. A hit does not move its entry, so
        // eviction goes by decode order.
        const auto found = std::find_if(decoded_.begin(), decoded_.end(),
                                        [&](const auto& entry) { return entry.first == bytes; });
        if (found != decoded_.end()) {
            picture_ = found->second;
        } else {
            picture_.loadFromData(bytes, "JPG");
            // Converted once, so the cached image and its tinted pieces share one pixel format.
            if (!picture_.isNull()) picture_ = picture_.convertToFormat(QImage::Format_RGB32);
            // A handful covers going back and forth between models; each is a few hundred KB.
            constexpr std::size_t kKeptPictures = 4;
            // Drops the oldest entry. A failed decode is kept too, as a null image, so the same
            // bad bytes are not decoded again.
            if (decoded_.size() == kKeptPictures) decoded_.erase(decoded_.begin());
            decoded_.emplace_back(QByteArray(bytes.constData(), bytes.size()), picture_);
        }
    }
    model_.setRegions(std::move(regions));
    // A null picture lifts the minimum size; otherwise the layout may not shrink below the
    // picture.
    setMinimumSize(picture_.isNull() ? QSize(0, 0) : picture_.size());
    updateGeometry();
    update();
    return !picture_.isNull();
}

QSize RemotePictureWidget::sizeHint() const {
    // Without a picture the widget still asks for a fixed 185 by 400 area.
    return picture_.isNull() ? QSize(185, 400) : picture_.size();
}

void RemotePictureWidget::setShiftState(bool shift) {
    if (model_.setShiftState(shift)) update();
}

void RemotePictureWidget::selectKey(std::int32_t kind, std::int32_t keyIdx) {
    if (model_.selectKey(kind, keyIdx)) update();
}

void RemotePictureWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    // Without a picture neither highlights nor ticks are drawn, only the background.
    if (picture_.isNull()) return;
    painter.drawImage(0, 0, picture_);
    const auto& regions = model_.regions();
    for (std::size_t index : model_.highlighted()) {
        const auto& region = regions[index];
        const PixelBox box = RemotePictureModel::boundsOf(region);
        // Regions reaching past the picture are cut to it; a region wholly outside is skipped.
        const QRect area = QRect(box.left, box.top, box.width(), box.height()).intersected(picture_.rect());
        if (area.isEmpty()) continue;
        // The key keeps its drawing, tinted: the colour ANDed into the picture's pixels.
        QImage tinted = picture_.copy(area);
        {
            QPainter tint(&tinted);
            // Each pixel is ANDed with the colour: red 255,0,0 keeps only the red channel of the
            // key's drawing.
            tint.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
            tint.fillRect(tinted.rect(), storedColor(model_.highlightColor(index)));
        }
        painter.save();
        // The rectangular tinted copy is clipped to the region's shape, so an ellipse's corners
        // stay untinted.
        painter.setClipPath(shapeOf(region));
        painter.drawImage(area.topLeft(), tinted);
        painter.restore();
    }
    QPen pen(storedColor(model_.tickColor()), 2);
    painter.setPen(pen);
    for (std::size_t index : model_.tickedInLayer()) {
        const TickMark tick = RemotePictureModel::tickOf(regions[index]);
        const QPoint points[] = {
            {tick.first.x, tick.first.y}, {tick.middle.x, tick.middle.y}, {tick.last.x, tick.last.y}};
        // A tick is three points joined, first to middle to last, with a 2-pixel pen.
        painter.drawPolyline(points, 3);
    }
}

void RemotePictureWidget::trackHot(const QPoint& pos) {
    model_.mouseMove(pos.x(), pos.y());
    setCursor(model_.hotIndex() >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void RemotePictureWidget::mouseMoveEvent(QMouseEvent* event) {
    trackHot(event->position().toPoint());
}

void RemotePictureWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    trackHot(event->position().toPoint());
    // Tracking first makes the press go to the region under the pointer even when no move event
    // came before it.
    if (model_.mousePress()) update();
}

void RemotePictureWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    model_.mouseRelease();
    // A release dragged outside the widget still ends the press in the model but emits no clicked.
    if (rect().contains(event->position().toPoint())) emit clicked();
}

void RemotePictureWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click emits this beside the press and release events Qt also sends.
    if (event->button() == Qt::LeftButton) emit doubleClicked();
}

void RemotePictureWidget::leaveEvent(QEvent*) {
    model_.mouseLeave();
    unsetCursor();
}

} // namespace ir::main::forms
