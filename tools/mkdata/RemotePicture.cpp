/*
 * Paints the remote picture with QPainter from a design and its precomputed layout, then
 * optionally encodes it as JPEG at quality 90. The background is filled first, then drawBody
 * paints the outline, IR window, name and page list, and then each button is painted in layout
 * order. All geometry comes from the layout; this file chooses only colours, fonts and outlines.
 * Colours come from colorsOf, and every label is shrunk to fit through fittingFont.
 */
#include "RemotePicture.h"

#include "DrawingApp.h"
#include "ImageBytes.h"
#include "core/ModelRecord.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QString>

namespace ir::mkdata {

namespace {

constexpr int kJpegQuality = 90;

struct KeyColors {
    QColor top;
    QColor bottom;
    QColor text;
};

// An explicit colour name wins. Failing that, shift keys are orange, then macro keys blue, then
// special keys teal, checked in that order.
KeyColors colorsOf(const KeyDesign& key) {
    const QColor white(255, 255, 255);
    const QColor dark(29, 34, 40);
    std::string name = key.color;
    if (name.empty() && key.role == ButtonRole::Shift) name = "orange";
    if (name.empty() && key.kind == core::kKeyKindMacro) name = "blue";
    if (name.empty() && key.kind == core::kKeyKindSpecial) name = "teal";
    if (name == "red") return {QColor(236, 96, 84), QColor(196, 52, 43), white};
    if (name == "green") return {QColor(88, 184, 100), QColor(52, 140, 66), white};
    if (name == "yellow") return {QColor(244, 214, 102), QColor(214, 176, 48), dark};
    if (name == "blue") return {QColor(96, 140, 230), QColor(52, 96, 196), white};
    if (name == "orange") return {QColor(246, 170, 80), QColor(222, 128, 34), white};
    if (name == "teal") return {QColor(72, 182, 168), QColor(34, 138, 124), white};
    if (name == "grey") return {QColor(160, 168, 176), QColor(118, 126, 136), white};
    // Keys with no colour, and any name not listed above, get a pale face with dark text.
    return {QColor(246, 247, 249), QColor(206, 210, 216), dark};
}

QFont labelFont(int pixelSize) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStretch(QFont::Condensed);
    font.setBold(true);
    font.setPixelSize(pixelSize);
    return font;
}

// The largest size from 10 down to 6 pixels at which the text fits the width.
QFont fittingFont(const QString& text, int width) {
    // Tries 10, 9, 8 and 7; the 6-pixel font is returned without a check, so a very long label can
    // still overflow.
    for (int size = 10; size > 6; --size) {
        const QFont font = labelFont(size);
        if (QFontMetrics(font).horizontalAdvance(text) <= width) return font;
    }
    return labelFont(6);
}

QRect toQRect(const PixelRect& r) {
    return {r.left, r.top, r.width(), r.height()};
}

QPainterPath buttonPath(const ButtonLayout& button) {
    QPainterPath path;
    const QRectF box(toQRect(button.box));
    switch (button.key->shape) {
    case ButtonShape::Round:
        // The half-pixel inset keeps the antialiased 1-pixel stroke on pixel centres inside the
        // box.
        path.addEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
        break;
    case ButtonShape::Pill:
        // A radius of half the height gives fully round ends.
        path.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), box.height() / 2, box.height() / 2);
        break;
    case ButtonShape::Rect:
        path.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        break;
    default: {
        QPolygonF polygon;
        for (const HotSpotPoint& p : button.points)
            polygon << QPointF(p.x + 0.5, p.y + 0.5);
        path.addPolygon(polygon);
        path.closeSubpath();
        break;
    }
    }
    return path;
}

