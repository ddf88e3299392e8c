/*
 * Draws the program's two fixed pictures, the splash and the about picture, with Qt and returns
 * them as JPEG bytes. Each public function calls EnsureDrawingApp first, then builds a canvas of
 * the header's size filled with a diagonal blue gradient. It then draws a remote and its infrared
 * waves, and writes the title lines on top. Last it ends its painter and encodes the image at
 * quality 90. drawRemote saves and restores the painter, but drawWaves leaves its red pen and
 * empty brush set, so callers set their own pen afterwards.
 */
#include "ProgramPictures.h"

#include "DrawingApp.h"
#include "ImageBytes.h"

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace ir::mkdata {

namespace {

// The same JPEG quality is passed to EncodeImage for both pictures.
constexpr int kJpegQuality = 90;

// Uses a pixel size rather than a point size, so text keeps the same size in the picture on any
// screen resolution.
QFont titleFont(int pixelSize, bool bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(bold);
    font.setPixelSize(pixelSize);
    return font;
}

// An upright remote: body, infrared window, power key, a navigation ring and a keypad.
// height is the body's height; the width follows from it.
void drawRemote(QPainter& painter, QPointF topCentre, double height) {
    // Every part is measured in units of a tenth of the body width. For example, height 228 gives
    // w ≈ 73 and unit ≈ 7.3.
    const double w = height * 0.32;
    const double unit = w / 10.0;
    painter.save();
    // Moves the origin to the body's top left corner; the save/restore pair keeps this shift
    // inside the call.
    painter.translate(topCentre.x() - w / 2, topCentre.y());
    QLinearGradient body(0, 0, w, 0);
    body.setColorAt(0, QColor(74, 80, 90));
    body.setColorAt(0.5, QColor(46, 50, 58));
    body.setColorAt(1, QColor(28, 31, 36));
    painter.setPen(QPen(QColor(12, 14, 16), 1.5));
    painter.setBrush(body);
    painter.drawRoundedRect(QRectF(0, 0, w, height), 3 * unit, 3 * unit);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(110, 24, 34));
    // The infrared window is centred, since 3.5 + 3 + 3.5 units make up the full width of 10.
    painter.drawRoundedRect(QRectF(3.5 * unit, 0.8 * unit, 3 * unit, 1.2 * unit), unit * 0.5, unit * 0.5);
    painter.setBrush(QColor(214, 62, 52));
    painter.drawEllipse(QRectF(1.3 * unit, 3 * unit, 2 * unit, 2 * unit));

    // Navigation ring with its centre key.
    const QPointF nav(w / 2, 10 * unit);
    painter.setBrush(QColor(150, 156, 166));
    painter.drawEllipse(nav, 3.4 * unit, 3.4 * unit);
    painter.setBrush(QColor(60, 64, 72));
    painter.drawEllipse(nav, 1.5 * unit, 1.5 * unit);

    painter.setBrush(QColor(212, 216, 222));
    const double keyTop = 15.5 * unit;
    // Fits as many keypad rows of 2.6 units pitch as there is room for, down to 2 units above the
    // bottom. Because height is always 31.25 units, this is (31.25 − 15.5 − 2) / 2.6 ≈ 5.29, so
    // there are 5 rows for any height.
    const int rows = static_cast<int>((height - keyTop - 2 * unit) / (2.6 * unit));
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < 3; ++col)
            painter.drawRoundedRect(
                QRectF(1.4 * unit + col * 2.7 * unit, keyTop + row * 2.6 * unit, 1.9 * unit, 1.6 * unit),
                0.5 * unit, 0.5 * unit);
    painter.restore();
}

