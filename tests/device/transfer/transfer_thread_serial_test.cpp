// The programming thread's serial operations against a scripted kind-101 programmer.

#include "device/image/DeviceHeaderBlock.h"
#include "device/link/LinkClock.h"
#include "device/link/ProgrammerLink.h"
#include "device/transfer/TransferController.h"
#include "device/transfer/TransferState.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <gtest/gtest.h>
#include <mutex>
#include <utility>
#include <vector>

namespace ir::device {
namespace {

// 55-frames in, replies out, over 4 KiB of device memory.
class SerialRemote : public ProgrammerLink {
  public:
    SerialRemote() { SetConnected(true); }

    // Handles only frames that start with 0x55 and are at least 4 bytes long, switching on the
    // command in byte 1. The reply replaces the caller's buffer, and its length is returned. It
    // returns 0 for short or unknown frames, which the caller treats as no reply. The wanted count
    // is not used.
    std::int32_t SerialTransact(ByteArray& bytes, std::int32_t wanted) noexcept override {
        ++transacts;
        if (bytes.size() < 4 || bytes[0] != 0x55) return 0;
        const std::uint8_t cmd = bytes[1];
        // The address is little-endian in bytes 3 and 4 and is masked to 12 bits, so it wraps
        // inside the 4 KiB memory. For example, bytes 0x48 0x01 give 0x148, and 0x1010 lands on
        // 0x010.
        const std::size_t address = bytes.size() >= 5 ? (bytes[3] | (bytes[4] << 8)) & 0xFFF : 0;
        ByteArray reply;
        if (cmd == 0xAE) {
            reply = {0x00, 0xAE, 0x07, 0x39, 0x30, 0x00, 0x00, 0x00}; // device number 12345
        } else if (cmd == 0xAB) {
            // A read reply echoes the two address bytes, then gives 8 memory bytes from that
            // address, each one wrapped within 4 KiB.
            reply = {0x00, 0xAB, bytes[3], bytes[4]};
            for (std::size_t i = 0; i < 8; ++i)
                reply.push_back(memory[(address + i) & 0xFFF]);
        } else if (cmd == 0xAA) {
            // Records the unmasked 16-bit address and the data length. The length leaves out the
            // five leading bytes and the final byte, so it is size minus 6. A 16-byte write frame
            // is 22 bytes long.
            frames.push_back({static_cast<std::size_t>(bytes[3] | (bytes[4] << 8)), bytes.size() - 6});
            // Stores bytes 5 up to the last byte but one. The final byte is never written to
            // memory.
            for (std::size_t i = 5; i + 1 < bytes.size(); ++i)
                memory[(address + i - 5) & 0xFFF] = bytes[i];
            reply = {0xAA, bytes[3], bytes[4], 0x00};
        } else {
            return 0;
        }
        bytes = reply;
        return static_cast<std::int32_t>(reply.size());
    }
    // Counts only frames exactly equal to 55 AD 03 B0; every other write is accepted and dropped.
    bool SerialWrite(const ByteArray& bytes) noexcept override {
        if (bytes == ByteArray{0x55, 0xAD, 0x03, 0xB0}) ++runFrames;
        return true;
    }

    std::array<std::uint8_t, 0x1000> memory{};
    // These counters are atomic because the controller's thread updates them while the test reads
    // them.
    std::atomic<int> transacts{0}, runFrames{0};
    // Device address (16 bits, as sent) and data length of every write frame.
    std::vector<std::pair<std::size_t, std::size_t>> frames;
};

// Its pauses pass at once, for images of many frames.
class QuickSerialRemote : public SerialRemote {
  public:
    LinkClock& Clock() noexcept override { return clock_; }

  private:
    class Instant : public LinkClock {
      public:
        std::int64_t NowMs() noexcept override { return now_; }
        // Advances the counter instead of waiting, so NowMs still sees time pass but no pause
        // blocks the thread.
        void SleepMs(std::int64_t ms) noexcept override { now_ += ms; }

      private:
        std::atomic<std::int64_t> now_{0};
    } clock_;
};

// Builds the config block at memory offset 12. Bytes 02 01 hold model id 0x0102 little-endian,
// followed by the complement of each byte. This puts the device header at address 16, which is
// where a program writes its image.
void PutConfig(SerialRemote& remote, std::uint8_t protocols) {
    std::array<std::uint8_t, kConfigBlockSize> block{0x02, 0x01, 0xFD, 0xFE};
    std::span<std::uint8_t> header(block.data() + 4, kDeviceHeaderSize);
    header[kHeaderNameOffset] = 0x40;
    header[kHeaderNameLength] = 5;
    header[kHeaderProtocolCount] = protocols;
    header[kHeaderRecordsEnd] = 0x40;
    SetImageWord(header, kHeaderWriteCounter, 7);
    // The checksum is set after every other header field, because it has to cover them all.
    SetDeviceHeaderChecksum(header);
    std::copy(block.begin(), block.end(), remote.memory.begin() + 12);
}

struct SerialRun {
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<std::function<void()>> calls;
    bool done = false;
    std::int32_t value = -1;
    ByteArray bytes;

