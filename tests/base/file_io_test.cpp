/*
 * Tests the file helpers, each test in a fresh private folder. writeFileAtomic replaces a file
 * through a temporary and keeps the old file's mode; on each failure shown it leaves the old
 * content and no temporary. It follows links to their final target but refuses non-regular
 * targets, read-only files and links another user planted in a sticky shared folder; under
 * LinkPolicy::Refuse it follows no link. readFileBytes enforces an inclusive size cap and refuses
 * non-regular files without blocking. Saves and removeStaleTempFiles clear out temporaries of dead
 * or old saves, and keepDamagedFileCopy copies each version of a file aside once.
 */
#include "base/FileIo.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ir::base;
namespace fs = std::filesystem;

namespace {

class FileIoTest : public ::testing::Test {
  protected:
    // mkdtemp replaces the XXXXXX in place and creates the folder with owner-only access, so each
    // test starts in its own empty folder.
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "irbase-fileio-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        // Owner permissions go back first because a test may leave the folder read-only, which
        // would stop remove_all; the error_code keeps teardown from throwing.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }

    static void put(const fs::path& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
    }
    // A missing file yields an empty string, since the stream simply reads nothing.
    static std::string get(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_))
            names.push_back(e.path().filename().string());
        // Sorted so that a listing compares equal to a fixed vector whatever the directory order.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
};

TEST_F(FileIoTest, AtomicWriteCreatesAndReplaces) {
    const fs::path target = dir_ / "config.ini";
    // A shorter second version leaves no tail of the first, and an empty string yields a zero-byte
    // file.
    ASSERT_TRUE(writeFileAtomic(target, std::string_view("first version, rather long\n")));
    EXPECT_EQ(get(target), "first version, rather long\n");
    ASSERT_TRUE(writeFileAtomic(target, std::string_view("second")));
    EXPECT_EQ(get(target), "second");
    ASSERT_TRUE(writeFileAtomic(target, std::string_view("")));
    EXPECT_EQ(fs::file_size(target), 0u);
    EXPECT_EQ(entries(), std::vector<std::string>{"config.ini"}); // no temporary left behind
}

