#pragma once
// Time stamps as the program stores them: days since 1899-12-30 with the time of day as the
// fraction, in local time.

#include <ctime>

namespace ir::engine {

// The local calendar time given (seconds may carry a fraction).
double DateTimeFromLocal(const std::tm& local, double fractionOfSecond = 0.0);
// Now, local time.
double LocalDateTimeNow();

} // namespace ir::engine
