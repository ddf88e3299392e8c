/*
 * Converts local calendar time into the stored day count. std::chrono gives whole days from the
 * civil date, shifted to the 1899-12-30 base, and the time of day is added as a fraction of 86400
 * seconds.
 */
#include "engine/DateTimeStamp.h"

#include <chrono>

namespace ir::engine {

namespace {

// 1899-12-30 lies this many days before 1970-01-01.
constexpr double kDaysBeforeUnixEpoch = 25569.0;
constexpr double kSecondsPerDay = 86400.0;

} // namespace

double DateTimeFromLocal(const std::tm& local, double fractionOfSecond) {
    using namespace std::chrono;
    const year_month_day date{year{local.tm_year + 1900}, month{static_cast<unsigned>(local.tm_mon + 1)},
                              day{static_cast<unsigned>(local.tm_mday)}};
    // 1970-01-01 gives a sys_days count of 0 and so 25569.0; noon that day adds 43200 / 86400 =
    // 0.5 for 25569.5.
    const double days = static_cast<double>(sys_days{date}.time_since_epoch().count()) + kDaysBeforeUnixEpoch;
    const double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fractionOfSecond;
    return days + seconds / kSecondsPerDay;
}

double LocalDateTimeNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t whole = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&whole, &local);
    const double fraction = duration<double>(now - system_clock::from_time_t(whole)).count();
    // to_time_t may round instead of truncating, which can push the leftover outside [0, 1); such
    // a leftover counts as 0.
    return DateTimeFromLocal(local, fraction >= 0.0 && fraction < 1.0 ? fraction : 0.0);
}

} // namespace ir::engine
