/*
 * Writes and reads the RemoteModelId header line in raw device-text bytes. The writer inserts the
 * line after the first end-of-line. The readers scan the lines before the first end marker for a
 * name=value line and parse its decimal value.
 */
#include "core/ProjectModelLine.h"

#include "core/DeviceTextFormat.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace ir::core {

void AddProjectModelLine(std::vector<std::uint8_t>& text, std::int64_t modelId) {
    if (modelId <= 0 || text.empty()) return;
    const auto eol = std::search(text.begin(), text.end(), kDeviceTextEol.begin(), kDeviceTextEol.end());
    // Text with no end-of-line at all is left unchanged, since there is no first line to follow.
    if (eol == text.end()) return;
    const std::string line =
        std::string(kRemoteModelIdName) + "=" + std::to_string(modelId) + std::string(kDeviceTextEol);
    text.insert(eol + static_cast<std::ptrdiff_t>(kDeviceTextEol.size()), line.begin(), line.end());
}

std::optional<std::string_view> FirstTextLineValue(std::span<const std::uint8_t> text,
                                                   std::string_view name) {
    const std::string_view all(reinterpret_cast<const char*>(text.data()), text.size());
    const std::string_view first = all.substr(0, all.find(kDeviceTextEndMarker));
    std::size_t at = 0;
    while (at < first.size()) {
        std::size_t end = first.find(kDeviceTextEol, at);
        if (end == std::string_view::npos) end = first.size();
        const std::string_view line = first.substr(at, end - at);
        // Steps past the separator. On the last line this lands beyond first.size() and ends the
        // loop.
        at = end + kDeviceTextEol.size();
        // The name must be followed directly by '=': with name RemoteModelId, the line
        // RemoteModelIdX=5 is passed over.
        if (line.size() > name.size() && line.starts_with(name) && line[name.size()] == '=')
            return line.substr(name.size() + 1);
    }
    return std::nullopt;
}

std::int64_t ProjectTextModel(std::span<const std::uint8_t> text) {
    const auto value = FirstTextLineValue(text, kRemoteModelIdName);
    if (!value) return 0;
    std::int64_t id = 0;
    const auto [ptr, ec] = std::from_chars(value->data(), value->data() + value->size(), id);
    // Trailing characters such as "12a" give 0, and so do zero and negative ids.
    if (ec != std::errc{} || ptr != value->data() + value->size() || id <= 0) return 0;
    return id;
}

} // namespace ir::core
