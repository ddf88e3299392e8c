/*
 * Turns calendar dates into day counts: days since 1899-12-30, with the time of day as the
 * fraction. It also reads file modification times in that form and decides whether an update file
 * is newer. EncodeDayCount checks the date, then adds kEpochOffsetDays to daysFromCivil.
 * GetAppFileDate feeds it a file's local time, and RemoteDateIsNewer parses dash-separated numbers
 * and compares the result in whole seconds.
 */
#include "core/FileDates.h"

#include "base/IniFile.h"
#include "base/TextCodec.h"
#include "core/CoreState.h"

#include <cmath>
#include <ctime>
#include <sys/stat.h>
#include <vector>

namespace ir::core {

namespace {

// Days from 1970-01-01 to a proleptic Gregorian date (Howard Hinnant's days_from_civil).
std::int64_t daysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
    // January and February count toward the previous year, so each year runs from March and a leap
    // day falls at its end. Year 1970, month 1, day 1 gives 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool isLeap(std::int32_t y) {
    // 1900 is not a leap year, while 2000 and 2024 are.
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

std::int32_t daysInMonth(std::int32_t y, std::int32_t m) {
    static constexpr std::int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must be 1 to 12; EncodeDayCount tests the month before it calls this.
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

constexpr std::int64_t kEpochOffsetDays = 25569; // 1970-01-01 as a day count from 1899-12-30

// Empty parts are kept: "a--b" gives "a", "", "b", and empty text gives one empty part.
std::vector<std::string_view> splitAt(std::string_view text, char c) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(c, start);
        parts.push_back(
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

} // namespace

std::optional<double> EncodeDayCount(std::int32_t year, std::int32_t month, std::int32_t day,
                                     std::int32_t hour, std::int32_t minute, std::int32_t second) {
    // Day is checked against the month's real length, so February 29 in a year that is not a leap
    // year gives nullopt.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return std::nullopt;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
    const double days = static_cast<double>(daysFromCivil(year, month, day) + kEpochOffsetDays);
    // The time becomes a fraction of a day: 12:00:00 adds 0.5.
    return days + (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

double GetAppFileDate(const CoreState& core, std::string_view name) {
    struct stat st {};
    // A missing file gives 0, and so does a time that cannot be converted to local time.
    if (::stat(core.appFile(name).c_str(), &st) != 0) return 0;
    std::tm local{};
    const std::time_t t = st.st_mtime;
    if (!::localtime_r(&t, &local)) return 0;
    return EncodeDayCount(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          local.tm_sec)
        .value_or(0);
}

std::string ReorderDate(std::string_view text) {
    const auto parts = splitAt(text, '-');
    // "a-b-c" becomes "c/b/a"; "a-b" and "a-b-c-d" are returned unchanged.
    if (parts.size() != 3) return std::string(text);
    std::string out;
    out.append(parts[2]).append("/").append(parts[1]).append("/").append(parts[0]);
    return out;
}

bool RemoteDateIsNewer(const CoreState& core, std::string_view localName, std::string_view remoteDate) {
    if (localName.empty() || remoteDate.empty()) return false;
    const double local = GetAppFileDate(core, localName);
    // A date of 0 also follows when the file's time could not be read, and that counts as newer
    // too.
    if (local == 0) return true;

    std::vector<std::int32_t> numbers;
    for (const std::string_view part : splitAt(remoteDate, '-')) {
        std::int32_t n = 0;
        // A single part that does not parse rejects the whole date.
        if (!ir::base::tryParseInt32(part, n)) return false;
        numbers.push_back(n);
    }
    std::optional<double> remote;
    // Six parts give a full time, and three give midnight of that day; any other count leaves
    // remote empty.
    if (numbers.size() == 6)
        remote = EncodeDayCount(numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]);
    else if (numbers.size() == 3)
        remote = EncodeDayCount(numbers[0], numbers[1], numbers[2]);
    // The remote date must be more than 300 seconds past the local one: exactly 300 seconds later
    // gives false, 301 seconds later gives true.
    if (!remote) return false;
    // Five minutes of grace, so a file stamped while it was copied does not count as older.
    // Compared in whole seconds, so the boundary does not depend on rounding of the fractions.
    return std::llround(*remote * 86400.0) - 300 > std::llround(local * 86400.0);
}

bool IsUpdateExcludedFile(std::string_view fileName) {
    // Both slash kinds count as separators, so only the final name is compared, ignoring case.
    const std::size_t slash = fileName.find_last_of("\\/");
    const std::string_view name = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    return ir::base::equalsIgnoreAsciiCase(name, "keysData.rif") ||
           ir::base::equalsIgnoreAsciiCase(name, "remote.db");
}

} // namespace ir::core
