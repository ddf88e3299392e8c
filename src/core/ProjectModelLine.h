#pragma once
// The remote model a project text was made for, kept as one extra header line of its first device
// text ("RemoteModelId=<decimal id>", right after the format line). Readers that do not know the
// line pass over it like any other header line, so old programs still open such texts, and texts
// without it read as "model not recorded".

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace ir::core {

inline constexpr std::string_view kRemoteModelIdName = "RemoteModelId";

// Inserts the line after the first line of the text; a model id of 0 or an empty text stays as it is.
void AddProjectModelLine(std::vector<std::uint8_t>& text, std::int64_t modelId);
// The text after "name=" on the first such line of the first device text; none when no line has it.
std::optional<std::string_view> FirstTextLineValue(std::span<const std::uint8_t> text, std::string_view name);
// The id on that line within the first device text; 0 when there is none or it is no number.
std::int64_t ProjectTextModel(std::span<const std::uint8_t> text);

} // namespace ir::core
