// The program as a process: single instance, start-up failures.

#include "AppCopy.h"
#include "main/models/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace ir::main;
using ir::main::test::AppCopy;
using ir::main::test::FolderFingerprint;

namespace {

// Until runProgram sets them, exitCode stays -1 and finished false; finished is true only when the
// process ended by itself before the deadline.
struct RunResult {
    int exitCode = -1;
    bool finished = false;
    QString stderrText;
};

// The offscreen platform lets the program show windows with no display. IR_APP_PATH is dropped so
// only the --app-path argument names the folder. An empty runtimeFolder leaves XDG_RUNTIME_DIR as
// inherited.
QProcessEnvironment programEnvironment(const QString& runtimeFolder = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("IR_APP_PATH"));
    if (!runtimeFolder.isEmpty()) env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
    return env;
}

// Starts the program (by default the build's IR_REMOTE_PATH) and waits for it to end while this
// process keeps handling its own events.
RunResult runProgram(const QStringList& args, const QProcessEnvironment& env = programEnvironment(),
                     const QString& program = QStringLiteral(IR_REMOTE_PATH)) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    RunResult r;
    // The event loop runs meanwhile, so an instance in this process can answer.
    for (int i = 0; i < 600 && process.state() != QProcess::NotRunning; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        process.waitForFinished(50);
    }
    r.finished = process.state() == QProcess::NotRunning;
    // A run still going at the deadline is killed so the test cannot hang; finished stays false,
    // so the caller's ASSERT on it fails.
    if (!r.finished) process.kill(), process.waitForFinished();
    r.exitCode = process.exitCode();
    // Standard error is read whole once the process is over; the tests search it for the texts the
    // program reports.
    r.stderrText = QString::fromLocal8Bit(process.readAllStandardError());
    return r;
}

} // namespace

TEST(ProgramStart, ASecondStartWakesTheFirstAndEndsWithoutLoading) {
    QTemporaryDir instanceDir;
    // This process takes the instance first in a private folder, so the program started below is
    // the second start.
    SingleInstance first(QStringLiteral("TessalIRV9"), instanceDir.path());
    ASSERT_EQ(first.claim(QString()), SingleInstance::Claim::First);
    // The spy counts wake requests that reach the first instance.
    QSignalSpy woken(&first, &SingleInstance::wakeRequested);
    // An empty program folder: a start that loaded anything would fail on sys02.lib.
    QTemporaryDir emptyApp;
    // --no-gui-boxes keeps any failure on stderr instead of a box that would wait for a click.
    const RunResult second = runProgram({QStringLiteral("--no-gui-boxes"), QStringLiteral("--instance-dir"),
                                         instanceDir.path(), QStringLiteral("--app-path"), emptyApp.path()});
    ASSERT_TRUE(second.finished);
    EXPECT_EQ(second.exitCode, 0) << second.stderrText.toStdString();
    EXPECT_FALSE(second.stderrText.contains(QStringLiteral("Error founded")));
    // The wake can arrive after the second process has already ended, so the spy waits up to 30 s,
    // but only if nothing has come yet.
    if (woken.isEmpty()) woken.wait(30000);
    EXPECT_EQ(woken.count(), 1);
    EXPECT_TRUE(QDir(emptyApp.path()).isEmpty()); // not even config.ini was written
}

TEST(ProgramStart, ALockLeftByADeadRunIsTakenOver) {
    QTemporaryDir instanceDir;
    QProcess dead;
    dead.start(QStringLiteral("true"), {});
    ASSERT_TRUE(dead.waitForFinished());
    // If the finished process no longer reports an id, 999999 is written as the pid instead.
    const qint64 deadPid = dead.processId() != 0 ? dead.processId() : 999999;
    SingleInstance probe(QStringLiteral("TessalIRV9"), instanceDir.path());
    {
        QFile lock(probe.lockPath());
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        // The lock holds a pid, a program name and the host name, one per line; the pid is one
        // whose run has ended.
        lock.write(QByteArray::number(deadPid) + "\nirremote\n" + QSysInfo::machineHostName().toUtf8() +
                   "\n");
    }
    { std::ofstream(probe.socketPath().toStdString()) << "stale"; }
    // A lock of an ended run and a leftover socket file are not enough to block the start: it
    // still comes out First.
    EXPECT_EQ(probe.claim(QString()), SingleInstance::Claim::First);
    // The stale socket was replaced by a live one: a later start reaches this run.
    SingleInstance later(QStringLiteral("TessalIRV9"), instanceDir.path());
    QSignalSpy woken(&probe, &SingleInstance::wakeRequested);
    // A later claim in the same folder hands over to probe, which shows that a live socket
    // replaced the leftover file.
    EXPECT_EQ(later.claim(QString()), SingleInstance::Claim::HandedOver);
}

