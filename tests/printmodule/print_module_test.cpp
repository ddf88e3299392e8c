// Printing through the built print module, loaded the way the program loads it.

#include "core/LanguageTexts.h"
#include "core/TextIds.h"
#include "fixtures/PdfPages.h"
#include "main/models/PrintActions.h"
#include "main/models/PrintModule.h"
#include "printmodule/LabelPainter.h"
#include "printmodule/LabelPrinter.h"
#include "printmodule/TemplateReader.h"
#include "printmodule/TemplateWriter.h"
#include "printmodule/api/PrintModuleApi.h"
#include "support/FifoWatchdog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ir::main {
namespace {

namespace fs = std::filesystem;

// Eight slots with their names, brands and a code on every key.
core::Project eightSlotProject(bool filled) {
    // Builds a project named NV-T8 with 8 slots, 4 tabs and 30 shown keys. When filled is true,
    // each slot also gets a name, brand, model and 30 key codes. When it is false, only the keys
    // are set.
    core::Project p;
    p.SlotCount = 8;
    p.TabCount = 4;
    p.PrintName = "NV-T8";
    for (int k = 0; k < 30; ++k) {
        core::ModelTableKey key;
        key.Name = "KEY" + std::to_string(k);
        key.Shown = 1;
        p.Keys.push_back(key);
    }
    for (int d = 0; d < 8; ++d) {
        // An unfilled project keeps its per-slot texts at their defaults and its SlotKeys empty.
        // The first test relies on this: printing such a project gives a smaller PDF.
        if (!filled) continue;
        p.SlotName[d] = "Page " + std::to_string(d);
        p.Brand[d] = "Brand" + std::to_string(d);
        p.Model[d] = "Model" + std::to_string(d);
        for (int k = 0; k < 30; ++k) {
            core::SlotKey key;
            // Each key code names its slot and key. For example, slot 2, key 5 gives "code 2.5".
            key.Source = "code " + std::to_string(d) + "." + std::to_string(k);
            p.SlotKeys[d].push_back(key);
        }
    }
    return p;
}

// Each test gets a fresh temporary folder, used as core_.AppPath, holding data/Language.ini and a
// print.ini header. shown_ collects every (text, caption) pair passed to a show hook, so tests can
// count and compare the messages.
class PrintFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.path().toStdString();
        fs::create_directories(root_ / "data");
        // The language texts are copied in so that messages looked up through core_ come from the
        // program's own Language.ini under the test's AppPath.
        fs::copy_file(fs::path(IR_APP_DIR) / "data/Language.ini", root_ / "data/Language.ini");
        // Writes the [Print] section with CRLF line ends. These company, address and contact
        // values are the header texts that readPrintHeader(core_) later supplies.
        std::ofstream(root_ / "data/print.ini")
            << "[Print]\r\ncompany=ACME Remotes\r\naddress=1 Road\r\ncontact=555\r\n";
        core_.AppPath = root_;
        // Language 1 is the one whose captions are English (see the dialog test), so the expected
        // messages below are looked up in that language.
        core_.LangIndex = 1;
    }
    // The shipped pm6 cut to its first two pages.
    void writeTwoPageDefault() {
        // pm6 has three pages, as the reader test checks. Resizing to two drops the last one, so a
        // print from this default yields a two-page PDF.
        print::TemplateReadResult read =
            print::ReadTemplateFile(QStringLiteral(IR_DATA_SRC_DIR "/print/pm6.frf"));
        ASSERT_TRUE(read.sheet) << read.error;
        read.sheet->pages.resize(2);
        ASSERT_TRUE(
            print::SaveTemplateFile(QString::fromStdString((root_ / "data/pm6.frf").string()), *read.sheet));
    }
    // Runs the real print entry of the built module for model "NV-T8". The PDF goes to the given
    // path, and every message is recorded in shown_.
    PrintModuleResult printTo(const fs::path& pdf, const core::Project& project) {
        PrintActionHooks hooks;
        hooks.pdfFile = pdf.string();
        hooks.show = [this](const std::string& text, const std::string& caption) {
            shown_.emplace_back(text, caption);
        };
        // "NV-T8" matches the project's PrintName. Its template is expected at data/pmNV-T8.frf.
        return runPrintAction(core_, project, "NV-T8", PrintModule(IR_PRINT_MODULE), hooks);
    }

    QTemporaryDir dir_;
    fs::path root_;
    core::CoreState core_;
    std::vector<std::pair<std::string, std::string>> shown_;
};

