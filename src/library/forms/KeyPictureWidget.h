#pragma once
// The picture of the search keys: background, one button per key with its name, the active key
// framed, marked keys ticked, and a wave drawn over a pressed key that carries a code. What it
// shows lives in a KeyPictureModel held by the search; the widget paints it and runs the wave's
// 200 ms timer.

#include "library/models/KeyPictureModel.h"
#include "library/models/PictureFile.h"

#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <filesystem>

namespace ir::library::forms {

class KeyPictureWidget : public QWidget {
    Q_OBJECT
  public:
    KeyPictureWidget(KeyPictureModel& model, QWidget* parent = nullptr);

    KeyPictureModel& model() { return model_; }
    // The background (the widget takes its size) and the button picture, from the program's
    // files within their byte limits; a file that is missing, too large or not a picture leaves
    // the plain look.
    void loadPictures(const std::filesystem::path& background, const std::filesystem::path& button);
    bool hasBackground() const { return !background_.isNull(); }
    int backgroundWidth() const { return background_.isNull() ? 266 : background_.width(); }
    bool hasButtonPicture() const { return !button_.isNull(); }
    // The model's size and keys changed: fit to them and draw again.
    void modelChanged();
    // Starts the wave over the active key when the model allows it.
    void restartFlash();
    bool flashActive() const { return timer_.isActive(); }

    QSize sizeHint() const override;

  signals:
    void keyPressed(int index);
    void pictureDoubleClicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    void tick();
    static QPixmap decode(const PictureFile& file);

    KeyPictureModel& model_;
    QPixmap background_;
    QPixmap button_;
    QTimer timer_;
    std::int32_t frame_ = -1; // wave frame on show; -1 = plain
};

} // namespace ir::library::forms