// As root the test claims as another user (the kernel's permission checks then apply), the lock
// being a third user's; otherwise the lock is the test user's own, made read-only: in both Qt
// cannot open it for writing, as with another user's 0644 lock in a shared program folder.
class AsAnotherUser {
  public:
    // Two ids, different from each other and from root: one makes the claim, the other owns the
    // lock.
    static constexpr uid_t kClaimer = 65534;
    static constexpr uid_t kLockOwner = 65533;
    static bool root() { return ::geteuid() == 0; }
    // The switch happens only when running as root; otherwise nothing changes and the lock's
    // read-only mode makes the same refusal.
    AsAnotherUser() : active_(root()) {
        if (!active_) return;
        // The group is set first: once the effective user is no longer root, setegid would be
        // refused.
        EXPECT_EQ(::setegid(kClaimer), 0);
        EXPECT_EQ(::seteuid(kClaimer), 0);
    }
    // The order is reversed on the way back, because only an effective user of 0 may set the group
    // back to 0.
    ~AsAnotherUser() {
        if (!active_) return;
        EXPECT_EQ(::seteuid(0), 0);
        EXPECT_EQ(::setegid(0), 0);
    }
    // Not copyable, so the ids are switched and restored exactly once.
    AsAnotherUser(const AsAnotherUser&) = delete;
    AsAnotherUser& operator=(const AsAnotherUser&) = delete;

  private:
    const bool active_;
};

TEST(ProgramStart, AnotherUsersLockOfAnEndedRunIsTakenOverWhereTheFolderAllows) {
    QTemporaryDir base;
    // QTemporaryDir makes its folder private to the owner; 0755 lets the claiming id, which
    // differs when running as root, reach the shared folder inside.
    ASSERT_EQ(::chmod(QFile::encodeName(base.path()).constData(), 0755), 0);
    QProcess dead;
    dead.start(QStringLiteral("true"), {});
    // The pid is read after the start and before the end, while the process still has one.
    ASSERT_TRUE(dead.waitForStarted());
    const qint64 deadPid = dead.processId();
    ASSERT_TRUE(dead.waitForFinished());
    struct Case {
        const char* what;
        mode_t folderMode;
        qint64 pid;
        SingleInstance::Claim claim;
        bool rootOnly; // the test user's own lock in a sticky folder is its to remove
    };
    // The same ended-run lock is taken over in a 0777 folder but not in a sticky 01777 one, where
    // a file can be removed only by its owner; a lock whose pid is this live process is never
    // taken.
    const Case cases[] = {
        {"a shared folder: taken over", 0777, deadPid, SingleInstance::Claim::First, false},
        {"a sticky shared folder keeps it", 01777, deadPid, SingleInstance::Claim::NotReached, true},
        {"a run still there keeps it", 0777, QCoreApplication::applicationPid(),
         SingleInstance::Claim::NotReached, false},
    };
    for (const Case& c : cases) {
        // The sticky case needs the lock to belong to someone else, which only root can arrange,
        // so without root it is skipped.
        if (c.rootOnly && !AsAnotherUser::root()) continue;
        SCOPED_TRACE(c.what);
        const QString folder = base.path() + QStringLiteral("/shared");
        // The folder is made anew for each case, so no lock or socket from an earlier case is left
        // in it.
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        // chmod after mkpath sets the mode exactly, whatever the umask made.
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folderMode), 0);
        const QString lockPath = folder + QStringLiteral("/TessalIRV9.lock");
        {
            QFile lock(lockPath);
            ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
            lock.write(QByteArray::number(c.pid) + "\n" +
                       QFile::encodeName(QCoreApplication::applicationFilePath()) + "\n" +
                       QSysInfo::machineHostName().toUtf8() + "\n");
        }
        const QByteArray lockName = QFile::encodeName(lockPath);
        // As root, the lock is given to a third id and kept 0644: the claimer can read it but not
        // write it. Otherwise the owner's own 0444 file refuses writing in the same way.
        if (AsAnotherUser::root())
            ASSERT_EQ(::chown(lockName.constData(), AsAnotherUser::kLockOwner, AsAnotherUser::kLockOwner), 0);
        ASSERT_EQ(::chmod(lockName.constData(), AsAnotherUser::root() ? 0644 : 0444), 0);
        {
            // The ids are switched only for this block, so the next case's chown and chmod run as
            // root again.
            const AsAnotherUser claimer;
            SingleInstance start(QStringLiteral("TessalIRV9"), folder);
            EXPECT_EQ(start.claim(QString()), c.claim);
            if (c.claim == SingleInstance::Claim::First) {
                // And it is held now: a later start reaches this one.
                SingleInstance later(QStringLiteral("TessalIRV9"), folder);
                // A lock that was taken over is really held: a later start is handed over to this
                // one.
                EXPECT_EQ(later.claim(QString()), SingleInstance::Claim::HandedOver);
            } else {
                // An error is recorded only when the lock's run had ended and the lock still could
                // not be taken; the lock of a live run is simply left, with no error.
                EXPECT_EQ(start.lockError().isEmpty(), c.pid != deadPid);
                // A refused lock stays in place in every case that is not taken over.
                EXPECT_TRUE(QFile::exists(lockPath));
            }
        }
    }
}