TEST_F(PrintFolder, TwoPageSheetGoesToAPdfWithTheProjectsTexts) {
    writeTwoPageDefault();
    const core::Project project = eightSlotProject(true);
    const PrintModuleResult result = printTo(root_ / "labels.pdf", project);
    // Ran means the module was loaded and its entry called. code is what that entry returned.
    ASSERT_EQ(result.outcome, PrintModuleResult::Outcome::Ran);
    ASSERT_EQ(result.code, IrPrintDone) << result.error;
    // A successful print shows no message at all.
    EXPECT_TRUE(shown_.empty());
    // The default was copied to the model's own template and printed from there.
    EXPECT_TRUE(fs::exists(root_ / "data/pmNV-T8.frf"));

    QFile pdf(QString::fromStdString((root_ / "labels.pdf").string()));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    // One PDF page is expected for each of the two template pages.
    EXPECT_EQ(fixtures::PdfPages(bytes), 2);

    // The same sheet without codes, names or brands draws less: the answers reached the paper.
    ASSERT_EQ(printTo(root_ / "empty.pdf", eightSlotProject(false)).code, IrPrintDone);
    // The filled project's PDF must be more than 2000 bytes larger than the unfilled one. This
    // shows the field texts were actually drawn.
    EXPECT_LT(fs::file_size(root_ / "empty.pdf") + 2000, fs::file_size(root_ / "labels.pdf"));

    // Pictures of the pages for a person to look at.
    if (const QByteArray shots = qgetenv("IR_PRINT_SHOTS"); !shots.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(shots));
        const print::TemplateReadResult sheet =
            print::ReadTemplateFile(QString::fromStdString((root_ / "data/pmNV-T8.frf").string()));
        ASSERT_TRUE(sheet.sheet);
        // The field values are resolved the same way the print does: from the project, the
        // print.ini header and the model name.
        const PrintFieldSource fields(project, readPrintHeader(core_), "NV-T8");
        const print::FieldTexts texts = print::CollectFieldTexts(*sheet.sheet, [&](const std::string& name) {
            return QString::fromStdString(fields.value(name));
        });
        const double dpi = 150;
        for (std::size_t page = 0; page < sheet.sheet->pages.size(); ++page) {
            // A4 at 150 dpi. 210 mm / 25.4 * 150 = 1240.16, giving 1240 px wide. 297 mm gives
            // 1753.94, truncated to 1753 px high.
            QImage image(static_cast<int>(210 / 25.4 * dpi), static_cast<int>(297 / 25.4 * dpi),
                         QImage::Format_RGB32);
            // 150 dpi / 0.0254 m per inch = 5905.5, stored as 5905 dots per metre.
            image.setDotsPerMeterX(static_cast<int>(dpi / 0.0254));
            image.setDotsPerMeterY(static_cast<int>(dpi / 0.0254));
            image.fill(Qt::white);
            QPainter painter(&image);
            // dpi / 25.4, about 5.9, is the pixels-per-millimetre scale passed for the page.
            print::PaintLabelPage(painter, *sheet.sheet, page, texts, dpi / 25.4);
            painter.end();
            image.save(
                QStringLiteral("%1/labels-page%2.png").arg(QString::fromLocal8Bit(shots)).arg(page + 1));
        }
    }
}

TEST_F(PrintFolder, MissingTemplateIsSaidAndTheModuleStillRuns) {
    // No template was written, so data/pm6.frf is absent.
    const PrintModuleResult result = printTo(root_ / "none.pdf", eightSlotProject(true));
    // Two messages are expected. The first is the localized "template missing" error. The second
    // must name pm6.frf.
    ASSERT_EQ(shown_.size(), 2u);
    EXPECT_EQ(shown_[0].second, "Error");
    EXPECT_EQ(shown_[0].first, core::GetLangMessage(core_, ir::core::msg::kPrintTemplateMissing));
    EXPECT_EQ(result.outcome, PrintModuleResult::Outcome::Ran);
    // The module still runs but reports a bad template, and no PDF is created.
    EXPECT_EQ(result.code, IrPrintBadTemplate);
    EXPECT_NE(shown_[1].first.find("pm6.frf"), std::string::npos) << shown_[1].first;
    EXPECT_FALSE(fs::exists(root_ / "none.pdf"));
}

TEST_F(PrintFolder, UnwritablePdfIsReported) {
    writeTwoPageDefault();
    // The PDF's parent folder does not exist, so the output cannot be opened.
    const PrintModuleResult result = printTo(root_ / "no-such-folder/x.pdf", eightSlotProject(true));
    EXPECT_EQ(result.code, IrPrintOutputFailed);
    ASSERT_EQ(shown_.size(), 1u);
    // The single message is kPrintFailed filled with the module's own error text.
    EXPECT_EQ(shown_[0].first, core::GetLangMessage(core_, ir::core::msg::kPrintFailed, {result.error}));
}

