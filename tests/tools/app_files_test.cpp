// The program folder's settings files when the folder is staged again over a used one.

#include "base/IniFile.h"
#include "mkdata/DataSetCommands.h"
#include "mkdata/MkdataCommands.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace ir::mkdata {
namespace {

namespace fs = std::filesystem;

const fs::path kDataSrc = IR_DATA_SRC_DIR;

// A rebuild must not take back the language, the print header or any setting the user chose, yet
// a setting the used file lacks arrives with its default.
TEST(AppFiles, StagingAgainKeepsTheUsersSettingsAndAddsMissingOnes) {
    ir::testsupport::TempFolder app;
    std::ostringstream out, err;
    ASSERT_EQ(RunAppFilesCommand(kDataSrc, app.path(), out, err), kExitOk) << err.str();
    const fs::path config = app.path() / "config.ini";
    const fs::path print = app.path() / "data" / "print.ini";

    base::IniFile fresh;
    ASSERT_TRUE(fresh.load(config));
    const std::vector<std::string> keys = fresh.keyNames("Config");
    ASSERT_GE(keys.size(), 2u);
    base::IniFile used = fresh;
    used.writeString("Config", "lang", "2");
    used.deleteKey("Config", keys.back());
    used.writeString("Mine", "kept", "yes");
    ASSERT_TRUE(used.saveAs(config));
    base::IniFile header;
    ASSERT_TRUE(header.load(print));
    header.writeString("Print", "company", "Remote Shop Ltd");
    ASSERT_TRUE(header.saveAs(print));

    ASSERT_EQ(RunAppFilesCommand(kDataSrc, app.path(), out, err), kExitOk) << err.str();
    base::IniFile again;
    ASSERT_TRUE(again.load(config));
    EXPECT_EQ(again.readString("Config", "lang", ""), "2");
    EXPECT_EQ(again.readString("Mine", "kept", ""), "yes");
    EXPECT_EQ(again.value("Config", keys.back()), fresh.value("Config", keys.back()));
    base::IniFile headerAgain;
    ASSERT_TRUE(headerAgain.load(print));
    EXPECT_EQ(headerAgain.readString("Print", "company", ""), "Remote Shop Ltd");
}

} // namespace
} // namespace ir::mkdata
