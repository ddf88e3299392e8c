/*
 * Builds and draws the waveform view of a protocol format. rebuild runs the format through a
 * WaveBuilder into a model of signed durations and segments, then derives the end time of each
 * duration and the localized box texts. redraw renders the axis, segment boxes, wave and header
 * into the paint box's buffer and flips it. Zoom and scroll state lives in a WaveScale. When a
 * scroll bar is attached, position and zoom changes go through the bar, so every view sharing it
 * moves together. Dragging pans, hovering highlights a duration, the wheel and keys zoom and
 * scroll, and a double click on the box row edits a value or steps an alternative.
 */
#include "library/forms/WaveformWidget.h"

#include "core/forms/MessageBoxes.h"
#include "core/forms/QtText.h"
#include "engine/FormatDecoder.h"
#include "engine/ProtocolFormat.h"
#include "engine/TextHelpers.h"
#include "library/forms/WaveScrollBar.h"
#include "library/models/WaveBuilder.h"
#include "library/models/WaveFieldEdit.h"

#include <QApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace ir::library::forms {

using core::forms::toQString;

WaveformWidget::WaveformWidget(QWidget* parent) : IrPaintBox(parent) {
    setObjectName(QStringLiteral("WaveShow1"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAutoFlip(true);
    setInitColor(Qt::black);
    // The default prompt and notice open modal dialogs parented to this view; setValuePrompt and
    // setNotice replace them, and a cancelled dialog yields nullopt.
    prompt_ = [this](const QString& caption, const QString& prompt,
                     const QString& value) -> std::optional<QString> {
        bool ok = false;
        const QString text = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, value, &ok);
        if (!ok) return std::nullopt;
        return text;
    };
    notice_ = [this](const QString& text) { ir::core::forms::informationBox(this, windowTitle(), text); };
}

void WaveformWidget::setFormat(engine::ProtocolFormat* format, engine::FormatDecoder* decoder) {
    format_ = format;
    decoder_ = decoder;
    // A new format starts from its first alternative with nothing hovered; rebuild may then
    // replace alternative_ with the one the builder used.
    alternative_ = 0;
    hover_ = -1;
    rebuild();
}

void WaveformWidget::clearWave() {
    model_.clear();
    ends_.clear();
    boxTexts_.clear();
    hover_ = -1;
}

void WaveformWidget::makeBoxTexts() {
    // The formats name their parts in Chinese; an English view shows the English names.
    const int locale = chinese_ ? kChineseLocale : kEnglishLocale;
    boxTexts_.clear();
    boxTexts_.reserve(model_.segments.size());
    for (const WaveModelSegment& s : model_.segments) {
        // Field boxes take their text from the model, other segments their label; frame boxes keep
        // an empty entry so boxTexts_ stays indexed like segments.
        const std::string text = s.kind == WaveModelSegment::Field ? model_.fieldBoxText(s) : s.label;
        boxTexts_.push_back(s.kind == WaveModelSegment::Frame
                                ? QString()
                                : toQString(engine::LocalizePartName(text, locale)));
    }
}

void WaveformWidget::rebuild() {
    // Cleared first, so a null format or decoder leaves an empty view instead of the previous
    // waveform.
    clearWave();
    if (format_ != nullptr && decoder_ != nullptr) {
        WaveBuilder builder(*decoder_, *format_);
        WaveBuilder::Options options;
        options.alternative = alternative_;
        options.chinese = chinese_;
        model_ = builder.build(options);
        // Keeping the alternative the builder actually used makes the next double click step on
        // from what is shown.
        alternative_ = builder.alternativeUsed();
        // ends_[i] is the time at which duration i ends, so duration i spans startOf(i) to
        // ends_[i]; drawing and hit-testing both search it.
        ends_ = durationEnds(model_.durations);
    }
    makeBoxTexts();
    redraw();
}

void WaveformWidget::redraw() {
    render();
    flip();
}

void WaveformWidget::setScrollBar(WaveScrollBar* bar) {
    scrollBar_ = bar;
    if (bar != nullptr) bar->attach(this);
}

void WaveformWidget::setZoom(std::int32_t level) {
    // setLevel reports whether the level changed; a repeated level draws nothing.
    if (scale_.setLevel(level)) redraw();
}

void WaveformWidget::setPosition(std::int32_t pixels) {
    // A repeated position, such as the scroll bar echoing a drag, costs no redraw.
    if (pixels == scale_.position()) return;
    scale_.setPosition(pixels);
    redraw();
}

void WaveformWidget::setTitle(const QString& title) {
    title_ = title;
    redraw();
}

void WaveformWidget::setChinese(bool on) {
    chinese_ = on;
    QFont f = font();
    f.setPointSize(on ? 9 : 8);
    setFont(f);
    // The builder takes the language option and the box texts are localized, so the model is
    // rebuilt, not just redrawn.
    if (format_ != nullptr) rebuild();
}

void WaveformWidget::setColors(const ColorScheme& colors) {
    colors_ = colors;
    redraw();
}

void WaveformWidget::loadColors(const core::CoreState& core) {
    const WaveColorStore store(core.AppPath);
    WaveColorStore::Source source{};
    colors_ = store.loadCurrent(&source);
    // Only a missing or damaged file is reported, and only once per run, since the flag in the
    // core state is set before the notice.
    const bool fallback =
        source == WaveColorStore::Source::NotWritten || source == WaveColorStore::Source::Damaged;
    if (fallback && !core.ColorNoticeGiven && notice_) {
        core.ColorNoticeGiven = true;
        const QString file = QString::fromStdString(store.fileName().string());
        notice_(chinese_ ? QStringLiteral("无法读写颜色方案文件 %1，使用默认颜色。").arg(file)
                         : QStringLiteral(
                               "The colour schemes file %1 cannot be used; the default colours are shown.")
                               .arg(file));
    }
    redraw();
}

const QStaticText& WaveformWidget::staticText(const QString& text, const QFont& font) {
    // The cache is keyed by point size under a single font family, so a family change drops
    // everything. Each size's table is emptied once it passes 4096 entries, which bounds memory
    // when many different numbers are drawn.
    if (font.family() != cachedFamily_) {
        textCache_.clear();
        cachedFamily_ = font.family();
    }
    QHash<QString, QStaticText>& cache = textCache_[font.pointSize()];
    if (cache.size() > 4096) cache.clear();
    auto it = cache.find(text);
    if (it == cache.end()) {
        QStaticText st(text);
        st.setTextFormat(Qt::PlainText);
        st.setPerformanceHint(QStaticText::AggressiveCaching);
        // Laid out once here for this font, so later drawStaticText calls reuse the layout.
        st.prepare(QTransform(), font);
        it = cache.insert(text, st);
    }
    return *it;
}

void WaveformWidget::bufferResized() {
    redraw();
}

QColor WaveformWidget::color(WaveColor role) const {
    const std::uint32_t c = colors_.color(role);
    // Scheme colours keep red in the low byte, then green, then blue: 0x00FF0000 gives red 0,
    // green 0, blue 255.
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

std::int64_t WaveformWidget::startOf(std::int32_t index) const {
    // Index 0 and any negative index start at time 0; any other starts where the previous duration
    // ended.
    return index <= 0 ? 0 : ends_[static_cast<std::size_t>(index - 1)];
}

void WaveformWidget::render() {
    QImage& image = buffer();
    // A null buffer, as before the first resize, draws nothing.
    if (image.isNull()) return;
    QPainter p(&image);
    p.setFont(font());
    // drawAxis fills the background, so it must come first; the other layers draw over it, with
    // the header on top.
    drawAxis(p);
    drawSegmentBoxes(p);
    drawWave(p);
    drawHeader(p);
}

void WaveformWidget::drawAxis(QPainter& p) {
    const int w = buffer().width();
    const int h = buffer().height();
    p.fillRect(0, 0, w, h, color(WaveColor::Background));
    QFont labelFont = font();
    labelFont.setPointSize(9);
    p.setFont(labelFont);
    const QFontMetrics fm(labelFont);
    QPen dotted(color(WaveColor::Grid), 1, Qt::DotLine);
    const QPen solid(color(WaveColor::Grid));
    // The time axis runs 20 px above the bottom, and the grid lines run from y 16 down to it.
    const int axisY = h - 20;
    // One line before the first visible one, for the ticks that lead into view.
    for (std::int64_t k = std::max<std::int64_t>(0, scale_.firstVisibleGrid() - 1);; ++k) {
        const std::int64_t x64 = scale_.gridX(k);
        if (x64 > w) break;
        const int x = static_cast<int>(x64);
        p.setPen(dotted);
        p.drawLine(x, 16, x, axisY);
        p.setPen(solid);
        // Nine minor ticks 5 px apart follow each grid line; the fifth starts at h-28 instead of
        // h-25, so it stands taller.
        for (int t = 1; t <= 9; ++t) {
            const int tx = x + 5 * t;
            p.drawLine(tx, t == 5 ? h - 28 : h - 25, tx, axisY);
        }
        const QStaticText& label = staticText(QString::fromStdString(scale_.gridLabel(k)), labelFont);
        const int lw = static_cast<int>(label.size().width());
        // A label 43 px or wider is drawn only on odd grid lines, so wide labels on neighbouring
        // lines do not overlap.
        if (lw >= 43 && k % 2 == 0) continue;
        p.setPen(color(WaveColor::TimeLabel));
        p.drawStaticText(x - lw / 2, h - 15, label);
    }
    p.setPen(solid);
    p.drawLine(0, axisY, w, axisY);
    // The widget font is restored for the layers drawn after this one.
    p.setFont(font());
}

void WaveformWidget::drawSegmentBoxes(QPainter& p) {
    const int w = buffer().width();
    const auto count = static_cast<std::int32_t>(model_.durations.size());
    QFont small = p.font();
    small.setPointSize(8);
    for (std::size_t i = 0; i < model_.segments.size(); ++i) {
        const WaveModelSegment& s = model_.segments[i];
        // The first segment that refers past the durations ends the loop, so it and every segment
        // after it are skipped.
        if (s.first >= count || s.last >= count) break;
        if (s.empty()) continue;
        const std::int64_t x1 = scale_.timeToX(startOf(s.first));
        const std::int64_t x2 = scale_.timeToX(ends_[static_cast<std::size_t>(s.last)]);
        if (x2 < 0 || x1 > w) continue;
        // Clamped to 2 px outside the buffer, so the sides of a box cut off by the view stay
        // off-screen while its coordinates fit in int at high zoom.
        const int left = static_cast<int>(std::max<std::int64_t>(x1, -2));
        const int right = static_cast<int>(std::min<std::int64_t>(x2, w + 2));
        const int boxW = right - left;
        if (s.kind == WaveModelSegment::Frame) {
            p.setPen(color(WaveColor::FrameBox));
            p.setBrush(Qt::NoBrush);
            p.drawRect(left, 14, boxW, 12);
            continue;
        }
        const bool field = s.kind == WaveModelSegment::Field;
        // Frame and field boxes share the top row (y 14, 12 px high); digit boxes sit just below
        // it (y 26, 10 px high).
        const int top = field ? 14 : 26;
        const int boxH = field ? 12 : 10;
        p.setPen(color(field ? WaveColor::FieldBox : WaveColor::DigitBox));
        p.drawRect(left, top, boxW, boxH);
        if (x2 - x1 < 6) continue; // no text fits
        if (!field) p.setFont(small);
        const QStaticText& text = staticText(boxTexts_[i], field ? p.font() : small);
        const int tw = static_cast<int>(text.size().width());
        // Text is drawn only when it is narrower than the box, and it is centred in the box.
        if (tw < static_cast<int>(x2 - x1)) {
            p.setPen(color(WaveColor::BoxText));
            const int centre = static_cast<int>((x1 + x2) / 2);
            p.drawStaticText(centre - tw / 2, (field ? 15 : 26) - 2, text);
        }
        // The small font set for digit boxes is undone so the next field box uses the widget font.
        if (!field) p.setFont(font());
    }
}

void WaveformWidget::drawWave(QPainter& p) {
    const int w = buffer().width();
    const int high = kTopMargin;
    const int low = lowRow();
    const QFontMetrics fm(p.font());
    const int labelRow = (high + low) / 2 - 8;
    const QPen level(color(WaveColor::Level));
    const QPen hoverPen(color(WaveColor::HoverLevel));
    // The screen x of time 0: the left margin less the scroll position.
    std::int64_t x = WaveScale::kLeftMargin - scale_.position();
    if (model_.durations.empty()) return;
    p.setPen(level);
    // The opening edge at time 0 is drawn only when the view is scrolled fully left.
    if (scale_.position() == 0) p.drawLine(static_cast<int>(x), low, static_cast<int>(x), high);
    // Durations that end left of the view are passed over without drawing.
    const std::int64_t firstTime = scale_.xToTime(-101);
    auto start = static_cast<std::size_t>(
        std::lower_bound(ends_.begin(), ends_.end(), std::max<std::int64_t>(0, firstTime)) - ends_.begin());
    // One more duration is drawn before the first that ends in view, so the edge leading into view
    // is in place.
    if (start > 0) --start;
    int previousRow = low;
    if (start > 0) {
        // Drawing resumes at the end of the duration before start and on its level, so the first
        // vertical edge joins the right row.
        x = scale_.timeToX(ends_[start - 1]);
        previousRow = model_.durations[start - 1] > 0 ? high : low;
    }
    bool lastWasMark = false;
    for (std::size_t i = start; i < model_.durations.size() && x <= w; ++i) {
        const std::int64_t d = model_.durations[i];
        const std::int64_t endX = scale_.timeToX(ends_[i]);
        // Positive durations are marks and run on the high row; all others run on the low row.
        const int row = d > 0 ? high : low;
        const bool hovered = static_cast<std::int32_t>(i) == hover_;
        if (endX >= -100) {
            // Clamped to 200 px beyond either side of the buffer, which keeps int coordinates
            // bounded at high zoom without moving any visible line.
            const int x1 = static_cast<int>(std::clamp<std::int64_t>(x, -200, w + 200));
            const int x2 = static_cast<int>(std::clamp<std::int64_t>(endX, -200, w + 200));
            if (row != previousRow) {
                p.setPen(level);
                p.drawLine(x1, previousRow, x1, row);
            }
            p.setPen(hovered ? hoverPen : level);
            p.drawLine(x1, row, x2, row);
            // The signed duration in whole us.
            // A label needs some room: narrower durations are passed over unless hovered.
            if (endX - x >= 10 || hovered) {
                const QStaticText& label =
                    staticText(QString::number(std::llround(static_cast<double>(d) / 10.0)), p.font());
                const int tw = static_cast<int>(label.size().width());
                const std::int64_t room = endX - x - tw;
                p.setPen(color(hovered ? WaveColor::HoverLabel : WaveColor::DurationLabel));
                // A label is centred when at least 5 px remain beside it; a hovered duration too
                // narrow for that is still labelled, 2 px to the right.
                if (room >= 5)
                    p.drawStaticText(static_cast<int>((x + endX) / 2 - tw / 2), labelRow - fm.ascent(),
                                     label);
                else if (hovered)
                    p.drawStaticText(static_cast<int>((x + endX) / 2 - tw / 2 + 2), labelRow - fm.ascent(),
                                     label);
            }
        }
        previousRow = row;
        lastWasMark = d > 0;
        x = endX;
    }
    // A waveform ending on a mark gets its falling edge back down to the low row.
    if (lastWasMark && x <= w) {
        p.setPen(level);
        p.drawLine(static_cast<int>(x), high, static_cast<int>(x), low);
    }
}

void WaveformWidget::drawHeader(QPainter& p) {
    QFont f = font();
    f.setPointSize(9);
    p.setFont(f);
    const QFontMetrics fm(f);
    const int y = 2 + fm.ascent();
    if (!title_.trimmed().isEmpty()) {
        p.setPen(color(WaveColor::Title));
        p.drawText(2, y, title_);
    }
    struct Item {
        const char* english;
        const char* chinese;
        int xEnglish, xChinese, xValueChinese, gap;
        std::string value;
        WaveColor role;
    };
    // Pixel columns for the English label, the Chinese label and the Chinese value; gap is the
    // space between a label and its value. AB has no value, so only its label is drawn.
    const Item items[] = {
        {"PROTOCOL:", "格式:", 96, 96, 128, 4, model_.protocolText(), WaveColor::ProtocolText},
        {"CODE VALUE:", "码值:", 296, 296, 328, 2, model_.codeValueText(), WaveColor::CodeText},
        {"CARRIER:", "载波:", 586, 586, 618, 2, model_.carrierText(), WaveColor::CountText},
        {"LEV. QTY.:", "电平数:", 684, 676, 718, 2, model_.levelCountText(), WaveColor::CountText},
        {"AB:", "AB:", 766, 766, 0, 0, std::string(), WaveColor::CountText},
    };
    // The stated columns, moved right where a wider font would make texts overlap.
    int right = title_.trimmed().isEmpty() ? 0 : 2 + fm.horizontalAdvance(title_) + 12;
    for (const Item& item : items) {
        const QString label = QString::fromUtf8(chinese_ ? item.chinese : item.english);
        p.setPen(color(WaveColor::Title));
        const int lx = std::max(chinese_ ? item.xChinese : item.xEnglish, right);
        p.drawText(lx, y, label);
        // right tracks the end of the last text drawn plus 12 px, so the next item never starts on
        // top of it.
        right = lx + fm.horizontalAdvance(label) + 12;
        if (item.value.empty()) continue;
        // shift is how far the label was pushed right of its column. The Chinese value column
        // moves by the same amount, but never starts before the label's end plus gap. For example,
        // a 30 px label at 96 with gap 4 gives max(128, 130) = 130.
        const int shift = lx - (chinese_ ? item.xChinese : item.xEnglish);
        const int vx =
            std::max(chinese_ ? item.xValueChinese + shift : lx + fm.horizontalAdvance(label) + item.gap,
                     lx + fm.horizontalAdvance(label) + item.gap);
        p.setPen(color(item.role));
        const QString value = toQString(item.value);
        p.drawText(vx, y, value);
        right = vx + fm.horizontalAdvance(value) + 12;
    }
    p.setFont(font());
}

void WaveformWidget::mousePressEvent(QMouseEvent* event) {
    IrPaintBox::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    // Every button records the press point, but only the left button starts a drag, taking the
    // current scroll position as its origin.
    downPoint_ = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        dragging_ = true;
        dragOrigin_ = scale_.position();
    }
    pressed_ = true;
    redraw();
}

void WaveformWidget::mouseMoveEvent(QMouseEvent* event) {
    IrPaintBox::mouseMoveEvent(event);
    const QPoint pt = event->position().toPoint();
    lastX_ = pt.x();
    if ((event->buttons() & Qt::LeftButton) && dragging_) {
        setCursor(Qt::OpenHandCursor);
        // Moving the pointer left scrolls right, never below 0: with origin 100, a drag from x 300
        // to x 250 gives 100 + 50 = 150.
        const std::int32_t target = std::max(0, dragOrigin_ + (downPoint_.x() - pt.x()));
        // When a bar is attached, the change goes through it so that every view sharing the bar
        // moves; its valueChanged then sets this view's position.
        if (scrollBar_)
            scrollBar_->setValue(target);
        else
            setPosition(target);
    } else {
        unsetCursor();
    }
    const std::int32_t hover =
        pt.y() >= kTopMargin && pt.y() <= lowRow() ? durationIndexAt(ends_, scale_.xToTime(pt.x())) : -1;
    if (hover != hover_) {
        hover_ = hover;
        redraw();
    }
}

void WaveformWidget::mouseReleaseEvent(QMouseEvent* event) {
    IrPaintBox::mouseReleaseEvent(event);
    unsetCursor();
    dragging_ = false;
    pressed_ = false;
    redraw();
}

void WaveformWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint pt = event->position().toPoint();
    // Only the band from y 16 to 25, the row of frame and field boxes, answers a double click.
    if (format_ != nullptr && pt.y() >= 16 && pt.y() <= 25) {
        const std::int32_t index = durationIndexAt(ends_, scale_.xToTime(pt.x()));
        const WaveEditTarget target = findWaveEditTarget(model_, format_->root(), index);
        if (target.kind == WaveEditTarget::Kind::Value && prompt_) {
            const QString caption =
                chinese_ ? QStringLiteral("请输入16进制数据") : QStringLiteral("Input code value please");
            const std::optional<QString> text =
                prompt_(caption, toQString(target.prompt), toQString(target.valueText));
            if (text) {
                // Text that parseHexValue rejects leaves the field unchanged and shows an error
                // notice instead of rebuilding.
                if (const std::optional<std::int64_t> v = parseHexValue(text->toStdString())) {
                    target.field->fieldData().value = *v;
                    rebuild();
                    // Emitted after rebuild, so listeners see the model built from the new value.
                    emit paramsChanged();
                } else if (notice_) {
                    notice_(chinese_ ? QStringLiteral("输入数据错误！") : QStringLiteral("Data error！"));
                }
            }
        } else if (target.kind == WaveEditTarget::Kind::Alternative) {
            // Only the alternative shown changes, so no paramsChanged is emitted here.
            alternative_ = nextAlternative(alternative_, *target.field);
            rebuild();
        }
    }
    IrPaintBox::mouseDoubleClickEvent(event);
}