// "Another run holds the lock but does not answer": the start neither ran nor handed over.
TEST(ProgramStart, AStartThatNeitherRunsNorHandsOverEndsWithAFailure) {
    QTemporaryDir instanceDir;
    {
        // A lock of this live process, which never listens.
        QFile lock(instanceDir.path() + QStringLiteral("/TessalIRV9.lock"));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(QByteArray::number(QCoreApplication::applicationPid()) + "\n" +
                   QFile::encodeName(QCoreApplication::applicationFilePath()) + "\n" +
                   QSysInfo::machineHostName().toUtf8() + "\n");
    }
    QTemporaryDir emptyApp;
    const RunResult run = runProgram({QStringLiteral("--no-gui-boxes"), QStringLiteral("--instance-dir"),
                                      instanceDir.path(), QStringLiteral("--app-path"), emptyApp.path()});
    ASSERT_TRUE(run.finished);
    // A start that neither runs nor hands over ends with a non-zero code and says so on stderr.
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.stderrText.contains(QStringLiteral("does not answer"))) << run.stderrText.toStdString();
    // It failed before writing anything into the program folder.
    EXPECT_TRUE(QDir(emptyApp.path()).isEmpty());
}

// The factory database loads while the window comes up; a failure still ends the run with its box
// and an exit code, and writes nothing.
TEST(ProgramStart, ABrokenFactoryDatabaseEndsTheRunWithItsBoxAndTouchesNothing) {
    struct Case {
        const char* what;
        const char* file;
        bool remove;
        std::string content;
        const char* text;
    };
    // Each of the two database files is either missing or replaced by bytes that zlib cannot
    // inflate. The text expected after "File Error: " names the file.
    const Case cases[] = {
        {"remote.db missing", "remote.db", true, "", "Error founded:remote.db:1"},
        {"remote.db not a zlib stream", "remote.db", false, "damaged", "Error founded:remote.db:1"},
        {"keysData.rif missing", "keysData.rif", true, "", "Error founded:keysData.rif"},
        {"keysData.rif not a zlib stream", "keysData.rif", false, "damaged", "Error founded:keysData.rif"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so each run sees exactly one broken file.
        AppCopy app;
        const auto broken = app.path() / "data" / c.file;
        if (c.remove)
            std::filesystem::remove(broken);
        else
            std::ofstream(broken, std::ios::binary | std::ios::trunc) << c.content;
        // The fingerprint taken after the damage is compared after the run, to show that the
        // failed start changed nothing.
        const auto before = FolderFingerprint(app.path());
        QTemporaryDir instanceDir;
        const RunResult run =
            runProgram({QStringLiteral("--no-gui-boxes"), QStringLiteral("--no-update-check"),
                        QStringLiteral("--instance-dir"), instanceDir.path(), QStringLiteral("--app-path"),
                        QString::fromStdString(app.path().string())});
        ASSERT_TRUE(run.finished) << c.what;
        EXPECT_NE(run.exitCode, 0) << c.what;
        EXPECT_TRUE(run.stderrText.contains(QStringLiteral("File Error: ") + QLatin1String(c.text)))
            << c.what << ": " << run.stderrText.toStdString();
        EXPECT_EQ(FolderFingerprint(app.path()), before) << c.what;
    }
}

TEST(ProgramStart, ShowsTheMainWindowAndEndsCleanly) {
    AppCopy app;
    QTemporaryDir instanceDir;
    // The screenshot goes into the instance folder, leaving the program folder as the run alone
    // leaves it.
    const QString shot = instanceDir.path() + QStringLiteral("/main.png");
    const RunResult run =
        runProgram({QStringLiteral("--no-gui-boxes"), QStringLiteral("--no-update-check"),
                    QStringLiteral("--instance-dir"), instanceDir.path(), QStringLiteral("--app-path"),
                    QString::fromStdString(app.path().string()), QStringLiteral("--screenshot"), shot});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.stderrText.toStdString();
    EXPECT_TRUE(QFile::exists(shot));
    // Shutdown wrote the layout.
    std::ifstream config(app.path() / "config.ini");
    const std::string text((std::istreambuf_iterator<char>(config)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("page2H="), std::string::npos);
}

// The run command points XDG_RUNTIME_DIR into the program folder; a start of the same folder
// from a shell has another one, or names the folder another way. Still one instance runs.
TEST(ProgramStart, OneProgramFolderRunsOneInstanceHoweverItIsStarted) {
    AppCopy app;
    QTemporaryDir runtimeOfRunCommand;
    QTemporaryDir runtimeOfShell;
    const QString folder = QString::fromStdString(app.path().string());
    QProcess first;
    // The two starts get different runtime folders, so a lock or socket kept under XDG_RUNTIME_DIR
    // would let both of them run.
    first.setProcessEnvironment(programEnvironment(runtimeOfRunCommand.path()));
    first.start(QStringLiteral(IR_REMOTE_PATH),
                {QStringLiteral("--no-gui-boxes"), QStringLiteral("--no-update-check"),
                 QStringLiteral("--app-path"), folder, QStringLiteral("usb")});
    // The socket is looked for in the program folder itself, whatever runtime folder the first
    // start has.
    const QString socket = folder + QStringLiteral("/TessalIRV9.socket");
    // The wait lasts up to 600 rounds of 50 ms, until the socket appears or the first process
    // ends.
    for (int i = 0; i < 600 && !QFile::exists(socket) && first.state() != QProcess::NotRunning; ++i)
        first.waitForFinished(50);
    ASSERT_TRUE(QFile::exists(socket)) << first.readAllStandardError().toStdString();

    // The second start names the same folder through "/./data/..", and has its own runtime folder.
    const RunResult second = runProgram({QStringLiteral("--no-gui-boxes"),
                                         QStringLiteral("--no-update-check"), QStringLiteral("--app-path"),
                                         folder + QStringLiteral("/./data/.."), QStringLiteral("usb")},
                                        programEnvironment(runtimeOfShell.path()));
    // A second main window would still be running at runProgram's deadline, and would then be
    // killed with finished false.
    EXPECT_TRUE(second.finished) << "a second main window ran";
    EXPECT_EQ(second.exitCode, 0) << second.stderrText.toStdString();
    EXPECT_TRUE(second.stderrText.isEmpty()) << second.stderrText.toStdString();
    // The first instance is still up after the handover; it is ended here so that it does not
    // outlive the test.
    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    first.waitForFinished();
}

TEST(ProgramStart, AMissingInstanceFolderIsMade) {
    AppCopy app;
    QTemporaryDir parent;
    // Two levels of this folder do not exist yet; the run must create them rather than report
    // another run.
    const QString instanceDir = parent.path() + QStringLiteral("/not/yet");
    const QString shot = parent.path() + QStringLiteral("/main.png");
    const RunResult run =
        runProgram({QStringLiteral("--no-gui-boxes"), QStringLiteral("--no-update-check"),
                    QStringLiteral("--instance-dir"), instanceDir, QStringLiteral("--app-path"),
                    QString::fromStdString(app.path().string()), QStringLiteral("--screenshot"), shot});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.stderrText.toStdString();
    EXPECT_FALSE(run.stderrText.contains(QStringLiteral("Another run"))) << run.stderrText.toStdString();
    EXPECT_TRUE(QFile::exists(shot)) << "the main window was shown";
    EXPECT_TRUE(QDir(instanceDir).exists());
}

// Someone who can write to the program folder must not get code to run in the program: an image
// format plugin placed beside the program, or a qt.conf there pointing Qt at another plugin
// folder, is never opened.
TEST(ProgramStart, PluginsPlacedBesideTheProgramDoNotRun) {
    namespace fs = std::filesystem;
    // One round plants the plugin in imageformats beside the program. The other plants it in
    // another folder and points Prefix and Plugins there through a qt.conf beside the program.
    for (const bool throughQtConf : {false, true}) {
        SCOPED_TRACE(throughQtConf ? "qt.conf" : "imageformats folder");
        AppCopy app;
        const fs::path exe = app.path() / "irremote";
        // The program is copied into the folder, so "beside the program" is that folder, where Qt
        // looks for plugins and for qt.conf.
        fs::copy_file(IR_REMOTE_PATH, exe);
        const fs::path pluginHome = throughQtConf ? app.path() / "elsewhere" : app.path();
        fs::create_directories(pluginHome / "imageformats");
        fs::copy_file(IR_PLANTED_PLUGIN, pluginHome / "imageformats" / "libplanted.so");
        if (throughQtConf)
            std::ofstream(app.path() / "qt.conf")
                << "[Paths]\nPrefix=" << pluginHome.string() << "\nPlugins=" << pluginHome.string() << "\n";
        QTemporaryDir work;
        const QString marker = work.path() + QStringLiteral("/ran");
        QProcessEnvironment env = programEnvironment();
        // The test takes the presence of this marker file afterwards as the sign that the planted
        // plugin ran.
        env.insert(QStringLiteral("IR_PLANTED_MARKER"), marker);
        const RunResult run =
            runProgram({QStringLiteral("--no-gui-boxes"), QStringLiteral("--no-update-check"),
                        QStringLiteral("--instance-dir"), work.path(), QStringLiteral("--app-path"),
                        QString::fromStdString(app.path().string()), QStringLiteral("--screenshot"),
                        work.path() + QStringLiteral("/main.png")},
                       env, QString::fromStdString(exe.string()));
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0) << run.stderrText.toStdString();
        // The start must still succeed and show its window; only the marker must be missing.
        EXPECT_FALSE(QFile::exists(marker)) << "the planted plugin ran";
    }
}

// Without message boxes a damaged keyid.map is told on stderr; the start neither shows a box nor
// waits for one.
TEST(ProgramStart, ADamagedKeyIdMapIsToldWithoutABoxWhenBoxesAreOff) {
    AppCopy app;
    // keyid.map is replaced with 18093 bytes of 0xFF.
    std::ofstream(app.path() / "data" / "keyid.map", std::ios::binary) << std::string(18093, '\xFF');
    QTemporaryDir instanceDir;
    const QString shot = instanceDir.path() + QStringLiteral("/main.png");
    const RunResult run =
        runProgram({QStringLiteral("--no-gui-boxes"), QStringLiteral("--no-update-check"),
                    QStringLiteral("--instance-dir"), instanceDir.path(), QStringLiteral("--app-path"),
                    QString::fromStdString(app.path().string()), QStringLiteral("--screenshot"), shot});
    // With boxes off, a run that waited for a box would reach the deadline and finish false.
    ASSERT_TRUE(run.finished) << run.stderrText.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.stderrText.toStdString();
    EXPECT_TRUE(run.stderrText.contains(QStringLiteral("Key ID Management: ")))
        << run.stderrText.toStdString();
}

namespace {

std::string fileText(const std::filesystem::path& file) {
    // The whole file as bytes; a file that cannot be opened gives an empty string.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The copies kept beside file of its damaged bytes.
std::vector<std::filesystem::path> copiesKeptOf(const std::filesystem::path& file) {
    std::vector<std::filesystem::path> copies;
    const std::string prefix = file.stem().string() + ".damaged-";
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix) && name.ends_with(file.extension().string()))
            copies.push_back(entry.path());
    }
    return copies;
}