// Infrared waves leaving a remote's top, opening upward to the right.
void drawWaves(QPainter& painter, QPointF from, double step, int count) {
    painter.setPen(QPen(QColor(220, 46, 46), step / 4));
    painter.setBrush(Qt::NoBrush);
    for (int i = 1; i <= count; ++i) {
        const double r = step * i;
        // Qt arc angles are sixteenths of a degree, counted counter-clockwise from three o'clock,
        // so each arc spans 20° to 80°. The radii are step, 2·step, up to count·step.
        painter.drawArc(QRectF(from.x() - r, from.y() - r, 2 * r, 2 * r), 20 * 16, 60 * 16);
    }
}

QImage canvas(int width, int height) {
    // RGB32 has no alpha channel, so the gradient sets every pixel. The local painter ends when
    // the function returns, before the image is used.
    QImage image(width, height, QImage::Format_RGB32);
    QLinearGradient backdrop(0, 0, width, height);
    backdrop.setColorAt(0, QColor(24, 62, 112));
    backdrop.setColorAt(1, QColor(10, 26, 52));
    QPainter painter(&image);
    painter.fillRect(image.rect(), backdrop);
    return image;
}

} // namespace

std::vector<std::uint8_t> DrawSplashPicture() {
    EnsureDrawingApp();
    QImage image = canvas(kSplashPictureWidth, kSplashPictureHeight);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // The remote stands tilted on the left, sending toward the title.
    painter.save();
    // The remote and its waves are drawn around (120, 172). Positive Qt rotation turns clockwise
    // on screen, so both lean 18° to the right together.
    painter.translate(120, 172);
    painter.rotate(18);
    drawRemote(painter, QPointF(0, -112), 228);
    drawWaves(painter, QPointF(0, -116), 14, 4);
    painter.restore();

    painter.setPen(QColor(255, 255, 255));
    painter.setFont(titleFont(40, true));
    // Word wrap lets a long title break into a second line inside the 400×110 box.
    painter.drawText(QRectF(230, 70, 400, 110), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                     QString::fromLatin1(kProgramTitle));
    painter.setPen(QColor(176, 200, 232));
    painter.setFont(titleFont(16, false));
    painter.drawText(QRectF(232, 185, 400, 26), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Program and read learning IR remote controls"));
    painter.setPen(QPen(QColor(220, 46, 46), 3));
    // The red rule sits at y 180, between the bottom of the title box (180) and the top of the
    // subtitle box (185).
    painter.drawLine(QPointF(232, 180), QPointF(600, 180));
    painter.setPen(QColor(150, 170, 200));
    painter.setFont(titleFont(13, false));
    painter.drawText(QRectF(232, 250, 400, 24), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Loading data files..."));
    // Ends the painter so all drawing is in the image before it is encoded.
    painter.end();
    return EncodeImage(image, "JPG", kJpegQuality);
}

std::vector<std::uint8_t> DrawAboutPicture() {
    EnsureDrawingApp();
    QImage image = canvas(kAboutPictureWidth, kAboutPictureHeight);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // A height of 116 gives a body about 37 px wide, from x ≈ 37 to 75, which stays left of the
    // title box at 110.
    drawRemote(painter, QPointF(56, 34), 116);
    drawWaves(painter, QPointF(56, 32), 8, 3);
    painter.setPen(QColor(255, 255, 255));
    painter.setFont(titleFont(26, true));
    painter.drawText(QRectF(110, 30, 360, 40), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromLatin1(kProgramTitle));
    painter.setPen(QColor(176, 200, 232));
    painter.setFont(titleFont(13, false));
    painter.drawText(QRectF(112, 72, 360, 22), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Program and read learning IR remote controls"));

    // A light lower band keeps the about box's version, date and address labels readable.
    painter.fillRect(QRectF(0, 160, kAboutPictureWidth, kAboutPictureHeight - 160), QColor(240, 243, 247));
    // The red stripe covers rows 158 to 160, so it overlaps the first row of the light band.
    painter.fillRect(QRectF(0, 158, kAboutPictureWidth, 3), QColor(220, 46, 46));
    painter.end();
    return EncodeImage(image, "JPG", kJpegQuality);
}

} // namespace ir::mkdata