void WaveformWidget::zoomStep(int delta) {
    const std::int32_t level = scale_.level() + delta;
    // A level outside 0 to kMaxLevel beeps and leaves the zoom as it is.
    if (level < 0 || level > WaveScale::kMaxLevel) {
        QApplication::beep();
        return;
    }
    // The new position is worked out on a copy by zoomAt, from the last pointer x and the
    // waveform's total length. With a bar attached, scale_ changes only when the bar calls
    // setPosition and setZoom back on every view, this one included.
    WaveScale next = scale_;
    next.zoomAt(level, lastX_, model_.totalLength);
    if (scrollBar_) {
        scrollBar_->setZoomAndPosition(level, next.position());
    } else {
        scale_ = next;
    }
    redraw();
}

void WaveformWidget::scrollBy(std::int32_t pixels) {
    // The target never goes below 0.
    const std::int32_t target = std::max(0, scale_.position() + pixels);
    if (scrollBar_)
        scrollBar_->setValue(target);
    else
        setPosition(target);
}

void WaveformWidget::wheelEvent(QWheelEvent* event) {
    lastX_ = static_cast<std::int32_t>(event->position().x());
    const int dy = event->angleDelta().y();
    // A downward wheel turn raises the level by one and an upward turn lowers it; a zero vertical
    // delta changes nothing but is still accepted.
    if (dy < 0)
        zoomStep(1);
    else if (dy > 0)
        zoomStep(-1);
    event->accept();
}

void WaveformWidget::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Down:
        zoomStep(1);
        break;
    case Qt::Key_Up:
        zoomStep(-1);
        break;
    case Qt::Key_Left:
        scrollBy(-10);
        break;
    case Qt::Key_Right:
        scrollBy(10);
        break;
    case Qt::Key_PageUp:
        // Paging moves by the view width less 8 px.
        scrollBy(-(width() - 8));
        break;
    case Qt::Key_PageDown:
        scrollBy(width() - 8);
        break;
    case Qt::Key_Home:
        if (scrollBar_)
            scrollBar_->setValue(0);
        else
            setPosition(0);
        break;
    case Qt::Key_Delete:
        // A view built from a format keeps its waveform.
        QApplication::beep();
        break;
    default:
        // Keys not handled here go to the base class, which decides whether to accept them.
        IrPaintBox::keyPressEvent(event);
        return;
    }
    event->accept();
}

} // namespace ir::library::forms
