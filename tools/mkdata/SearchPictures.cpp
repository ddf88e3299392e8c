/*
 * Draws the fixed pictures used by the code searches: the 20-key background and the key button as
 * PNG, and the learning picture as JPEG at quality 90 in a serial and an HID variant. Each public
 * function calls EnsureDrawingApp first, paints into an image sized by the header's constants,
 * ends the painter and hands the image to EncodeImage. drawHandRemote and drawWaves serve only the
 * learning picture, which draws the remote, its waves, the programmer box, its cable and a
 * caption, in that order.
 */
#include "SearchPictures.h"

#include "DrawingApp.h"
#include "ImageBytes.h"

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace ir::mkdata {

namespace {

constexpr int kJpegQuality = 90;

QFont captionFont(int pixelSize) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(pixelSize);
    return font;
}

// The remote of the learning pictures: a slim body seen from above, tilted toward the device.
void drawHandRemote(QPainter& painter, QPointF centre) {
    // save and restore keep the translation and rotation from affecting later drawing.
    painter.save();
    painter.translate(centre);
    // Qt turns clockwise for positive angles, so -75 tilts the upright body 75 degrees
    // anticlockwise, nearly flat.
    painter.rotate(-75);
    QLinearGradient body(-14, 0, 14, 0);
    body.setColorAt(0, QColor(70, 76, 84));
    body.setColorAt(1, QColor(30, 34, 40));
    painter.setPen(QPen(QColor(15, 17, 20), 1));
    painter.setBrush(body);
    // The body is 30 x 104, centred on the origin; the window, the red button and the 5 x 3 key
    // grid follow toward its top end.
    painter.drawRoundedRect(QRectF(-15, -52, 30, 104), 10, 10);
    painter.setBrush(QColor(120, 30, 38));
    painter.drawRoundedRect(QRectF(-7, -50, 14, 5), 2, 2);
    painter.setBrush(QColor(214, 62, 52));
    painter.drawEllipse(QRectF(-10, -40, 8, 8));
    painter.setBrush(QColor(210, 214, 220));
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col)
            painter.drawRoundedRect(QRectF(-11 + col * 8, -26 + row * 13, 6, 8), 2, 2);
    painter.restore();
}

void drawWaves(QPainter& painter, QPointF from) {
    painter.setPen(QPen(QColor(220, 40, 40), 2));
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        // The arcs have radii 10, 19 and 28.
        const double r = 10 + 9 * i;
        const QRectF arc(from.x() - r, from.y() - r, 2 * r, 2 * r);
        // The arcs open toward the device on the right.
        painter.drawArc(arc, -40 * 16, 80 * 16);
    }
}

} // namespace

