/*
 * Tests the update check and the AutoUpdater that runs it. CheckForUpdate fetches the signed
 * update list and returns 0 when nothing is newer, 2 when program files are newer, and 1 when a
 * new setup or a newer updater is listed. The fixture serves that list and places a few local
 * files to compare against. AutoUpdater waits a start delay and runs the check on a thread. Before
 * reporting a non-zero result through OnUpdateChecked, it keeps asking QueryInactive, via the
 * event loop, until the answer is false. The later cases free the component at each stage and
 * require that no event arrives afterwards.
 */
#include "LocalHttpServer.h"
#include "UpdateFixture.h"
#include "web/AutoUpdater.h"
#include "web/UpdateCheck.h"

#include <QPointer>
#include <atomic>

using namespace ir::web;
using namespace ir::web::testing;

namespace {

class UpdateCheckTest : public UpdateFixture {
  protected:
    void SetUp() override {
        UpdateFixture::SetUp();
        // These local files are what list entries are compared against. A missing file otherwise
        // counts as newer, so the database case gives 0 only because those entries are excluded,
        // for the present keysData.rif and the absent remote.db alike.
        local("a.bin", "a");
        local("Binn/b.dat", "b");
        local("RUpdate.exe", "r");
        local("data/keysData.rif", "k");
    }

