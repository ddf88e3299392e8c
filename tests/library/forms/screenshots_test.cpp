// Pictures of the waveform view and the protocol selector for looking at, written only when
// IR_SHOTS_DIR names a folder.
#include "ShippedFormats.h"
#include "core/CoreState.h"
#include "engine/FormatDecoder.h"
#include "engine/ProtocolFormat.h"
#include "library/forms/ProtocolSelectorDialog.h"
#include "library/forms/WaveScrollBar.h"
#include "library/forms/WaveformWidget.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace ir::library::forms {
namespace {

// The whole set runs once per language, so each file name ends in en or zh. A fresh CoreState per
// pass keeps one language's LangIndex out of the other pass.
TEST(Screenshots, WaveformsAndSelectorInBothLanguages) {
    const QString dir = qEnvironmentVariable("IR_SHOTS_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "IR_SHOTS_DIR not set";
    // One picture subject: the shipped format id to look up, the short name used in file names,
    // the parameter values given to the decoder, and three zoom levels to draw it at.
    struct Shot {
        const char* id;
        const char* name;
        engine::Int32List values;
        std::int32_t levels[3];
    };
    const Shot shots[] = {
        {"PID0051", "nec", {0x04, 0x08}, {23, 26, 29}},
        {"PID0045", "rc5", {0x05, 0x0C}, {16, 22, 26}},
        {"PID0176", "rc6", {0x00, 0x0C}, {16, 22, 26}},
    };
    // LangIndex 1 and 2 are the two languages. chinese is derived from 2 and drives both the
    // widget's text and the file suffix.
    for (const int lang : {1, 2}) {
        const bool chinese = lang == 2;
        core::CoreState core;
        core.AppPath = IR_APP_DIR;
        core.LangIndex = static_cast<std::uint8_t>(lang);
        for (const Shot& s : shots) {
            const std::int32_t index = test::shippedIndex(s.id);
            // shippedIndex gives a negative number for an id the library lacks, and the test stops
            // rather than index the library with it.
            ASSERT_GE(index, 0) << s.id;
            engine::ProtocolFormat format;
            // The format is cloned into a local so the decoder points at a format this iteration
            // owns.
            engine::CloneFormat(*test::shippedLibrary()[static_cast<std::size_t>(index)].format, format);
            engine::FormatDecoder decoder;
            decoder.SetFormat(&format);
            decoder.SetValues(s.values, false);
            for (const std::int32_t level : s.levels) {
                // A fresh host per zoom level owns view and bar as Qt children, so both go at the
                // end of the iteration. The view sits over a 16-pixel bar, 960 by 156 in all.
                QWidget host;
                auto* view = new WaveformWidget(&host);
                auto* bar = new WaveScrollBar(&host);
                view->setGeometry(0, 0, 960, 140);
                bar->setGeometry(0, 140, 960, 16);
                host.resize(960, 156);
                view->setChinese(chinese);
                view->setTitle(chinese ? QStringLiteral("格式预览") : QStringLiteral("Protocol view"));
                view->loadColors(core);
                // The bar is linked to the view first, so the zoom level set on the bar next
                // reaches the view.
                view->setScrollBar(bar);
                bar->setZoomLevel(level);
                view->setFormat(&format, &decoder);
                host.show();
                // The pointer at (200, 80) gives the view a hover position before the grab.
                QTest::mouseMove(view, QPoint(200, 80));
                // For example nec at level 23 in English is saved as wave_nec_level23_en.png in
                // dir.
                const QString file = QStringLiteral("%1/wave_%2_level%3_%4.png")
                                         .arg(dir, s.name)
                                         .arg(level)
                                         .arg(chinese ? "zh" : "en");
                EXPECT_TRUE(host.grab().save(file));
            }
        }
        // The selector is grabbed as first opened, then again after typing nec into its search
        // box.
        ProtocolSelectorDialog dialog(test::shippedLibrary(), &core);
        dialog.show();
        EXPECT_TRUE(dialog.grab().save(QStringLiteral("%1/selector_%2.png").arg(dir, chinese ? "zh" : "en")));
        QTest::keyClicks(dialog.searchEdit(), "nec");
        EXPECT_TRUE(
            dialog.grab().save(QStringLiteral("%1/selector_nec_%2.png").arg(dir, chinese ? "zh" : "en")));
        // Opened for an NEC key: device 04, subdevice FB, function 08.
        ProtocolSelectorDialog forKey(test::shippedLibrary(), &core);
        // openOn gets the shipped NEC index and the three values named in the comment above.
        forKey.openOn(test::shippedIndex("PID0051"), {0x04, 0xFB, 0x08});
        forKey.show();
        EXPECT_TRUE(
            forKey.grab().save(QStringLiteral("%1/selector_key_%2.png").arg(dir, chinese ? "zh" : "en")));
    }
}

} // namespace
} // namespace ir::library::forms
