/*
 * Checks how the user settings file keeps values under a registry-style section and key. Each case
 * gets a fresh folder from CoreTempFolder, whose core_.UserSettingsFile names the file.
 * RegWriteString creates the file and folder and returns false when it cannot write; RegReadString
 * returns an empty string for anything absent or refused. The password key is never written to the
 * file and never read back from it.
 */
#include "CoreTempFolder.h"
#include "core/UserRegistry.h"

#include <sys/stat.h>

using namespace ir::core;

namespace {

using UserRegistryTest = ir::core::testing::CoreTempFolder;

// The section that every key in these cases is stored under.
constexpr const char* kKey = "SOFTWARE\\Tessal";

// Returns only the permission bits (mask 07777). When stat fails it returns 0xFFFF, which no
// masked mode can equal, so a missing file fails the mode checks instead of passing by accident.
unsigned modeOf(const std::filesystem::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0xFFFFu;
}

TEST_F(UserRegistryTest, RemembersTheUserButNeverThePassword) {
    const std::filesystem::path file = core_.UserSettingsFile;
    EXPECT_EQ(RegReadString(core_, kKey, "KastrelUser"), "") << "nothing remembered yet";

    // Three writes in a row: the first creates the folder and file, and the later ones must keep
    // what is already there.
    ASSERT_TRUE(RegWriteString(core_, kKey, "KastrelMormot", "1"));
    ASSERT_TRUE(RegWriteString(core_, kKey, "KastrelUser", "  li lei"));
    ASSERT_TRUE(RegWriteString(core_, kKey, "KastrelPswd", "s3cret-pw"));

    // The file is readable by its owner only, and so is the folder that holds it.
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(file.parent_path()), 0700u);
    const std::string text = get(file);
    // Neither the password nor its key name may appear anywhere in the written text.
    EXPECT_EQ(text.find("s3cret-pw"), std::string::npos);
    EXPECT_EQ(text.find("KastrelPswd"), std::string::npos);

    EXPECT_EQ(RegReadString(core_, kKey, "KastrelMormot"), "1");
    // Section and key are matched regardless of case, and the leading spaces of "  li lei" do not
    // survive the round trip.
    EXPECT_EQ(RegReadString(core_, "software\\TESSAL", "kastreluser"), "li lei");
    EXPECT_EQ(RegReadString(core_, kKey, "KastrelPswd"), "");
}

TEST_F(UserRegistryTest, AnOldFileIsMadePrivateAndLosesItsPassword) {
    const std::filesystem::path file = core_.UserSettingsFile;
    std::filesystem::create_directories(file.parent_path());
    // A file left in a shared mode (0644), with CRLF lines and a stored password.
    std::ofstream(file, std::ios::binary) << "[SOFTWARE\\Tessal]\r\nKastrelUser=x\r\nKastrelPswd=old-pw\r\n";
    ::chmod(file.c_str(), 0644);

    EXPECT_EQ(RegReadString(core_, kKey, "KastrelPswd"), "") << "a stored password is not handed out";
    // Writing the password, even an empty one, rewrites the file. The mode drops to 0600, the
    // password line goes, and the other line keeps its CRLF form.
    ASSERT_TRUE(RegWriteString(core_, kKey, "KastrelPswd", ""));
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(get(file), "[SOFTWARE\\Tessal]\r\nKastrelUser=x\r\n");
}

TEST_F(UserRegistryTest, NowhereToWrite) {
    // With no file named, there is nowhere to write, and reading yields empty text.
    core_.UserSettingsFile.clear();
    EXPECT_FALSE(RegWriteString(core_, kKey, "KastrelUser", "x"));
    EXPECT_EQ(RegReadString(core_, kKey, "KastrelUser"), "");

    // A file standing where the folder should be.
    std::ofstream(dir_ / "blocker") << "x";
    // Creating the parent folder fails because a regular file holds its name, so the write must
    // report failure.
    core_.UserSettingsFile = dir_ / "blocker" / "settings.ini";
    EXPECT_FALSE(RegWriteString(core_, kKey, "KastrelUser", "x"));
}

} // namespace