    // Runs the event loop for a while, so that anything posted has had its chance to arrive.
    static void processEventsFor(int rounds) {
        for (int i = 0; i < rounds; ++i) {
            // Each round lets queued events run for up to 5 ms, then sleeps 2 ms so thread work
            // can post more.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    LocalHttpServer local_;
};

// List-format dates: kNewer counts as newer than the local files and kCurrent does not, as the
// cases below show.
const std::string kNewer = kSixMinutesLater.listText();
const std::string kCurrent = kFourMinutesLater.listText();

TEST_F(UpdateCheckTest, ClassifiesTheUpdateList) {
    // In this fixture softid 26 counts as newer and 25 does not. So softid 26 with last_setupid 26
    // gives 1 without reading entries, softid 26 alone gives 2, and softid 25 leaves the answer to
    // the entries. A day-only date one day later flips the answer from 0 to 2.
    const struct {
        const char* what;
        std::vector<std::string> lines;
        std::uint8_t expected;
    } cases[] = {
        {"newer setup, entries not looked at", {"softid=26", "last_setupid=26", "filecount=0"}, 1},
        {"newer generation, nothing newer",
         {"softid=26", "last_setupid=25", "filecount=1", "filename0=a.bin", "filedate0=" + kCurrent},
         2},
        {"newer generation, setup id no number", {"softid=26", "last_setupid=x", "filecount=0"}, 2},
        {"all current",
         {"softid=25", "filecount=2", "filename0=a.bin", "filedate0=" + kCurrent, "filename1=RUpdate.exe",
          "filedate1=" + kCurrent},
         0},
        {"a newer file", {"softid=25", "filecount=1", "filename0=a.bin", "filedate0=" + kNewer}, 2},
        {"names in any case, a folder",
         {"SOFTID=25", "FILECOUNT=1", "FileName0=binn\\B.DAT", "FileDate0=" + kNewer},
         2},
        {"a missing file, whatever its date", {"filecount=1", "filename0=new.bin", "filedate0=garbage"}, 2},
        {"a date of three parts, before the file",
         {"filecount=1", "filename0=a.bin", "filedate0=2021-3-14"},
         0},
        {"a date of three parts, after the file",
         {"filecount=1", "filename0=a.bin", "filedate0=2021-3-15"},
         2},
        {"newer updater after a newer file",
         {"filecount=2", "filename0=a.bin", "filedate0=" + kNewer, "filename1=RUpdate.exe",
          "filedate1=" + kNewer},
         1},
        {"newer updater before a newer file",
         {"filecount=2", "filename0=rupdate.EXE", "filedate0=" + kNewer, "filename1=a.bin",
          "filedate1=" + kNewer},
         1},
        {"updater in a folder", {"filecount=1", "filename0=Binn\\RUpdate.exe", "filedate0=" + kNewer}, 1},
        {"the databases are never taken",
         {"filecount=2", "filename0=data\\KEYSDATA.rif", "filedate0=" + kNewer, "filename1=data\\remote.db",
          "filedate1=" + kNewer},
         0},
        {"refused paths",
         {"filecount=3", "filename0=..\\..\\x", "filedate0=" + kNewer, "filename1=/etc/x",
          "filedate1=" + kNewer, "filename2=C:\\x", "filedate2=" + kNewer},
         0},
        {"entries past filecount",
         {"filecount=1", "filename0=a.bin", "filedate0=" + kCurrent, "filename1=new.bin",
          "filedate1=" + kNewer},
         0},
        {"filecount no number", {"filecount=many", "filename0=new.bin", "filedate0=" + kNewer}, 0},
        {"softid no number, a newer file",
         {"softid=new", "filecount=1", "filename0=new.bin", "filedate0=" + kNewer},
         2},
        {"an empty list", {}, 0},
    };
    // Each case replaces the served list. A RUpdate.exe entry newer than its local copy gives 1 in
    // either order and inside a folder. Entries past filecount, a non-numeric filecount and
    // refused paths are not counted.
    for (const auto& c : cases) {
        list(c.lines);
        EXPECT_EQ(CheckForUpdate(web(), key_.publicPem()), c.expected) << c.what;
    }
    // The check reads only the list.
    EXPECT_EQ(serverLog_.text().find("/update/a.bin"), std::string::npos);
}

TEST_F(UpdateCheckTest, NetworkFailuresAndUnsignedListsMeanNothingNewer) {
    const std::string newerList = "softid=26\r\nlast_setupid=26\r\n";
    // One route serves the list broken in a different way for each first path segment. Every body
    // except empty and huge is the list that would otherwise give 1.
    local_.server().Get(R"(/(\w+)/up\.txt)", [&](const httplib::Request& req, httplib::Response& res) {
        const std::string kind = req.matches[1].str();
        if (kind == "missing") {
            res.status = 404;
            res.set_content(newerList, "text/plain");
        } else if (kind == "failing") {
            res.status = 500;
            res.set_content(newerList, "text/plain");
        } else if (kind == "empty") {
            res.status = 200;
        } else if (kind == "cut") {
            // Announces 1000 bytes but sends only the list and then stops, so the reply is cut
            // short.
            res.set_content_provider(1000, "text/plain",
                                     [&](std::size_t, std::size_t, httplib::DataSink& sink) {
                                         sink.write(newerList.data(), newerList.size());
                                         return false;
                                     });
        } else if (kind == "huge") {
            // The list plus kMaxUpdateListBytes of filler is over the limit, whatever the list's
            // own size.
            res.set_content(newerList + std::string(kMaxUpdateListBytes, '#'), "text/plain");
        } else {
            res.set_content(newerList, "text/plain");
        }
    });
    // A list is only a list with its signature: none, or one by another key, is nothing newer.
    const std::vector<std::uint8_t> good = key_.sign(newerList);
    const std::vector<std::uint8_t> forged = SigningKey().sign(newerList);
    // The signature is fetched from the list's name plus .sig. The unsigned kind answers 404,
    // forged serves another key's signature over the same text, and the rest get a good one.
    local_.server().Get(R"(/(\w+)/up\.txt\.sig)", [&](const httplib::Request& req, httplib::Response& res) {
        const std::string kind = req.matches[1].str();
        if (kind == "unsigned") {
            res.status = 404;
            return;
        }
        const std::vector<std::uint8_t>& signature = kind == "forged" ? forged : good;
        res.set_content(std::string(signature.begin(), signature.end()), "application/octet-stream");
    });
    local_.start();
    const std::string base = "http://127.0.0.1:" + std::to_string(local_.port()) + "/";
    // Each failure must read as nothing newer, the same 0 a current list gives.
    for (const char* kind : {"missing", "failing", "empty", "cut", "huge", "unsigned", "forged"}) {
        core_.UpdateBaseUrl = base + kind + "/";
        EXPECT_EQ(CheckForUpdate(web(), key_.publicPem()), 0) << kind;
    }
    core_.UpdateBaseUrl = DeadRoot();
    EXPECT_EQ(CheckForUpdate(web(), key_.publicPem()), 0) << "no server";
    // The same server answers a readable list.
    core_.UpdateBaseUrl = base + "good/";
    // The good route, with the same server and signatures, gives 1, so the zeros above came from
    // the failures.
    EXPECT_EQ(CheckForUpdate(web(), key_.publicPem()), 1);
}

TEST_F(UpdateCheckTest, TheResultWaitsUntilTheOwnerIsActive) {
    list({"filecount=1", "filename0=a.bin", "filedate0=" + kNewer});
    std::vector<std::uint8_t> results;
    int asked = 0;
    AutoUpdater updater(web());
    updater.setPublicKey(key_.publicPem());
    updater.setStartDelay(std::chrono::milliseconds(0));
    // Answers true, still inactive, to the first two questions and false to the third.
    updater.QueryInactive = [&] { return ++asked < 3; };
    updater.OnUpdateChecked = [&](std::uint8_t result) { results.push_back(result); };
    updater.Start();
    ASSERT_TRUE(processEventsUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results, std::vector<std::uint8_t>{2});
    // The result 2 arrived only after the third question.
    EXPECT_EQ(asked, 3);
}

TEST_F(UpdateCheckTest, NothingNewerIsReportedWithoutAskingTheOwner) {
    list({"filecount=1", "filename0=a.bin", "filedate0=" + kCurrent});
    std::vector<std::uint8_t> results;
    int asked = 0;
    AutoUpdater updater(web());
    updater.setPublicKey(key_.publicPem());
    updater.setStartDelay(std::chrono::milliseconds(0));
    // Would answer true if asked; asked staying at 0 shows that a result of 0 is reported without
    // a question.
    updater.QueryInactive = [&] { return ++asked > 0; };
    updater.OnUpdateChecked = [&](std::uint8_t result) { results.push_back(result); };
    updater.Start();
    ASSERT_TRUE(processEventsUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results, std::vector<std::uint8_t>{0});
    EXPECT_EQ(asked, 0);
}

TEST_F(UpdateCheckTest, FreeingTheComponentWhileTheThreadWaitsForAnAnswerEndsItWithoutTheEvent) {
    list({"filecount=1", "filename0=a.bin", "filedate0=" + kNewer});
    std::atomic<int> asked = 0;
    bool fired = false;
    auto* updater = new AutoUpdater(web());
    updater->setPublicKey(key_.publicPem());
    updater->setStartDelay(std::chrono::milliseconds(0));
    // Always inactive, so the thread keeps asking and never reports.
    updater->QueryInactive = [&] {
        ++asked;
        return true;
    };
    updater->OnUpdateChecked = [&](std::uint8_t) { fired = true; };
    updater->Start();
    // Waits for the first question, so the thread is past the check and in its asking loop.
    ASSERT_TRUE(processEventsUntil([&] { return asked >= 1; }));
    // The thread sleeps 500 ms between questions; without the event loop its next question stays
    // unanswered, and the thread waits for the answer while the component is freed.
    std::this_thread::sleep_for(UpdateCheckThread::kInactivePoll + std::chrono::milliseconds(200));
    // Taken after the sleep, so the question posted during the sleep is still unanswered.
    const int askedBefore = asked;
    delete updater;
    // Gives the dropped question and any event a chance to arrive after the delete.
    processEventsFor(50);
    EXPECT_FALSE(fired);
    EXPECT_EQ(asked, askedBefore); // the question posted before the end was dropped unanswered
}

TEST_F(UpdateCheckTest, FreeingTheComponentDuringTheStartWaitAsksNothing) {
    list({"filecount=1", "filename0=a.bin", "filedate0=" + kNewer});
    bool fired = false;
    {
        AutoUpdater updater(web()); // the full 6 s wait
        updater.setPublicKey(key_.publicPem());
        updater.OnUpdateChecked = [&](std::uint8_t) { fired = true; };
        // Leaving the scope frees the component within the start delay.
        updater.Start();
    }
    processEventsFor(20);
    EXPECT_FALSE(fired);
    // The start wait ended before any fetch, so the fixture's server never saw up.txt.
    EXPECT_FALSE(requested("up.txt"));
}

TEST_F(UpdateCheckTest, FreeingTheComponentDuringTheRequestAbortsIt) {
    local_.server().Get("/update/up.txt", [&](const httplib::Request&, httplib::Response& res) {
        local_.holdUntilReleased();
        res.set_content("softid=26\r\nlast_setupid=26\r\n", "text/plain");
    });
    local_.start();
    core_.UpdateBaseUrl = "http://127.0.0.1:" + std::to_string(local_.port()) + "/update/";
    bool fired = false;
    {
        AutoUpdater updater(web());
        updater.setPublicKey(key_.publicPem());
        updater.setStartDelay(std::chrono::milliseconds(0));
        updater.OnUpdateChecked = [&](std::uint8_t) { fired = true; };
        updater.Start();
        // The request is now held at the server while the component is freed at the end of this
        // scope.
        local_.waitUntilHeld();
    }
    // The release comes after the destructor returned, so freeing cannot have waited for the held
    // answer; the late reply brings no event.
    local_.release();
    processEventsFor(20);
    EXPECT_FALSE(fired);
}

TEST_F(UpdateCheckTest, TheHandlerMayFreeTheComponent) {
    list({"softid=26", "last_setupid=26"});
    // QPointer becomes null when the object is deleted, which lets the loop below see the
    // handler's delete.
    QPointer<AutoUpdater> updater = new AutoUpdater(web());
    updater->setPublicKey(key_.publicPem());
    std::vector<std::uint8_t> results;
    updater->setStartDelay(std::chrono::milliseconds(0));
    updater->OnUpdateChecked = [&](std::uint8_t result) {
        results.push_back(result);
        // The handler frees the component it was called from; results then holds a single 1.
        delete updater.data();
    };
    updater->Start();
    ASSERT_TRUE(processEventsUntil([&] { return updater.isNull(); }));
    EXPECT_EQ(results, std::vector<std::uint8_t>{1});
}

} // namespace