    TransferController::Poster Poster() {
        return [this](std::function<void()> call) {
            std::lock_guard lock(mutex);
            calls.push_back(std::move(call));
            cv.notify_all();
        };
    }
    // Runs posted calls on the test thread until the result event sets done. It returns false if
    // nothing is posted for 20 seconds. Each call runs outside the lock, so it can post further
    // calls without blocking.
    bool Wait() {
        while (!done) {
            std::function<void()> call;
            {
                std::unique_lock lock(mutex);
                if (!cv.wait_for(lock, std::chrono::seconds(20), [&] { return !calls.empty(); }))
                    return false;
                call = std::move(calls.front());
                calls.pop_front();
            }
            call();
        }
        return true;
    }
};

// The only known model is 0x0102, matching the id stored by PutConfig; any other id gets an empty
// name.
TransferSettings SerialSettings() {
    TransferSettings s;
    s.serialFamily = true;
    s.projectModelId = 0x0102;
    s.serialModelName = [](std::int64_t id) { return id == 0x0102 ? std::string("S-102") : std::string(); };
    s.projectModel.slotCount = 4;
    return s;
}

void Wire(TransferController& c, SerialRun& run) {
    TransferController::Events e;
    e.result = [&run](std::int32_t value, const ByteArray& bytes, bool) {
        run.done = true;
        run.value = value;
        run.bytes = bytes;
    };
    c.SetEvents(std::move(e));
}

TEST(TransferThreadSerial, ProgramPadsTheImageAndWritesTheTrailer) {
    SerialRemote remote;
    PutConfig(remote, 0);
    // Seeds bytes 10 and 11, so the test can check that the program keeps them as they were.
    remote.memory[10] = 0xE1;
    remote.memory[11] = 0xC3;
    TransferState pub;
    SerialRun run;
    TransferController c(remote, pub, run.Poster());
    Wire(c, run);
    ByteArray image(100);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i + 1);
    c.Start(SerialSettings(), {TransferOperation::Program, image, {}});
    ASSERT_TRUE(run.Wait());
    c.Stop();
    EXPECT_EQ(run.value, 4);
    EXPECT_EQ(remote.runFrames, 6);
    // The sealed 104 bytes are padded to 112 and land at device address 16.
    EXPECT_EQ(ImageWord(remote.memory, 16 + kHeaderWriteCounter), 8);
    EXPECT_TRUE(
        VerifyDeviceHeader(std::span<const std::uint8_t>(remote.memory).subspan(16, kDeviceHeaderSize)));
    for (std::size_t i = 16 + 104; i < 128; ++i)
        EXPECT_EQ(remote.memory[i], 0) << i;
    std::uint32_t sum = 0;
    for (std::size_t i = 16; i < 128; ++i)
        sum += remote.memory[i];
    // The trailer's bytes 2 and 3 hold the end address 128 (0x80) little-endian. Bytes 4 and 5
    // hold the low 16 bits of the sum over addresses 16 to 127.
    const std::array<std::uint8_t, 8> trailer{
        0xFF, 0xFF, 0x80, 0x00, static_cast<std::uint8_t>(sum), static_cast<std::uint8_t>(sum >> 8),
        0xFF, 0xFF};
    EXPECT_TRUE(std::equal(trailer.begin(), trailer.end(), remote.memory.begin()));
    const std::array<std::uint8_t, 4> modes{0xD2, 0xD2, 0xE1, 0xC3};
    // The first two mode bytes are written as D2, and the last two keep their seeded values.
    EXPECT_TRUE(std::equal(modes.begin(), modes.end(), remote.memory.begin() + 8));
    EXPECT_EQ(pub.ChipType, 101);
    const std::array<std::uint8_t, 4> untouched{};
    EXPECT_EQ(pub.BlockModes, untouched); // put back after the program
}

TEST(TransferThreadSerial, AnotherModelIsAskedAboutFromTheFirstProgramOn) {
    // A fresh remote holds its model id and complement but no image yet; a programmed one both.
    for (const bool programmedBefore : {false, true}) {
        SerialRemote remote;
        PutConfig(remote, 0);
        // Erases the header area to 0xFF, which stands for a remote with no image. The question
        // must still come.
        if (!programmedBefore) std::fill(remote.memory.begin() + 16, remote.memory.begin() + 48, 0xFF);
        TransferState pub;
        SerialRun run;
        TransferController c(remote, pub, run.Poster());
        std::vector<std::string> questions;
        TransferController::Events e;
        e.result = [&run](std::int32_t value, const ByteArray&, bool) {
            run.done = true;
            run.value = value;
        };
        // The text callback turns message 108 and its first argument into a string. The expected
        // result shows that the question names the remote's model, S-102, and declining it ends
        // the run with value 0 before any write frame.
        e.question = [&questions, &c](const std::string& text) {
            questions.push_back(text);
            c.Answer(false);
        };
        c.SetEvents(std::move(e));
        TransferSettings settings = SerialSettings();
        settings.projectModelId = 0x0501;
        settings.text = [](std::int32_t n, const std::vector<std::string>& args) {
            return "text" + std::to_string(n) + (args.empty() ? "" : ":" + args[0]);
        };
        c.Start(settings, {TransferOperation::Program, ByteArray(100, 1), {}});
        ASSERT_TRUE(run.Wait()) << programmedBefore;
        c.Stop();
        EXPECT_EQ(questions, std::vector<std::string>{"text108:S-102"}) << programmedBefore;
        EXPECT_EQ(run.value, 0) << programmedBefore; // No ends it
        EXPECT_TRUE(remote.frames.empty()) << programmedBefore;
    }
}

TEST(TransferThreadSerial, AnImageThatDoesNotFitSealedAndPaddedIsRefusedBeforeTheRemoteIsTouched) {
    struct Case {
        std::size_t bytes;
        std::int32_t learnBase;
        bool fits;
    };
    // Sealed (4 bytes more) and padded to 16, from device address 16; the trailer holds the end
    // address in 16 bits.
    const Case cases[] = {
        {492, 0x200, true},  // 496 bytes end at the learning blocks
        {493, 0x200, false}, // 512 bytes would run into them
        {65500, 0, true},    // 65504 bytes end at 0xFFF0
        {65501, 0, false},   // 65520 bytes: the end address 0x10000 would be 0
        {65517, 0, false},   // 65536 bytes: the last frame would go to address 0
    };
    for (const Case& k : cases) {
        // Uses the instant clock, since images near 64 KiB take thousands of 16-byte frames.
        QuickSerialRemote remote;
        PutConfig(remote, 0);
        TransferState pub;
        SerialRun run;
        TransferController c(remote, pub, run.Poster());
        Wire(c, run);
        TransferSettings settings = SerialSettings();
        settings.projectModel.learnBaseAddress = k.learnBase;
        c.Start(settings, {TransferOperation::Program, ByteArray(k.bytes, 0x5A), {}});
        ASSERT_TRUE(run.Wait()) << k.bytes;
        c.Stop();
        EXPECT_EQ(run.value > 0, k.fits) << k.bytes;
        if (!k.fits) {
            // No exchange at all shows the size was refused before the remote was touched.
            EXPECT_EQ(remote.transacts, 0) << k.bytes;
            continue;
        }
        // A learning base of 0 puts no learning blocks in the way, so the only limit is the 16-bit
        // address space.
        const std::size_t end = k.learnBase > 0 ? static_cast<std::size_t>(k.learnBase) : 0xFFFF;
        std::size_t imageEnd = 0;
        for (const auto& [address, count] : remote.frames)
            if (count == 16) {
                EXPECT_GE(address, 16u) << k.bytes;
                imageEnd = std::max(imageEnd, address + count);
            }
        EXPECT_LE(imageEnd, end) << k.bytes;
        // For 65500 bytes this is 16 + (65504 + 15) / 16 * 16 = 65520.
        EXPECT_EQ(imageEnd, 16 + (k.bytes + 4 + 15) / 16 * 16) << k.bytes;
    }
}

TEST(TransferThreadSerial, ReadWithIgnoredKeyRecordsStopsAfterTheNameBlock) {
    SerialRemote remote;
    PutConfig(remote, 3);
    for (std::size_t i = 0; i < 16; ++i)
        remote.memory[0x50 + i] = static_cast<std::uint8_t>(0x61 + i);
    for (std::size_t i = 8; i < 12; ++i)
        remote.memory[i] = 0xD2; // no learning blocks
    struct Case {
        bool ignore;
        std::size_t size;
        std::int32_t extPos;
    };
    // 36 + 5 name bytes + 2 x 3 protocol bytes; the records (0x40 - 32 bytes) follow unless ignored.
    for (const Case& k : {Case{true, 47, 0}, Case{false, 47 + 32, 47}}) {
        // The same remote serves both cases, since a read-back leaves its memory as it was.
        TransferState pub;
        // If key records are ignored, the read ends at the name block and ExtKeyAreaPos stays 0.
        // Otherwise 32 record bytes follow from position 47.
        pub.IgnoreExtKeys = k.ignore;
        SerialRun run;
        TransferController c(remote, pub, run.Poster());
        Wire(c, run);
        c.Start(SerialSettings(), {TransferOperation::ReadBack, {}, {}});
        ASSERT_TRUE(run.Wait());
        c.Stop();
        ASSERT_EQ(run.value, static_cast<std::int32_t>(k.size));
        ASSERT_EQ(run.bytes.size(), k.size);
        EXPECT_EQ(run.bytes[36], 0x61);
        // The byte at 46 is the eleventh seeded byte, so the protocol bytes follow the name
        // straight on from the seeded run.
        EXPECT_EQ(run.bytes[46], 0x6B);
        EXPECT_EQ(pub.ExtKeyAreaPos, k.extPos);
        // No learning blocks means no learn memory is read back.
        EXPECT_TRUE(pub.LearnMemory.empty());
    }
}

} // namespace
} // namespace ir::device
