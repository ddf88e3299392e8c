/*
 * Runs the update end to end and checks its results. Each test lays out server files and a signed
 * list through the UpdateFixture helpers. It then runs an UpdateDownloadThread on the test thread
 * with a RecordingListener, and checks what landed in the program folder, which files were
 * requested and which statuses were reported. Tests that need control over the replies register
 * routes on a LocalHttpServer and point the base URL at it with useLocalServer before running.
 * UpdateModelTest repeats some runs through the dialog model, which runs on a thread of its own,
 * and pumps Qt events until its finished signal arrives.
 */
#include "LocalHttpServer.h"
#include "UpdateFixture.h"
#include "core/AppInfo.h"
#include "web/UpdateDownloadThread.h"
#include "web/UpdateModel.h"

#include <cerrno>

using namespace ir::web;
using namespace ir::web::testing;

namespace {

// Keeps every callback the run makes so tests can check them afterwards. Setting abortOnStatus to
// a status text makes abortRequested return true from the moment that exact text is reported.
struct RecordingListener : UpdateListener {
    void status(const std::string& text) override {
        statuses.push_back(text);
        // An empty abortOnStatus never arms the abort.
        if (!abortOnStatus.empty() && text == abortOnStatus) abort = true;
    }
    void progress(std::int64_t current, std::int64_t total) override {
        // Counts only calls whose current is positive.
        if (current > 0 && current <= std::max(total, current)) ++progressCalls;
    }
    void updateRestart() override { ++restarts; }
    void finished(bool success) override { finishes.push_back(success); }
    bool abortRequested() const override { return abort; }

    bool saw(const std::string& text) const {
        return std::find(statuses.begin(), statuses.end(), text) != statuses.end();
    }

    std::vector<std::string> statuses;
    int progressCalls = 0;
    int restarts = 0;
    std::vector<bool> finishes;
    std::string abortOnStatus;
    bool abort = false;
};

// The running test program's file name, as the C library has it.
std::string runningProgramName() {
    // The glibc global that <cerrno> declares, which is why that header is included; it holds the
    // name without any directory part.
    return program_invocation_short_name;
}

// Fills the bytes deterministically so contents can be compared after a run. For example, with
// seed 1, byte 0 is 1 and byte 2 is (262 + 1) % 256 = 7. Different seeds give different contents
// at the same size.
std::string pattern(std::size_t size, int seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + static_cast<std::size_t>(seed)) % 256);
    return bytes;
}

// Date texts for the list: kNewer marks a listed file as newer than the local copy, and kCurrent
// marks it as not newer.
const std::string kNewer = kSixMinutesLater.listText();
const std::string kCurrent = kFourMinutesLater.listText();

// "hello" as a container (UpdateContainer.h), made by hand.
const std::string kHelloContainer("\x05\x00\x00\x00\x00\x00\x00\x00\x15\x02\x2C\x06\x01\x05\x00\xFA\xFFhello",
                                  22);

// Adds helpers that build the run's setup, run it once and inspect the folder afterwards.
class UpdateRunTest : public UpdateFixture {
  protected:
    // A zero start pause keeps runs from waiting. The fixture's test key replaces the built-in key
    // so that lists the fixture signs verify.
    UpdateDownloadThread::Setup setup() const {
        UpdateDownloadThread::Setup s = UpdateDownloadThread::SetupOfRun(web());
        s.StartPause = std::chrono::milliseconds(0);
        s.PublicKeyPem = key_.publicPem();
        return s;
    }
    // One run on this thread.
    bool run() {
        UpdateDownloadThread thread(setup(), listener_);
        // Execute finishes the whole update before returning, so the caller can read the status
        // and the files straight after.
        thread.Execute({});
        status_ = thread.statusText();
        return thread.AllOk();
    }
    void useLocalServer() {
        local_.start();
        // The trailing slash makes requests land at /update/<name>, which is where the routes in
        // these tests are registered.
        core_.UpdateBaseUrl = "http://127.0.0.1:" + std::to_string(local_.port()) + "/update/";
    }
    // Every file below the test's folder that is not on the update server.
    std::vector<std::string> filesOutsideTheServer() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_)) {
            // Paths are relative to dir_, so the server/ subtree can be skipped by prefix; sorting
            // makes the result comparable with a literal list.
            const std::string path = entry.path().lexically_relative(dir_).string();
            if (entry.is_regular_file() && !path.starts_with("server/")) names.push_back(path);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    RecordingListener listener_;
    std::string status_;
    LocalHttpServer local_;
};

