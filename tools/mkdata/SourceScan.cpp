/*
 * Reads the program's C++ sources to find what they ask of the language files. sourceFiles
 * collects .cpp files, and .h files on request, under a folder in sorted path order, and readText
 * loads each one. lex walks each text, passing over comments, character literals and raw strings,
 * and hands string literals and identifiers to two callbacks. ScanTextNumbers inspects the text
 * just after chosen identifiers with skipBlanks and numberAt. ScanStringLiterals only collects
 * literal bodies.
 */
#include "SourceScan.h"

#include "base/FileIo.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <string_view>
#include <vector>

namespace ir::mkdata {

namespace {

// 8 shifted left by 20 bits is 8 MiB per file. A file that readFileBytes does not return is
// scanned as empty text and adds nothing.
constexpr std::size_t kMaxSourceBytes = 8u << 20;

std::vector<std::filesystem::path> sourceFiles(const std::filesystem::path& folder, bool headers) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // A directory error stops the walk through ec, keeping the files found so far.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const std::filesystem::path ext = it->path().extension();
        if (it->is_regular_file() && (ext == ".cpp" || (headers && ext == ".h"))) files.push_back(it->path());
    }
    // Sorting the paths makes the scan order, and so which use counts as first, independent of
    // directory order.
    std::sort(files.begin(), files.end());
    return files;
}

std::string readText(const std::filesystem::path& file) {
    const auto bytes = base::readFileBytes(file, kMaxSourceBytes);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

bool isIdentChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Walks C++ text, passing over comments and character literals; calls onString with the raw
// text between the quotes of every string literal and onIdentifier with every identifier and
// the offset just past it.
void lex(std::string_view text, const std::function<void(std::string_view)>& onString,
         const std::function<void(std::string_view, std::size_t)>& onIdentifier) {
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // i stops on the newline itself, which the final branch steps over on the next pass.
        if (text.substr(i, 2) == "//") {
            i = text.find('\n', i);
            if (i == std::string_view::npos) return;
        } else if (text.substr(i, 2) == "/*") {
            i = text.find("*/", i + 2);
            if (i == std::string_view::npos) return;
            i += 2;
        } else if (c == '"' || c == '\'') {
            std::size_t end = i + 1;
            while (end < text.size() && text[end] != c && text[end] != '\n')
                end += text[end] == '\\' ? 2 : 1;
            if (c == '"' && end < text.size()) onString(text.substr(i + 1, end - i - 1));
            i = end + 1;
        } else if (isIdentChar(c) && (i == 0 || !isIdentChar(text[i - 1]))) {
            std::size_t end = i;
            while (end < text.size() && isIdentChar(text[end]))
                ++end;
            // A raw string R"(...)" is passed over whole.
            if (text.substr(i, end - i) == "R" && end < text.size() && text[end] == '"') {
                const std::size_t open = text.find('(', end);
                if (open == std::string_view::npos) return;
                const std::string close = ")" + std::string(text.substr(end + 1, open - end - 1)) + "\"";
                const std::size_t stop = text.find(close, open);
                if (stop == std::string_view::npos) return;
                i = stop + close.size();
                continue;
            }
            onIdentifier(text.substr(i, end - i), end);
            i = end;
        } else {
            ++i;
        }
    }
}

// isspace also passes newlines, so a call or constant split across lines still matches.
std::size_t skipBlanks(std::string_view text, std::size_t i) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    return i;
}

// The decimal number at i (after blanks); empty when there is none.
std::string_view numberAt(std::string_view text, std::size_t& i) {
    i = skipBlanks(text, i);
    const std::size_t start = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i;
    return text.substr(start, i - start);
}

// 1-based: the line is one plus the count of newlines before the offset.
std::int32_t lineOf(std::string_view text, std::size_t offset) {
    return 1 + static_cast<std::int32_t>(
                   std::count(text.begin(), text.begin() + static_cast<long>(offset), '\n'));
}

} // namespace

std::map<std::int32_t, std::string> ScanTextNumbers(const std::filesystem::path& folder) {
    std::map<std::int32_t, std::string> numbers;
    for (const std::filesystem::path& file : sourceFiles(folder, true)) {
        const std::string content = readText(file);
        const std::string_view text = content;
        lex(
            text, [](std::string_view) {},
            [&](std::string_view identifier, std::size_t after) {
                const bool call = identifier == "GetLangMessage";
                // A constant needs more than five characters, a leading k and a trailing Text, as
                // in kTitleText; the bare name kText is excluded.
                const bool constant = identifier.size() > 5 && identifier.front() == 'k' &&
                                      identifier.substr(identifier.size() - 4) == "Text";
                if (!call && !constant) return;
                std::size_t i = skipBlanks(text, after);
                // The next non-blank character must be '(' for the call or '=' for the constant.
                if (i >= text.size() || text[i] != (call ? '(' : '=')) return;
                // ++i steps past that character before the number is read.
                const std::string_view digits = numberAt(text, ++i);
                // At most six digits, so the number always fits the int32 key.
                if (digits.empty() || digits.size() > 6) return;
                // A constant counts only if a ';' directly follows the number, so `kFooText = 12 +
                // x;` is not taken.
                if (constant && (skipBlanks(text, i) >= text.size() || text[skipBlanks(text, i)] != ';'))
                    return;
                // emplace keeps an existing key, so the first use in sorted file order and text
                // order wins. The line given is that of the identifier's end.
                numbers.emplace(static_cast<std::int32_t>(std::stol(std::string(digits))),
                                file.string() + ":" + std::to_string(lineOf(text, after)));
            });
    }
    return numbers;
}

std::set<std::string> ScanStringLiterals(const std::filesystem::path& folder) {
    std::set<std::string> literals;
    for (const std::filesystem::path& file : sourceFiles(folder, false)) {
        const std::string content = readText(file);
        // Only .cpp files are read, and the set drops repeated literals.
        lex(
            content, [&](std::string_view literal) { literals.emplace(literal); },
            [](std::string_view, std::size_t) {});
    }
    return literals;
}

} // namespace ir::mkdata
