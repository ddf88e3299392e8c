// The programming thread against a scripted remote: the exchanges of a program and a read, the
// mode bytes at device address 8, and stopping a transfer whose device or GUI never answers.

#include "device/image/DeviceHeaderBlock.h"
#include "device/link/ProgrammerLink.h"
#include "device/transfer/TransferController.h"
#include "device/transfer/TransferState.h"
#include "sim_support/PostedCalls.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace ir::device {
namespace {

// Adds bytes 1 through 7 of a report and keeps the low 8 bits, which WriteReport stores in byte 8
// of every reply; for the identify reply with chip bytes 09 09, 0xBB + 0x2E + 0x09 + 0x09 = 0xFB.
std::uint8_t Sum17(const ByteArray& r) {
    std::uint32_t s = 0;
    for (std::size_t i = 1; i <= 7; ++i)
        s += r[i];
    return static_cast<std::uint8_t>(s);
}

// A remote behind a HID programmer: 64 KiB of device memory answering the report protocol.
class ScriptedRemote : public ProgrammerLink {
  public:
    // The link reports itself connected from construction. The two chip bytes are returned in
    // bytes 4 and 5 of the identify reply.
    explicit ScriptedRemote(std::array<std::uint8_t, 2> chip) : chip_(chip) { SetConnected(true); }

    // Under the mutex, each report is counted in writes before any check, so refused and
    // unanswered reports are counted too. The command in byte 1 and the little-endian address in
    // bytes 2 and 3 choose the reply, which is queued for ReadReport.
    bool WriteReport(const ByteArray& report) noexcept override {
        std::lock_guard lock(mutex_);
        ++writes;
        if (report.size() < 9) return false;
        ByteArray reply(9, 0);
        const std::uint8_t cmd = report[1];
        // For example, bytes 2 and 3 of 0x50 0x00 give address 0x0050.
        const std::uint16_t address = static_cast<std::uint16_t>(report[2] | (report[3] << 8));
        // The end command is counted and answered with nothing, even when silent is set, so
        // endReports also counts end commands sent to a silent device.
        if (cmd == 0xBE) {
            ++endReports;
            return true;
        }
        // A silent remote accepts every other report but queues no reply, so every ReadReport
        // waits out its timeout and fails.
        if (silent) return true;
        // A read at the address bytes FF EE is the identify exchange. Its reply carries 0x2E and
        // the two chip bytes instead of memory.
        if (cmd == 0xBB && report[2] == 0xFF && report[3] == 0xEE) {
            reply = {0x00, 0xBB, 0x2E, 0x00, chip_[0], chip_[1], 0x00, 0x00, 0};
            ++identifies;
        } else if (cmd == 0xBB) {
            reply = {0x00, 0xBB, report[2], report[3], 0, 0, 0, 0, 0};
            for (std::size_t b = 0; b < 4; ++b)
                reply[4 + b] = memory[(address + b) & 0xFFFF];
            ++wordReads;
        } else if (cmd == 0xCC) {
            for (std::size_t b = 0; b < 4; ++b)
                memory[(address + b) & 0xFFFF] = report[4 + b];
            reply = report;
            ++wordWrites;
        } else if (cmd == 0xAA) {
            bulkPackets = report[4] | (report[5] << 8);
            bulkLast = report[6];
            bulk.clear();
            reply = report;
            ++bulkReports;
        } else if (cmd >= 0xA0 && cmd <= 0xA7) {
            bulk.insert(bulk.end(), report.begin() + 2, report.begin() + 8);
            reply = report;
            ++bulkReports;
        } else {
            return true;
        }
        // The sum is recomputed even for echoed reports, so byte 8 of an echo is the remote's sum
        // and not the sender's byte.
        reply[8] = Sum17(reply);
        pending_.push_back(reply);
        return true;
    }

