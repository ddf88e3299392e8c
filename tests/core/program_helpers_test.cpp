/*
 * Tests the core's standalone helpers: hex texts of ignore sets, date texts and day counts, remote
 * dates against files in the program folder, and the update exclusion list. It also covers the
 * data/App.info name=value file, version records scanned from binaries, the fixed-size copy-data
 * block and its delivery over a Unix socket, the choice of program folder and the remote info
 * check. CoreTempFolder supplies a temporary program folder (app(), dir_) with put/get and the
 * core_ state that the folder-based helpers take.
 */
#include "CoreTempFolder.h"
#include "core/AppFolder.h"
#include "core/AppInfo.h"
#include "core/CopyData.h"
#include "core/FileDates.h"
#include "core/FileVersion.h"
#include "core/HexText.h"
#include "core/RemoteInfoCheck.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace ir::core;
namespace fs = std::filesystem;

namespace {

using ProgramHelpers = ir::core::testing::CoreTempFolder;

// StrToHexStr encodes to GB18030 and emits two upper-case digits per byte; HexStrToStr accepts
// either case and decodes back to UTF-8.
TEST(HexText, RoundTripsTheIgnoreSet) {
    EXPECT_EQ(HexStrToStr("202D2E"), " -.");
    EXPECT_EQ(StrToHexStr(" -."), "202D2E");
    EXPECT_EQ(StrToHexStr("- ."), "2D202E");
    // One character of GB18030 text is two bytes, so four digits.
    EXPECT_EQ(StrToHexStr("中"), "D6D0");
    EXPECT_EQ(HexStrToStr("d6d0"), "中");
}

// An odd trailing digit is dropped, but any invalid pair makes the whole result the fixed text "-.
// " rather than a partial decode.
TEST(HexText, OddAndBadDigits) {
    EXPECT_EQ(HexStrToStr("2D2"), "-") << "an odd last digit is ignored";
    EXPECT_EQ(HexStrToStr("2DZ"), "-") << "even when it is not a digit";
    EXPECT_EQ(HexStrToStr("2D2G2E"), "-. ") << "one bad pair spoils the whole text";
    EXPECT_EQ(HexStrToStr("G0"), "-. ");
    EXPECT_EQ(HexStrToStr(""), "");
}

// Only a text of exactly three '-'-separated parts is reversed and joined with '/'; the parts need
// not be numbers or non-empty, as "a--b" gives "b//a".
TEST(DateTexts, ReorderDate) {
    EXPECT_EQ(ReorderDate("2020-09-19"), "19/09/2020");
    EXPECT_EQ(ReorderDate("2020-09"), "2020-09");
    EXPECT_EQ(ReorderDate("2020-09-19-01"), "2020-09-19-01");
    EXPECT_EQ(ReorderDate("a--b"), "b//a");
    EXPECT_EQ(ReorderDate(""), "");
}

// Day 0 is 1899-12-30 and the time of day is the fraction, so noon on 2000-01-01 is 36526.5; an
// impossible date or hour gives an empty optional.
TEST(DateTexts, DayCounts) {
    EXPECT_EQ(EncodeDayCount(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDayCount(2020, 9, 19), 44093.0);
    EXPECT_DOUBLE_EQ(*EncodeDayCount(2000, 1, 1, 12, 0, 0), 36526.5);
    EXPECT_FALSE(EncodeDayCount(2021, 2, 29));
    EXPECT_TRUE(EncodeDayCount(2020, 2, 29));
    EXPECT_FALSE(EncodeDayCount(2020, 13, 1));
    EXPECT_FALSE(EncodeDayCount(2020, 1, 1, 24, 0, 0));
}

// The file's local time is set to 2021-03-04 10:20:30.
class RemoteDates : public ir::core::testing::CoreTempFolder {
  protected:
    // tm_year counts from 1900 and tm_mon from 0, so 121 and 2 mean 2021 and March; tm_isdst = -1
    // lets mktime choose daylight saving, keeping the stamp in local time as the expected day
    // count assumes.
    void SetUp() override {
        CoreTempFolder::SetUp();
        put("data/file.bin", "x");
        std::tm tm{};
        tm.tm_year = 121;
        tm.tm_mon = 2;
        tm.tm_mday = 4;
        tm.tm_hour = 10;
        tm.tm_min = 20;
        tm.tm_sec = 30;
        tm.tm_isdst = -1;
        const timespec times[2] = {{std::mktime(&tm), 0}, {std::mktime(&tm), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (app() / "data/file.bin").c_str(), times, 0), 0);
    }
};

TEST_F(RemoteDates, FileDateIsLocalTime) {
    // The backslash path differs in letter case from the file on disk and still resolves; a
    // missing file gives 0.0.
    EXPECT_DOUBLE_EQ(GetAppFileDate(core_, "DATA\\File.bin"), *EncodeDayCount(2021, 3, 4, 10, 20, 30));
    EXPECT_EQ(GetAppFileDate(core_, "data\\none.bin"), 0.0);
}

// Newer means more than five minutes after the file's time: 10:25:30 is exactly five and not
// newer, 10:25:31 is. A date alone means midnight, so 2021-03-04 lies before 10:20:30. Texts that
// fail to parse are never newer, but a missing local file makes any remote text newer.
TEST_F(RemoteDates, FiveMinutesOfGrace) {
    struct Case {
        const char* local;
        const char* remote;
        bool newer;
    };
    const Case cases[] = {
        {"data\\file.bin", "2021-03-04-10-24-30", false}, // four minutes later
        {"data\\file.bin", "2021-03-04-10-25-30", false}, // exactly five
        {"data\\file.bin", "2021-03-04-10-25-31", true},
        {"data\\file.bin", "2021-03-04-10-26-30", true}, // six minutes later
        {"data\\file.bin", "2021-3-5", true},            // midnight of the next day
        {"data\\file.bin", "2021-03-04", false},
        {"data\\file.bin", "2021-03-04-10-26", false}, // five parts
        {"data\\file.bin", "2022-13-01", false},       // no such month
        {"data\\file.bin", "2022-01-01-x-0-0", false},
        {"data\\file.bin", "2022-01-01 ", false}, // read untrimmed
        {"data\\file.bin", "", false},
        {"", "2099-01-01", false},
        {"data\\missing.bin", "not a date", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RemoteDateIsNewer(core_, c.local, c.remote), c.newer) << c.local << " " << c.remote;
}

// Only these exact file names count, in any letter case and behind any folder; a longer name such
// as remote.db.bak does not.
TEST(UpdateFiles, DatabasesAreExcluded) {
    EXPECT_TRUE(IsUpdateExcludedFile("keysData.rif"));
    EXPECT_TRUE(IsUpdateExcludedFile("REMOTE.DB"));
    EXPECT_TRUE(IsUpdateExcludedFile("data\\keysdata.RIF"));
    EXPECT_FALSE(IsUpdateExcludedFile("remote.db.bak"));
    EXPECT_FALSE(IsUpdateExcludedFile("RUpdate.exe"));
    EXPECT_FALSE(IsUpdateExcludedFile(""));
}

// Names match in any letter case and the value is everything after the first '='. Writing replaces
// a value in place under the stored spelling, rewrites every line ending as CRLF, appends new
// names, removes the line for an empty value and refuses a name containing '='.
TEST_F(ProgramHelpers, AppInfoNameValueLines) {
    EXPECT_EQ(ReadAppInfo(core_, "AppDate"), "");
    ASSERT_TRUE(WriteAppInfo(core_, "AppDate", "2021-01-02"));
    EXPECT_EQ(get(app() / "data/App.info"), "AppDate=2021-01-02\r\n");

    put("data/App.info", "Name=\xD6\xD0\r\nappdate=old=value\nOther=x\r\n");
    EXPECT_EQ(ReadAppInfo(core_, "NAME"), "中");
    EXPECT_EQ(ReadAppInfo(core_, "AppDate"), "old=value");
    ASSERT_TRUE(WriteAppInfo(core_, "APPDATE", "2022-02-03"));
    ASSERT_TRUE(WriteAppInfo(core_, "New", "1"));
    EXPECT_EQ(get(app() / "data/App.info"), "Name=\xD6\xD0\r\nappdate=2022-02-03\r\nOther=x\r\nNew=1\r\n");
    ASSERT_TRUE(WriteAppInfo(core_, "other", ""));
    EXPECT_EQ(get(app() / "data/App.info"), "Name=\xD6\xD0\r\nappdate=2022-02-03\r\nNew=1\r\n");
    EXPECT_FALSE(WriteAppInfo(core_, "a=b", "1"));
}

TEST_F(ProgramHelpers, FileVersionRecords) {
    const std::string record = std::string("IRFILE") + "VERSION:";
    put("plain.bin", std::string("\x01\x02no record here", 16));
    put("one.bin", std::string("\x7F"
                               "ELF....",
                               8) +
                       record + std::string("1.22.333.4444\0tail", 18));
    // "1.2" and "9.8.7.65536" are passed over as malformed, leaving the last record as the only
    // one accepted.
    put("two.bin", record + "1.2\0" + record + "9.8.7.65536" + '\0' + record + std::string("5.6.7.8\0", 8));
    // A record across the reader's 1 MiB chunks.
    put("split.bin", std::string((1u << 20) - 6, 'z') + record + std::string("3.1.4.1\0", 8));

    EXPECT_EQ(GetFileVersionStr(app() / "plain.bin"), "");
    EXPECT_EQ(GetFileVersionStr(app() / "one.bin"), "1.22.333.4444");
    EXPECT_EQ(GetFileVersionStr(app() / "two.bin"), "5.6.7.8") << "malformed records are passed over";
    // The marker starts at (1 << 20) - 6, so its first 6 bytes end one chunk and its other 8 open
    // the next.
    EXPECT_EQ(GetFileVersionStr(app() / "split.bin"), "3.1.4.1");
    EXPECT_EQ(GetFileVersionStr(app() / "missing.exe"), "");
    EXPECT_EQ(GetFileVersionStr(app() / "data"), "-1") << "exists but cannot be read as a file";
}

TEST(FileVersion, ThisProgramCarriesItsRecord) {
    const std::string own = ProgramVersionStr();
    EXPECT_FALSE(own.empty());
    EXPECT_EQ(GetFileVersionStr("/proc/self/exe"), own);
}

// Byte 0 holds the length of the encoded text, the text follows and every remaining byte is zero;
// a longer text is capped at 255 bytes.
TEST(CopyData, BlockLayout) {
    const CopyDataBlock ab = MakeCopyDataBlock("AB");
    EXPECT_EQ(ab[0], 2);
    EXPECT_EQ(ab[1], 'A');
    EXPECT_EQ(ab[2], 'B');
    EXPECT_TRUE(std::all_of(ab.begin() + 3, ab.end(), [](std::uint8_t b) { return b == 0; }));

    EXPECT_EQ(MakeCopyDataBlock(std::string(300, 'x'))[0], 255);
    // 128 two-byte characters are 256 bytes: the last one does not fit and is not cut in half.
    std::string wide;
    for (int i = 0; i < 128; ++i)
        wide += "中";
    const CopyDataBlock cut = MakeCopyDataBlock(wide);
    // 128 characters of 2 encoded bytes make 256; dropping the last whole one leaves 254, which
    // parses back to 127 UTF-8 characters of 3 bytes each.
    EXPECT_EQ(cut[0], 254);
    EXPECT_EQ(*ParseCopyDataBlock(cut), wide.substr(0, 127 * 3));

    // A span of only 255 bytes is not a whole block and is rejected.
    EXPECT_FALSE(ParseCopyDataBlock(std::span<const std::uint8_t>(ab.data(), 255)));
}

// The reader collects until end of stream, so the send must close its side; joining before the
// checks means only one thread touches received at a time.
TEST_F(ProgramHelpers, SendCopyDataToARunningInstance) {
    EXPECT_FALSE(SendCopyData({}, "x")) << "no running instance: nothing is sent";
    EXPECT_FALSE(SendCopyData(dir_ / "nobody.sock", "x"));

    const fs::path sock = dir_ / "i.sock";
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(server, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(sock.string().size(), sizeof addr.sun_path);
    std::strcpy(addr.sun_path, sock.c_str());
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(server, 1), 0);

    std::vector<std::uint8_t> received;
    std::thread reader([&] {
        const int c = ::accept(server, nullptr, nullptr);
        std::uint8_t buf[512];
        for (ssize_t r; (r = ::read(c, buf, sizeof buf)) > 0;)
            received.insert(received.end(), buf, buf + r);
        ::close(c);
    });
    EXPECT_TRUE(SendCopyData(sock, "/opt/ir/"));
    reader.join();
    ::close(server);
    ASSERT_EQ(received.size(), kCopyDataSize);
    EXPECT_EQ(ParseCopyDataBlock(received), "/opt/ir/");
}

// The --app-path option, given as a separate value or after '=', wins over the environment value,
// which wins over the executable's folder. An empty or absent environment value is skipped and the
// result is normalised lexically. WithoutAppPathOption drops both forms, together with a separate
// value.
TEST(AppFolder, WhereTheProgramFolderIs) {
    const fs::path exe = "/opt/ir";
    EXPECT_EQ(ResolveAppPath({}, nullptr, exe), exe);
    EXPECT_EQ(ResolveAppPath({"usb"}, "", exe), exe);
    EXPECT_EQ(ResolveAppPath({"usb"}, "/srv/env", exe), "/srv/env");
    EXPECT_EQ(ResolveAppPath({"--app-path", "/srv/opt", "usb"}, "/srv/env", exe), "/srv/opt");
    EXPECT_EQ(ResolveAppPath({"usb", "--app-path=/srv/x/../y"}, nullptr, exe), "/srv/y");
    EXPECT_EQ(ResolveAppPath({"--app-path"}, nullptr, exe), exe) << "an option without a value names nothing";
    EXPECT_EQ(WithoutAppPathOption({"--app-path", "/a", "usb", "--app-path=/b", "x"}),
              (std::vector<std::string>{"usb", "x"}));
    EXPECT_EQ(ExecutableFolder(), fs::read_symlink("/proc/self/exe").parent_path());
}

// A field of only blanks counts as empty; the result is 0 when all three have text, else 11, 12 or
// 13 for the first empty field in order.
TEST(RemoteInfo, FirstEmptyFieldNamesItsText) {
    EXPECT_EQ(CheckRemoteInfo("TV", "Sony", "RM-1"), 0);
    EXPECT_EQ(CheckRemoteInfo(" ", "", ""), 11);
    EXPECT_EQ(CheckRemoteInfo("TV", "   ", "RM-1"), 12);
    EXPECT_EQ(CheckRemoteInfo("TV", "Sony", "\t"), 13);
    EXPECT_EQ(CheckRemoteInfo("电视", "索尼", "遥控"), 0);
}

} // namespace
