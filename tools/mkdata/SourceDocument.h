#pragma once
// The plain form every data source of the builder shares (models, texts, key names, colours):
//
//   # comment                 whole lines only; "#" inside a value is text
//   [section name]            the name is trimmed; it may hold blanks ("[keyset 0]")
//   key = value               in entry sections: the value is the trimmed text after the first
//                             "="; a value in double quotes keeps its blanks (TextSyntax.h)
//   any other line            in row sections: one row of blank-separated cells; a cell in double
//                             quotes may hold blanks
//
// Which sections hold rows is the caller's choice. Text is UTF-8; a byte-order mark is skipped.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ir::mkdata {

struct SourceEntry {
    std::string key;
    std::string value;
    std::int32_t line = 0;
};

struct SourceRow {
    std::vector<std::string> cells;
    std::int32_t line = 0;
};

struct SourceSection {
    std::string name;
    std::int32_t line = 0;
    std::vector<SourceEntry> entries;
    std::vector<SourceRow> rows;

    // The entry's value; nullopt when absent.
    std::optional<std::string> value(std::string_view key) const;
    const SourceEntry* entry(std::string_view key) const;
};

struct SourceDocument {
    std::string file;
    std::vector<SourceSection> sections;
};

// Throws DataSourceError for lines outside any section, entry lines without "=" or with an empty
// key, a key given twice in one section, and malformed quotes.
SourceDocument ReadSourceDocument(std::string_view text, const std::string& file,
                                  const std::function<bool(std::string_view section)>& isRowSection);

// The document's file, read whole (at most 4 MiB); throws DataSourceError when it cannot be read.
std::string ReadSourceFile(const std::string& path);

// Throws DataSourceError naming the section's line unless every key of the section is one of keys.
void RequireKnownKeys(const SourceDocument& doc, const SourceSection& section,
                      std::initializer_list<std::string_view> keys);

} // namespace ir::mkdata