    // Hands out queued replies oldest first. When none is queued, it sleeps the whole timeout
    // after releasing the lock, so WriteReport is never blocked by a waiting reader, and then
    // returns false.
    bool ReadReport(ByteArray& reply, std::int32_t timeoutMs) noexcept override {
        {
            std::lock_guard lock(mutex_);
            if (!pending_.empty()) {
                reply = pending_.front();
                pending_.pop_front();
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return false;
    }

    // The bytes the bulk write delivered, cut to the announced length.
    ByteArray Written() const {
        ByteArray image = bulk;
        // The last packet is trimmed to its announced length: 18 packets with 2 in the last give
        // 17 × 6 + 2 = 104 of the 108 collected bytes. With no bulk start recorded, the bytes are
        // returned uncut.
        if (bulkPackets > 0) image.resize((bulkPackets - 1) * 6 + bulkLast);
        return image;
    }

    // Device memory is public so tests can seed it before a transfer and inspect it afterwards.
    std::array<std::uint8_t, 65536> memory{};
    std::atomic<bool> silent{false};
    std::atomic<int> writes = 0, endReports = 0, identifies = 0, wordReads = 0, wordWrites = 0,
                     bulkReports = 0;
    // These describe only the most recent bulk write, since each bulk start clears bulk.
    int bulkPackets = 0, bulkLast = 0;
    ByteArray bulk;

  private:
    std::array<std::uint8_t, 2> chip_;
    std::mutex mutex_;
    std::deque<ByteArray> pending_;
};

// Puts a configuration block at device address 12 (model id, complement, header at 16).
void PutConfig(ScriptedRemote& remote, std::uint16_t modelId, std::uint16_t writeCounter, bool validHeader) {
    // Layout: model id little-endian in bytes 0 and 1, their bitwise complements in bytes 2 and 3,
    // and the device header from byte 4, which is device address 16 once copied.
    std::array<std::uint8_t, kConfigBlockSize> block{};
    block[0] = static_cast<std::uint8_t>(modelId);
    block[1] = static_cast<std::uint8_t>(modelId >> 8);
    block[2] = static_cast<std::uint8_t>(~block[0]);
    block[3] = static_cast<std::uint8_t>(~block[1]);
    std::span<std::uint8_t> header(block.data() + 4, kDeviceHeaderSize);
    header[kHeaderNameOffset] = 0x40; // name block at image offset 0x40 -> device address 0x50
    header[kHeaderNameLength] = 5;
    header[kHeaderTabCount] = 1;
    SetImageWord(header, kHeaderWriteCounter, writeCounter);
    SetDeviceHeaderChecksum(header);
    // The check byte is flipped after SetDeviceHeaderChecksum has set it, so the header no longer
    // matches its checksum.
    if (!validHeader) header[kHeaderCheckByte] ^= 0xFF;
    std::copy(block.begin(), block.end(), remote.memory.begin() + 12);
}

// The GUI side of a test: posted calls queue here and run on the test thread.
class TestGui : public ir::device::testing::PostedCalls {
  public:
    // Runs posted calls on this thread until done holds or 20 seconds pass. On a timeout it
    // returns false, which the tests' ASSERT_TRUE turns into a failure instead of a hang.
    bool RunUntil(const std::function<bool()>& done) {
        return PostedCalls::RunUntil(done, std::chrono::seconds(20));
    }
};

// Holds what the GUI events reported. value stays -1 and done stays false until the result event
// fires.
struct Outcome {
    bool done = false;
    std::int32_t value = -1;
    ByteArray bytes;
    std::vector<std::string> questions;
    std::vector<std::string> messages;
    std::vector<std::int32_t> loadedModels;
};

// modelName knows only id 0x1234. text renders message n with its first argument as
// "text<n>:<arg>", so question 108 about "RC-1234" becomes "text108:RC-1234".
TransferSettings Settings(std::int64_t projectModelId, bool ignoreModel) {
    TransferSettings s;
    s.projectModelId = projectModelId;
    s.ignoreModel = ignoreModel;
    s.modelName = [](std::int64_t id) { return id == 0x1234 ? std::string("RC-1234") : std::string(); };
    s.text = [](std::int32_t n, const std::vector<std::string>& args) {
        return "text" + std::to_string(n) + (args.empty() ? "" : ":" + args[0]);
    };
    return s;
}

// Every event is answered from inside its own handler on the GUI side. A question gets answerYes,
// a message is closed at once, and a model load returns facts, so the thread never waits on a
// person.
void Wire(TransferController& c, Outcome& out, bool answerYes, const TransferModelFacts& facts) {
    TransferController::Events e;
    e.result = [&out](std::int32_t value, const ByteArray& bytes, bool) {
        out.done = true;
        out.value = value;
        out.bytes = bytes;
    };
    e.question = [&out, &c, answerYes](const std::string& text) {
        out.questions.push_back(text);
        c.Answer(answerYes);
    };
    e.message = [&out, &c](const std::string& text) {
        out.messages.push_back(text);
        c.MessageClosed();
    };
    e.loadModel = [&out, &c, facts](std::int32_t id) {
        out.loadedModels.push_back(id);
        c.ModelLoaded(facts);
    };
    c.SetEvents(std::move(e));
}

// Byte i is (i × 7 + 3) mod 256, giving 3, 10, 17 and so on, so no two neighbouring bytes are
// equal.
ByteArray SampleImage(std::size_t size) {
    ByteArray image(size);
    for (std::size_t i = 0; i < size; ++i)
        image[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return image;
}

// Chip bytes 09 09, a device write counter of 41, device modes all D2, and program modes all E1.
TEST(TransferThread, ProgramUsesTheMinimumExchangesAndSealsTheImage) {
    ScriptedRemote remote({0x09, 0x09}); // chip type 3
    PutConfig(remote, 0x1234, 41, true);
    const std::array<std::uint8_t, 4> modes{0xD2, 0xD2, 0xD2, 0xD2};
    std::copy(modes.begin(), modes.end(), remote.memory.begin() + 8);
    TransferState pub;
    pub.BlockModes = {0xE1, 0xE1, 0xE1, 0xE1};
    TestGui gui;
    Outcome out;
    TransferController c(remote, pub, gui.Poster());
    Wire(c, out, true, {});
    const ByteArray image = SampleImage(100);
    c.Start(Settings(0x1234, false), {TransferOperation::Program, image, {}});
    ASSERT_TRUE(gui.RunUntil([&] { return out.done; }));
    c.Stop();

    // The sealed image is 104 bytes: 18 packets of 6 bytes, the last one carrying 2.
    const int packets = 18;
    // With 18 packets, 18 × 4 + 4 = 76 is the result value the test expects.
    EXPECT_EQ(out.value, packets * 4 + 4);
    EXPECT_EQ(remote.identifies, 1);
    EXPECT_EQ(remote.wordReads, 10);
    EXPECT_EQ(remote.wordWrites, 0); // the device's modes were D2 already
    EXPECT_EQ(remote.bulkReports, packets + 1);
    // The write total equals identify plus word reads plus bulk reports, which leaves no room for
    // an end command in a program run.
    EXPECT_EQ(remote.writes, 1 + 10 + packets + 1);
    EXPECT_TRUE(out.questions.empty()); // same model as the project

    const ByteArray written = remote.Written();
    ASSERT_EQ(written.size(), 104u);
    // The counter read from the device, 41, is stored one higher in the sealed image.
    EXPECT_EQ(ImageWord(written, kHeaderWriteCounter), 42);
    EXPECT_TRUE(VerifyDeviceHeader(std::span<const std::uint8_t>(written).first(kDeviceHeaderSize)));
    // The 4 bytes appended by sealing are the 16-bit sum of the 100 image bytes followed by its
    // complement.
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < 100; ++i)
        sum += written[i];
    EXPECT_EQ(ImageWord(written, 100), sum & 0xFFFF);
    EXPECT_EQ(ImageWord(written, 102), ~sum & 0xFFFF);
    // The program's own mode bytes are put back; the device's are all D2.
    const std::array<std::uint8_t, 4> before{0xE1, 0xE1, 0xE1, 0xE1};
    EXPECT_EQ(pub.BlockModes, before);
    EXPECT_EQ(pub.DeviceBlockModes, modes);
}

// The sealed image must end by the learning base. 16 + 492 + 4 = 512 = 0x200 fits, 16 + 493 + 4 =
// 513 does not, and with base 0, 16 + 65517 + 4 = 65537 is past 64 KiB.
TEST(TransferThread, AnImageThatDoesNotFitOnceSealedIsRefusedBeforeTheRemoteIsTouched) {
    struct Case {
        std::size_t bytes;
        std::int32_t learnBase;
        bool fits;
    };
    // Sealed, an image is 4 bytes longer; it starts at device address 16.
    for (const Case& k : {Case{492, 0x200, true}, Case{493, 0x200, false}, Case{65517, 0, false}}) {
        ScriptedRemote remote({0x09, 0x09});
        PutConfig(remote, 0x1234, 0, true);
        TransferState pub;
        TestGui gui;
        Outcome out;
        TransferController c(remote, pub, gui.Poster());
        Wire(c, out, true, {});
        TransferSettings settings = Settings(0x1234, false);
        settings.projectModel.learnBaseAddress = k.learnBase;
        c.Start(settings, {TransferOperation::Program, SampleImage(k.bytes), {}});
        ASSERT_TRUE(gui.RunUntil([&] { return out.done; })) << k.bytes;
        c.Stop();
        EXPECT_EQ(out.value > 0, k.fits) << k.bytes;
        EXPECT_EQ(out.messages.size(), k.fits ? 0u : 1u) << k.bytes;
        if (k.fits)
            EXPECT_EQ(remote.Written().size(), k.bytes + 4);
        else
            EXPECT_EQ(remote.writes, 0) << k.bytes;
    }
}

TEST(TransferThread, ProgrammingKeepsTheModelIdOfChipsThatStoreItAtAddress8) {
    // Chip type 1 keeps the model id at address 8 (bytes swapped) and reads no mode bytes.
    ScriptedRemote remote({0x08, 0x08});
    // The configuration holds model id 0000 and an invalid header. The project's id 0x1234 is
    // present only in bytes 8 and 9.
    PutConfig(remote, 0x0000, 0, false);
    remote.memory[8] = 0x12;
    remote.memory[9] = 0x34;
    TransferState pub; // mode bytes 00: the program wants them all D2
    TestGui gui;
    Outcome out;
    TransferController c(remote, pub, gui.Poster());
    Wire(c, out, true, {});
    c.Start(Settings(0x1234, false), {TransferOperation::Program, SampleImage(64), {}});
    ASSERT_TRUE(gui.RunUntil([&] { return out.done; }));
    c.Stop();
    EXPECT_GT(out.value, 0);
    // No word writes, so bytes 8 and 9 keep the model id even though the program's modes differ.
    EXPECT_EQ(remote.wordWrites, 0);
    EXPECT_EQ(remote.memory[8], 0x12);
    EXPECT_EQ(remote.memory[9], 0x34);
    // An invalid header counts as write counter 0.
    EXPECT_EQ(ImageWord(remote.Written(), kHeaderWriteCounter), 1);

    // Reading the mode bytes afterwards still sees the model id in the configuration block.
    Outcome again;
    // The same controller is started again after Stop, with a fresh Outcome wired in place of the
    // first.
    Wire(c, again, true, {});
    c.Start(Settings(0, false), {TransferOperation::ReadModeBytes, {}, {}});
    ASSERT_TRUE(gui.RunUntil([&] { return again.done; }));
    c.Stop();
    EXPECT_EQ(again.value, 1);
}

TEST(TransferThread, ProgramWritesModeBytesOnChipType3) {
    // Chip bytes 09 10. Only byte 8 is seeded, so bytes 9 through 11 start at 00.
    ScriptedRemote remote({0x09, 0x10});
    PutConfig(remote, 0x1234, 0, true);
    remote.memory[8] = 0xE1; // group 0 in learn mode
    TransferState pub;
    TestGui gui;
    Outcome out;
    TransferController c(remote, pub, gui.Poster());
    Wire(c, out, true, {});
    c.Start(Settings(0x1234, false), {TransferOperation::Program, SampleImage(40), {}});
    ASSERT_TRUE(gui.RunUntil([&] { return out.done; }));
    c.Stop();
    // One word write of four bytes at address 8 sets all four mode bytes to D2.
    EXPECT_EQ(remote.wordWrites, 1);
    EXPECT_EQ(remote.writes, 1 + 10 + 1 + remote.bulkReports);
    for (std::size_t i = 8; i < 12; ++i)
        EXPECT_EQ(remote.memory[i], 0xD2);
    const std::array<std::uint8_t, 4> d2{0xD2, 0xD2, 0xD2, 0xD2};
    EXPECT_EQ(pub.DeviceBlockModes, d2);
}

TEST(TransferThread, AnotherKnownModelIsAskedAboutUnlessIgnored) {
    struct Case {
        bool ignore;
        bool yes;
        std::size_t questions;
        bool written;
    };
    // The project asks for 0x9999 while the device holds 0x1234. A "no" stops the program before
    // any bulk report; a "yes" or ignoreModel lets it write.
    for (const Case& k :
         {Case{false, false, 1, false}, Case{false, true, 1, true}, Case{true, false, 0, true}}) {
        ScriptedRemote remote({0x09, 0x09});
        PutConfig(remote, 0x1234, 0, true);
        TransferState pub;
        TestGui gui;
        Outcome out;
        TransferController c(remote, pub, gui.Poster());
        Wire(c, out, k.yes, {});
        c.Start(Settings(0x9999, k.ignore), {TransferOperation::Program, SampleImage(40), {}});
        ASSERT_TRUE(gui.RunUntil([&] { return out.done; }));
        c.Stop();
        ASSERT_EQ(out.questions.size(), k.questions);
        if (k.questions) EXPECT_EQ(out.questions[0], "text108:RC-1234");
        EXPECT_EQ(remote.bulkReports > 0, k.written);
        EXPECT_EQ(out.value > 0, k.written);
    }
}

// Configuration is at 12, the name at 0x50, the learning area at 0x400, and facts give two 64-byte
// learning blocks, so LearnMemory holds 128 bytes.
TEST(TransferThread, ReadBackUsesTheMinimumExchanges) {
    ScriptedRemote remote({0x09, 0x09});
    PutConfig(remote, 0x1234, 3, true);
    // Name block: 5 bytes at device address 0x50 -> two words.
    for (std::size_t i = 0; i < 8; ++i)
        remote.memory[0x50 + i] = static_cast<std::uint8_t>('A' + i);
    // Groups 2 and 3 learn: the learning blocks are read. Block 0 learned, block 1 empty.
    const std::array<std::uint8_t, 4> modes{0xD2, 0xD2, 0xE1, 0xD2};
    std::copy(modes.begin(), modes.end(), remote.memory.begin() + 8);
    const std::uint16_t learnBase = 0x400;
    for (std::size_t i = 0; i < 64; ++i)
        remote.memory[learnBase + i] = static_cast<std::uint8_t>(i + 1);
    remote.memory[learnBase + 0] = 0x00;
    remote.memory[learnBase + 2] = 0x05;
    // Byte 2 of block 1 is 0x21, so that block is read for a single word and then skipped.
    remote.memory[learnBase + 64 + 2] = 0x21; // 33: not a learning block
    remote.memory[learnBase + 64 + 5] = 0x77;

    TransferState pub;
    TestGui gui;
    Outcome out;
    TransferController c(remote, pub, gui.Poster());
    TransferModelFacts facts;
    facts.slotCount = 4;
    facts.keyCount = 10;
    facts.learnableKeyCount = 10;
    facts.tabCount = 1;
    facts.learnBlocksPerTab = 2;
    facts.learnBaseAddress = learnBase;
    Wire(c, out, true, facts);
    c.Start(Settings(0, false), {TransferOperation::ReadBack, {}, {}});
    ASSERT_TRUE(gui.RunUntil([&] { return out.done; }));
    c.Stop();

    EXPECT_EQ(out.loadedModels, std::vector<std::int32_t>{0x1234});
    // 36 bytes plus the 8 name bytes read as two whole words make 44. The model id leads the bytes
    // as 34 12.
    ASSERT_EQ(out.value, 36 + 8);
    ASSERT_EQ(out.bytes.size(), 44u);
    EXPECT_EQ(out.bytes[0], 0x34);
    EXPECT_EQ(out.bytes[1], 0x12);
    EXPECT_EQ(out.bytes[36], 'A');
    EXPECT_EQ(out.bytes[43], 'H');
    // identify, 10 configuration words, 2 name words, 16 + 1 learning words.
    EXPECT_EQ(remote.wordReads, 10 + 2 + 17);
    // Besides the reads, a read back sends two end commands, and both are counted in writes.
    EXPECT_EQ(remote.writes, 1 + 10 + 2 + 17 + remote.endReports);
    EXPECT_EQ(remote.endReports, 2);
    ASSERT_EQ(pub.LearnMemory.size(), 128u);
    EXPECT_EQ(pub.LearnMemory[2], 0x05);
    EXPECT_EQ(pub.LearnMemory[63], 64);
    EXPECT_EQ(pub.LearnMemory[64 + 5], 0); // the skipped block stays zero
    EXPECT_EQ(pub.BlockModes, modes);
}

TEST(TransferThread, AReadWhoseModelDoesNotLoadEndsFailedWithTheReason) {
    ScriptedRemote remote({0x09, 0x09});
    PutConfig(remote, 0x1234, 3, true);
    TransferState pub;
    TestGui gui;
    Outcome out;
    TransferController c(remote, pub, gui.Poster());
    TransferModelFacts facts;
    // A non-empty loadFailure makes ModelLoaded report failure, and its text is expected as the
    // only message.
    facts.loadFailure = "RC-1234 cannot be loaded";
    Wire(c, out, true, facts);
    c.Start(Settings(0, false), {TransferOperation::ReadBack, {}, {}});
    ASSERT_TRUE(gui.RunUntil([&] { return out.done; }));
    c.Stop();

    EXPECT_EQ(out.loadedModels, std::vector<std::int32_t>{0x1234});
    EXPECT_EQ(out.value, 0);
    EXPECT_TRUE(out.bytes.empty());
    EXPECT_EQ(out.messages, std::vector<std::string>{"RC-1234 cannot be loaded"});
    // Nothing past the configuration block is read for a model that is not loaded.
    EXPECT_EQ(remote.wordReads, 10);
    EXPECT_EQ(remote.endReports, 2);
}

TEST(TransferThread, CancelEndsATransferAgainstASilentDevice) {
    ScriptedRemote remote({0x09, 0x09});
    remote.silent = true;
    TransferState pub;
    TestGui gui;
    Outcome out;
    TransferController c(remote, pub, gui.Poster());
    Wire(c, out, true, {});
    c.Start(Settings(0, false), {TransferOperation::Program, SampleImage(40), {}});
    // Wait until the thread has tried the device at least twice, then cancel.
    while (remote.writes < 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Stop returns with the thread ended. No result is posted and no end command is sent.
    c.Stop();
    EXPECT_FALSE(c.Running());
    EXPECT_FALSE(out.done);
    EXPECT_EQ(remote.endReports, 0); // stopped during identification: no end command
}

TEST(TransferThread, DestroyingTheOwnerWhileTheThreadWaitsForAnAnswerJoins) {
    // The remote and gui are declared outside the inner scope, so they outlive the controller
    // whose destructor is under test.
    ScriptedRemote remote({0x09, 0x09});
    PutConfig(remote, 0x1234, 0, true);
    TransferState pub;
    TestGui gui;
    bool asked = false;
    {
        TransferController c(remote, pub, gui.Poster());
        TransferController::Events e;
        // This handler never calls Answer, so the thread stays blocked on the question about model
        // 0x9999.
        e.question = [&asked](const std::string&) { asked = true; }; // never answered
        c.SetEvents(std::move(e));
        c.Start(Settings(0x9999, false), {TransferOperation::Program, SampleImage(40), {}});
        ASSERT_TRUE(gui.RunUntil([&] { return asked; }));
    } // the destructor stops the thread blocked in the question
    EXPECT_EQ(remote.bulkReports, 0);
}

} // namespace
} // namespace ir::device
