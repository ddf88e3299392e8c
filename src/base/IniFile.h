#pragma once
// The one reader and writer of the program's INI files (config.ini, print.ini, keyname.ini,
// Language.ini, Language.sil, the per-user settings file).
//
// On disk: GB18030 text (a UTF-8 file with a byte-order mark is also read), lines ended by CR LF,
// LF or CR. In memory: UTF-8. Saving writes GB18030 with CR LF, atomically.
//
// Lines:  [Section]        a section; later headers of the same name add to the first one
//         Name=Value       an entry; name and value are trimmed of blanks and tabs, nothing else:
//                          commas, quotes, ";" and "#" inside a value are kept as they stand
//         ;text or #text   a comment, kept on save
//         anything else    and any line holding a NUL byte: what a cut or overwritten file
//                          leaves; never an entry, and dropped, so a save writes a sound file
// Section and entry names are compared ignoring ASCII case. A name given twice reads as its last
// entry, as if each line set it in turn (a block appended to a file overrides what came before);
// writing a name sets that entry and drops its earlier copies.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ir::base {

// Integer text as the INI readers take it: optional blanks, optional sign, then decimal digits,
// or hexadecimal after "$" or "0x"; the whole text must be used and fit in 32 bits.
bool tryParseInt32(std::string_view text, std::int32_t& value);

// True when bytes cannot be a whole INI file: a NUL byte, broken characters (GB18030, or UTF-8
// after a byte-order mark), or a line that is neither blank, a comment (";" or "#"), a section
// header nor Name=Value. What a cut, overwritten or foreign file leaves; a file that merely lacks
// entries is sound.
bool iniBytesLookDamaged(std::span<const std::uint8_t> bytes);

class IniFile {
  public:
    using Entry = std::pair<std::string, std::string>;

    IniFile() = default;
    // Loads path when it exists; a missing file gives an empty document bound to path.
    explicit IniFile(const std::filesystem::path& path);

    // Replaces the content with the file's; false (and an empty document) when the file is
    // missing, unreadable or larger than 64 MiB. The path is kept for save() either way.
    bool load(const std::filesystem::path& path);
    void loadFromText(std::string_view utf8Text);

    const std::filesystem::path& path() const { return path_; }

    // False when the file could not be written; the old file is then untouched.
    bool save() const;
    bool saveAs(const std::filesystem::path& path) const;
    // The document as saved, before the GB18030 step (UTF-8, CR LF).
    std::string toText() const;

    bool sectionExists(std::string_view section) const;
    bool valueExists(std::string_view section, std::string_view name) const;
    std::optional<std::string> value(std::string_view section, std::string_view name) const;

    std::string readString(std::string_view section, std::string_view name,
                           std::string_view defaultValue = {}) const;
    // Default when absent or not an integer (tryParseInt32).
    std::int32_t readInteger(std::string_view section, std::string_view name,
                             std::int32_t defaultValue) const;
    // An integer other than 0 is true; "true"/"false" are also taken; anything else the default.
    bool readBool(std::string_view section, std::string_view name, bool defaultValue) const;

    // False when the section or name cannot be written back as one line (empty name, a name
    // holding "=", "[" at the start of a name, "]" in a section, CR or LF). CR and LF in a value
    // become blanks; leading and trailing blanks of a value do not survive a reload.
    bool writeString(std::string_view section, std::string_view name, std::string_view value);
    bool writeInteger(std::string_view section, std::string_view name, std::int32_t value);
    // Written as 1 or 0.
    bool writeBool(std::string_view section, std::string_view name, bool value);

    std::vector<std::string> sectionNames() const;
    std::vector<std::string> keyNames(std::string_view section) const;
    // Entries of a section in file order (duplicates included).
    std::vector<Entry> sectionEntries(std::string_view section) const;

    void eraseSection(std::string_view section);
    void deleteKey(std::string_view section, std::string_view name);
    void clear();

  private:
    struct Line {
        bool isEntry = false;
        std::string name;
        // The entry's value, or the whole line for comments and other lines.
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Line> lines;
        // Lower-case entry name -> line of its last entry, so lookups stay cheap in big files.
        std::unordered_map<std::string, std::size_t> lastEntry;
        void reindex();
        // Line of the last entry of that name; npos when there is none.
        std::size_t find(std::string_view name) const;
    };

    const Section* findSection(std::string_view name) const;
    Section* findSection(std::string_view name);
    Section& addSection(std::string_view name);
    void reindexSections();

    std::filesystem::path path_;
    // Lines before the first section header.
    std::vector<std::string> preamble_;
    std::vector<Section> sections_;
    // Lower-case section name -> index in sections_.
    std::unordered_map<std::string, std::size_t> sectionIndex_;
};

} // namespace ir::base