TEST_F(UpdateRunTest, NewerFilesLandByteForByteAndTheRunningProgramAsksForTheUpdater) {
    const std::string a = pattern(300000, 1);
    const std::string b = pattern(5000, 2);
    serve("a.bin", a);
    serve("b.dat", b);
    serve("c.txt", "server c");
    serve("keysData.rif", "server database");
    serve(runningProgramName(), "server program");
    local("Binn/b.dat", "old b");
    local("c.txt", "local c");
    local("data/keysData.rif", "local database");
    // a.bin is missing locally and c.txt is current. Binn\b.dat is newer and should be replaced.
    // The running program and data\keysData.rif are listed newer but must not be fetched.
    // last_setupid equals softid, so no new-version stop is expected.
    list({"softid=25", "AppDate=2021-03-20", "last_setupid=25", "filecount=5", "filename0=a.bin",
          "filedate0=" + kCurrent, "filename1=Binn\\b.dat", "filedate1=" + kNewer,
          "filename2=" + runningProgramName(), "filedate2=" + kNewer, "filename3=data\\keysData.rif",
          "filedate3=" + kNewer, "filename4=c.txt", "filedate4=" + kCurrent});

    EXPECT_TRUE(run());
    EXPECT_EQ(listener_.finishes, std::vector<bool>{true});
    // The single restart comes from the running program being listed newer; the run itself still
    // succeeds.
    EXPECT_EQ(listener_.restarts, 1);
    EXPECT_EQ(readFile(app() / "a.bin"), a); // missing locally, so newer whatever its date
    EXPECT_EQ(readFile(app() / "Binn" / "b.dat"), b);
    EXPECT_EQ(readFile(app() / "c.txt"), "local c");
    EXPECT_EQ(readFile(app() / "data" / "keysData.rif"), "local database");
    EXPECT_FALSE(requested(runningProgramName()));
    EXPECT_FALSE(requested("keysData.rif"));
    // AppDate is stored because softid is an integer.
    EXPECT_EQ(ir::core::ReadAppInfo(core_, "AppDate"), "2021-03-20");
    EXPECT_EQ(listener_.statuses.front(), "Asking the service...");
    EXPECT_TRUE(listener_.saw("Downloading:up.txt"));
    EXPECT_TRUE(listener_.saw("Downloading:a.bin"));
    EXPECT_TRUE(listener_.saw("Downloading:b.dat"));
    EXPECT_GT(listener_.progressCalls, 0);
    // Nothing but the files themselves: no temporary file stays behind.
    EXPECT_EQ(filesIn(app() / "Binn"), std::vector<std::string>{"b.dat"});
    // Language.ini is present in every run, while App.info exists only because AppDate was stored.
    EXPECT_EQ(filesOutsideTheServer(),
              (std::vector<std::string>{"app/Binn/b.dat", "app/a.bin", "app/c.txt", "app/data/App.info",
                                        "app/data/Language.ini", "app/data/keysData.rif"}));
}

TEST_F(UpdateRunTest, ARunWithEverythingCurrentChangesNothing) {
    serve("a.bin", "server a");
    local("a.bin", "local a");
    list({"softid=25", "AppDate=2021-03-20", "filecount=1", "filename0=a.bin", "filedate0=" + kCurrent});
    // A current local file is neither requested nor replaced, and no restart is asked for.
    EXPECT_TRUE(run());
    EXPECT_EQ(listener_.finishes, std::vector<bool>{true});
    EXPECT_EQ(listener_.restarts, 0);
    EXPECT_EQ(readFile(app() / "a.bin"), "local a");
    EXPECT_FALSE(requested("a.bin"));
}

