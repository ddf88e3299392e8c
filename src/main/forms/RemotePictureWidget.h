#pragma once
// The picture of the loaded remote control with its key regions (Image1 of the main window). It
// draws and forwards the mouse; what a region is and what a click does is RemotePictureModel's.

#include "main/models/RemotePictureModel.h"

#include <QByteArray>
#include <QImage>
#include <QWidget>
#include <span>
#include <utility>
#include <vector>

namespace ir::main::forms {

class RemotePictureWidget : public QWidget {
    Q_OBJECT
  public:
    explicit RemotePictureWidget(QWidget* parent = nullptr);

    // The model's JPEG bytes and its regions; false when the bytes are no picture (the regions
    // are still taken, as keys stay selectable from the grids).
    bool loadPicture(std::span<const std::uint8_t> jpeg, std::vector<core::HotSpotRegion> regions);

    RemotePictureModel& model() { return model_; }
    const RemotePictureModel& model() const { return model_; }

    void setShiftState(bool shift);
    void selectKey(std::int32_t kind, std::int32_t keyIdx);
    // Ticks change without a redraw (a grid sets many at once); call redraw() after.
    void setKeyTick(std::int32_t keyIdx, std::int32_t kind, bool shiftLayer, bool ticked) {
        model_.setKeyTick(keyIdx, kind, shiftLayer, ticked);
    }
    void clearTicks(std::int32_t kind) { model_.clearTicks(kind); }
    void redraw() { update(); }

    QSize sizeHint() const override;

  signals:
    // The left button went up over the picture; the selected region is model().selectedSpot().
    void clicked();
    void doubleClicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void trackHot(const QPoint& pos);
    QImage picture_;
    // The last pictures decoded, by their file bytes: switching back to a model shows its
    // picture without decoding the JPEG again.
    std::vector<std::pair<QByteArray, QImage>> decoded_;
    RemotePictureModel model_;
};

} // namespace ir::main::forms
