/*
 * Scans the text line by line for four names and stops at the "Button's counts" line. Lines
 * without '=' are skipped, and so are other names and later repeats of a name already seen.
 */
#include "server/DeviceTextHeader.h"

#include "base/TextCodec.h"
#include "server/WireText.h"

namespace ir::server {

std::optional<DeviceTextHeader> ReadDeviceTextHeader(std::string_view text) {
    DeviceTextHeader header;
    bool haveFormat = false, haveDevice = false, haveBrand = false, haveModel = false;
    std::size_t pos = 0;
    // Accepts both LF and CRLF line ends; a last line without a newline runs to the end of the
    // text.
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view name = TrimBlanks(line.substr(0, eq));
        // Only the first '=' splits the line, so "Model=A=B" gives the value "A=B".
        const std::string value(TrimBlanks(line.substr(eq + 1)));
        using ir::base::equalsIgnoreAsciiCase;
        if (equalsIgnoreAsciiCase(name, "Button's counts")) break;
        if (!haveFormat && equalsIgnoreAsciiCase(name, "FileFormat")) {
            header.fileFormat = value;
            haveFormat = true;
        } else if (!haveDevice && equalsIgnoreAsciiCase(name, "Device")) {
            header.device = value;
            haveDevice = true;
        } else if (!haveBrand && equalsIgnoreAsciiCase(name, "Brand")) {
            header.brand = value;
            haveBrand = true;
        } else if (!haveModel && equalsIgnoreAsciiCase(name, "Model")) {
            header.model = value;
            haveModel = true;
        }
    }
    // Only FileFormat is required; a missing Device, Brand or Model stays empty.
    // "Brand=X\nButton's counts=3\nFileFormat=Y" gives nothing, because reading stops before
    // FileFormat.
    if (!haveFormat) return std::nullopt;
    return header;
}

} // namespace ir::server
