// Texts from files, the network and the user are shown as they are: a message box, a label of a
// translated form and a tool tip never read them as markup, so nothing shown loads a file.

#include "FormsTestSupport.h"
#include "core/forms/FormTranslator.h"
#include "core/forms/MessageBoxes.h"
#include "core/forms/StandardButtonTranslator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace ir::core;
using namespace ir::core::forms;

namespace {

// Captions for the message boxes (con_str470 and 471) and file dialog kinds (478 and 480), each in
// two languages. The %s in con_str480 must come out as a Qt %1 placeholder.
const std::string kLanguageIni = "[1]\r\n"
                                 "con_str470=Error\r\n"
                                 "con_str471=Infomation\r\n"
                                 "con_str478=Folder\r\n"
                                 "con_str480=%s File\r\n"
                                 "[2]\r\n"
                                 "con_str470=\xB4\xED\xCE\xF3\r\n"         // 错误
                                 "con_str471=\xD0\xC5\xCF\xA2\r\n"         // 信息
                                 "con_str478=\xCE\xC4\xBC\xFE\xBC\xD0\r\n" // 文件夹
                                 "con_str480=%s \xCE\xC4\xBC\xFE\r\n";     // %s 文件

// Counts near-pure red pixels, leaving room for scaling and smoothing. red.png is solid red, so
// any rendering of it gives a count above zero, while ordinary dialog colours give zero.
int redPixels(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++count;
        }
    return count;
}

