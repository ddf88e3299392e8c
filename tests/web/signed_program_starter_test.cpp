/*
 * Tests SignedProgramStarter, which checks a downloaded program against a detached signature file
 * and, when it verifies, starts a copy of the checked bytes. The fixture points TMPDIR at a folder
 * of its own so copies can be counted and inspected. It also writes a shell script that records
 * its own path, working folder and first argument into a marker file named by its second argument.
 * A successful start is confirmed by polling for that marker. Refused cases must report the
 * expected SignedStartResult, leave startedFile empty, leave nothing under tmp and not run the
 * script.
 */
#include "SigningKey.h"
#include "web/SignedProgramStarter.h"

#include <chrono>
#include <sys/stat.h>
#include <thread>

using namespace ir::web;
using namespace ir::web::testing;

namespace {

// Writes where it runs from ($0), its folder, and its first argument into the marker ($2); the
// marker appears whole, by a rename.
const std::string kMarkerScript = "#!/bin/sh\n"
                                  "{ printf '%s\\n' \"$0\"; pwd; printf '%s\\n' \"$1\"; } > \"$2.part\"\n"
                                  "mv \"$2.part\" \"$2\"\n";

class SignedProgramStarterTest : public SignatureFolderTest {
  protected:
    void SetUp() override {
        SignatureFolderTest::SetUp();
        // Copies are made under TMPDIR: one of this case's own, to look into and to clean.
        if (const char* old = std::getenv("TMPDIR")) oldTmp_ = old;
        // Created up front so copiesMade can list it even when no copy was made, because a
        // directory_iterator on a missing folder throws.
        std::filesystem::create_directories(dir_ / "tmp");
        ::setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
        std::filesystem::create_directories(dir_ / "downloads");
        program_ = dir_ / "downloads" / "setup.sh";
        WriteText(program_, kMarkerScript);
    }
    void TearDown() override {
        // Restores the caller's TMPDIR, or removes it if there was none, so later tests do not
        // write into this case's folder once it is cleaned.
        if (oldTmp_)
            ::setenv("TMPDIR", oldTmp_->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        SignatureFolderTest::TearDown();
    }

    std::filesystem::path marker() const { return dir_ / "marker"; }
    std::vector<std::string> arguments() const { return {"two words", marker().string()}; }
    // Counts entries directly under tmp; 0 means no copy or folder was left there.
    std::size_t copiesMade() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir_ / "tmp"),
                                                      std::filesystem::directory_iterator()));
    }
    // The started program works on its own; a generous deadline for a loaded machine.
    bool waitForMarker() const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Polls every 10 ms. Because the script writes through a rename, a marker that exists is
        // already complete.
        while (!std::filesystem::exists(marker())) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    std::optional<std::string> oldTmp_;
    std::filesystem::path program_;
    SigningKey key_;
};

TEST_F(SignedProgramStarterTest, ASignedProgramStartsFromAPrivateCopyOfTheVerifiedBytes) {
    key_.signFile(program_);
    SignedProgramStarter starter(key_.publicPem());
    // Start can return before the script has finished, which is why the marker is awaited.
    ASSERT_EQ(starter.Start(program_, arguments()), SignedStartResult::Started);
    ASSERT_TRUE(waitForMarker());

    // The copy ran, not the downloaded file; in the folder of the download; the argument with a
    // blank came as one (no shell split it).
    const std::filesystem::path copy = starter.startedFile();
    // Three lines: the copy's own path as $0, the downloads folder as the working directory, and
    // two words kept together as one argument.
    EXPECT_EQ(ReadText(marker()), copy.string() + "\n" + (dir_ / "downloads").string() + "\ntwo words\n");
    // The copy sits in a folder of its own, one level below TMPDIR.
    EXPECT_EQ(copy.parent_path().parent_path(), dir_ / "tmp");
    EXPECT_EQ(ReadText(copy), kMarkerScript);
    struct stat folder {};
    ASSERT_EQ(::stat(copy.parent_path().c_str(), &folder), 0);
    // Only the owner may read, write or enter that folder.
    EXPECT_EQ(folder.st_mode & 07777, 0700u);
}

TEST_F(SignedProgramStarterTest, ProgramsWhoseSignatureDoesNotVerifyAreNotStarted) {
    const SigningKey otherKey;
    struct Case {
        const char* name;
        std::function<void()> prepare;
        SignedStartResult expected;
    };
    const std::vector<Case> cases = {
        {"no signature file", [] {}, SignedStartResult::NoSignature},
        {"one byte changed after signing",
         [&] {
             key_.signFile(program_);
             std::string bytes = kMarkerScript;
             // Overwrites the character before the final newline after the signature was made over
             // the original bytes.
             bytes[bytes.size() - 2] = 'X';
             WriteText(program_, bytes);
         },
         SignedStartResult::BadSignature},
        {"signed by another key", [&] { otherKey.signFile(program_); }, SignedStartResult::BadSignature},
        {"truncated signature",
         [&] {
             const std::vector<std::uint8_t> signature = key_.sign(kMarkerScript);
             // Keeps only the first 63 bytes of a valid signature.
             WriteBytes(SignatureFileOf(program_), std::span(signature).first(63));
         },
         SignedStartResult::BadSignature},
        {"oversized signature",
         [&] {
             std::vector<std::uint8_t> signature = key_.sign(kMarkerScript);
             // A valid signature followed by one zero byte is refused as well.
             signature.push_back(0);
             WriteBytes(SignatureFileOf(program_), signature);
         },
         SignedStartResult::BadSignature},
        {"no program", [&] { std::filesystem::remove(program_); }, SignedStartResult::FileMissing},
    };
    for (const Case& c : cases) {
        // Each case starts with the script restored and the signature removed, so what one case
        // left does not carry into the next.
        WriteText(program_, kMarkerScript);
        std::filesystem::remove(SignatureFileOf(program_));
        // The prepare step decides what is wrong; the no-signature case leaves things as they were
        // reset.
        c.prepare();
        SignedProgramStarter starter(key_.publicPem());
        EXPECT_EQ(starter.Start(program_, arguments()), c.expected) << c.name;
        EXPECT_TRUE(starter.startedFile().empty()) << c.name;
        // A refused start leaves nothing under tmp.
        EXPECT_EQ(copiesMade(), 0u) << c.name;
    }
    // The script never ran in any of the cases.
    EXPECT_FALSE(std::filesystem::exists(marker()));
}

TEST_F(SignedProgramStarterTest, TheBuiltInKeyRefusesAFileSignedByTheTestKey) {
    key_.signFile(program_);
    // Without a key argument the starter uses its built-in public key, which is not the test key.
    SignedProgramStarter starter;
    EXPECT_EQ(starter.Start(program_, arguments()), SignedStartResult::BadSignature);
    EXPECT_EQ(copiesMade(), 0u);
    EXPECT_FALSE(std::filesystem::exists(marker()));
}

TEST_F(SignedProgramStarterTest, AVerifiedFileThatCannotRunLeavesNoCopy) {
    // Text with no interpreter line is correctly signed, so it passes verification and fails only
    // when started, leaving nothing under tmp.
    WriteText(program_, "neither a script nor a program\n");
    key_.signFile(program_);
    SignedProgramStarter starter(key_.publicPem());
    EXPECT_EQ(starter.Start(program_, arguments()), SignedStartResult::StartFailed);
    EXPECT_TRUE(starter.startedFile().empty());
    EXPECT_EQ(copiesMade(), 0u);
}

} // namespace
