#pragma once
// The waveform view of a protocol format: the durations on a time axis with zoom and scrolling,
// duration labels, frame, field and digit boxes and a header line. A double click on a field box
// edits a user parameter or steps a fixed field's alternatives.
#include "core/CoreState.h"
#include "library/forms/IrPaintBox.h"
#include "library/models/WaveColors.h"
#include "library/models/WaveModel.h"
#include "library/models/WaveScale.h"

#include <QHash>
#include <QPointer>
#include <QStaticText>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace ir::engine {
class FormatDecoder;
class ProtocolFormat;
} // namespace ir::engine

namespace ir::library::forms {

class WaveScrollBar;

class WaveformWidget : public IrPaintBox {
    Q_OBJECT
  public:
    // Asks for a new hexadecimal value (caption, prompt, current text); nothing on Cancel.
    using ValuePrompt = std::function<std::optional<QString>(const QString&, const QString&, const QString&)>;
    using Notice = std::function<void(const QString&)>;

    explicit WaveformWidget(QWidget* parent = nullptr);

    // The format (and the decoder the builder binds to it) stays owned by the caller; nullptr
    // clears the view. Rebuilds.
    void setFormat(engine::ProtocolFormat* format, engine::FormatDecoder* decoder);
    void clearWave();
    void rebuild();
    void redraw();

    void setScrollBar(WaveScrollBar* bar);
    void setZoom(std::int32_t level);
    void setPosition(std::int32_t pixels);
    std::int32_t zoom() const { return scale_.level(); }
    std::int32_t position() const { return scale_.position(); }
    const WaveScale& scale() const { return scale_; }

    void setTitle(const QString& title);
    void setChinese(bool on);
    void setColors(const ColorScheme& colors);
    const ColorScheme& colors() const { return colors_; }
    // Loads the selected scheme of the program folder; a folder where the defaults cannot be kept
    // is told once per run (core's ColorNoticeGiven) through the notice.
    void loadColors(const core::CoreState& core);

    const WaveModel& model() const { return model_; }
    std::int32_t hoverIndex() const { return hover_; }
    std::uint32_t alternative() const { return alternative_; }

    void setValuePrompt(ValuePrompt prompt) { prompt_ = std::move(prompt); }
    void setNotice(Notice notice) { notice_ = std::move(notice); }

    // Draws the whole picture into the buffer (used by redraw and the benchmarks).
    void render();

  signals:
    void paramsChanged();

  protected:
    void bufferResized() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void drawAxis(QPainter& p);
    void drawSegmentBoxes(QPainter& p);
    void drawWave(QPainter& p);
    void drawHeader(QPainter& p);
    void makeBoxTexts();
    // Laid-out texts kept across redraws: a pan or zoom draws the same few labels again.
    const QStaticText& staticText(const QString& text, const QFont& font);
    void zoomStep(int delta);
    void scrollBy(std::int32_t pixels);
    std::int64_t startOf(std::int32_t index) const;
    QColor color(WaveColor role) const;
    std::int32_t lowRow() const { return height() - kBottomMargin; }

    static constexpr int kChineseLocale = 2052;
    static constexpr int kEnglishLocale = 1033;
    static constexpr std::int32_t kTopMargin = 37;
    static constexpr std::int32_t kBottomMargin = 30;

    engine::ProtocolFormat* format_ = nullptr;
    engine::FormatDecoder* decoder_ = nullptr;
    WaveModel model_;
    std::vector<std::int64_t> ends_;
    std::vector<QString> boxTexts_;                     // per segment, in the view's language
    QHash<int, QHash<QString, QStaticText>> textCache_; // by point size, for the view's font family
    QString cachedFamily_;
    WaveScale scale_;
    ColorScheme colors_ = ColorScheme::defaults();
    QString title_;
    bool chinese_ = false;
    std::int32_t hover_ = -1;
    bool pressed_ = false;
    bool dragging_ = false;
    std::int32_t dragOrigin_ = 0;
    QPoint downPoint_;
    std::int32_t lastX_ = 0;
    std::uint32_t alternative_ = 0;
    QPointer<WaveScrollBar> scrollBar_;
    ValuePrompt prompt_;
    Notice notice_;
};

} // namespace ir::library::forms
