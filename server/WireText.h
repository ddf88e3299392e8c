#pragma once
// Texts as they arrive on the wire and leave it. Clients send UTF-8, or percent-encode the bytes of
// their GB18030 texts; everything stored is UTF-8.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ir::server {

bool IsValidUtf8(std::string_view bytes);

// UTF-8 stays as it is; anything else is read as GB18030.
std::string ToUtf8Text(std::string_view bytes);

// A decimal integer (optional leading "-", nothing else) within [minValue, maxValue].
std::optional<std::int64_t> ParseDecimal(std::string_view text, std::int64_t minValue, std::int64_t maxValue);

// One gzip member of the bytes.
std::string GzipBytes(std::string_view bytes);

// Blanks and tabs off both ends.
std::string_view TrimBlanks(std::string_view text);

// Lower-case hexadecimal digits of the bytes.
std::string HexOf(std::string_view bytes);

} // namespace ir::server