TEST_F(PrintFolder, MissingModuleDoesNothingAndAModuleWithoutEntriesIsNamed) {
    writeTwoPageDefault();
    const core::Project project = eightSlotProject(true);
    PrintActionHooks hooks;
    hooks.pdfFile = (root_ / "x.pdf").string();
    hooks.show = [this](const std::string& text, const std::string& caption) {
        shown_.emplace_back(text, caption);
    };

    // Nothing exists at data/NVSPrint.so here, so the result is NoModule. That case shows nothing
    // and writes nothing.
    const PrintModuleResult none =
        runPrintAction(core_, project, "", PrintModule(root_ / "data/NVSPrint.so"), hooks);
    EXPECT_EQ(none.outcome, PrintModuleResult::Outcome::NoModule);
    EXPECT_TRUE(shown_.empty());
    EXPECT_FALSE(fs::exists(root_ / "x.pdf"));

    // A module built without the entry points. Both the print action and the editor action must
    // report MissingEntry.
    const PrintModule bare(IR_NOENTRY_MODULE);
    const PrintModuleResult print = runPrintAction(core_, project, "", bare, hooks);
    EXPECT_EQ(print.outcome, PrintModuleResult::Outcome::MissingEntry);
    const PrintModuleResult editor = runTemplateEditorAction(core_, project, bare, hooks);
    EXPECT_EQ(editor.outcome, PrintModuleResult::Outcome::MissingEntry);
    // One message per action, each naming the entry symbol that was not found.
    ASSERT_EQ(shown_.size(), 2u);
    EXPECT_EQ(shown_[0].first,
              core::GetLangMessage(core_, ir::core::msg::kPrintEntryMissing, {IR_PRINT_LABELS_ENTRY}));
    EXPECT_EQ(shown_[1].first,
              core::GetLangMessage(core_, ir::core::msg::kPrintEntryMissing, {IR_EDIT_TEMPLATE_ENTRY}));
}