TEST_F(UpdateRunTest, AppDateIsStoredOnlyFromAListWithAnIntegerSoftid) {
    // A non-integer softid leaves AppDate unstored even though the list is otherwise used.
    list({"softid=next", "AppDate=2021-03-20", "filecount=0"});
    EXPECT_TRUE(run());
    EXPECT_EQ(ir::core::ReadAppInfo(core_, "AppDate"), "");
    // Spaces around both values are trimmed: " 24 " counts as an integer and AppDate is stored
    // without its spaces.
    list({"softid= 24 ", "AppDate= 2021-03-21 ", "filecount=0"});
    EXPECT_TRUE(run());
    EXPECT_EQ(ir::core::ReadAppInfo(core_, "AppDate"), "2021-03-21");
}

TEST_F(UpdateRunTest, PathsLeavingTheProgramFolderAreRefusedAndFail) {
    serve("x", "hostile");
    serve("ok.bin", "ok");
    // Three names leave the folder: one climbs to a parent, one is an absolute POSIX path and one
    // carries a drive letter. ok.bin shows that the rest of the list is still processed.
    list({"filecount=4", "filename0=..\\..\\x", "filedate0=" + kNewer, "filename1=/etc/x",
          "filedate1=" + kNewer, "filename2=C:\\x", "filedate2=" + kNewer, "filename3=ok.bin",
          "filedate3=" + kNewer});
    // Recording whether the file already existed keeps the check independent of anything already
    // lying beside the test folder.
    const auto before = std::filesystem::exists(dir_.parent_path() / "x");
    EXPECT_FALSE(run());
    EXPECT_EQ(listener_.finishes, std::vector<bool>{false});
    EXPECT_FALSE(requested("x"));
    EXPECT_EQ(std::filesystem::exists(dir_.parent_path() / "x"), before);
    EXPECT_EQ(filesOutsideTheServer(),
              (std::vector<std::string>{"app/data/Language.ini", "app/ok.bin"})); // no AppDate: no softid
    EXPECT_TRUE(listener_.saw("Refused file name: ..\\..\\x"));
    EXPECT_TRUE(listener_.saw("Refused file name: /etc/x"));
    // The dialog stays open on the last failure, not on the file that came after it.
    EXPECT_EQ(status_, "Refused file name: C:\\x");
    EXPECT_EQ(listener_.statuses.back(), status_);
}

// The test servers send lists as octet streams: the HTTP library would compress a text type for a
// client that accepts gzip, and "gzip" in the headers marks a container.
TEST_F(UpdateRunTest, AConnectionDroppedMidwayLeavesTheOldFile) {
    const std::string half = pattern(50000, 3);
    // The hash is of the full 100000 bytes, so only a complete reply could match.
    routeSignedList(local_, "filecount=1\r\nfilename0=a.bin\r\nfiledate0=" + kNewer +
                                "\r\nfilehash0=" + Sha256Hex(pattern(100000, 3)) + "\r\n");
    local_.server().Get("/update/a.bin", [&](const httplib::Request&, httplib::Response& res) {
        // The provider announces 100000 bytes, writes half of them and returns false. That ends
        // the body early and drops the connection midway.
        res.set_content_provider(100000, "application/octet-stream",
                                 [&](std::size_t, std::size_t, httplib::DataSink& sink) {
                                     sink.write(half.data(), half.size());
                                     return false;
                                 });
    });
    useLocalServer();
    local("a.bin", "old a");
    EXPECT_FALSE(run());
    EXPECT_EQ(listener_.finishes, std::vector<bool>{false});
    EXPECT_EQ(readFile(app() / "a.bin"), "old a");
    EXPECT_TRUE(status_.starts_with("Get Filea.bin: Socket err:")) << status_;
    // Only a.bin and data remain, so no partial or temporary file was left beside the old one.
    EXPECT_EQ(filesIn(app()), (std::vector<std::string>{"a.bin", "data"}));
}

