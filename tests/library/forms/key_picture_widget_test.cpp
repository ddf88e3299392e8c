/*
 * Checks how KeyPictureWidget takes its two picture files and handles presses. Each picture is
 * taken only while its file stays within a byte limit (kMaxSearchButtonBytes for the key picture,
 * kMaxSearchBackgroundBytes for the background), and a bitmap key picture is read but not shown.
 * The widget and a KeyPictureModel work together: the model sets the key positions, codes and
 * button size, and the widget writes the button size back only when it takes a key picture. A
 * press on a key is sent out through the keyPressed signal, and the flash starts only when that
 * key has a code in the model.
 */
#include "library/forms/KeyPictureWidget.h"
#include "library/models/CodeSearchModel.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace ir::library {
namespace {

// The shipped data folder, found through the IR_APP_DIR value the build defines.
const std::filesystem::path kData = std::filesystem::path(IR_APP_DIR) / "data";

// resize_file fills the new bytes with zeros, so the copy keeps the shipped picture's content and
// differs only in size, past the limit the case is testing.
void copyPadded(const std::filesystem::path& from, const std::filesystem::path& to, std::size_t size) {
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::resize_file(to, size);
}

TEST(KeyPictureWidget, PicturesAreTakenWithinTheirLimitsOnly) {
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    struct Case {
        const char* what;
        std::size_t backgroundBytes; // 0 = the data set's file as it is
        std::size_t buttonBytes;
        const char* buttonName;
        bool background;
        bool button;
    };
    // Sizes of 0 keep the shipped files as they are. Each case lists whether the background and
    // the key picture should be taken afterwards.
    const Case cases[] = {
        {"the data set's pictures", 0, 0, "defaultbtn.png", true, true},
        {"a key picture past 10240 bytes", 0, kMaxSearchButtonBytes + 1, "defaultbtn.png", true, false},
        {"a background past 302400 bytes", kMaxSearchBackgroundBytes + 1, 0, "defaultbtn.png", false, true},
        {"a bitmap is read but not shown", 0, 0, "defaultbtn.bmp", true, false},
    };
    for (const Case& c : cases) {
        const std::filesystem::path background = folder / "backdefault.png";
        const std::filesystem::path button = folder / c.buttonName;
        // Both files are copied again with overwrite on every pass, so a file padded in one case
        // does not carry into the next. The last case writes defaultbtn.bmp next to the
        // defaultbtn.png left over from earlier cases, and only the .bmp path is passed in.
        std::filesystem::copy_file(kData / "backdefault.png", background,
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(kData / "defaultbtn.png", button,
                                   std::filesystem::copy_options::overwrite_existing);
        if (c.backgroundBytes != 0) copyPadded(kData / "backdefault.png", background, c.backgroundBytes);
        if (c.buttonBytes != 0) copyPadded(kData / "defaultbtn.png", button, c.buttonBytes);
        KeyPictureModel model;
        forms::KeyPictureWidget widget(model);
        widget.loadPictures(background, button);
        EXPECT_EQ(widget.hasBackground(), c.background) << c.what;
        EXPECT_EQ(widget.hasButtonPicture(), c.button) << c.what;
        // The model gets a button size only when the key picture is taken, so a refused or bitmap
        // picture leaves it empty.
        EXPECT_EQ(model.buttonSize().has_value(), c.button) << c.what;
    }
}

TEST(KeyPictureWidget, APressOnAKeyIsReportedAndStartsTheWaveOnlyWithACode) {
    KeyPictureModel model;
    model.setSize(266, 0);
    for (std::int32_t i = 0; i < 20; ++i)
        model.addKey(model.keyPosition(i), kDefaultSearchKeys[static_cast<std::size_t>(i)].name, 0);
    model.setSize(266, model.fitHeight());
    SearchKeyCode code;
    code.libIndex = 0;
    // Only key 5 gets a code; key 4 stays without one, so the two presses below show both cases.
    model.setKeyCode(5, code);
    forms::KeyPictureWidget widget(model);
    widget.show();
    QSignalSpy pressed(&widget, &forms::KeyPictureWidget::keyPressed);
    // Point (2, 225) lies inside the 227-pixel-high widget but below the last row of keys, so it
    // hits no key and nothing is reported.
    QTest::mouseClick(&widget, Qt::LeftButton, {}, QPoint(2, 225)); // below the last row's keys
    EXPECT_EQ(pressed.count(), 0);
    const KeyPoint plain = model.keyPosition(4);
    QTest::mouseClick(&widget, Qt::LeftButton, {}, QPoint(plain.x, plain.y));
    ASSERT_EQ(pressed.count(), 1);
    EXPECT_EQ(pressed.last().at(0).toInt(), 4);
    // Key 4 has no code, so its press is reported but no flash starts.
    EXPECT_FALSE(widget.flashActive());
    const KeyPoint coded = model.keyPosition(5);
    QTest::mouseClick(&widget, Qt::LeftButton, {}, QPoint(coded.x, coded.y));
    EXPECT_EQ(pressed.last().at(0).toInt(), 5);
    // Key 5 has a code, so the same press also starts the flash.
    EXPECT_TRUE(widget.flashActive());
    EXPECT_EQ(widget.size(), QSize(266, 227));
}

} // namespace
} // namespace ir::library