void drawBody(QPainter& painter, const ModelDesign& design, const RemoteLayout& layout) {
    // bodyRgb is packed as 0xRRGGBB; for example, 0x336699 becomes (51, 102, 153).
    const QColor body(static_cast<int>(design.bodyRgb >> 16), static_cast<int>((design.bodyRgb >> 8) & 0xFF),
                      static_cast<int>(design.bodyRgb & 0xFF));
    const QRectF outline(toQRect(layout.body));
    // A horizontal shade, lighter on the left and darker on the right.
    QLinearGradient shade(outline.topLeft(), outline.topRight());
    shade.setColorAt(0, body.lighter(125));
    shade.setColorAt(0.5, body);
    shade.setColorAt(1, body.darker(130));
    painter.setPen(QPen(body.darker(170), 1.5));
    painter.setBrush(shade);
    painter.drawRoundedRect(outline.adjusted(0.5, 0.5, -0.5, -0.5), 24, 24);

    const QRectF window(toQRect(layout.irWindow));
    QLinearGradient glass(window.topLeft(), window.bottomLeft());
    glass.setColorAt(0, QColor(110, 30, 40));
    glass.setColorAt(1, QColor(40, 8, 14));
    painter.setPen(QPen(QColor(20, 20, 20), 1));
    painter.setBrush(glass);
    painter.drawRoundedRect(window, 5, 5);

    painter.setPen(QColor(236, 238, 241));
    painter.setFont(labelFont(12));
    painter.drawText(toQRect(layout.nameArea), Qt::AlignCenter, QString::fromStdString(design.name));

    QString pages;
    for (const std::string& page : design.pages)
        pages += (pages.isEmpty() ? QString() : QStringLiteral("  \u00B7  ")) + QString::fromStdString(page);
    painter.setPen(QColor(200, 204, 210));
    painter.setFont(fittingFont(pages, layout.footArea.width()));
    painter.drawText(toQRect(layout.footArea), Qt::AlignCenter, pages);
}

void drawButton(QPainter& painter, const ButtonLayout& button) {
    const KeyDesign& key = *button.key;
    const QString label = QString::fromStdString(key.label);
    const QRect box = toQRect(button.box);
    // Mark keys are printed as plain text, with no face and no outline.
    if (key.role == ButtonRole::Mark) {
        painter.setPen(QColor(200, 204, 210));
        painter.setFont(fittingFont(label, box.width()));
        painter.drawText(box, Qt::AlignCenter, label);
        return;
    }
    const KeyColors colors = colorsOf(key);
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, colors.top);
    fill.setColorAt(1, colors.bottom);
    // Learnable keys wear an amber ring, as the printed remote marks them.
    const bool learnRing = key.learnable && key.kind == core::kKeyKindOrdinary;
    painter.setPen(learnRing ? QPen(QColor(245, 166, 35), 2) : QPen(colors.bottom.darker(160), 1));
    painter.setBrush(fill);
    painter.drawPath(buttonPath(button));

    painter.setPen(colors.text);
    // Fitting the label to 4 pixels less than the box keeps it clear of the outline.
    painter.setFont(fittingFont(label, box.width() - 4));
    painter.drawText(box, Qt::AlignCenter, label);

    if (!button.shiftLabel.empty()) {
        const QString shifted = QString::fromStdString(button.shiftLabel);
        // A strip 10 pixels tall ending 1 pixel above the button and 2 pixels wider on each side;
        // it sits in the split models' 13-pixel top pad.
        const QRect above(box.left() - 2, box.top() - 11, box.width() + 4, 10);
        painter.setPen(QColor(246, 170, 80));
        QFont font = fittingFont(shifted, above.width());
        // The shift label is capped at 8 pixels even when a larger size would fit.
        if (font.pixelSize() > 8) font.setPixelSize(8);
        painter.setFont(font);
        painter.drawText(above, Qt::AlignCenter, shifted);
    }
}

} // namespace

QImage RenderRemotePicture(const ModelDesign& design, const RemoteLayout& layout) {
    EnsureDrawingApp();
    // The image has no alpha channel; the grey fill shows around the rounded body.
    QImage image(layout.width, layout.height, QImage::Format_RGB32);
    image.fill(QColor(230, 232, 235));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    drawBody(painter, design, layout);
    for (const ButtonLayout& button : layout.buttons)
        drawButton(painter, button);
    // The painter is ended so the painting is finished before the image is returned.
    painter.end();
    return image;
}

std::vector<std::uint8_t> DrawRemotePicture(const ModelDesign& design, const RemoteLayout& layout) {
    return EncodeImage(RenderRemotePicture(design, layout), "JPG", kJpegQuality);
}

} // namespace ir::mkdata