TEST_F(FileIoTest, AtomicWriteKeepsTheModeOfTheOldFile) {
    const fs::path target = dir_ / "user.db";
    put(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ASSERT_TRUE(writeFileAtomic(target, std::string_view("new")));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The file was set to 0640 before the save; masking with 07777 drops the file-type bits, so
    // only permission bits are compared.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(FileIoTest, AtomicWriteFailsWhenTheParentIsAFile) {
    put(dir_ / "plain", "keep");
    // Here the parent path is a regular file, so no temporary can be created and plain keeps its
    // bytes.
    EXPECT_FALSE(writeFileAtomic(dir_ / "plain" / "x.ini", std::string_view("data")));
    EXPECT_EQ(get(dir_ / "plain"), "keep");
    EXPECT_EQ(entries(), std::vector<std::string>{"plain"});
}

TEST_F(FileIoTest, AtomicWriteOverADirectoryFailsAndCleansUp) {
    fs::create_directory(dir_ / "data");
    put(dir_ / "data" / "inside", "keep");
    // Saving onto a directory is refused, and the folder keeps its contents.
    EXPECT_FALSE(writeFileAtomic(dir_ / "data", std::string_view("data")));
    EXPECT_TRUE(fs::is_directory(dir_ / "data"));
    EXPECT_EQ(get(dir_ / "data" / "inside"), "keep");
    EXPECT_EQ(entries(), std::vector<std::string>{"data"});
}

TEST_F(FileIoTest, AtomicWriteInReadOnlyFolderLeavesOldFile) {
    // Root ignores the folder's 0555 mode, which this test relies on to stop the temporary from
    // being created.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    const fs::path target = dir_ / "history.dat";
    put(target, "old content");
    ASSERT_EQ(::chmod(dir_.c_str(), 0555), 0);
    EXPECT_FALSE(writeFileAtomic(target, std::string_view("new content")));
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    EXPECT_EQ(get(target), "old content");
    EXPECT_EQ(entries(), std::vector<std::string>{"history.dat"});
}

TEST_F(FileIoTest, ReadHonoursTheCap) {
    const fs::path p = dir_ / "ten";
    put(p, "0123456789");
    const auto all = readFileBytes(p, 10);
    ASSERT_TRUE(all.has_value());
    EXPECT_EQ(std::string(all->begin(), all->end()), "0123456789");
    // The cap is an inclusive byte limit: a 10-byte file passes cap 10 but not 9 or 0, and an
    // empty file passes cap 0.
    EXPECT_FALSE(readFileBytes(p, 9).has_value());
    EXPECT_FALSE(readFileBytes(p, 0).has_value());

    put(dir_ / "empty", "");
    const auto empty = readFileBytes(dir_ / "empty", 0);
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
}

TEST_F(FileIoTest, ReadFailsOnMissingFilesAndFolders) {
    EXPECT_FALSE(readFileBytes(dir_ / "missing").has_value());
    // A folder is refused just like a missing file.
    EXPECT_FALSE(readFileBytes(dir_).has_value());
}

TEST_F(FileIoTest, WrittenBytesReadBackExactly) {
    std::vector<std::uint8_t> bytes(70000);
    // i * 31 + 7 cut to 8 bits runs through all 256 byte values, because 31 is odd.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 31 + 7);
    bytes[100] = 0; // an embedded NUL is data like any other
    ASSERT_TRUE(writeFileAtomic(dir_ / "blob.bin", bytes));
    EXPECT_EQ(readFileBytes(dir_ / "blob.bin"), bytes);
}

// A pid no process has: a child that has exited and been reaped.
pid_t deadPid() {
    // The child exits at once and waitpid reaps it, so the returned pid belongs to no running
    // child.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

std::string tempName(const std::string& target, long pid, const std::string& rest = "-0-4242") {
    // For example, tempName("config.ini", 42) gives ".config.ini.tmp42-0-4242".
    return "." + target + ".tmp" + std::to_string(pid) + rest;
}

TEST_F(FileIoTest, StaleTemporariesGoAtTheNextSaveAndAtTheStartUpSweep) {
    const long dead = deadPid();
    const long self = ::getpid();
    // The parent of the test process is running, so its pid stands for a save still in progress.
    const long alive = ::getppid();
    struct Case {
        std::string name;
        bool old;            // last changed two hours ago
        bool goneAfterSave;  // of config.ini
        bool goneAfterSweep; // of the folder
    };
    const Case cases[] = {
        {tempName("config.ini", dead), false, true, true},
        {tempName("config.ini", self, "-999999-1"), false, true, true}, // an earlier run with our pid
        {tempName("config.ini", alive), false, false, false},           // a save still running
        {tempName("config.ini", alive, "-1-2"), true, true, true},      // pid taken by another program
        {tempName("print.ini", dead), false, false, true},
        {tempName("config.ini.bak", dead), false, false, true},
        // Not our names.
        {"config.ini.tmp" + std::to_string(dead) + "-0-1", false, false, false},
        {tempName("config.ini", dead, "-0-1x"), false, false, false},
        {tempName("config.ini", dead, "-0"), false, false, false},
        {".config.ini.tmp-0-1", false, false, false},
        {tempName("config.ini", 0), false, false, false},
        {".config.ini.tmp99999999999999999999-0-1", false, false, false},
        {".config.ini.swp", false, false, false},
        {"notes.txt", false, false, false},
    };
    for (const Case& c : cases) {
        put(dir_ / c.name, std::string(1000, 'x'));
        if (c.old) {
            // Two hours back makes the case with a living pid count as stale.
            const auto then = fs::file_time_type::clock::now() - std::chrono::hours(2);
            fs::last_write_time(dir_ / c.name, then);
        }
    }
    const auto present = [&](const std::string& name) { return fs::exists(dir_ / name); };

    // Saving config.ini clears only temporaries named after config.ini, as goneAfterSave shows;
    // the sweep below then covers every target in the folder.
    ASSERT_TRUE(writeFileAtomic(dir_ / "config.ini", std::string_view("[a]\r\n")));
    for (const Case& c : cases)
        EXPECT_EQ(present(c.name), !c.goneAfterSave) << c.name;

    const std::size_t before = entries().size();
    const std::size_t removed = removeStaleTempFiles(dir_);
    // The returned count must equal the number of entries that vanished.
    EXPECT_EQ(entries().size(), before - removed);
    for (const Case& c : cases)
        EXPECT_EQ(present(c.name), !c.goneAfterSweep) << c.name;
    // The file just saved survives the sweep.
    EXPECT_TRUE(present("config.ini"));
}

TEST_F(FileIoTest, SaveOverALinkReplacesItsTarget) {
    fs::create_directories(dir_ / "real");
    fs::create_directories(dir_ / "app");
    struct Case {
        const char* what;
        fs::path link;
        fs::path linkText; // as the link holds it
        fs::path target;
    };
    // Relative link texts resolve against the link's folder, and the chain case reaches
    // real/config.ini through app/config.ini.
    const Case cases[] = {
        {"relative, other folder", dir_ / "app" / "config.ini", "../real/config.ini",
         dir_ / "real" / "config.ini"},
        {"absolute", dir_ / "app" / "print.ini", dir_ / "real" / "print.ini", dir_ / "real" / "print.ini"},
        {"same folder", dir_ / "app" / "keys.ini", "keys.real", dir_ / "app" / "keys.real"},
        {"to a link", dir_ / "app" / "chain.ini", "config.ini", dir_ / "real" / "config.ini"},
    };
    put(dir_ / "real" / "config.ini", "old");
    put(dir_ / "real" / "print.ini", "old");
    put(dir_ / "app" / "keys.real", "old");
    for (const Case& c : cases)
        fs::create_symlink(c.linkText, c.link);
    for (const Case& c : cases) {
        const std::string text = std::string("new through ") + c.what;
        ASSERT_TRUE(writeFileAtomic(c.link, std::string_view(text))) << c.what;
        // The link itself stays a link with unchanged text, while the final target receives the
        // new bytes.
        EXPECT_TRUE(fs::is_symlink(c.link)) << c.what;
        EXPECT_EQ(fs::read_symlink(c.link), c.linkText) << c.what;
        EXPECT_EQ(get(c.target), text) << c.what;
        EXPECT_EQ(get(c.link), text) << c.what;
    }
    // No temporary stays behind in either folder.
    for (const fs::path& folder : {dir_ / "app", dir_ / "real"})
        for (const auto& e : fs::directory_iterator(folder))
            EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(FileIoTest, ReadOnlyFileIsNotReplaced) {
    // By the mode bits, so it holds for root too.
    const fs::path target = dir_ / "config.ini";
    put(target, "kept");
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    fs::create_symlink("config.ini", dir_ / "link.ini");
    for (const fs::path& path : {target, dir_ / "link.ini"}) {
        // Both the file and a link to it are refused, and nothing new appears in the folder.
        EXPECT_FALSE(writeFileAtomic(path, std::string_view("replaced"))) << path;
        EXPECT_EQ(get(target), "kept");
    }
    EXPECT_EQ(entries(), (std::vector<std::string>{"config.ini", "link.ini"}));
}

TEST_F(FileIoTest, ReadRefusesWhatIsNoRegularFileWithoutWaiting) {
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0644), 0);
    fs::create_symlink("fifo", dir_ / "to-fifo");
    for (const fs::path& path :
         {dir_ / "fifo", dir_ / "to-fifo", fs::path("/dev/null"), fs::path("/dev/zero")}) {
        // Opening a FIFO for reading blocks until a writer appears, so the read runs on another
        // thread with a five-second limit.
        auto read = std::async(std::launch::async, [path] { return readFileBytes(path, 64); });
        if (read.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            // Gives the waiting open its writer so the test ends.
            const int fd = ::open((dir_ / "fifo").c_str(), O_RDWR);
            ADD_FAILURE() << "reading " << path << " waited";
            read.wait();
            ::close(fd);
            continue;
        }
        // The FIFO, the link to it and both device nodes must each give no value.
        EXPECT_FALSE(read.get().has_value()) << path;
    }
}

// A save through a link to a device-like node must not turn it into a regular file. A FIFO and a
// Unix socket of the test's own folder stand in for devices.
TEST_F(FileIoTest, SaveRefusesATargetThatIsNoRegularFile) {
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (dir_ / "sock").string();
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    // Binding creates the socket node at dir_/sock; the earlier check keeps the path and its
    // terminating zero inside sun_path.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    fs::create_directories(dir_ / "folder");
    fs::create_symlink("fifo", dir_ / "to-fifo.dat");
    fs::create_symlink(dir_ / "sock", dir_ / "to-sock.dat");
    // chain.dat reaches the FIFO through two links.
    fs::create_symlink("to-fifo.dat", dir_ / "chain.dat");
    for (const char* name : {"to-fifo.dat", "to-sock.dat", "chain.dat", "fifo", "sock"}) {
        EXPECT_FALSE(writeFileAtomic(dir_ / name, std::string_view("replaced"))) << name;
    }
    struct stat st {};
    ASSERT_EQ(::lstat((dir_ / "fifo").c_str(), &st), 0);
    // lstat shows that both nodes keep their types, so no save turned either into a regular file.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(::lstat((dir_ / "sock").c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_TRUE(fs::is_symlink(dir_ / "to-fifo.dat"));
    // The listing shows that no refused save left a temporary.
    EXPECT_EQ(entries(), (std::vector<std::string>{"chain.dat", "fifo", "folder", "sock", "to-fifo.dat",
                                                   "to-sock.dat"}));
    ::close(sock);
}

// The temporary of a save is its owner's alone while it is written, whatever the umask; the saved
// file then has the old file's mode. Seen through inotify as the temporary appears.
TEST_F(FileIoTest, ASavesTemporaryIsPrivateWhileItIsWritten) {
    const fs::path target = dir_ / "MyDatabase.dat";
    put(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // IN_CREATE reports each new name in the folder, including the save's temporary.
    ASSERT_GE(::inotify_add_watch(watch, dir_.c_str(), IN_CREATE), 0);
    // With a umask of 0 a file created with mode 0666 would be readable by all, so a 0600
    // temporary shows the save sets the mode itself.
    const mode_t oldMask = ::umask(0);
    // Large enough that the write outlasts the look at the temporary's mode.
    const std::string bytes(std::size_t{64} << 20, 'x');
    // The save runs on another thread while this one watches the folder.
    auto save =
        std::async(std::launch::async, [&] { return writeFileAtomic(target, std::string_view(bytes)); });
    alignas(inotify_event) char events[4096];
    mode_t seen = 0;
    bool looked = false;
    while (!looked) {
        const ssize_t n = ::read(watch, events, sizeof events);
        ASSERT_GT(n, 0);
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            // Each event is its header plus len name bytes, padding included, so this steps to the
            // next event.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->len == 0 || std::string_view(event->name).find(".tmp") == std::string_view::npos)
                continue;
            struct stat st {};
            // If the temporary is already gone, seen stays 0 and the check below fails.
            if (::lstat((dir_ / event->name).c_str(), &st) == 0) seen = st.st_mode & 07777;
            looked = true;
        }
    }
    ::umask(oldMask);
    ::close(watch);
    EXPECT_TRUE(save.get());
    // The temporary was owner-only while it was written, and the final file took the old file's
    // 0644.
    EXPECT_EQ(seen, 0600u);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

} // namespace

// As the kernel's protected_symlinks: in a sticky world-writable folder a save follows a link only
// when it belongs to the saving user or to the folder's owner; a planted one is not written through.
TEST_F(FileIoTest, ASaveFollowsNoLinkAnotherUserPlantedInASharedStickyFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "links of another user need root to make";
    constexpr uid_t kOther = 65534;
    const fs::path victim = dir_ / "victim.rc";
    struct Case {
        const char* what;
        mode_t folderMode;
        uid_t folderOwner;
        uid_t linkOwner;
        bool followed;
    };
    const Case cases[] = {
        {"another user's link in a sticky shared folder", 01777, 0, kOther, false},
        {"the user's own link there", 01777, 0, 0, true},
        {"a link of the folder's owner", 01777, kOther, kOther, true},
        {"another user's link in a shared folder without the sticky bit", 0777, 0, kOther, true},
        {"another user's link in a sticky folder only its owner writes", 01755, 0, kOther, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The shared folder is rebuilt for each case, so its owner, mode and link start fresh.
        const fs::path shared = dir_ / "shared";
        fs::remove_all(shared);
        fs::create_directory(shared);
        ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, 0), 0);
        ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
        put(victim, "victim's own");
        const fs::path link = shared / "remote.irp";
        // The link's absolute text points at the victim file outside the shared folder.
        fs::create_symlink(victim, link);
        // lchown changes the link's own owner, which is what the rule looks at, and leaves the
        // victim's owner alone.
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, 0), 0);
        // The save's result and the victim's content must both follow the case: the save writes
        // through only when the link may be followed.
        EXPECT_EQ(writeFileAtomic(link, std::string_view("saved")), c.followed);
        EXPECT_EQ(get(victim), c.followed ? "saved" : "victim's own");
        // Refused or not, the link stays in place.
        EXPECT_TRUE(fs::is_symlink(link));
    }
}

