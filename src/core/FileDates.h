#pragma once
// File dates as the update check compares them, and the date texts the about box shows.
// Dates are day counts since 1899-12-30 with the time of day as the fraction, in local time.

#include "core/CoreState.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ir::core {

// Local calendar date and time as a day count; nullopt for a date or time that does not exist.
std::optional<double> EncodeDayCount(std::int32_t year, std::int32_t month, std::int32_t day,
                                     std::int32_t hour = 0, std::int32_t minute = 0, std::int32_t second = 0);

// Local modification time of the program folder's file name (whole seconds); 0 when missing.
double GetAppFileDate(const CoreState& core, std::string_view name);

// "year-month-day" (exactly three parts) becomes "day/month/year"; any other text is returned
// as it is.
std::string ReorderDate(std::string_view text);

// Whether an update file dated remoteDate ("y-m-d-h-n-s" or "y-m-d") is newer than the program
// folder's localName: true when that file is missing; otherwise the remote date less five
// minutes must be later than the file's date. False for an empty name or date, a part that is
// not an integer, another number of parts, or a date that does not exist. Any thread.
bool RemoteDateIsNewer(const CoreState& core, std::string_view localName, std::string_view remoteDate);

// keysData.rif and remote.db (any case, in any folder) are never taken from an update.
bool IsUpdateExcludedFile(std::string_view fileName);

} // namespace ir::core
