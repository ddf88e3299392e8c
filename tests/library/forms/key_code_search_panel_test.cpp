// The key-code search panel: a reference from the chooser's values, keys marked on the picture,
// and the narrowed list handed back.

#include "SearchRig.h"
#include "library/forms/KeyCodeSearchPanel.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace ir::library {
namespace {

using testing::SearchRig;

class KeyCodePanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(rig.startDevice());
        rig.factory.RemoteDb.Brands.push_back({"ACME", 0});
        for (std::uint16_t code = 400; code < 410; ++code)
            rig.factory.RemoteDb.Models.push_back({0, "TV-" + std::to_string(code), 1, code});
        panel = std::make_unique<forms::KeyCodeSearchPanel>(rig.context());
        panel->setCandidates(SearchSource::Factory, rig.candidates());
        panel->show();
    }
    void TearDown() override { panel.reset(); }

    void doubleClickKey(std::int32_t key) {
        const KeyPoint at = panel->model().picture().keyPosition(key);
        QTest::mouseDClick(panel->picture(), Qt::LeftButton, {}, QPoint(at.x, at.y));
    }

    SearchRig rig;
    std::unique_ptr<forms::KeyCodeSearchPanel> panel;
};

TEST_F(KeyCodePanelTest, MarkedKeysOfTheReferenceNarrowAndTheScopeGoesBack) {
    auto* assign = panel->findChild<QPushButton*>("BitBtn1");
    EXPECT_FALSE(assign->isEnabled()); // no chooser list yet
    std::optional<SearchReference> reference;
    panel->setReferenceSource([&] { return reference; });
    EXPECT_FALSE(assign->isEnabled()); // the chooser's grid has no rows
    reference = SearchReference{SearchSource::Factory, true, 5};
    panel->setReferenceSource([&] { return reference; });
    EXPECT_TRUE(assign->isEnabled());
    QTest::mouseClick(assign, Qt::LeftButton);
    EXPECT_EQ(panel->findChild<QLabel*>("labModel")->text(), "TV-405");
    EXPECT_EQ(panel->resultList()->count(), 10);

    doubleClickKey(1); // OK: NEC 1/0/5 on the odd codes
    EXPECT_EQ(panel->resultList()->count(), 5);
    EXPECT_TRUE(panel->findChild<QCheckBox*>("CheckBox1")->isChecked());
    doubleClickKey(0); // POWER: only 405 itself
    ASSERT_EQ(panel->resultList()->count(), 1);
    std::vector<std::int32_t> scope;
    panel->setApplyScope([&](const std::vector<std::int32_t>& indexes) { scope = indexes; });
    QTest::mouseClick(panel->findChild<QPushButton*>("BitBtn15"), Qt::LeftButton);
    EXPECT_EQ(scope, (std::vector<std::int32_t>{5}));

    // No brand selected: the box is cleared and nothing else changes.
    reference = SearchReference{SearchSource::Factory, false, 2};
    QTest::mouseClick(assign, Qt::LeftButton);
    EXPECT_FALSE(panel->findChild<QCheckBox*>("CheckBox1")->isChecked());
    EXPECT_EQ(panel->findChild<QLabel*>("labModel")->text(), "TV-405");
    EXPECT_EQ(panel->resultList()->count(), 1);
    // Unmarking restores.
    doubleClickKey(0);
    doubleClickKey(1);
    EXPECT_EQ(panel->resultList()->count(), 10);
}

} // namespace
} // namespace ir::library