// The same rule for a link planted as a folder on the way: "<sticky>/dirlink/remote.irp" with
// dirlink pointing into another user's folder, directly or behind a link of the user's own.
TEST_F(FileIoTest, ASaveFollowsNoFolderLinkAnotherUserPlantedInASharedStickyFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "links of another user need root to make";
    constexpr uid_t kOther = 65534;
    const fs::path victimDir = dir_ / "victim";
    struct Case {
        const char* what;
        mode_t folderMode;
        uid_t linkOwner;
        bool throughOwnLink; // the save names an own link to the shared folder
        bool followed;
    };
    const Case cases[] = {
        {"another user's folder link in a sticky shared folder", 01777, kOther, false, false},
        {"the same reached through a link of the user's own", 01777, kOther, true, false},
        {"the user's own folder link there", 01777, 0, false, true},
        {"another user's folder link in a shared folder without the sticky bit", 0777, kOther, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path shared = dir_ / "shared";
        fs::remove_all(shared);
        // The own link from the previous case is removed so that create_symlink can make it again.
        fs::remove(dir_ / "own");
        fs::create_directory(shared);
        ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
        fs::create_directories(victimDir);
        put(victimDir / "remote.irp", "victim's own");
        const fs::path link = shared / "dirlink";
        fs::create_symlink(victimDir, link);
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, 0), 0);
        // own is a relative link to shared, so the throughOwnLink case reaches dirlink without
        // naming the shared folder.
        fs::create_symlink("shared", dir_ / "own");
        // The planted link is a folder on the way, not the final file name.
        const fs::path save = (c.throughOwnLink ? dir_ / "own" : shared) / "dirlink" / "remote.irp";
        EXPECT_EQ(writeFileAtomic(save, std::string_view("saved")), c.followed);
        EXPECT_EQ(get(victimDir / "remote.irp"), c.followed ? "saved" : "victim's own");
    }
}

