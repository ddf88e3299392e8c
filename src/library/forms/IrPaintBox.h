#pragma once
// A control that draws into an off-screen image of its own size and copies it to the screen in
// one step, so a redraw never shows half a picture.
#include <QColor>
#include <QImage>
#include <QWidget>

namespace ir::library::forms {

class IrPaintBox : public QWidget {
    Q_OBJECT
  public:
    explicit IrPaintBox(QWidget* parent = nullptr);

    // All drawing goes into the buffer; flip() shows it.
    QImage& buffer() { return buffer_; }
    const QImage& buffer() const { return buffer_; }
    void flip();

    void setAutoFlip(bool on) { autoFlip_ = on; }
    void setInitColor(const QColor& c) { initColor_ = c; }

  signals:
    void resized();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Called after the buffer follows a new size; the buffer is filled with the initial colour.
    virtual void bufferResized() {}

  private:
    QImage buffer_;
    QColor initColor_ = Qt::black;
    bool autoFlip_ = false;
    bool flipped_ = false;
};

} // namespace ir::library::forms