std::vector<std::uint8_t> DrawSearchBackground() {
    EnsureDrawingApp();
    QImage image(kSearchBackgroundWidth, kSearchBackgroundHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient panel(0, 0, 0, kSearchBackgroundHeight);
    panel.setColorAt(0, QColor(40, 52, 66));
    panel.setColorAt(1, QColor(20, 27, 35));
    painter.fillRect(image.rect(), panel);
    painter.setPen(QPen(QColor(70, 86, 104), 1));
    painter.setBrush(Qt::NoBrush);
    // Offsets of 2.5 put the 1-pixel border on pixel centres.
    painter.drawRoundedRect(QRectF(2.5, 2.5, kSearchBackgroundWidth - 5, kSearchBackgroundHeight - 5), 8, 8);
    // A faint well under each of the 20 key places (four columns, five rows of 38 pixels).
    const int column = (kSearchBackgroundWidth - 10) / 4;
    painter.setPen(Qt::NoPen);
    // The wells are white at alpha 14 over the dark panel.
    painter.setBrush(QColor(255, 255, 255, 14));
    for (int i = 0; i < 20; ++i) {
        // The centres lie at x = 37, 101, 165, 229 and y = 37, 75, ..., 189; the last well reaches
        // 260 and 207, inside 266 x 227.
        const int x = column * (i % 4) + column / 2 + 5;
        const int y = 38 * (i / 4) + 37;
        painter.drawRoundedRect(QRectF(x - 31, y - 18, 62, 36), 9, 9);
    }
    painter.end();
    return EncodeImage(image, "PNG");
}

std::vector<std::uint8_t> DrawSearchButton() {
    EnsureDrawingApp();
    QImage image(kSearchButtonWidth, kSearchButtonHeight, QImage::Format_ARGB32);
    // The transparent fill leaves the corners outside the rounded face transparent in the PNG.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(1.5, 1.5, kSearchButtonWidth - 3, kSearchButtonHeight - 3);
    QLinearGradient face(box.topLeft(), box.bottomLeft());
    face.setColorAt(0, QColor(74, 92, 114));
    face.setColorAt(0.5, QColor(50, 64, 80));
    face.setColorAt(1, QColor(34, 44, 56));
    painter.setPen(QPen(QColor(12, 18, 24), 1));
    painter.setBrush(face);
    painter.drawRoundedRect(box, 8, 8);
    painter.setPen(QPen(QColor(255, 255, 255, 50), 1));
    // A faint highlight 3.5 pixels below the top, inset 9 pixels at each end.
    painter.drawLine(QPointF(9, 3.5), QPointF(kSearchButtonWidth - 9, 3.5));
    painter.end();
    return EncodeImage(image, "PNG");
}

std::vector<std::uint8_t> DrawLearningPicture(bool serialFamily) {
    EnsureDrawingApp();
    QImage image(kLearningPictureWidth, kLearningPictureHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient backdrop(0, 0, 0, kLearningPictureHeight);
    backdrop.setColorAt(0, QColor(246, 248, 250));
    backdrop.setColorAt(1, QColor(218, 223, 229));
    painter.fillRect(image.rect(), backdrop);

    // The remote sits on the left and the waves open right, toward the box that starts at x = 150.
    drawHandRemote(painter, QPointF(62, 76));
    drawWaves(painter, QPointF(110, 70));

    // The programmer: a box with its infrared window facing the remote and its cable.
    const QRectF device = serialFamily ? QRectF(150, 40, 72, 60) : QRectF(150, 50, 60, 40);
    QLinearGradient shell(device.topLeft(), device.bottomLeft());
    shell.setColorAt(0, serialFamily ? QColor(90, 120, 160) : QColor(240, 240, 242));
    shell.setColorAt(1, serialFamily ? QColor(50, 74, 110) : QColor(180, 184, 190));
    painter.setPen(QPen(QColor(40, 44, 50), 1));
    painter.setBrush(shell);
    painter.drawRoundedRect(device, 7, 7);
    // The window sits 10 pixels inside the box's left edge, facing the waves.
    QRadialGradient eye(device.left() + 10, device.center().y(), 8);
    eye.setColorAt(0, QColor(160, 40, 50));
    eye.setColorAt(1, QColor(40, 8, 12));
    painter.setBrush(eye);
    painter.drawEllipse(QPointF(device.left() + 10, device.center().y()), 6, 6);
    painter.setPen(QPen(QColor(60, 64, 70), 3));
    painter.setBrush(Qt::NoBrush);
    QPainterPath cable;
    cable.moveTo(device.right(), device.center().y());
    // The cable leaves the right edge at mid-height and curves down to the image's right border,
    // 14 pixels above the bottom.
    cable.cubicTo(device.right() + 14, device.center().y(), device.right() + 6, kLearningPictureHeight - 20,
                  kLearningPictureWidth, kLearningPictureHeight - 14);
    painter.drawPath(cable);

    painter.setPen(QColor(40, 48, 58));
    painter.setFont(captionFont(11));
    // The caption fills a band from 26 to 6 pixels above the bottom.
    painter.drawText(QRectF(0, kLearningPictureHeight - 26, kLearningPictureWidth, 20), Qt::AlignCenter,
                     serialFamily ? QStringLiteral("Learning: serial programmer")
                                  : QStringLiteral("Learning: USB programmer"));
    painter.end();
    return EncodeImage(image, "JPG", kJpegQuality);
}

} // namespace ir::mkdata