TEST_F(UpdateRunTest, RepliesArePackedOnlyWhenTheirHeadersSaySo) {
    // raw is served as an octet stream, so its leading bytes must not cause it to be unpacked.
    const std::string raw = "\x1F\x8B not a container, just bytes";
    std::string badAdler = kHelloContainer;
    // One changed byte in the hand-made container must make it count as damaged.
    badAdler[9] = 0x03;
    std::string text = "filecount=6\r\n";
    const char* names[] = {"Binn\\raw.bin", "packed.bin", "damaged.bin", "empty.bin", "gone.bin", "last.bin"};
    // empty.bin and gone.bin get hashes although they never arrive. last.bin comes after both
    // failures and shows that the loop continues past them.
    const std::string hashes[] = {Sha256Hex(raw),     Sha256Hex("hello"), Sha256Hex("hello"),
                                  Sha256Hex("empty"), Sha256Hex("gone"),  Sha256Hex(raw)};
    for (int i = 0; i < 6; ++i)
        text += "filename" + std::to_string(i) + "=" + names[i] + "\r\nfiledate" + std::to_string(i) + "=" +
                kNewer + "\r\nfilehash" + std::to_string(i) + "=" + hashes[i] + "\r\n";
    routeSignedList(local_, text);
    // \w+ matches the bare file name. local_.see records each request for the header checks at the
    // end.
    local_.server().Get(R"(/update/(\w+)\.bin)", [&](const httplib::Request& req, httplib::Response& res) {
        local_.see(req);
        const std::string name = req.matches[1].str();
        if (name == "raw" || name == "last") {
            res.set_content(raw, "application/octet-stream");
        } else if (name == "packed") {
            res.set_content(kHelloContainer, "application/x-gzip");
        } else if (name == "damaged") {
            res.set_content(badAdler, "application/x-gzip");
        } else if (name == "empty") {
            // A 200 reply with no body is reported as a failure carrying the status code.
            res.status = 200;
        } else {
            res.status = 404;
            res.set_content("No such file.", "text/plain");
        }
    });
    useLocalServer();
    // The damaged container must leave this older copy untouched.
    local("damaged.bin", "old damaged");
    EXPECT_FALSE(run());
    EXPECT_EQ(readFile(app() / "Binn" / "raw.bin"), raw);
    EXPECT_EQ(readFile(app() / "packed.bin"), "hello");
    EXPECT_EQ(readFile(app() / "damaged.bin"), "old damaged");
    EXPECT_FALSE(std::filesystem::exists(app() / "empty.bin"));
    EXPECT_FALSE(std::filesystem::exists(app() / "gone.bin"));
    EXPECT_EQ(readFile(app() / "last.bin"), raw);
    EXPECT_TRUE(listener_.saw("Damaged file."));
    EXPECT_TRUE(listener_.saw("Get Fileempty.bin: Socket err:200"));
    EXPECT_TRUE(listener_.saw("Get Filegone.bin: Socket err:404"));
    // The final status stays on gone.bin's failure even though last.bin succeeded after it.
    EXPECT_EQ(status_, "Get Filegone.bin: Socket err:404");

    const auto seen = local_.seen();
    // Six requests, one per listed name, so each failing file was asked for exactly once.
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0].target, "/update/raw.bin"); // the folder is not sent
    // Every request, packed or not, must carry exactly Accept-Encoding: gzip; a missing header
    // compares as an empty string and fails.
    for (const SeenRequest& request : seen)
        EXPECT_EQ(request.headers.count("Accept-Encoding") == 1
                      ? request.headers.find("Accept-Encoding")->second
                      : "",
                  "gzip")
            << request.target;
}

