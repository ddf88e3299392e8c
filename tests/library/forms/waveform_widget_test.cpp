/*
 * Tests the waveform widget against a small hand-built format of one frame with four fields.
 * Double-clicks on field segments ask for a value or step through alternatives, keys drive zoom
 * and scroll through an attached scroll bar, hovering picks a duration, and colours reach the
 * drawn buffer. Pixel positions come from the widget's own model and scale, so the tests follow
 * whatever layout it computes; fieldX turns a field id into the centre x of its segment. A second
 * test checks that an unwritable program folder falls back to default colours and that the notice
 * appears once per CoreState.
 */
#include "../models/WaveFormats.h"
#include "engine/FormatDecoder.h"
#include "engine/ProtocolFormat.h"
#include "library/forms/WaveScrollBar.h"
#include "library/forms/WaveformWidget.h"

#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace ir::library::forms {
namespace {

using library::test::addData;
using library::test::addFixed;
using library::test::addFrame;

// A lead-in, a user parameter U, a computed field K and a fixed field with two alternatives.
class WaveformWidgetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        library::test::setBinarySymbols(format_);
        engine::FormatNode& a = addFrame(format_, 1, "A");
        addFixed(format_, a, 1, "H", "900,-450");
        addData(format_, a, 2, "U", 8, 0x12);
        // K is computed from user parameter 0, so a double-click on it must not ask for a value.
        engine::FormatNode& k = addData(format_, a, 3, "K", 4, 0);
        k.fieldData().type = engine::kFieldTypeComputed;
        k.fieldData().userParam = 0;
        // T's two alternatives differ in their mark, 100 or 300. The alternative test reads that
        // mark as the second-to-last duration.
        addFixed(format_, a, 4, "T", "100,-1000|300,-3000");
        view_.resize(900, 120);
        view_.setZoom(24); // 1 ms per 50 px: the whole wave is in view
        view_.setFormat(&format_, &decoder_);
        // The prompt hook records each call as caption|prompt|value and returns answer_; the
        // notice hook collects the texts.
        view_.setValuePrompt([this](const QString& caption, const QString& prompt, const QString& value) {
            asked_ << caption + "|" + prompt + "|" + value;
            return answer_;
        });
        view_.setNotice([this](const QString& text) { notices_ << text; });
        view_.show();
    }

    // Centre column of the field segment with this id.
    int fieldX(std::int32_t id) const {
        // Uses the first non-empty field segment with this id. durationEnds gives cumulative end
        // times, so the segment runs from the end of the duration before first to the end of last,
        // and the midpoint of the two x positions is returned. -1 means no such segment.
        const WaveModel& m = view_.model();
        const std::vector<std::int64_t> ends = durationEnds(m.durations);
        for (const WaveModelSegment& s : m.segments) {
            if (s.kind != WaveModelSegment::Field || s.number != id || s.empty()) continue;
            const std::int64_t start = s.first == 0 ? 0 : ends[static_cast<std::size_t>(s.first - 1)];
            return static_cast<int>((view_.scale().timeToX(start) + view_.scale().timeToX(ends[s.last])) / 2);
        }
        return -1;
    }

    // Returns 0xDEAD when no field segment has this id.
    std::uint32_t fieldValue(std::int32_t id) const {
        for (const WaveModelSegment& s : view_.model().segments)
            if (s.kind == WaveModelSegment::Field && s.number == id) return s.value;
        return 0xDEAD;
    }

    engine::ProtocolFormat format_;
    engine::FormatDecoder decoder_;
    WaveformWidget view_;
    std::optional<QString> answer_;
    QStringList asked_;
    QStringList notices_;
};