// The bytes up to the middle of the name of the first entry in the second half: a file cut off.
std::string cutInAName(const std::string& sound) {
    // The cut falls one byte before the first '=' of the second half. For "a=1\nbb=2" that '=' is
    // at 6, so "a=1\nb" is kept: a name with no value. With no '=' there, the first half is kept.
    const std::size_t eq = sound.find('=', sound.size() / 2);
    return sound.substr(0, eq == std::string::npos ? sound.size() / 2 : eq - 1);
}

// Returns the text up to and including the first byte of 0x81 or above at or after the middle, so
// the file ends on that byte; with no such byte, the whole text comes back unchanged.
std::string cutInACharacter(const std::string& sound) {
    std::size_t i = sound.size() / 2;
    while (i < sound.size() && static_cast<unsigned char>(sound[i]) < 0x81)
        ++i;
    return sound.substr(0, i + 1);
}

std::string nulBytesInside(std::string sound) {
    // Four bytes from the middle become NULs; the length stays the same when at least four bytes
    // follow the middle.
    sound.replace(sound.size() / 2, 4, std::string(4, '\0'));
    return sound;
}

} // namespace

TEST(ProgramStart, ADamagedStartFileIsToldOnceAndKeptAsideAndTheStartGoesOn) {
    struct Case {
        const char* file;
        std::function<std::string(const std::string&)> damage; // empty: the file is removed
        bool told;
    };
    // Six damaged files must be reported. A missing print.ini or config.ini is not reported, and
    // neither is an App.info rewritten with its own bytes.
    const Case cases[] = {
        {"config.ini", cutInAName, true},
        {"data/Language.sil", nulBytesInside, true},
        {"data/Language.ini", cutInACharacter, true},
        {"data/print.ini", [](const std::string& s) { return s + "\x01\x02 not an entry\r\n"; }, true},
        {"data/App.info", [](const std::string&) { return std::string("\x8F\xFF\x01\x02\xFE", 5); }, true},
        {"data/keyname.ini", cutInAName, true},
        {"data/print.ini", nullptr, false},
        {"config.ini", nullptr, false},
        {"data/App.info", [](const std::string& s) { return s; }, false},
    };
    for (const Case& c : cases) {
        // The trace label says "damaged", "sound" (rewritten unchanged) or "missing".
        SCOPED_TRACE(std::string(c.file) + (c.damage ? (c.told ? " damaged" : " sound") : " missing"));
        AppCopy app;
        const auto file = app.path() / c.file;
        const std::string sound = fileText(file);
        // The copied folder must hold the file with content; otherwise the damage would have
        // nothing to change.
        ASSERT_FALSE(sound.empty());
        std::string damaged;
        if (c.damage) {
            damaged = c.damage(sound);
            std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
        } else {
            std::filesystem::remove(file);
        }
        QTemporaryDir instanceDir;
        const RunResult run =
            runProgram({QStringLiteral("--no-gui-boxes"), QStringLiteral("--no-update-check"),
                        QStringLiteral("--instance-dir"), instanceDir.path(), QStringLiteral("--app-path"),
                        QString::fromStdString(app.path().string()), QStringLiteral("--quit-after-show")});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0) << run.stderrText.toStdString();
        const QString named = QString::fromStdString(file.string());
        const auto copies = copiesKeptOf(file);
        // A file that is not reported gets no "File Error" line and no copy kept aside.
        if (!c.told) {
            EXPECT_FALSE(run.stderrText.contains(QStringLiteral("File Error")))
                << run.stderrText.toStdString();
            EXPECT_TRUE(copies.empty());
            continue;
        }
        // One line names the file and the copy with its bytes; nothing else says so.
        EXPECT_EQ(run.stderrText.count(named), 1) << run.stderrText.toStdString();
        EXPECT_EQ(run.stderrText.count(QStringLiteral("File Error")), 1) << run.stderrText.toStdString();
        ASSERT_EQ(copies.size(), 1u);
        // The copy kept aside holds exactly the damaged bytes written above.
        EXPECT_EQ(fileText(copies.front()), damaged);
        // The line naming the file may use either wording, and it must also name the copy.
        const QString line = run.stderrText.split(QLatin1Char('\n')).filter(named).value(0);
        EXPECT_TRUE(line.startsWith(QStringLiteral("File Error: The file ") + named +
                                    QStringLiteral(" is damaged")) ||
                    line.startsWith(QStringLiteral("File Error: ") + named + QStringLiteral(": damaged")))
            << line.toStdString();
        EXPECT_TRUE(line.contains(QString::fromStdString(copies.front().string()))) << line.toStdString();
    }
}