TEST_F(UpdateRunTest, ADamagedContainerAloneFailsTheRun) {
    std::string badAdler = kHelloContainer;
    badAdler[9] = 0x03;
    routeSignedList(local_, "filecount=1\r\nfilename0=a.bin\r\nfiledate0=" + kNewer +
                                "\r\nfilehash0=" + Sha256Hex("hello") + "\r\n");
    local_.server().Get("/update/a.bin", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(badAdler, "application/x-gzip");
    });
    useLocalServer();
    EXPECT_FALSE(run());
    EXPECT_EQ(listener_.finishes, std::vector<bool>{false});
    EXPECT_EQ(status_, "Damaged file.");
    // A file that cannot be unpacked is not created, even when nothing existed locally.
    EXPECT_FALSE(std::filesystem::exists(app() / "a.bin"));
}

TEST_F(UpdateRunTest, ANewerSetupProgramIsNeitherFetchedNorRun) {
    serve("setup.exe", "MZ setup");
    serve("a.bin", "new a");
    // last_setupid is raised together with softid.
    list({"softid=26", "last_setupid=26", "filecount=1", "filename0=a.bin", "filedate0=" + kNewer});
    // The return value is not checked here; the recorded finish below carries the result.
    run();
    EXPECT_EQ(listener_.finishes, std::vector<bool>{false});
    EXPECT_EQ(listener_.restarts, 0);
    EXPECT_FALSE(requested("setup.exe"));
    EXPECT_FALSE(std::filesystem::exists(app() / "setup.exe"));
    // a.bin is still written even though the run ends with the new-version status.
    EXPECT_EQ(readFile(app() / "a.bin"), "new a");
    EXPECT_EQ(status_, "A new version exists.");
}

TEST_F(UpdateRunTest, ANewerGenerationWithoutANewerSetupAsksForTheUpdater) {
    // softid is ahead of last_setupid, which asks for a restart while the run still succeeds.
    list({"softid=26", "last_setupid=25", "filecount=0"});
    EXPECT_TRUE(run());
    EXPECT_EQ(listener_.restarts, 1);
    EXPECT_EQ(listener_.finishes, std::vector<bool>{true});
}

TEST_F(UpdateRunTest, AbortBetweenTwoFilesStopsTheLoopWithoutARestartRequest) {
    serve("a.bin", "new a");
    serve("b.bin", "new b");
    list({"filecount=3", "filename0=nuvasto.exe", "filedate0=" + kNewer, "filename1=a.bin",
          "filedate1=" + kNewer, "filename2=b.bin", "filedate2=" + kNewer});
    // The abort is raised while a.bin is being fetched, yet a.bin is still written. It takes
    // effect before b.bin is started and prevents a restart request.
    listener_.abortOnStatus = "Downloading:a.bin";
    run();
    EXPECT_EQ(readFile(app() / "a.bin"), "new a");
    EXPECT_FALSE(requested("b.bin"));
    EXPECT_EQ(listener_.restarts, 0);
}

TEST_F(UpdateRunTest, WithoutTheListTheRunFails) {
    // DeadRoot gives an unreachable base, so fetching the list fails with code 0.
    core_.UpdateBaseUrl = DeadRoot();
    EXPECT_FALSE(run());
    EXPECT_EQ(listener_.finishes, std::vector<bool>{false});
    EXPECT_EQ(status_, "Get Fileup.txt: Socket err:0");
}

// What an update may bring. The list is signed, so its filehash<i> lines are the release's word on
// each file: a file served with other bytes, or listed without a hash, is refused unwritten, and
// the user's own files are never taken, even with a hash.
struct CarriedFile {
    // The name as the list spells it, with backslashes.
    const char* listed;
    const char* local; // where it lands, relative to the program folder
    // OfServedBytes gives the correct hash, OfOtherBytes gives a hash of different bytes, and None
    // writes the filehash line with an empty value.
    enum Hash : std::uint8_t { OfServedBytes, OfOtherBytes, None } hash;
    // Whether the served bytes are expected to replace the local copy.
    bool taken;
};

