// Which help page names are opened: only files inside the Help folder, links followed.

#include "main/models/HelpPage.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using ir::main::HelpPageCheck;
using ir::main::resolveHelpPage;

namespace fs = std::filesystem;

namespace {

// Creates any missing parent folders, then writes one character so the file exists.
void touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
}

struct Case {
    const char* name;
    HelpPageCheck check;
    // Expected target relative to Help. Only used when the check is Ok, and compared after
    // canonicalisation.
    const char* resolved; // relative to Help when Ok
};

} // namespace

TEST(HelpPageTest, OnlyFilesInsideTheHelpFolderAreOpened) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path root = dir.path().toStdString();
    const fs::path help = root / "Help";
    touch(help / "UserGuide.html");
    touch(help / "en" / "page.html");
    touch(root / "config.ini");
    touch(root / "Helper" / "x.html");
    // A folder whose name looks like a page, to show that a directory is not a page.
    fs::create_directories(help / "folder.html");
    // escape.html links out of Help, inner.html links to a page inside it, and up is a directory
    // link to the root through which a path could leave Help.
    fs::create_symlink(root / "config.ini", help / "escape.html");
    fs::create_symlink(help / "UserGuide.html", help / "inner.html");
    fs::create_directory_symlink(root, help / "up");

    // Backslashes count as separators, and links are judged by where they lead. Anything whose
    // target is not inside Help is Outside. This includes the sibling folder "Helper" that shares
    // Help's name as a prefix, an empty name, absolute paths and "." (Help itself). A name inside
    // Help that is missing or is a folder gives Missing.
    const Case cases[] = {
        {"UserGuide.html", HelpPageCheck::Ok, "UserGuide.html"},
        {"en\\page.html", HelpPageCheck::Ok, "en/page.html"},
        {"en/page.html", HelpPageCheck::Ok, "en/page.html"},
        {"inner.html", HelpPageCheck::Ok, "UserGuide.html"},
        {"Missing.html", HelpPageCheck::Missing, ""},
        {"folder.html", HelpPageCheck::Missing, ""},
        {"", HelpPageCheck::Outside, ""},
        {"..\\config.ini", HelpPageCheck::Outside, ""},
        {"../config.ini", HelpPageCheck::Outside, ""},
        {"en/../../config.ini", HelpPageCheck::Outside, ""},
        {"../Helper/x.html", HelpPageCheck::Outside, ""},
        {"escape.html", HelpPageCheck::Outside, ""},
        {"up/config.ini", HelpPageCheck::Outside, ""},
        {"/etc/passwd", HelpPageCheck::Outside, ""},
        {"\\etc\\passwd", HelpPageCheck::Outside, ""},
        {".", HelpPageCheck::Outside, ""},
    };
    for (const Case& c : cases) {
        const auto page = resolveHelpPage(help, c.name);
        EXPECT_EQ(page.check, c.check) << c.name;
        if (c.check == HelpPageCheck::Ok)
            EXPECT_EQ(page.file, fs::canonical(help / c.resolved)) << c.name;
        else
            EXPECT_TRUE(page.file.empty()) << c.name;
    }
}

TEST(HelpPageTest, AMissingHelpFolderMeansMissing) {
    QTemporaryDir dir;
    // The temporary folder exists but has no Help folder in it.
    EXPECT_EQ(resolveHelpPage(fs::path(dir.path().toStdString()) / "Help", "UserGuide.html").check,
              HelpPageCheck::Missing);
}