// The start saves config.ini without what made it damaged: the next start is quiet and keeps no
// second copy, and what could be read is still set.
TEST(ProgramStart, ADamagedConfigIniIsToldAtTheFirstStartOnly) {
    const std::function<std::string(const std::string&)> damages[] = {
        cutInAName, nulBytesInside, [](const std::string& s) { return s + "\x01\x02 not an entry\r\n"; }};
    for (const auto& damage : damages) {
        AppCopy app;
        const auto file = app.path() / "config.ini";
        const std::string damaged = damage(fileText(file));
        std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
        QTemporaryDir instanceDir;
        const QStringList args{
            QStringLiteral("--no-gui-boxes"),   QStringLiteral("--no-update-check"),
            QStringLiteral("--instance-dir"),   instanceDir.path(),
            QStringLiteral("--app-path"),       QString::fromStdString(app.path().string()),
            QStringLiteral("--quit-after-show")};
        const QString named = QString::fromStdString(file.string());
        // The first start reports the damaged config.ini once.
        const RunResult first = runProgram(args);
        ASSERT_TRUE(first.finished);
        EXPECT_EQ(first.stderrText.count(named), 1) << first.stderrText.toStdString();
        // The second start uses the same arguments and the same folder, and must say nothing.
        const RunResult second = runProgram(args);
        ASSERT_TRUE(second.finished);
        EXPECT_EQ(second.exitCode, 0) << second.stderrText.toStdString();
        EXPECT_FALSE(second.stderrText.contains(QStringLiteral("File Error")))
            << second.stderrText.toStdString();
        const auto copies = copiesKeptOf(file);
        // Only the first start kept a copy, and it holds the damaged bytes, not the rewritten
        // ones.
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(fileText(copies.front()), damaged);
        // The rewritten config.ini still has its Model entry, which came before the damage.
        EXPECT_NE(fileText(file).find("Model="), std::string::npos);
    }
}