TEST_F(UpdateRunTest, OnlyFilesMatchingTheSignedListAreWrittenAndNeverTheUsersOwn) {
    // Only Binn\colors.dat is taken. The other OfServedBytes entries are the user's own files and
    // stay local despite a matching hash.
    const CarriedFile files[] = {
        {"imageformats\\libqevil.so", "imageformats/libqevil.so", CarriedFile::OfOtherBytes, false},
        {"platforms\\libqxcb.so", "platforms/libqxcb.so", CarriedFile::None, false},
        {"data\\NVSPrint.so", "data/NVSPrint.so", CarriedFile::OfOtherBytes, false},
        {"batchProgram", "batchProgram", CarriedFile::None, false},
        {"data\\MyDatabase.dat", "data/MyDatabase.dat", CarriedFile::OfServedBytes, false},
        {"data\\History3.dat", "data/History3.dat", CarriedFile::OfServedBytes, false},
        {"config.ini", "config.ini", CarriedFile::OfServedBytes, false},
        {"Binn\\ColorItems.clr", "Binn/ColorItems.clr", CarriedFile::OfServedBytes, false},
        {"data\\keyid.map", "data/keyid.map", CarriedFile::OfServedBytes, false},
        {"Binn\\colors.dat", "Binn/colors.dat", CarriedFile::OfServedBytes, true},
    };
    std::vector<std::string> lines{"softid=25", "AppDate=2021-03-20",
                                   "filecount=" + std::to_string(std::size(files))};
    for (std::size_t i = 0; i < std::size(files); ++i) {
        const CarriedFile& f = files[i];
        const std::string name = std::filesystem::path(f.local).filename().string();
        const std::string served = "server " + name;
        serve(name, served);
        local(f.local, "local " + name);
        const std::string index = std::to_string(i);
        lines.push_back("filename" + index + "=" + f.listed);
        lines.push_back("filedate" + index + "=" + kNewer);
        if (f.hash == CarriedFile::OfServedBytes)
            lines.push_back("filehash" + index + "=" + Sha256Hex(served));
        if (f.hash == CarriedFile::OfOtherBytes)
            lines.push_back("filehash" + index + "=" + Sha256Hex("release"));
        // An empty value differs from an absent line; both must be refused.
        if (f.hash == CarriedFile::None) lines.push_back("filehash" + index + "=");
    }
    list(lines);

    // The run fails because some entries are refused, even though colors.dat is written.
    EXPECT_FALSE(run());
    for (const CarriedFile& f : files) {
        const std::string name = std::filesystem::path(f.local).filename().string();
        SCOPED_TRACE(f.listed);
        EXPECT_EQ(readFile(app() / f.local), (f.taken ? "server " : "local ") + name);
        // The user's own files and entries without a hash are not even asked for.
        const bool own = f.hash == CarriedFile::OfServedBytes && !f.taken;
        // Own files and hashless entries are never requested; mismatched ones are fetched and then
        // refused.
        if (own || f.hash == CarriedFile::None) EXPECT_FALSE(requested(name));
        // Every refused entry except the user's own files is reported as not signed.
        if (!own && !f.taken) EXPECT_TRUE(listener_.saw("Not signed:" + name));
    }
    // No temporary stays behind in any folder the refused files were meant for.
    for (const char* folder : {"imageformats", "platforms", "data", "Binn"})
        for (const std::string& name : filesIn(app() / folder))
            EXPECT_FALSE(name.starts_with(".")) << folder << "/" << name;
}

