#pragma once
// Names, split texts and the comma lists of durations that formats are written in.

#include "engine/IrTypes.h"

#include <string>
#include <string_view>

namespace ir::engine {

// Formats name their parts in Simplified Chinese (locale 2052).
inline constexpr int kStoredPartLocale = 2052;
// Unchanged for kStoredPartLocale; otherwise the first occurrence of each Chinese part name
// becomes English.
std::string LocalizePartName(std::string_view text, int locale);

// "PID0051" (any case) -> 51; -1 for anything else.
std::int32_t ParsePid(std::string_view text);

StringList SplitStr(std::string_view text, char separator);
StringList SplitTrim(std::string_view text, char separator);

// Decimal list; "x"/"X" = kOpenLength, "-x"/"-X" = kOpenLengthSpace. ok = false on "|", a blank
// text, a blank middle piece, a bad number, or more than kMaxListEntries entries.
inline constexpr std::size_t kMaxListEntries = 10240;
Int32List StrToIntListEx(std::string_view text, char separator, bool& ok);
// The same without the "|" test; any failure gives an empty list.
Int32List StrToIntList(std::string_view text, char separator = ',');
// The same into out, whose room is kept for the next text (an encoder parses text after text).
void StrToIntList(std::string_view text, char separator, Int32List& out);

bool ParseRange(std::string_view text, std::int32_t& low, std::int32_t& high);
std::int32_t IntListCount(std::string_view text, Int32List& list);
std::string StripParens(std::string_view text);
// The folder of the running program with a trailing separator.
std::string GetAppFolder();

std::string TrimAscii(std::string_view text);

} // namespace ir::engine
