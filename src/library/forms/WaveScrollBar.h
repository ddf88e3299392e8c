#pragma once
// The scroll bar under waveform views: scrolls every attached view and carries their zoom level;
// its range always covers 8 s of waveform.
#include <QPointer>
#include <QScrollBar>
#include <vector>

namespace ir::library::forms {

class WaveformWidget;

class WaveScrollBar : public QScrollBar {
    Q_OBJECT
  public:
    explicit WaveScrollBar(QWidget* parent = nullptr);

    void attach(WaveformWidget* view);
    std::int32_t zoomLevel() const { return level_; }
    // Every attached view takes the level; the range follows it.
    void setZoomLevel(std::int32_t level);
    // A view's wheel or keys: every view takes the position and the level, and so does the bar.
    void setZoomAndPosition(std::int32_t level, std::int32_t position);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void scrolled(int value);
    void updateRange();
    std::vector<QPointer<WaveformWidget>> views_;
    std::int32_t level_ = -1;
    bool busy_ = false;
};

} // namespace ir::library::forms