// Links already in the program folder: a signed list writes through none of them, so neither a
// dangling one leads outside nor an alias replaces one of the user's own files.
TEST_F(UpdateRunTest, ASignedListWritesThroughNoLinkInTheProgramFolder) {
    // outside lies in dir_, beyond the program folder.
    const std::filesystem::path outside = dir_ / "outside.dat";
    local("data/MyDatabase.dat", "the user's codes");
    // alias.dat is a relative link to the user's database, and gone.dat dangles towards outside.
    // Both carry correct hashes, so only the link check can refuse them.
    std::filesystem::create_symlink("MyDatabase.dat", app() / "data" / "alias.dat");
    std::filesystem::create_symlink(outside, app() / "data" / "gone.dat");
    serve("alias.dat", "served alias");
    serve("gone.dat", "served gone");
    list({"filecount=2", "filename0=data\\alias.dat", "filedate0=" + kNewer,
          "filehash0=" + Sha256Hex("served alias"), "filename1=data\\gone.dat", "filedate1=" + kNewer,
          "filehash1=" + Sha256Hex("served gone")});
    EXPECT_FALSE(run());
    EXPECT_EQ(readFile(app() / "data" / "MyDatabase.dat"), "the user's codes");
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_TRUE(std::filesystem::is_symlink(app() / "data" / "alias.dat"));
    // The links themselves stay links rather than being replaced by regular files.
    EXPECT_TRUE(std::filesystem::is_symlink(app() / "data" / "gone.dat"));
    EXPECT_TRUE(listener_.saw("Refused file name: data\\alias.dat"));
    EXPECT_TRUE(listener_.saw("Refused file name: data\\gone.dat"));
}

// A list that is not signed by the trusted key is not used at all: nothing is fetched, written or
// stored, whatever it names.
TEST_F(UpdateRunTest, AListWithoutAValidSignatureChangesNothing) {
    // The cases are a missing signature, a signature by another key, a list changed after signing,
    // and a signature one byte short of 64.
    enum class Fault : std::uint8_t { NoSignature, OtherKey, ListChangedAfterSigning, ShortSignature };
    for (const Fault fault :
         {Fault::NoSignature, Fault::OtherKey, Fault::ListChangedAfterSigning, Fault::ShortSignature}) {
        SCOPED_TRACE(static_cast<int>(fault));
        serve("colors.dat", "server colours");
        local("Binn/colors.dat", "local colours");
        list({"softid=25", "AppDate=2021-03-20", "filecount=1", "filename0=Binn\\colors.dat",
              "filedate0=" + kNewer});
        // The list text is read after list() has written and signed it, so each fault is applied
        // on top of a valid pair.
        const std::string text = readFile(updateDir() / "up.txt");
        switch (fault) {
        case Fault::NoSignature:
            std::filesystem::remove(updateDir() / "up.txt.sig");
            break;
        case Fault::OtherKey: {
            // A fresh SigningKey is not the key that setup() trusts.
            const std::vector<std::uint8_t> other = SigningKey().sign(text);
            serve("up.txt.sig", std::string(other.begin(), other.end()));
            break;
        }
        case Fault::ListChangedAfterSigning:
            // Appends a line after signing, so the stored signature no longer covers the served
            // bytes.
            serve("up.txt", text + "filename1=batchProgram\r\n");
            break;
        case Fault::ShortSignature:
            serve("up.txt.sig", readFile(updateDir() / "up.txt.sig").substr(0, 63));
            break;
        }
        // Resetting the listener makes finishes hold only this round's result.
        listener_ = RecordingListener{};
        EXPECT_FALSE(run());
        EXPECT_EQ(listener_.finishes, std::vector<bool>{false});
        EXPECT_EQ(status_, "The list is not signed.");
        EXPECT_EQ(readFile(app() / "Binn" / "colors.dat"), "local colours");
        EXPECT_FALSE(requested("colors.dat"));
        // Nothing from an unsigned list is stored, including AppDate.
        EXPECT_EQ(ir::core::ReadAppInfo(core_, "AppDate"), "");
    }
    // The same list, signed, is taken.
    list({"softid=25", "AppDate=2021-03-20", "filecount=1", "filename0=Binn\\colors.dat",
          "filedate0=" + kNewer});
    listener_ = RecordingListener{};
    EXPECT_TRUE(run());
    EXPECT_EQ(readFile(app() / "Binn" / "colors.dat"), "server colours");
    EXPECT_EQ(ir::core::ReadAppInfo(core_, "AppDate"), "2021-03-20");
}

