/*
 * Checks which print names are accepted and which template file pickPrintTemplate chooses in the
 * program's data folder. An existing "pm<name>.frf" is used as it is. Otherwise the pm4 or pm6
 * default, chosen by slot count, is copied to that name. A rejected name uses the default
 * directly, without a copy. When the default is absent the choice is marked missing and no file is
 * created. Each case builds a temporary folder, runs the picker and compares the chosen path, the
 * missing flag, the content and the complete set of files, so any stray copy fails the test.
 */
#include "main/models/PrintTemplatePicker.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

namespace ir::main {
namespace {

namespace fs = std::filesystem;

struct SafeCase {
    const char* name;
    bool safe;
};

class SafePrintNames : public ::testing::TestWithParam<SafeCase> {};

TEST_P(SafePrintNames, KeepsTheNameInsideTheDataFolder) {
    EXPECT_EQ(isSafePrintName(GetParam().name), GetParam().safe) << GetParam().name;
}

// Letters, digits, spaces, dots, hyphens, underscores and multi-byte text pass. Empty names, "..",
// slashes, backslashes, colons, line breaks and asterisks are refused, and "a..b" is refused even
// without a separator.
INSTANTIATE_TEST_SUITE_P(Names, SafePrintNames,
                         ::testing::Values(SafeCase{"NV-DUO2", true}, SafeCase{"RC 5.1_b", true},
                                           SafeCase{"\xE9\x81\xA5\xE6\x8E\xA7", true}, SafeCase{"", false},
                                           SafeCase{"../x", false}, SafeCase{"a..b", false},
                                           SafeCase{"a/b", false}, SafeCase{"a\\b", false},
                                           SafeCase{"C:x", false}, SafeCase{"a\nb", false},
                                           SafeCase{"a*b", false}));

void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // picker reads it.
    std::ofstream(path, std::ios::binary) << text;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Paths are relative to root and only regular files are kept, so the data folder itself is never
// listed.
std::set<fs::path> filesUnder(const fs::path& root) {
    std::set<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), root));
    return files;
}

struct PickCase {
    const char* name;
    const char* printName;
    std::int32_t slotCount;
    bool ownTemplate; // data/pmNV-T4.frf exists beforehand
    bool pm4;
    bool pm6;
    const char* expectedFile; // relative to the program folder
    bool expectedMissing;
    const char* expectedContent; // of the chosen file
    std::set<std::string> expectedFiles;
};

class PrintTemplatePick : public ::testing::TestWithParam<PickCase> {};

TEST_P(PrintTemplatePick, ChoosesAndCopies) {
    const PickCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path root = dir.path().toStdString();
    fs::create_directories(root / "data");
    if (c.ownTemplate) writeFile(root / "data/pmNV-T4.frf", "own");
    if (c.pm4) writeFile(root / "data/pm4.frf", "four");
    if (c.pm6) writeFile(root / "data/pm6.frf", "six");
    core::CoreState core;
    core.AppPath = root;

    const PrintTemplateChoice choice = pickPrintTemplate(core, c.printName, c.slotCount);

    // The chosen path is compared relative to the program folder, so the temporary root does not
    // matter.
    EXPECT_EQ(fs::relative(choice.file, root), fs::path(c.expectedFile));
    EXPECT_EQ(choice.missing, c.expectedMissing);
    // A missing template has no content to read.
    if (!c.expectedMissing) {
        EXPECT_EQ(readFile(choice.file), c.expectedContent);
    }
    std::set<fs::path> expected;
    for (const std::string& f : c.expectedFiles)
        expected.insert(f);
    // Comparing the whole tree catches copies made when none was expected.
    EXPECT_EQ(filesUnder(root), expected);
}

// With four slots and no pm4, the missing pm4 is reported even though pm6 exists. Names that are
// refused, including the empty one, fall back to the default without writing a copy.
INSTANTIATE_TEST_SUITE_P(
    Choices, PrintTemplatePick,
    ::testing::Values(
        PickCase{"OwnTemplate",
                 "NV-T4",
                 4,
                 true,
                 true,
                 true,
                 "data/pmNV-T4.frf",
                 false,
                 "own",
                 {"data/pmNV-T4.frf", "data/pm4.frf", "data/pm6.frf"}},
        PickCase{"FourSlotsCopyPm4",
                 "NV-T4",
                 4,
                 false,
                 true,
                 true,
                 "data/pmNV-T4.frf",
                 false,
                 "four",
                 {"data/pmNV-T4.frf", "data/pm4.frf", "data/pm6.frf"}},
        PickCase{"SixSlotsCopyPm6",
                 "NV-T4",
                 6,
                 false,
                 true,
                 true,
                 "data/pmNV-T4.frf",
                 false,
                 "six",
                 {"data/pmNV-T4.frf", "data/pm4.frf", "data/pm6.frf"}},
        PickCase{"NothingThere", "NV-T4", 4, false, false, true, "data/pm4.frf", true, "", {"data/pm6.frf"}},
        PickCase{"NameClimbsOut",
                 "/../../evil",
                 4,
                 false,
                 true,
                 false,
                 "data/pm4.frf",
                 false,
                 "four",
                 {"data/pm4.frf"}},
        PickCase{"NameWithDotDot",
                 "../pm4",
                 4,
                 false,
                 true,
                 false,
                 "data/pm4.frf",
                 false,
                 "four",
                 {"data/pm4.frf"}},
        PickCase{"EmptyName", "", 6, false, false, true, "data/pm6.frf", false, "six", {"data/pm6.frf"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The default is 70000 bytes and readable only, and the copy must still be complete and writable
// by its owner.
TEST(PrintTemplateCopy, IsAWritableCopyOfAReadOnlyDefault) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path root = dir.path().toStdString();
    const std::string text(70000, 'x'); // more than one buffer of a copy
    writeFile(root / "data/pm4.frf", text);
    fs::permissions(root / "data/pm4.frf",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    core::CoreState core;
    core.AppPath = root;

    const PrintTemplateChoice choice = pickPrintTemplate(core, "NV-T4", 4);

    ASSERT_EQ(fs::relative(choice.file, root), fs::path("data/pmNV-T4.frf"));
    EXPECT_EQ(readFile(choice.file), text);
    // The template editor saves the model's own template later.
    EXPECT_NE(fs::status(choice.file).permissions() & fs::perms::owner_write, fs::perms::none);
    // The read-only default stays alongside the new copy.
    EXPECT_EQ(filesUnder(root), (std::set<fs::path>{"data/pm4.frf", "data/pmNV-T4.frf"}));
}

} // namespace
} // namespace ir::main