// A folder with red.png and the FIFO "pipe" that is the current folder while a test runs, and a
// watcher that notes (and releases) any reader of the FIFO.
class PlainTextTest : public ir::core::testing::CoreTempFolder {
  protected:
    // The current folder is set to the app folder, so the relative names in the markup (red.png,
    // pipe) resolve there. The FIFO must exist before the watcher starts.
    void SetUp() override {
        CoreTempFolder::SetUp();
        put("data/Language.ini", kLanguageIni);
        core_.LangIndex = 1;
        QImage red(40, 40, QImage::Format_RGB32);
        red.fill(QColor(255, 0, 0));
        ASSERT_TRUE(red.save(QString::fromStdString((app() / "red.png").string())));
        fifo_ = app() / "pipe";
        ASSERT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
        oldDir_ = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(app().string()));
        // Any attempt to read the FIFO blocks until a writer opens it. The watcher polls every 5
        // ms, records the read in fifoRead_ and releases the reader by opening and closing its
        // end.
        watcher_ = std::thread([this] {
            while (!stop_) {
                // Opening for writing without blocking succeeds only while someone reads.
                const int fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    fifoRead_ = true;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    // The watcher is stopped and joined before the folder and current directory change, because it
    // keeps opening fifo_.
    void TearDown() override {
        stop_ = true;
        watcher_.join();
        QDir::setCurrent(oldDir_);
        CoreTempFolder::TearDown();
    }

    // The texts a hostile reply or a shared code's brand would bring.
    std::vector<QString> hostileTexts() const {
        // A relative image, an absolute image, markup mixed with an image of the FIFO, and a
        // quoted source with an attribute.
        return {QStringLiteral("<img src=red.png>"),
                QStringLiteral("<img src=\"%1\">").arg(QString::fromStdString((app() / "red.png").string())),
                QStringLiteral("<b>x</b><img src=pipe>"), QStringLiteral("<img src=\"pipe\" width=9>")};
    }

    std::filesystem::path fifo_;
    QString oldDir_;
    // Both flags are atomic because the watcher thread and the test thread share them.
    std::atomic<bool> stop_{false};
    std::atomic<bool> fifoRead_{false};
    std::thread watcher_;
};

// Each box is painted and grabbed while open. It must show no red, use plain text format and have
// a label whose text is the markup itself. No case may have opened the FIFO.
TEST_F(PlainTextTest, MessageBoxesShowMarkupAsTextAndLoadNothing) {
    for (const QString& text : hostileTexts()) {
        QString shown;
        int red = -1;
        Qt::TextFormat format = Qt::AutoText;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            box->repaint();
            red = redPixels(box->grab().toImage());
            format = box->textFormat();
            for (QLabel* label : box->findChildren<QLabel*>())
                if (label->text() == text) shown = label->text();
            box->done(QMessageBox::Ok);
        });
        informationBox(nullptr, QStringLiteral("t"), text);
        EXPECT_EQ(red, 0) << text.toStdString();
        EXPECT_EQ(format, Qt::PlainText) << text.toStdString();
        EXPECT_EQ(shown, text) << "the markup itself is what the box says";
    }
    EXPECT_FALSE(fifoRead_);
}

// questionBox returns the standard button that was clicked, and its markup text loads nothing.
TEST_F(PlainTextTest, QuestionsAnswerWithTheButtonPressed) {
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(questionBox(nullptr, QStringLiteral("t"), QStringLiteral("<img src=red.png>?")),
              QMessageBox::No);
    EXPECT_FALSE(fifoRead_);
}

TEST_F(PlainTextTest, TranslatedFormsShowTheirLabelsAsText) {
    QWidget form;
    form.setObjectName(QStringLiteral("frmPlain"));
    auto* column = new QVBoxLayout(&form);
    std::vector<QLabel*> labels;
    for (const QString& text : hostileTexts()) {
        labels.push_back(new QLabel(&form));
        column->addWidget(labels.back());
    }
    // translateForm runs before the texts exist, so the plain text format it leaves on the labels
    // must hold for texts set later.
    translateForm(&form, core_);
    // Texts arrive after the form was made, as a brand or a reply does.
    for (std::size_t i = 0; i < labels.size(); ++i)
        labels[i]->setText(hostileTexts()[i]);
    form.resize(400, 200);
    form.show();
    // Lets the form lay out and paint before it is grabbed.
    QCoreApplication::processEvents();
    EXPECT_EQ(redPixels(form.grab().toImage()), 0);
    for (QLabel* label : labels)
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_FALSE(fifoRead_);
}

TEST_F(PlainTextTest, ToolTipsCarryTheTextEscaped) {
    for (const QString& text : hostileTexts()) {
        // The tool tip is rich text holding the escaped markup, so Qt renders it as HTML yet shows
        // no image. Parsing it back as HTML returns the original text, and an empty input gives an
        // empty tip.
        const QString tip = plainToolTip(text);
        EXPECT_TRUE(Qt::mightBeRichText(tip));
        EXPECT_FALSE(tip.contains(QStringLiteral("<img"))) << tip.toStdString();
        QTextDocument shown;
        shown.setHtml(tip);
        EXPECT_EQ(shown.toPlainText(), text) << tip.toStdString();
    }
    EXPECT_TRUE(plainToolTip(QString()).isEmpty());
}

// Only the fixed English captions are translated. Any other caption, and a fixed one whose key the
// file lacks, is returned unchanged.
TEST_F(PlainTextTest, FixedCaptionsFollowTheLanguage) {
    struct Case {
        std::uint8_t lang;
        const char* caption;
        QString shown;
    } cases[] = {
        {1, "Error", QStringLiteral("Error")},
        {2, "Error", QStringLiteral("错误")},
        {2, "Infomation", QStringLiteral("信息")},
        {1, "Infomation", QStringLiteral("Infomation")},
        {2, "Notice text", QStringLiteral("Notice text")}, // not one of the fixed captions
        {2, "File Error", QStringLiteral("File Error")},   // no text in the file: the English stands
    };
    for (const Case& c : cases) {
        core_.LangIndex = c.lang;
        EXPECT_EQ(boxCaption(core_, c.caption), c.shown) << c.caption << " " << int(c.lang);
    }
}

// For language 1 the translator returns empty, so Qt's own texts remain. For language 2 it
// supplies the file's texts, with %s turned into %1 so that .arg fills it. A source it has no
// entry for, such as "Shortcut", stays empty.
TEST_F(PlainTextTest, FileDialogKindsSpeakChineseWhereQtDoesNot) {
    StandardButtonTranslator translator(core_);
    core_.LangIndex = 1;
    EXPECT_TRUE(translator.translate("QAbstractFileIconProvider", "Folder", "All other platforms").isEmpty());
    core_.LangIndex = 2;
    EXPECT_EQ(translator.translate("QAbstractFileIconProvider", "Folder", "All other platforms"),
              QStringLiteral("文件夹"));
    EXPECT_EQ(translator.translate("QAbstractFileIconProvider", "%1 File").arg(QStringLiteral("irp")),
              QStringLiteral("irp 文件"));
    EXPECT_TRUE(translator.translate("QAbstractFileIconProvider", "Shortcut").isEmpty());
}

} // namespace
