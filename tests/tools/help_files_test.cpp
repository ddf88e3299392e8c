// The program folder's Help/: pages named by the help texts, and the splash and about pictures.

#include "base/FileIo.h"
#include "base/IniFile.h"
#include "base/PathResolver.h"
#include "core/LanguageTexts.h"
#include "core/SplashPicture.h"
#include "mkdata/DataSetCommands.h"
#include "mkdata/DataSourceError.h"
#include "mkdata/DrawingApp.h"
#include "mkdata/HelpFiles.h"
#include "mkdata/MkdataCommands.h"
#include "mkdata/ProgramPictures.h"
#include "support/TempFolder.h"

#include <QImage>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace ir::mkdata {
namespace {

namespace fs = std::filesystem;

// The data source folder, set by the build through IR_DATA_SRC_DIR. The real help pages and
// messages are read from it.
const fs::path kDataSrc = IR_DATA_SRC_DIR;

using ir::testsupport::TempFolder;

// The real sources: the language texts name pages that the program folder holds, found the way
// the program finds them (its own spelling "Help\" and "help\images\"), and the pictures decode as
// JPEG at the sizes the splash and the about box are laid out for.
TEST(HelpFiles, BuiltProgramFolderHoldsEveryNamedPageAndBothPictures) {
    TempFolder app;
    std::ostringstream out, err;
    // Both commands must write into the same folder: the texts command gives data/Language.ini,
    // from which the page names are read, and the app files command gives Help/ with the pages and
    // pictures.
    ASSERT_EQ(RunTextsCommand(kDataSrc, app.path(), fs::path(), out, err), kExitOk) << err.str();
    ASSERT_EQ(RunAppFilesCommand(kDataSrc, app.path(), out, err), kExitOk) << err.str();

    base::IniFile language;
    ASSERT_TRUE(language.load(app.path() / "data" / "Language.ini"));
    // The resolver is rooted at the built program folder. Names asked the program's way, with
    // backslashes and "help" in lower case, must still find what the build wrote under Help/.
    const base::PathResolver resolver(app.path());
    // Section "1" holds the English texts and "2" the Chinese ones, which is why the lang
    // attribute checked below is "en" for 1 and "zh" for 2.
    for (const char* lang : {"1", "2"})
        for (const int number : {kHelpTextHid, kHelpTextSerial}) {
            const std::string name = language.readString(lang, core::LangTextKey(number), "");
            SCOPED_TRACE(std::string("language ") + lang + " text " + std::to_string(number) + ": " + name);
            ASSERT_FALSE(name.empty());
            const fs::path page = resolver.resolve("Help\\" + name);
            ASSERT_TRUE(fs::is_regular_file(page));
            const auto built = base::readFileBytes(page);
            const auto source = base::readFileBytes(kDataSrc / "help" / name);
            ASSERT_TRUE(built && source);
            // The built page must equal its source byte for byte: the build copies pages without
            // changing them.
            EXPECT_EQ(*built, *source);
            const std::string html(built->begin(), built->end());
            EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
            EXPECT_NE(html.find(std::string("lang=\"") + (lang[0] == '1' ? "en" : "zh")), std::string::npos);
        }
    // Chinese and English pages differ: no language points at the other's page.
    EXPECT_NE(language.readString("1", core::LangTextKey(kHelpTextHid), ""),
              language.readString("2", core::LangTextKey(kHelpTextHid), ""));
    // Within one language, the two help texts must name different pages, so that each topic opens
    // its own page.
    EXPECT_NE(language.readString("1", core::LangTextKey(kHelpTextHid), ""),
              language.readString("1", core::LangTextKey(kHelpTextSerial), ""));

    EnsureDrawingApp();
    const struct {
        const char* asked;
        int width, height;
    } pictures[] = {{"help\\images\\Start.JPG", kSplashPictureWidth, kSplashPictureHeight},
                    {"help\\images\\about.jpg", kAboutPictureWidth, kAboutPictureHeight}};
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.asked);
        const fs::path file = resolver.resolve(picture.asked);
        ASSERT_TRUE(fs::is_regular_file(file));
        QImage image;
        ASSERT_TRUE(image.load(QString::fromStdString(file.string()), "JPG"));
        EXPECT_EQ(image.width(), picture.width);
        EXPECT_EQ(image.height(), picture.height);
        // Drawn, not blank: the picture holds both dark and light pixels.
        int darkest = 255, lightest = 0;
        // Reading every third pixel in each direction (about one pixel in nine) keeps the scan
        // short and is still enough to find both dark and light areas.
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3) {
                const int gray = qGray(image.pixel(x, y));
                darkest = std::min(darkest, gray);
                lightest = std::max(lightest, gray);
            }
        // On qGray's 0 to 255 scale, a blank or single-tone picture fails at least one of these
        // two bounds.
        EXPECT_LT(darkest, 60);
        EXPECT_GT(lightest, 200);
    }
    // Drawn at the splash form's size without a picture, so the form does not change size.
    EXPECT_EQ(kSplashPictureWidth, core::kSplashDesignWidth);
    EXPECT_EQ(kSplashPictureHeight, core::kSplashDesignHeight);
}

