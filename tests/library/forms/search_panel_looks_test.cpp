// Each search panel in English and Chinese: every caption translated and shown whole. With
// IR_SHOTS_DIR set, the panels are saved there as pictures to look at.

#include "SearchRig.h"
#include "library/forms/KeyCodeSearchPanel.h"
#include "library/forms/LearnSearchPanel.h"
#include "library/forms/TransmitSearchPanel.h"

#include <QAbstractButton>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

namespace ir::library {
namespace {

using testing::SearchRig;

// objectName -> caption of the labels and buttons that carry one.
std::map<QString, QString> captions(QWidget& panel) {
    // Labels with no text, or showing a picture, are skipped, but every button counts even with
    // empty text. Widgets sharing an objectName collapse into one entry, and the later one wins.
    std::map<QString, QString> texts;
    for (QLabel* label : panel.findChildren<QLabel*>())
        if (!label->text().isEmpty() && label->pixmap().isNull()) texts[label->objectName()] = label->text();
    for (QAbstractButton* button : panel.findChildren<QAbstractButton*>())
        texts[button->objectName()] = button->text();
    return texts;
}

// Kind 0 gives the key-code panel, 1 the transmit panel and any other value the learn panel; the
// test's names array follows this order.
std::unique_ptr<forms::CodeSearchPanel> make(int kind, SearchRig& rig) {
    if (kind == 0) return std::make_unique<forms::KeyCodeSearchPanel>(rig.context());
    if (kind == 1) return std::make_unique<forms::TransmitSearchPanel>(rig.context());
    return std::make_unique<forms::LearnSearchPanel>(rig.context());
}

TEST(SearchPanelLooks, EveryCaptionIsTranslatedAndShownWhole) {
    SearchRig rig;
    ASSERT_TRUE(rig.startDevice(0));
    const char* names[] = {"key_code_search", "transmitting_search", "learning_search"};
    for (int kind = 0; kind < 3; ++kind) {
        std::map<QString, QString> english;
        // Language 0, English, runs first, so english holds every caption before the Chinese pass
        // compares against it.
        for (std::uint8_t language : {0, 1}) {
            rig.core.LangIndex = static_cast<std::uint8_t>(language + 1); // 1 English, 2 Chinese
            std::unique_ptr<forms::CodeSearchPanel> panel = make(kind, rig);
            panel->setCandidates(SearchSource::Factory, rig.candidates());
            panel->resize(436, 460); // the chooser's search tab
            panel->show();
            QTest::qWaitForWindowExposed(panel.get());
            const std::map<QString, QString> texts = captions(*panel);
            for (const auto& [name, text] : texts) {
                if (name == "labCurrCounts" || name == "labCurrCodeNo" || name == "labPressGuide") continue;
                QWidget* widget = panel->findChild<QWidget*>(name);
                // A widget narrower than its minimum size hint would cut off its caption.
                EXPECT_GE(widget->width(), widget->minimumSizeHint().width())
                    << names[kind] << " " << name.toStdString() << " cut off in language " << int(language);
                // In the Chinese pass each caption must differ from the English one of the same
                // name. A name absent in English is compared against the empty string that
                // operator[] inserts, so any non-empty caption passes.
                if (language == 1)
                    EXPECT_NE(text, english[name])
                        << names[kind] << " " << name.toStdString() << " not translated";
            }
            if (language == 0) english = texts;
            // The factory candidates given above must fill the result list with ten entries in
            // either language.
            EXPECT_EQ(panel->resultList()->count(), 10);
            // Pictures are saved only when the variable is set, named after panel and language,
            // for example learning_search_zh.png.
            if (const QByteArray dir = qgetenv("IR_SHOTS_DIR"); !dir.isEmpty())
                panel->grab().save(
                    QString("%1/%2_%3.png").arg(dir, names[kind], language == 0 ? "en" : "zh"));
        }
    }
}

} // namespace
} // namespace ir::library
