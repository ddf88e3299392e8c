#include "core/FileVersion.h"

#include <array>
#include <cstring>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

namespace ir::core {

namespace {

// The record itself; kept in the binary even though nothing but ProgramVersionStr reads it.
[[gnu::used]] constexpr char kVersionRecord[] = "IRFILEVERSION:0.1.0.0";
constexpr std::size_t kMarkerLength = 14;

// The marker is built at run time: a literal copy of it in the reader would be found in the
// reader's own file ahead of the real record.
std::string marker() {
    static constexpr std::array<char, kMarkerLength> kShifted = {'J', 'S', 'G', 'J', 'M', 'F', 'W',
                                                                 'F', 'S', 'T', 'J', 'P', 'O', ';'};
    std::string m;
    for (const char c : kShifted)
        m += static_cast<char>(c - 1);
    return m;
}

// "a.b.c.d" followed by a NUL at the start of text, each number 0..65535.
std::optional<std::string> versionAt(std::string_view text) {
    std::string out;
    int numbers = 0;
    std::size_t i = 0;
    while (numbers < 4) {
        std::size_t digits = 0;
        unsigned value = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 5) {
            value = value * 10 + static_cast<unsigned>(text[i] - '0');
            out += text[i];
            ++i;
            ++digits;
        }
        if (digits == 0 || value > 65535) return std::nullopt;
        ++numbers;
        const char expected = numbers < 4 ? '.' : '\0';
        if (i >= text.size() || text[i] != expected) return std::nullopt;
        if (numbers < 4) out += '.';
        ++i;
    }
    return out;
}

} // namespace

std::string GetFileVersionStr(const std::filesystem::path& fileName) {
    std::error_code ec;
    if (!std::filesystem::exists(fileName, ec)) return {};
    if (!std::filesystem::is_regular_file(fileName, ec)) return "-1";
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return "-1";

    const std::string needle = marker();
    // A record is at most marker + "65535.65535.65535.65535" + NUL; chunks overlap by that much.
    constexpr std::size_t kTail = kMarkerLength + 24;
    constexpr std::size_t kChunk = 1u << 20;
    std::string window;
    std::vector<char> buf(kChunk);
    for (;;) {
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        const std::streamsize got = in.gcount();
        if (got > 0) window.append(buf.data(), static_cast<std::size_t>(got));
        const bool last = !in;
        std::size_t from = 0;
        for (std::size_t at; (at = window.find(needle, from)) != std::string::npos; from = at + 1) {
            // A record cut by the chunk end is looked at again with the next chunk.
            if (!last && window.size() - at < kTail) break;
            if (auto v = versionAt(std::string_view(window).substr(at + needle.size()))) return *v;
        }
        if (last) break;
        if (window.size() > kTail) window.erase(0, window.size() - kTail);
    }
    if (in.bad()) return "-1";
    return {};
}

std::string ProgramVersionStr() {
    return versionAt(std::string_view(kVersionRecord, sizeof kVersionRecord).substr(kMarkerLength))
        .value_or(std::string());
}

} // namespace ir::core