// The help texts are sections 50 and 69, each with an English name and a Chinese name prefixed
// "cn_". For example, messages("a.html", "b.html") names a.html, cn_a.html, b.html and cn_b.html.
std::string messages(const std::string& hid, const std::string& serial) {
    return "[50]\nen = " + hid + "\nzh = cn_" + hid + "\nuse = help\n\n[69]\nen = " + serial + "\nzh = cn_" +
           serial + "\nuse = help\n";
}

TEST(HelpFiles, PageNamesAreTheHelpTextsInEveryLanguageEachOnce) {
    TempFolder src;
    src.write("messages.txt",
              messages("a.html", "a.html") + "\n[51]\nen = x.html\nzh = y.html\nuse = other\n");
    // Both texts naming a.html still give each name once, and text 51 is left out because its use
    // is "other".
    EXPECT_EQ(HelpPageNames(src.path() / "messages.txt"), (std::vector<std::string>{"a.html", "cn_a.html"}));
}

TEST(HelpFiles, RefusesNamesThatAreNoPlainFileNames) {
    // Each of these names holds a path separator, a colon or a leading or trailing dot, and any
    // one of them makes HelpPageNames throw.
    for (const char* name : {"..\\x.html", "sub/x.html", "x:y.html", ".hidden", "x.html."}) {
        SCOPED_TRACE(name);
        TempFolder src;
        src.write("messages.txt", messages(name, "b.html"));
        EXPECT_THROW(HelpPageNames(src.path() / "messages.txt"), DataSourceError);
    }
    TempFolder src;
    src.write("messages.txt", "[50]\nen = a.html\nzh = b.html\nuse = help\n");
    EXPECT_THROW(HelpPageNames(src.path() / "messages.txt"), DataSourceError); // no text 69
}

TEST(HelpFiles, PagesAndTextsMustMatchBothWays) {
    const struct {
        const char* what;
        std::vector<std::pair<const char*, const char*>> pages;
        bool ok;
    } cases[] = {
        {"all four", {{"a.html", "A"}, {"cn_a.html", "B"}, {"b.html", "C"}, {"cn_b.html", "D"}}, true},
        {"notes beside them",
         {{"a.html", "A"}, {"cn_a.html", "B"}, {"b.html", "C"}, {"cn_b.html", "D"}, {"PROVENANCE.md", "n"}},
         true},
        {"one missing", {{"a.html", "A"}, {"cn_a.html", "B"}, {"b.html", "C"}}, false},
        {"one unnamed",
         {{"a.html", "A"}, {"cn_a.html", "B"}, {"b.html", "C"}, {"cn_b.html", "D"}, {"old.html", "E"}},
         false},
        {"one empty", {{"a.html", "A"}, {"cn_a.html", ""}, {"b.html", "C"}, {"cn_b.html", "D"}}, false},
        {"one too large",
         {{"a.html", "A"}, {"cn_a.html", "B"}, {"b.html", "C"}, {"cn_b.html", nullptr}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder src;
        src.write("messages.txt", messages("a.html", "b.html"));
        // A null text stands for a page one byte over kMaxHelpPageBytes, which reaches the size
        // limit.
        for (const auto& [name, text] : c.pages)
            src.write(fs::path("help") / name,
                      text ? std::string(text) : std::string(kMaxHelpPageBytes + 1, 'x'));
        const fs::path app = src.path() / "app";
        if (!c.ok) {
            // Any mismatch must throw: a named page missing, an .html page no text names, an empty
            // page or a page over the size limit. A file that is not .html, like PROVENANCE.md,
            // may lie beside the pages.
            EXPECT_THROW(WriteHelpFiles(src.path() / "messages.txt", src.path() / "help", app),
                         DataSourceError);
            continue;
        }
        // On success WriteHelpFiles returns an empty string.
        ASSERT_EQ(WriteHelpFiles(src.path() / "messages.txt", src.path() / "help", app), "");
        for (const auto& [name, text] :
             {std::pair{"a.html", "A"}, {"cn_a.html", "B"}, {"b.html", "C"}, {"cn_b.html", "D"}}) {
            const auto bytes = base::readFileBytes(app / "Help" / name);
            ASSERT_TRUE(bytes) << name;
            EXPECT_EQ(std::string(bytes->begin(), bytes->end()), text);
        }
        // Notes beside the pages are not copied into the program folder.
        EXPECT_FALSE(fs::exists(app / "Help" / "PROVENANCE.md"));
        // The pictures appear even though the source help folder holds only pages.
        EXPECT_TRUE(fs::is_regular_file(app / "Help" / "images" / "Start.JPG"));
        EXPECT_TRUE(fs::is_regular_file(app / "Help" / "images" / "about.jpg"));
    }
}

} // namespace
} // namespace ir::mkdata