TEST_F(WaveformWidgetTest, ADoubleClickOnAUserParameterAsksForItsValue) {
    struct Case {
        std::optional<QString> answer;
        std::uint32_t value;
        int changes;
        int notices;
    };
    // The cases run in order on one field, so each starts from the previous value. A5 sets 0xA5,
    // and " 3c " is trimmed and read as hex 0x3C. zz is refused with a notice and leaves 0x3C, and
    // a cancel leaves it too.
    const Case cases[] = {
        {QStringLiteral("A5"), 0xA5, 1, 0},
        {QStringLiteral(" 3c "), 0x3C, 1, 0},
        {QStringLiteral("zz"), 0x3C, 0, 1},
        {std::nullopt, 0x3C, 0, 0},
    };
    QSignalSpy changed(&view_, &WaveformWidget::paramsChanged);
    for (const Case& c : cases) {
        answer_ = c.answer;
        asked_.clear();
        notices_.clear();
        changed.clear();
        QTest::mouseDClick(&view_, Qt::LeftButton, {}, QPoint(fieldX(2), 20));
        ASSERT_EQ(asked_.size(), 1);
        EXPECT_TRUE(asked_[0].startsWith("Input code value please|U|"));
        EXPECT_EQ(fieldValue(2), c.value);
        EXPECT_EQ(changed.count(), c.changes);
        EXPECT_EQ(notices_.size(), c.notices);
        if (c.notices > 0) EXPECT_EQ(notices_[0], QStringLiteral("Data error！"));
    }
    // The prompt shows the current value in upper-case hex, and at the last case that is 3C.
    EXPECT_EQ(asked_[0], QStringLiteral("Input code value please|U|3C"));
}

TEST_F(WaveformWidgetTest, OnlyUserParametersAreAskedForAndOnlyInTheFieldRows) {
    answer_ = QStringLiteral("1");
    QTest::mouseDClick(&view_, Qt::LeftButton, {}, QPoint(fieldX(3), 20)); // computed
    QTest::mouseDClick(&view_, Qt::LeftButton, {}, QPoint(fieldX(2), 40)); // below the field boxes
    QTest::mouseDClick(&view_, Qt::LeftButton, {}, QPoint(fieldX(1), 20)); // a plain fixed field
    EXPECT_TRUE(asked_.isEmpty());
    EXPECT_EQ(fieldValue(2), 0x12u);
}

TEST_F(WaveformWidgetTest, ADoubleClickOnAFieldWithAlternativesStepsThrough) {
    // The second-to-last duration is T's mark, held at ten times the format's figure, so 100 and
    // 300 show as 1000 and 3000.
    const auto lastMark = [this] { return view_.model().durations[view_.model().durations.size() - 2]; };
    EXPECT_EQ(lastMark(), 1000);
    const int x = fieldX(4);
    QTest::mouseDClick(&view_, Qt::LeftButton, {}, QPoint(x, 20));
    EXPECT_EQ(view_.alternative(), 1u);
    EXPECT_EQ(lastMark(), 3000);
    // A second double-click steps from alternative 1 back to 0, so the two alternatives wrap
    // around.
    QTest::mouseDClick(&view_, Qt::LeftButton, {}, QPoint(fieldX(4), 20));
    EXPECT_EQ(view_.alternative(), 0u);
    EXPECT_EQ(lastMark(), 1000);
}

TEST_F(WaveformWidgetTest, KeysZoomAndScrollThroughTheScrollBar) {
    WaveScrollBar bar;
    bar.resize(900, 16);
    view_.setScrollBar(&bar);
    bar.setZoomLevel(24);
    // Zooming keeps the time under the mouse: here the start of the wave.
    QTest::mouseMove(&view_, QPoint(WaveScale::kLeftMargin, 60));
    struct Step {
        Qt::Key key;
        std::int32_t level;
        std::int32_t position;
    };
    // Right and Left move the position by 10, and Left stops at 0. PageDown jumps to 892 at this
    // width, and Home goes back to 0. Down and Up change the zoom by one level while the position
    // stays 0.
    const Step steps[] = {
        {Qt::Key_Right, 24, 10}, {Qt::Key_Right, 24, 20}, {Qt::Key_Left, 24, 10},
        {Qt::Key_Left, 24, 0},   {Qt::Key_Left, 24, 0},   {Qt::Key_PageDown, 24, 892},
        {Qt::Key_Home, 24, 0},   {Qt::Key_Down, 25, 0},   {Qt::Key_Up, 24, 0},
    };
    for (const Step& s : steps) {
        QTest::keyClick(&view_, s.key);
        EXPECT_EQ(view_.zoom(), s.level) << s.key;
        EXPECT_EQ(bar.zoomLevel(), s.level) << s.key;
        EXPECT_EQ(view_.position(), s.position) << s.key;
        EXPECT_EQ(bar.value(), s.position) << s.key;
    }
    // Down at the highest level and Up at level 0 leave the zoom unchanged.
    bar.setZoomLevel(WaveScale::kMaxLevel);
    QTest::keyClick(&view_, Qt::Key_Down);
    EXPECT_EQ(view_.zoom(), WaveScale::kMaxLevel);
    bar.setZoomLevel(0);
    QTest::keyClick(&view_, Qt::Key_Up);
    EXPECT_EQ(view_.zoom(), 0);
}

