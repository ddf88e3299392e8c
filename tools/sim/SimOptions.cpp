/*
 * Turns irsim's argument list into a SimOptions, reading left to right, so a repeated option's
 * last value wins. Bare flags are set directly. Every other accepted name takes the next argument
 * as its value, which is parsed and range-checked in place. The first bad or unknown argument
 * stops the parse with a message in error, and an empty list succeeds with the defaults.
 */
#include "SimOptions.h"

#include "SimBytes.h"

#include <algorithm>
#include <charconv>

namespace ir::sim {

namespace {

// Accepts only when the whole text is one number in the given base. A trailing character, an empty
// string or an out-of-range value fails, and from_chars accepts no "0x" prefix or leading plus.
template <typename T> bool Number(const std::string& text, T& value, int base = 10) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value, base);
    return result.ec == std::errc() && result.ptr == end;
}

bool Decimal(const std::string& text, double& value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

} // namespace

bool ParseSimOptions(const std::vector<std::string>& args, SimOptions& options, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (name == "--help" || name == "-h") {
            options.help = true;
            continue;
        }
        if (name == "--any-baud" || name == "--uhid") {
            (name == "--uhid" ? options.uhid : options.anyBaud) = true;
            continue;
        }
        static const char* const withValue[] = {
            "--kind",       "--port-file",     "--link",          "--memory", "--control",
            "--time-scale", "--byte-us",       "--device-number", "--chip",   "--hid",
            "--hid-socket", "--report-length", "--model"};
        // Names outside this table are rejected before any value is taken, so a misspelt option is
        // reported as unknown rather than consuming the next argument.
        if (std::find(std::begin(withValue), std::end(withValue), name) == std::end(withValue)) {
            error = "unknown option " + name;
            return false;
        }
        if (i + 1 >= args.size()) {
            error = "missing value for " + name;
            return false;
        }
        // The value is consumed here, so the loop's own increment moves past it.
        const std::string& value = args[++i];
        bool ok = true;
        // Each branch stores straight into options. --kind takes only 100 or 101 and --hid only 0
        // to 12. --model must be exactly four hex digits other than FFFF, e.g. 0402 stores 0x0402
        // into modelId.
        if (name == "--kind")
            ok = Number(value, options.kind) && (options.kind == 100 || options.kind == 101);
        else if (name == "--port-file")
            options.portFile = value;
        else if (name == "--link")
            options.linkPath = value;
        else if (name == "--memory")
            options.memoryFile = value;
        else if (name == "--control")
            options.controlPath = value;
        else if (name == "--time-scale")
            ok = Decimal(value, options.timeScale) && options.timeScale > 0;
        else if (name == "--byte-us")
            ok = Number(value, options.byteUs) && options.byteUs >= 0;
        else if (name == "--device-number")
            ok = Number(value, options.identity.deviceNumber);
        else if (name == "--hid")
            ok = Number(value, options.hidIndex) && options.hidIndex >= 0 && options.hidIndex <= 12;
        else if (name == "--hid-socket")
            options.hidSocket = value;
        else if (name == "--report-length")
            ok = Number(value, options.reportLength) && options.reportLength >= 2 &&
                 options.reportLength <= 4096;
        else if (name == "--model")
            ok = value.size() == 4 && Number(value, options.identity.modelId, 16) &&
                 options.identity.modelId != 0xFFFF;
        else if (name == "--chip") {
            const auto bytes = ParseHex(value);
            // The chip value must decode to exactly four bytes, that is eight hex digits, before
            // it replaces chipInfo.
            ok = bytes && bytes->size() == 4;
            if (ok) std::copy(bytes->begin(), bytes->end(), options.identity.chipInfo.begin());
        }
        if (!ok) {
            error = "bad value for " + name + ": " + value;
            return false;
        }
    }
    return true;
}

} // namespace ir::sim
