// The tips page shows what the page carries and nothing it names by address: a local image the
// page points at leaves no trace in what is drawn, and a FIFO it names is never waited on.

#include "library/forms/TipsBrowser.h"
#include "support/FifoWatchdog.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using ir::library::forms::TipsBrowser;

namespace {

// A folder of the test's own under the temporary folder, removed afterwards.
class Folder {
  public:
    // mkdtemp replaces XXXXXX in place and creates the folder. On failure path_ stays empty, which
    // each test checks before using it.
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tips-browser-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    // Removal errors land in ec instead of being thrown, so the destructor does not throw.
    ~Folder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    // Copying is deleted so that only one object ever removes the folder.
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Looks for any strongly red pixel: red above 200, green and blue under 60. The test image is pure
// red, so any drawn part of it would match.
bool hasRedPixel(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60) return true;
        }
    return false;
}

QString fileUrl(const std::filesystem::path& path) {
    return QStringLiteral("file://") + QString::fromStdString(path.string());
}

TEST(TipsBrowserShows, NoLocalImageThePageNames) {
    Folder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::filesystem::path red = folder.path() / "red.png";
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(red.string())));

    TipsBrowser browser;
    browser.resize(400, 300);
    // The same image is named three ways: as a file URL, as a bare path and as a CSS background.
    // None of them may put red on screen.
    browser.setHtml(QStringLiteral("<p>Tip</p><img src=\"%1\" width=64 height=64><img src=\"%2\">"
                                   "<p style=\"background-image: url(%1)\">&nbsp;</p>")
                        .arg(fileUrl(red), QString::fromStdString(red.string())));
    const QImage shown = browser.grab().toImage();
    EXPECT_FALSE(hasRedPixel(shown));
    // refused() must list the file URL, while the page's own text Tip still shows.
    EXPECT_TRUE(browser.refused().contains(fileUrl(red)));
    EXPECT_TRUE(browser.toPlainText().contains(QStringLiteral("Tip")));
}

TEST(TipsBrowserShows, AFifoThePageNamesWithoutWaiting) {
    Folder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::filesystem::path fifo = folder.path() / "fifo";
    // mkfifo makes a named pipe, and opening it for reading blocks until a writer appears.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    ir::testsupport::FifoWatchdog watchdog(fifo);

    TipsBrowser browser;
    browser.setHtml(
        QStringLiteral("<head><link rel=\"stylesheet\" href=\"%1\"></head><p>Tip</p><img src=\"%1\">")
            .arg(fileUrl(fifo)));
    // grab renders the page, which gives any fetch of the stylesheet or image its chance to happen
    // before the watchdog is stopped.
    browser.grab();
    // stop() returning true is taken to mean that the page waited on the FIFO.
    EXPECT_FALSE(watchdog.stop()) << "the page waited on a FIFO";
    EXPECT_TRUE(browser.refused().contains(fileUrl(fifo)));
}

} // namespace