TEST_F(WaveformWidgetTest, TheDurationUnderTheMouseIsHoveredBetweenTheLevelRows) {
    const std::vector<std::int64_t> ends = durationEnds(view_.model().durations);
    // The midpoint between the first and second end times lies inside duration 1.
    const int insideSecond =
        static_cast<int>((view_.scale().timeToX(ends[0]) + view_.scale().timeToX(ends[1])) / 2);
    // y 60 lies between the level rows and picks a duration. y 10 lies above them, and x 899 lies
    // past the end of the wave; both give -1.
    QTest::mouseMove(&view_, QPoint(insideSecond, 60));
    EXPECT_EQ(view_.hoverIndex(), 1);
    QTest::mouseMove(&view_, QPoint(insideSecond, 10));
    EXPECT_EQ(view_.hoverIndex(), -1);
    QTest::mouseMove(&view_, QPoint(899, 60));
    EXPECT_EQ(view_.hoverIndex(), -1); // past the end of the wave
}

TEST_F(WaveformWidgetTest, TheDrawingUsesTheSchemesColours) {
    ColorScheme scheme = ColorScheme::defaults();
    scheme.colors[static_cast<std::size_t>(WaveColor::Background)] = 0x00102030; // RGB(0x30, 0x20, 0x10)
    scheme.colors[static_cast<std::size_t>(WaveColor::Level)] = 0x0000FF00;
    view_.setColors(scheme);
    const QImage& img = view_.buffer();
    // Near the right edge at y 50 there is only background.
    EXPECT_EQ(img.pixelColor(img.width() - 2, 50), QColor(0x30, 0x20, 0x10));
    // The high level row of the first mark.
    const int x = static_cast<int>(view_.scale().timeToX(view_.model().durations[0] / 2));
    EXPECT_EQ(img.pixelColor(x, 37), QColor(0, 0xFF, 0));
}

} // namespace
} // namespace ir::library::forms

namespace ir::library::forms {
namespace {

TEST(WaveformColorsTest, AReadOnlyProgramFolderUsesTheDefaultsAndIsToldOnce) {
    // A program "folder" that is a file: nothing can be written under it, not even by root.
    const std::filesystem::path base =
        std::filesystem::temp_directory_path() / ("wave_ro_" + std::to_string(::getpid()));
    // Any leftover from an earlier run under the same process id is removed first.
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base);
    const std::filesystem::path dir = base / "program";
    // A file named program stands where the folder would be.
    std::ofstream(dir) << "not a folder";
    core::CoreState core;
    core.AppPath = dir;
    QStringList notices;
    // Three widgets share one CoreState. Each one drops the odd colour for the defaults, yet only
    // one notice is shown in all.
    for (int i = 0; i < 3; ++i) {
        WaveformWidget view;
        view.setNotice([&notices](const QString& text) { notices << text; });
        ColorScheme odd = ColorScheme::defaults();
        odd.colors[0] = 0x123456;
        view.setColors(odd);
        view.loadColors(core);
        EXPECT_EQ(view.colors().colors, ColorScheme::defaults().colors);
    }
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains("ColorItems.clr"));

    // Another run (its own state) is told again.
    core::CoreState nextRun;
    nextRun.AppPath = dir;
    WaveformWidget view;
    view.setNotice([&notices](const QString& text) { notices << text; });
    view.loadColors(nextRun);
    EXPECT_EQ(notices.size(), 2);
    // The file and its base folder are removed at the end.
    std::filesystem::remove_all(base);
}

} // namespace
} // namespace ir::library::forms
