/*
 * Checks how a PC identifier is built. A disk serial is read from a sysfs-like tree under a given
 * root: first from each block device's serial file, else from its VPD page 80h. Failing that, the
 * machine-id files are tried, and the chosen text is hashed with HMAC-SHA256 under a key, so only
 * the hash leaves the PC. When no source answers, MakePcIdentifier uses a random GUID kept in the
 * per-user settings file, and the key comes from the program folder's config.ini. The fixture
 * builds a fresh temporary tree and CoreState for each test, so every test starts with no sources
 * at all.
 */
#include "core/CoreState.h"
#include "web/DiskSerial.h"
#include "web/PcIdentifier.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace ir::web;

namespace {

// A made-up file tree standing for "/", a program folder and a per-user settings file.
class PcIdentifierTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp fills in the XXXXXX of the template in place, so the same string then names the
        // new folder; sys/block exists but holds no disks until a test puts one there.
        std::string tmpl = (std::filesystem::temp_directory_path() / "irweb-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        root_ = dir_ / "root";
        std::filesystem::create_directories(root_ / "sys" / "block");
        std::filesystem::create_directories(dir_ / "app");
        // reset clears whatever an earlier test left in the CoreState before its paths are pointed
        // into the temporary folder. The settings file lies under a home folder that is not
        // created, so its existence later shows whether a GUID was written.
        core_.reset();
        core_.AppPath = dir_ / "app";
        core_.UserSettingsFile = dir_ / "home" / ".config" / "irremote" / "settings.ini";
    }
    void TearDown() override {
        core_.reset();
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // Writes bytes under the fake root and creates parent folders first; binary mode keeps
    // embedded NULs and line ends exactly as given, which the VPD pages rely on.
    void put(const std::filesystem::path& relative, const std::string& bytes) {
        const auto path = root_ / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string readFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // A SHA-256 digest is 32 bytes, so its hex text is 64 digits, here lower case only.
    static bool isLowerHex64(const std::string& text) {
        return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
    }

    std::filesystem::path dir_;
    std::filesystem::path root_;
    ir::core::CoreState core_;
};

TEST_F(PcIdentifierTest, HashIsHmacSha256InLowerCaseHex) {
    // The published HMAC-SHA256 test vector with key "Jefe".
    EXPECT_EQ(PcIdHash("Jefe", "what do ya want for nothing?"),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    // Even an empty key and message give a digest of full length.
    EXPECT_TRUE(isLowerHex64(PcIdHash("", "")));
}

TEST_F(PcIdentifierTest, TheFirstDiskThatTellsItsSerialWins) {
    // The loop and sr devices are passed over although they give serials, nvme0n1's blank serial
    // counts as none, and the blanks and newline around sda's serial are trimmed.
    put("sys/block/loop0/device/serial", "LOOP-SERIAL");
    put("sys/block/sr0/device/serial", "OPTICAL-SERIAL");
    put("sys/block/nvme0n1/device/serial", "");
    put("sys/block/sda/device/serial", "  WD-WCC4N1234567  \n");
    put("sys/block/sdb/device/serial", "SECOND-DISK");
    EXPECT_EQ(ReadDiskSerial(root_), "WD-WCC4N1234567") << "blank serials count as none; sda before sdb";

    // The identifier is the keyed hash of the serial, so the same key and disk give the same value
    // on each call and another key gives another.
    const std::string id = GetPcIdentifier("key-1", root_);
    EXPECT_TRUE(isLowerHex64(id)) << id;
    EXPECT_EQ(id, PcIdHash("key-1", "WD-WCC4N1234567"));
    EXPECT_EQ(id, GetPcIdentifier("key-1", root_)) << "stable";
    EXPECT_NE(id, GetPcIdentifier("key-2", root_)) << "keyed";
}

TEST_F(PcIdentifierTest, VpdPage80IsReadWhenThereIsNoSerialFile) {
    // Page 80h: qualifier 00, page code 80, length 000C, then the serial padded with blanks.
    put("sys/block/sda/device/vpd_pg80", std::string("\x00\x80\x00\x0C  S3Z9NB0K  ", 16));
    // The blanks around the serial inside the page are trimmed just as they are in a serial file.
    EXPECT_EQ(ReadDiskSerial(root_), "S3Z9NB0K");
}

// SerialFromVpdPage80 takes the raw page as a byte span. A short header, a page code other than
// 80h, or a two-byte length running past the data all give an empty string; for example, length
// 0x0009 claims nine serial bytes while only four follow. Trailing NULs are cut off.
TEST_F(PcIdentifierTest, DamagedVpdPagesAreNoAnswer) {
    struct Case {
        const char* what;
        std::string page;
        std::string serial;
    };
    const Case cases[] = {
        {"as it should be",
         std::string("\x00\x80\x00\x04"
                     "AB12",
                     8),
         "AB12"},
        {"length past the end",
         std::string("\x00\x80\x00\x09"
                     "AB12",
                     8),
         ""},
        {"another page",
         std::string("\x00\x83\x00\x04"
                     "AB12",
                     8),
         ""},
        {"header only", std::string("\x00\x80\x00", 3), ""},
        {"long length in two bytes",
         std::string("\x00\x80\x01\x00"
                     "AB12",
                     8),
         ""},
        {"trailing NULs",
         std::string("\x00\x80\x00\x06"
                     "XY\0\0\0\0",
                     10),
         "XY"},
    };
    for (const auto& c : cases) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.page.data());
        EXPECT_EQ(SerialFromVpdPage80({bytes, c.page.size()}), c.serial) << c.what;
    }
    // A damaged page on the first disk passes the question on to the next one.
    put("sys/block/sda/device/vpd_pg80", std::string("\x00\x80\x00\x09"
                                                     "AB12",
                                                     8));
    put("sys/block/sdb/device/vpd_pg80", std::string("\x00\x80\x00\x04"
                                                     "CD34",
                                                     8));
    // sda's page claims more bytes than it holds, so the scan moves on to sdb instead of giving
    // up.
    EXPECT_EQ(ReadDiskSerial(root_), "CD34");
}

TEST_F(PcIdentifierTest, MachineIdWhenNoDiskAnswers) {
    // With an empty tree GetPcIdentifier returns an empty string and makes no GUID; only
    // MakePcIdentifier falls back to one.
    EXPECT_EQ(GetPcIdentifier("k", root_), "") << "no source at all";
    // The D-Bus copy is used while it stands alone, but once /etc/machine-id exists it wins; the
    // trailing newline is dropped from both.
    put("var/lib/dbus/machine-id", "dbus0123456789abcdef0123456789ab\n");
    EXPECT_EQ(ReadMachineId(root_), "dbus0123456789abcdef0123456789ab");
    put("etc/machine-id", "0123456789abcdef0123456789abcdef\n");
    EXPECT_EQ(ReadMachineId(root_), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(GetPcIdentifier("k", root_), PcIdHash("k", "0123456789abcdef0123456789abcdef"));
    EXPECT_EQ(GetPcIdentifier("k", root_).find("0123456789abcdef0123"), std::string::npos)
        << "the machine id itself never leaves the PC";
}

// Each source path is replaced by a FIFO, whose plain open would block until a writer came; the
// reader must pass over it and take the other source. The read runs on its own thread, so a hang
// shows up as a failure after five seconds instead of freezing the test.
TEST_F(PcIdentifierTest, AFifoInPlaceOfASourceIsPassedOverWithoutWaiting) {
    struct Case {
        std::string fifo;
        std::string other;
        std::string otherText;
        std::function<std::string(const std::filesystem::path&)> read;
        std::string expected;
    };
    const Case cases[] = {
        {"sys/block/sda/device/serial", "sys/block/sdb/device/serial", "SERIAL-B\n", ReadDiskSerial,
         "SERIAL-B"},
        {"etc/machine-id", "var/lib/dbus/machine-id", "dbus-id\n", ReadMachineId, "dbus-id"},
    };
    for (const Case& c : cases) {
        const auto fifo = root_ / c.fifo;
        std::filesystem::create_directories(fifo.parent_path());
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
        put(c.other, c.otherText);
        auto read = std::async(std::launch::async, [&] { return c.read(root_); });
        if (read.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << c.fifo << " was waited on";
            // Opening the FIFO read-write gives the stuck reader a writer, and closing it gives
            // end of file, so the future can finish and the loop can go on.
            const int fd = ::open(fifo.c_str(), O_RDWR); // a writer, so the read ends
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ::close(fd);
        }
        EXPECT_EQ(read.get(), c.expected) << c.fifo;
    }
}

TEST_F(PcIdentifierTest, TheGuidFallbackIsKeptAcrossStarts) {
    // 37 characters are the usual 36-character upper-case GUID plus the closing brace. The hex
    // groups of 8 and 4 with dashes at 8 and 13 put the version digit at index 14.
    const std::string guid = PcGuidFallback(core_);
    ASSERT_EQ(guid.size(), 37u) << guid;
    EXPECT_EQ(guid.back(), '}') << "a GUID text without its opening brace";
    EXPECT_EQ(guid[14], '4') << "a random (version 4) GUID";
    EXPECT_EQ(guid.find_first_not_of("0123456789ABCDEF-}"), std::string::npos) << guid;
    // The GUID is written into the settings file, and the second call reads it back instead of
    // making a new one.
    EXPECT_NE(readFile(core_.UserSettingsFile).find(guid), std::string::npos);

    EXPECT_EQ(PcGuidFallback(core_), guid) << "the next start finds the same GUID";
    // With no disk or machine id in the empty tree, MakePcIdentifier hashes the kept GUID under
    // the default key.
    const std::string id = MakePcIdentifier(core_, root_);
    EXPECT_EQ(id, PcIdHash(kDefaultPcIdKey, guid));
    EXPECT_EQ(MakePcIdentifier(core_, root_), id);

    // A damaged value is replaced by a new GUID, which is kept from then on.
    std::ofstream(core_.UserSettingsFile, std::ios::binary) << "[SOFTWARE\\Tessal]\r\nPcGuid=not-a-guid\r\n";
    // A stored value that is not a GUID is replaced, and the new GUID is written, so the next call
    // returns it.
    const std::string replaced = PcGuidFallback(core_);
    EXPECT_NE(replaced, "not-a-guid");
    EXPECT_EQ(replaced.size(), 37u);
    EXPECT_EQ(PcGuidFallback(core_), replaced);
}

TEST_F(PcIdentifierTest, WithoutASettingsFileEachStartMakesANewGuid) {
    // Without a settings file path the GUID cannot be kept, so two calls give two different random
    // GUIDs.
    core_.UserSettingsFile.clear();
    EXPECT_NE(PcGuidFallback(core_), PcGuidFallback(core_));
}

TEST_F(PcIdentifierTest, TheKeyIsASetting) {
    put("etc/machine-id", "feedfacefeedfacefeedfacefeedface\n");
    // With no config.ini in the program folder the default key is used; PcIdKey under [Config]
    // overrides it.
    EXPECT_EQ(PcIdKeySetting(core_), kDefaultPcIdKey);
    EXPECT_EQ(MakePcIdentifier(core_, root_), PcIdHash(kDefaultPcIdKey, "feedfacefeedfacefeedfacefeedface"));

    std::ofstream(dir_ / "app" / "config.ini", std::ios::binary) << "[Config]\r\nPcIdKey=site-key\r\n";
    EXPECT_EQ(PcIdKeySetting(core_), "site-key");
    EXPECT_EQ(MakePcIdentifier(core_, root_), PcIdHash("site-key", "feedfacefeedfacefeedfacefeedface"));
    // Because the machine id answered, no GUID was made and the settings file was never created.
    EXPECT_FALSE(std::filesystem::exists(core_.UserSettingsFile)) << "no GUID made while a source answers";
}

} // namespace

namespace {

TEST(PcIdentifierOnThisPc, IsEmptyOrAHash) {
    // Runs against this machine's real root. Either no source is found or the result has the shape
    // of the hash, so the test holds on any PC.
    const std::string id = ir::web::GetPcIdentifier(ir::web::kDefaultPcIdKey);
    EXPECT_TRUE(id.empty() ||
                (id.size() == 64 && id.find_first_not_of("0123456789abcdef") == std::string::npos))
        << id;
}

} // namespace