// The dialog's model: messages, result and the run on a thread of its own.
class UpdateModelTest : public UpdateRunTest {
  protected:
    // Starts a run and waits for its finishing step and anything posted right after it.
    void runModel(UpdateModel& model) {
        bool finished = false;
        // Connecting before start ensures a quick finish cannot be missed.
        QObject::connect(&model, &UpdateModel::finished, [&](bool success) {
            finished = true;
            success_ = success;
        });
        model.start(setup());
        ASSERT_TRUE(processEventsUntil([&] { return finished; }));
        // One more pass delivers signals queued behind finished, such as a close request.
        QCoreApplication::processEvents();
    }
    bool success_ = false;
};

TEST_F(UpdateModelTest, MessagesSetTheResult) {
    UpdateModel model;
    int closes = 0;
    QObject::connect(&model, &UpdateModel::closeRequested, [&] { ++closes; });
    // The result is 0 before any message.
    EXPECT_EQ(model.UpdateResult(), 0);
    model.UpdateRestart();
    // A restart message sets the result to 2.
    EXPECT_EQ(model.UpdateResult(), 2);
    model.UpdateDone(0); // 0 does not replace a 2
    EXPECT_EQ(model.UpdateResult(), 2);
    model.UpdateDone(1);
    // A 1 replaces the 2, and the following 0 replaces that 1, so only a 0 arriving over a 2 is
    // ignored.
    EXPECT_EQ(model.UpdateResult(), 1);
    model.UpdateDone(0);
    EXPECT_EQ(model.UpdateResult(), 0);
    // These four calls give three close requests.
    EXPECT_EQ(closes, 3);
}

TEST_F(UpdateModelTest, TheRunningProgramListedNewerEndsWithTheUpdater) {
    serve("a.bin", "new a");
    list({"filecount=2", "filename0=a.bin", "filedate0=" + kNewer, "filename1=" + runningProgramName(),
          "filedate1=" + kNewer});
    UpdateModel model;
    int closes = 0;
    QObject::connect(&model, &UpdateModel::closeRequested, [&] { ++closes; });
    runModel(model);
    EXPECT_TRUE(success_);
    EXPECT_EQ(closes, 1);
    // Listing the running program as newer ends with result 2 and one close.
    EXPECT_EQ(model.UpdateResult(), 2);
    EXPECT_EQ(readFile(app() / "a.bin"), "new a");
}

TEST_F(UpdateModelTest, AnAllCurrentRunEndsWithNothingToDoAndCloses) {
    local("a.bin", "a");
    list({"filecount=1", "filename0=a.bin", "filedate0=" + kCurrent});
    UpdateModel model;
    int closes = 0;
    QObject::connect(&model, &UpdateModel::closeRequested, [&] { ++closes; });
    runModel(model);
    EXPECT_TRUE(success_);
    EXPECT_EQ(closes, 1);
    // An all-current run still closes, with result 0.
    EXPECT_EQ(model.UpdateResult(), 0);
}

TEST_F(UpdateModelTest, AFailedRunStaysOpenOnItsStatus) {
    core_.UpdateBaseUrl = DeadRoot();
    UpdateModel model;
    int closes = 0;
    QObject::connect(&model, &UpdateModel::closeRequested, [&] { ++closes; });
    runModel(model);
    EXPECT_FALSE(success_);
    // A failed run never requests a close; the status stays visible and the button reads Close.
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(model.status(), "Get Fileup.txt: Socket err:0");
    EXPECT_EQ(UpdateModel::failedButtonCaption(core_), "Close");
}

} // namespace
