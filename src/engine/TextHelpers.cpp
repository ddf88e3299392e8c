/*
 * Text helpers for format files: part-name translation, PID parsing, splitting, and the parsing of
 * signed decimal lists. ParseIntList holds the list rules and ParseInt32 the number rules.
 * StrToIntListEx, StrToIntList, ParseRange and IntListCount differ only in separator, the '|' test
 * and what they report on failure. GetAppFolder reads the running program's path from /proc.
 */
#include "engine/TextHelpers.h"

#include "base/TextTrim.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <system_error>

namespace ir::engine {

namespace {

struct PartName {
    std::string_view chinese;
    std::string_view english;
};

// Index for index: the names formats store and the names shown outside the Chinese locale.
constexpr std::array<PartName, 21> kPartNames{{
    {"引导码", "Leader code"},
    {"用户码", "User code"},
    {"数据码", "Data code"},
    {"控制码", "Control code"},
    {"翻转码", "Turn code"},
    {"校验码", "Verify code"},
    {"分割码", "Cut code"},
    {"结束码", "Stop code"},
    {"固定码", "Fix code"},
    {"反码", "R."},
    {"同码", "S."},
    {"温度", "Temp."},
    {"开关", "Power"},
    {"模式", "Mode"},
    {"风向", "Wind-direction"},
    {"风量", "Air-Flow"},
    {"引导帧", "Leader Frame"},
    {"用户帧", "User Frame"},
    {"数据帧", "Data Frame"},
    {"重复帧", "Repeat Frame"},
    {"结束帧", "End Frame"},
}};

// Blank means nothing is left once TrimControl strips the ends, so an empty text is blank too.
bool IsBlank(std::string_view text) {
    return base::TrimControl(text).empty();
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Optional sign and decimal digits, within Int32.
bool ParseInt32(std::string_view text, std::int32_t& out) {
    bool negative = false;
    std::size_t pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // A lone sign or an empty text is not a number.
    if (pos == text.size()) return false;
    std::int64_t magnitude = 0;
    for (; pos < text.size(); ++pos) {
        if (!IsDigit(text[pos])) return false;
        magnitude = magnitude * 10 + (text[pos] - '0');
        // Allows one past Int32's maximum so that -2147483648 passes, and stops long digit strings
        // well before the 64-bit value could overflow.
        if (magnitude > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return false;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    // A positive 2147483648 gets past the loop and is rejected here: "-2147483648" gives INT32_MIN
    // while "+2147483648" fails.
    if (value > std::numeric_limits<std::int32_t>::max()) return false;
    out = static_cast<std::int32_t>(value);
    return true;
}

// The list reader behind StrToIntListEx and StrToIntList. Pieces follow SplitStr: a blank last
// piece (a trailing separator) is dropped, any other blank piece is an error.
bool ParseIntList(std::string_view text, char separator, Int32List& out) {
    out.clear();
    // A blank text fails here. Success therefore always yields at least one value.
    if (IsBlank(text)) return false;
    std::size_t pieceStart = 0;
    // Each pass reads one piece between separators. For example, "10, -x,20," gives 10,
    // kOpenLengthSpace and 20, with the trailing blank piece dropped, while "10,,20" fails.
    while (pieceStart <= text.size()) {
        std::size_t pieceEnd = text.find(separator, pieceStart);
        const bool last = pieceEnd == std::string_view::npos;
        if (last) pieceEnd = text.size();
        const std::string_view piece = base::TrimControl(text.substr(pieceStart, pieceEnd - pieceStart));
        if (piece.empty()) {
            if (last) break;
            out.clear();
            return false;
        }
        // Checked before the push, so at most kMaxListEntries values are ever kept.
        if (out.size() >= kMaxListEntries) {
            out.clear();
            return false;
        }
        std::int32_t value = 0;
        if (piece == "x" || piece == "X") {
            value = kOpenLength;
        } else if (piece == "-x" || piece == "-X") {
            value = kOpenLengthSpace;
        } else if (!ParseInt32(piece, value)) {
            out.clear();
            return false;
        }
        out.push_back(value);
        if (last) break;
        pieceStart = pieceEnd + 1;
    }
    return true;
}

} // namespace

std::string LocalizePartName(std::string_view text, int locale) {
    std::string result(text);
    // Table order matters: each name is searched in the text as already changed by earlier
    // entries, and only its first occurrence is replaced.
    if (locale == kStoredPartLocale) return result;
    for (const PartName& name : kPartNames) {
        const std::size_t pos = result.find(name.chinese);
        if (pos != std::string::npos) result.replace(pos, name.chinese.size(), name.english);
    }
    return result;
}

std::int32_t ParsePid(std::string_view text) {
    // The prefix must be exactly three letters and the rest four digits, so results run from 0 to
    // 9999. OR-ing 0x20 lowercases the ASCII letters of the prefix.
    if (text.size() != 7) return -1;
    for (std::size_t i = 0; i < 3; ++i) {
        const char lower = static_cast<char>(text[i] | 0x20);
        if (lower != "pid"[i]) return -1;
    }
    std::int32_t number = 0;
    for (std::size_t i = 3; i < 7; ++i) {
        if (!IsDigit(text[i])) return -1;
        number = number * 10 + (text[i] - '0');
    }
    return number;
}

StringList SplitStr(std::string_view text, char separator) {
    StringList pieces;
    // A blank text gives no pieces. Inner empty pieces are kept but a blank tail is dropped, so
    // "a,,b," gives "a", "" and "b".
    if (IsBlank(text)) return pieces;
    std::size_t pieceStart = 0;
    for (;;) {
        const std::size_t pieceEnd = text.find(separator, pieceStart);
        if (pieceEnd == std::string_view::npos) {
            const std::string_view tail = text.substr(pieceStart);
            if (!IsBlank(tail)) pieces.emplace_back(tail);
            break;
        }
        pieces.emplace_back(text.substr(pieceStart, pieceEnd - pieceStart));
        pieceStart = pieceEnd + 1;
    }
    return pieces;
}

StringList SplitTrim(std::string_view text, char separator) {
    StringList pieces;
    // Unlike SplitStr, every piece is trimmed and empty pieces are dropped, so "a, ,b" gives "a"
    // and "b".
    for (const std::string& piece : SplitStr(base::TrimControl(text), separator)) {
        const std::string_view trimmed = base::TrimControl(piece);
        if (!trimmed.empty()) pieces.emplace_back(trimmed);
    }
    return pieces;
}

Int32List StrToIntListEx(std::string_view text, char separator, bool& ok) {
    Int32List list;
    // Without this test a '|' would still fail, as a bad number inside ParseIntList.
    if (text.find('|') != std::string_view::npos) {
        ok = false;
        return list;
    }
    ok = ParseIntList(text, separator, list);
    return list;
}

Int32List StrToIntList(std::string_view text, char separator) {
    Int32List list;
    StrToIntList(text, separator, list);
    return list;
}

void StrToIntList(std::string_view text, char separator, Int32List& out) {
    if (!ParseIntList(text, separator, out)) out.clear();
}

bool ParseRange(std::string_view text, std::int32_t& low, std::int32_t& high) {
    bool ok = false;
    // '-' is the separator, so "3-7" and "7-3" both give 3 and 7, and a lone "5" gives 5 and 5. A
    // text starting with '-' fails on its blank first piece.
    const Int32List list = StrToIntListEx(text, '-', ok);
    if (!ok || list.empty() || list.size() > 2) return false;
    const std::int32_t first = list.front();
    const std::int32_t second = list.back();
    low = first < second ? first : second;
    high = first < second ? second : first;
    return true;
}

std::int32_t IntListCount(std::string_view text, Int32List& list) {
    bool ok = false;
    // Returns the list's size, or 0 with an empty list when the text does not parse.
    list = StrToIntListEx(text, ',', ok);
    if (!ok) {
        list.clear();
        return 0;
    }
    return static_cast<std::int32_t>(list.size());
}

std::string StripParens(std::string_view text) {
    std::string result(text);
    // Every parenthesis becomes a space before trimming, so "(38k)" gives "38k" and inner
    // parentheses leave spaces behind.
    for (char& c : result) {
        if (c == '(' || c == ')') c = ' ';
    }
    return TrimAscii(result);
}

std::string GetAppFolder() {
    std::error_code error;
    // Reads the /proc/self/exe link; on an error, or a path with no folder, the current folder is
    // returned.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !exe.has_parent_path()) return "./";
    std::string folder = exe.parent_path().string();
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::string TrimAscii(std::string_view text) {
    return std::string(base::TrimControl(text));
}

} // namespace ir::engine