TEST_F(FileIoTest, ASaveThatRefusesLinksWritesNothingThroughOne) {
    put(dir_ / "target.dat", "kept");
    fs::create_symlink("target.dat", dir_ / "link.dat");
    fs::create_symlink("missing.dat", dir_ / "dangling.dat");
    // Under LinkPolicy::Refuse both a working link and a dangling link are refused, and the
    // dangling one must not create missing.dat.
    EXPECT_FALSE(writeFileAtomic(dir_ / "link.dat", std::string_view("new"), LinkPolicy::Refuse));
    EXPECT_FALSE(writeFileAtomic(dir_ / "dangling.dat", std::string_view("new"), LinkPolicy::Refuse));
    EXPECT_EQ(get(dir_ / "target.dat"), "kept");
    EXPECT_FALSE(fs::exists(dir_ / "missing.dat"));
    // A plain path saves normally under the same policy.
    EXPECT_TRUE(writeFileAtomic(dir_ / "plain.dat", std::string_view("new"), LinkPolicy::Refuse));
    EXPECT_EQ(get(dir_ / "plain.dat"), "new");
}

TEST_F(FileIoTest, ADamagedFileIsCopiedAsideUnderAFreeNameAndStaysUnderItsOwn) {
    put(dir_ / "keyid.map", "first");
    const auto aside = keepDamagedFileCopy(dir_ / "keyid.map");
    ASSERT_TRUE(aside.has_value());
    // The damaged file stays where it was; only a copy is made.
    EXPECT_EQ(get(dir_ / "keyid.map"), "first");
    EXPECT_EQ(get(*aside), "first");
    const std::string name = aside->filename().string();
    // The copy's name starts with the stem plus "damaged-" and keeps the .map extension.
    EXPECT_EQ(name.rfind("keyid.damaged-", 0), 0u) << name;
    EXPECT_EQ(aside->extension(), ".map");
    // A save that failed after keeping its copy: the next keeps no second one.
    EXPECT_EQ(keepDamagedFileCopy(dir_ / "keyid.map"), aside);
    // The folder holds just the original and that one copy.
    EXPECT_EQ(entries().size(), 2u);
    // Once replaced, the new damaged file gets its own copy, within the same second too.
    ASSERT_TRUE(writeFileAtomic(dir_ / "keyid.map", std::string_view("second")));
    const auto again = keepDamagedFileCopy(dir_ / "keyid.map");
    ASSERT_TRUE(again.has_value());
    // The two copies differ in name, and each keeps the bytes of its own version.
    EXPECT_NE(*again, *aside);
    EXPECT_EQ(get(*aside), "first");
    EXPECT_EQ(get(*again), "second");
    EXPECT_EQ(get(dir_ / "keyid.map"), "second");
    EXPECT_FALSE(keepDamagedFileCopy(dir_ / "missing.map").has_value());
    fs::create_directory(dir_ / "folder.map");
    // A missing path or a folder gives no copy.
    EXPECT_FALSE(keepDamagedFileCopy(dir_ / "folder.map").has_value());
}

// A link's target is what a save replaces: its bytes are kept, beside the link.
TEST_F(FileIoTest, TheCopyOfADamagedLinkHoldsItsTarget) {
    fs::create_directory(dir_ / "real");
    put(dir_ / "real" / "History0.dat", "damaged");
    fs::create_symlink("real/History0.dat", dir_ / "History0.dat");
    const auto aside = keepDamagedFileCopy(dir_ / "History0.dat");
    ASSERT_TRUE(aside.has_value());
    // The copy is a regular file in dir_, while the target lives in real.
    EXPECT_EQ(aside->parent_path(), dir_);
    EXPECT_FALSE(fs::is_symlink(*aside));
    EXPECT_EQ(get(*aside), "damaged");
    // The link itself is left untouched.
    EXPECT_TRUE(fs::is_symlink(dir_ / "History0.dat"));
}