// A damaged key areas file of the model the start loads: told once on stderr, the model loaded
// without it, and no copy, for the program never writes one.
TEST(ProgramStart, ADamagedHotSpotMapIsToldOnceAndTheModelStillLoads) {
    AppCopy app;
    std::vector<std::filesystem::path> maps;
    for (const auto& entry : std::filesystem::directory_iterator(app.path() / "data"))
        if (entry.path().extension() == ".hmt") maps.push_back(entry.path());
    ASSERT_FALSE(maps.empty());
    // Every .hmt loses its last 5 bytes, so whichever model the start loads meets a cut map.
    for (const auto& map : maps)
        std::filesystem::resize_file(map, std::filesystem::file_size(map) - 5);
    QTemporaryDir instanceDir;
    const RunResult run =
        runProgram({QStringLiteral("--no-gui-boxes"), QStringLiteral("--no-update-check"),
                    QStringLiteral("--instance-dir"), instanceDir.path(), QStringLiteral("--app-path"),
                    QString::fromStdString(app.path().string()), QStringLiteral("--quit-after-show")});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.stderrText.toStdString();
    // Only one line is expected even though every map was cut.
    EXPECT_EQ(run.stderrText.count(QStringLiteral("File Error")), 1) << run.stderrText.toStdString();
    const QString line =
        run.stderrText.split(QLatin1Char('\n')).filter(QStringLiteral("File Error")).value(0);
    // The line names the map's path under data/Model, as the model the start loaded.
    EXPECT_TRUE(line.contains(QString::fromStdString((app.path() / "data" / "Model").string())))
        << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral(".hmt of the model "))) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("loaded without it"))) << line.toStdString();
    // No map gets a damaged copy beside it.
    for (const auto& map : maps)
        EXPECT_TRUE(copiesKeptOf(map).empty()) << map;
}