// The print module in the program folder is loaded only when no one but its user (or root) could
// have changed it and it is whole; a cut-off copy used to fault inside the loader.
TEST_F(PrintFolder, AModuleOthersCouldChangeOrACutOffOneIsRefusedUnloaded) {
    writeTwoPageDefault();
    // The module must sit where PrintModule::defaultFile(core_) looks. The Copy case, which
    // prints, shows that place is data/NVSPrint.so.
    const fs::path module = root_ / "data/NVSPrint.so";
    const fs::path sound = root_ / "sound.so";
    fs::copy_file(IR_PRINT_MODULE, sound);
    // The sound copy starts at 0755. Each case derives its module from it.
    ASSERT_EQ(::chmod(sound.c_str(), 0755), 0);
    // The copy must be larger than 4096 bytes, so that cutting it to 4096 really removes segment
    // data.
    ASSERT_GT(fs::file_size(sound), 4096u);
    enum class Make : std::uint8_t {
        Copy,
        GroupWritable,
        OthersWritable,
        Link,
        CutOff,
        CutInHeaders,
        OtherOwner
    };
    struct Case {
        const char* name;
        Make make;
        const char* reason; // nullptr: it prints
    };
    // reason is compared verbatim with result.error, and is also the argument of the shown
    // message.
    const Case cases[] = {
        {"a sound copy", Make::Copy, nullptr},
        {"group-writable", Make::GroupWritable, "writable by other users"},
        {"writable by others", Make::OthersWritable, "writable by other users"},
        {"a link to a sound copy", Make::Link, "a symbolic link"},
        {"cut off in its segments", Make::CutOff, "cut off: a segment lies beyond the end of the file"},
        {"cut off in its headers", Make::CutInHeaders, "not an ELF file"},
        {"owned by another user", Make::OtherOwner, "owned by another user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from no module, no PDF and no recorded messages, so one case's
        // leftovers cannot satisfy the next.
        fs::remove(module);
        fs::remove(root_ / "x.pdf");
        shown_.clear();
        if (c.make == Make::Link) {
            // The link points to a copy that would print, yet it must be refused for being a link.
            fs::create_symlink(sound, module);
        } else {
            fs::copy_file(sound, module);
            // Past its headers, short of its segments.
            if (c.make == Make::CutOff) fs::resize_file(module, 4096);
            // 40 bytes is shorter than an ELF header, so the file fails before any segment is
            // checked.
            if (c.make == Make::CutInHeaders) fs::resize_file(module, 40);
            // 0775 adds group write, and 0757 adds write for others. Every other case keeps 0755.
            const mode_t mode = c.make == Make::GroupWritable    ? 0775
                                : c.make == Make::OthersWritable ? 0757
                                                                 : 0755;
            ASSERT_EQ(::chmod(module.c_str(), mode), 0);
            if (c.make == Make::OtherOwner) {
                // Without root the case is skipped by continue, so it neither passes nor fails.
                if (::geteuid() != 0) continue; // only root can give a file away
                ASSERT_EQ(::chown(module.c_str(), 65534, 65534), 0);
            }
        }
        PrintActionHooks hooks;
        hooks.pdfFile = (root_ / "x.pdf").string();
        hooks.show = [this](const std::string& text, const std::string& caption) {
            shown_.emplace_back(text, caption);
        };
        const PrintModuleResult result = runPrintAction(core_, eightSlotProject(true), "NV-T8",
                                                        PrintModule(PrintModule::defaultFile(core_)), hooks);
        if (c.reason == nullptr) {
            EXPECT_EQ(result.outcome, PrintModuleResult::Outcome::Ran);
            EXPECT_EQ(result.code, IrPrintDone) << result.error;
            EXPECT_TRUE(fs::exists(root_ / "x.pdf"));
            continue;
        }
        // A refused module yields Refused with the exact reason, writes no PDF and shows exactly
        // one "Error" message carrying that reason.
        EXPECT_EQ(result.outcome, PrintModuleResult::Outcome::Refused);
        EXPECT_EQ(result.error, c.reason);
        EXPECT_FALSE(fs::exists(root_ / "x.pdf"));
        ASSERT_EQ(shown_.size(), 1u);
        EXPECT_EQ(shown_[0], std::make_pair(core::GetLangMessage(core_, ir::core::msg::kPrintModuleNotLoaded,
                                                                 {c.reason}),
                                            std::string("Error")));
    }
}

// A template that is a FIFO is refused like any unreadable template, without waiting for a writer.
TEST_F(PrintFolder, ATemplateThatIsAFifoIsRefusedWithoutWaiting) {
    // The FIFO takes the place of the default template that the print would read.
    const fs::path fifo = root_ / "data/pm6.frf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ir::testsupport::FifoWatchdog watchdog(fifo);
    const PrintModuleResult result = printTo(root_ / "fifo.pdf", eightSlotProject(true));
    // stop() returning true means the print blocked on the FIFO.
    EXPECT_FALSE(watchdog.stop()) << "Print waited on a FIFO";
    // The module ran and classed the FIFO as a bad template, without producing a PDF.
    EXPECT_EQ(result.outcome, PrintModuleResult::Outcome::Ran);
    EXPECT_EQ(result.code, IrPrintBadTemplate);
    EXPECT_FALSE(fs::exists(root_ / "fifo.pdf"));
}

TEST_F(PrintFolder, TheEditorOpensThroughTheModuleOnTheChosenTemplateAndIsTranslatedFirst) {
    writeTwoPageDefault();
    const core::Project project = eightSlotProject(true);
    // Copies: the module's own string data goes away with the module.
    std::string formName;
    std::string titleWhenTranslated;
    PrintActionHooks hooks;
    hooks.show = [this](const std::string& text, const std::string& caption) {
        shown_.emplace_back(text, caption);
    };
    // The translate hook receives the editor form as void*. It records the form's name and its
    // title at translation time. A title already ending in pmNV-T8.frf shows the template was
    // chosen before translating.
    hooks.translate = [&](void* form) {
        auto* widget = static_cast<QWidget*>(form);
        formName = widget->objectName().toStdString();
        titleWhenTranslated = widget->windowTitle().toStdString();
    };
    // The editor is modal: it is closed as soon as it shows.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    closer.start(10);
    const PrintModuleResult result =
        runTemplateEditorAction(core_, project, PrintModule(IR_PRINT_MODULE), hooks);
    EXPECT_EQ(result.outcome, PrintModuleResult::Outcome::Ran);
    // Closing the editor counts as cancelled, not as an error, so no message is shown.
    EXPECT_EQ(result.code, IrPrintCancelled);
    EXPECT_TRUE(shown_.empty());
    EXPECT_EQ(formName, "frmPrintTemplate");
    EXPECT_TRUE(titleWhenTranslated.ends_with("pmNV-T8.frf")) << titleWhenTranslated;
}

} // namespace
} // namespace ir::main
