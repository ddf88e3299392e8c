// What a start leaves open to other users and to files others can place: the single-instance
// folder, the plugin folders and our leftovers in the temporary folder.

#include "main/models/PluginFolders.h"
#include "main/models/SingleInstance.h"
#include "main/models/TempLeftovers.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

using namespace ir::main;
namespace fs = std::filesystem;

namespace {

mode_t modeOf(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Without a runtime folder the lock lives in a folder of the temporary folder, which other users
// can write: only a real folder of ours that no one else may enter is used; otherwise one under
// the home folder.
TEST(SingleInstanceFolder, InASharedTemporaryFolderOnlyAPrivateFolderOfOursIsUsed) {
    enum class Found : std::uint8_t { Nothing, OurWideFolder, File, LinkToOurFolder, OtherUsersFolder };
    struct Case {
        const char* name;
        Found found;
        bool sharedUsed;
    };
    const Case cases[] = {
        {"nothing there", Found::Nothing, true},
        {"a folder of ours open to all", Found::OurWideFolder, true},
        {"a file in its place", Found::File, false},
        {"a link to a folder of ours", Found::LinkToOurFolder, false},
        {"another user's folder", Found::OtherUsersFolder, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir tmp;
        QTemporaryDir home;
        ASSERT_TRUE(tmp.isValid() && home.isValid());
        const fs::path shared = tmp.path().toStdString() + "/irremote-" + std::to_string(::getuid());
        const fs::path elsewhere = tmp.path().toStdString() + "/elsewhere";
        switch (c.found) {
        case Found::Nothing:
            break;
        case Found::OurWideFolder:
            fs::create_directory(shared);
            ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
            break;
        case Found::File:
            std::ofstream(shared) << "x";
            break;
        case Found::LinkToOurFolder:
            fs::create_directory(elsewhere);
            fs::create_directory_symlink(elsewhere, shared);
            break;
        case Found::OtherUsersFolder:
            if (::geteuid() != 0) continue; // only root can make one
            fs::create_directory(shared);
            ASSERT_EQ(::chown(shared.c_str(), 65534, 65534), 0);
            ASSERT_EQ(::chmod(shared.c_str(), 0700), 0);
            break;
        }
        ::umask(022);
        const QString folder = SingleInstance::folderFrom(QString(), tmp.path(), home.path());
        const fs::path expected =
            c.sharedUsed ? shared : fs::path(home.path().toStdString()) / ".irremote-run";
        EXPECT_EQ(folder.toStdString(), expected.string());
        EXPECT_EQ(modeOf(expected), 0700u);
        struct stat st {};
        ASSERT_EQ(::lstat(expected.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        SingleInstance instance(QStringLiteral("TessalIRV9"), folder);
        EXPECT_EQ(instance.lockPath().toStdString(), (expected / "TessalIRV9.lock").string());
    }
}

TEST(PluginFolders, OnlyQtsOwnPluginFolderIsSearched) {
    int argc = 1;
    char name[] = "test_main_models";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    // Qt adds the program's folder on its own.
    ASSERT_TRUE(QCoreApplication::libraryPaths().contains(QCoreApplication::applicationDirPath()));
    keepPluginsToQtsOwnFolder();
    EXPECT_EQ(QCoreApplication::libraryPaths(), QStringList{QLibraryInfo::path(QLibraryInfo::PluginsPath)});
    EXPECT_FALSE(QCoreApplication::libraryPaths().contains(QCoreApplication::applicationDirPath()));
}

class TempLeftoversTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        dir_ = tmp_.path().toStdString();
    }
    // A pid no process has now: a child that has ended and been reaped.
    static pid_t endedPid() {
        const pid_t child = ::fork();
        if (child == 0) ::_exit(0);
        ::waitpid(child, nullptr, 0);
        return child;
    }
    fs::path folder(const std::string& name, bool old) const {
        const fs::path path = dir_ / name;
        fs::create_directory(path);
        std::ofstream(path / "RUpdate.exe") << "copy";
        if (old) age(path);
        return path;
    }
    fs::path socketFile(const std::string& name, bool old) {
        const fs::path path = dir_ / name;
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string text = path.string();
        EXPECT_LT(text.size(), sizeof address.sun_path);
        std::copy(text.begin(), text.end(), address.sun_path);
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
        if (old) age(path);
        return path;
    }
    static void age(const fs::path& path) {
        const std::time_t twoDaysAgo = std::time(nullptr) - 2 * 24 * 3600;
        const timespec times[2] = {{twoDaysAgo, 0}, {twoDaysAgo, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    }

    QTemporaryDir tmp_;
    fs::path dir_;
};

TEST_F(TempLeftoversTest, OnlyOurOwnStaleLeftoversGo) {
    const std::string dead = std::to_string(endedPid());
    const std::string self = std::to_string(::getpid());
    const std::string alive = std::to_string(::getppid());
    struct Entry {
        fs::path path;
        bool gone;
    };
    const fs::path target = folder("kept-target", true);
    fs::create_directory_symlink(target, dir_ / "irremote-signed-LnK123");
    age(dir_ / "irremote-signed-LnK123");
    const Entry entries[] = {
        {folder("irremote-signed-Ab12Cd", true), true},       // the updater's copy, two days old
        {folder("irremote-signed-Xy34Zw", false), false},     // a fresh one: the updater may run
        {dir_ / "irremote-signed-LnK123", false},             // a link: neither it nor its target
        {folder("irremote-signed-toolongname", true), false}, // not our name
        {folder("irremote-signedAb12Cd", true), false},       // not our name
        {folder("other-Ab12Cd", true), false},                // not ours at all
        {socketFile("irremote-image-" + dead + "-0a1b2c3d", false), true},   // its window crashed
        {folder("irremote-image-" + dead + "-0a1b2c3dQw12Er", false), true}, // Qt's set-up folder
        {socketFile("irremote-image-" + self + "-0a1b2c3d", true), false},   // this run's
        {socketFile("irremote-image-" + alive + "-4e5f6a7b", false), false}, // a live window's
        {socketFile("irremote-image-" + alive + "-8c9d0e1f", true), true},   // a day old
        {folder("irremote-image-" + dead + "-nothex00", false), false},      // not our name
    };
    EXPECT_EQ(sweepTempLeftovers(dir_), 4u);
    for (const Entry& e : entries)
        EXPECT_EQ(fs::exists(fs::symlink_status(e.path)), !e.gone) << e.path.filename();
    EXPECT_TRUE(fs::exists(target / "RUpdate.exe"));
}

} // namespace
