#pragma once
// The update list up.txt: text lines Name=Value (CR LF, LF or CR), names compared without regard
// to ASCII case, the first line of a name wins. Values are trimmed of blanks and control
// characters, except filedate<i>, which is taken as it stands.
//
//   softid        generation of the program the list is for (ours is kProgramSoftId)
//   AppDate       stored into data\App.info by the update run
//   last_setupid  generation of the newest setup program
//   filecount     number of listed files
//   filename<i>   path relative to the program folder, i = 0 .. filecount - 1
//   filedate<i>   the file's date, y-m-d-h-n-s or y-m-d
//   filehash<i>   the file's SHA-256, 64 hex digits; the list itself is signed (up.txt.sig), so
//                 these bind each listed name to the bytes the release put there

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ir::web {

// The generation of this program.
inline constexpr std::int32_t kProgramSoftId = 25;

class UpdateList {
  public:
    UpdateList() = default;
    explicit UpdateList(std::string_view text) { LoadText(text); }

    // Replaces the list with the lines of text.
    void LoadText(std::string_view text);
    void Clear();

    // The value of the first line named name, untrimmed; empty when there is none.
    std::string RawValue(std::string_view name) const;
    // The same, trimmed.
    std::string Value(std::string_view name) const;

    // Values that are not integers count as 0 (softid, filecount) or -1 (last_setupid).
    std::int32_t softid() const;
    bool softidIsInteger() const;
    std::int32_t last_setupid() const;
    std::int32_t filecount() const;
    std::string AppDate() const { return Value("AppDate"); }

    std::string filename(std::int32_t i) const;
    std::string filedate(std::int32_t i) const;
    // Lower-cased; empty when the entry has none.
    std::string filehash(std::int32_t i) const;

    // How many entries to walk: filecount, but never past the highest filename<i> or filedate<i>
    // the list holds, so a huge filecount costs nothing (the entries beyond are empty anyway).
    std::int32_t EntryCount() const;
    // The entries below filecount that the list has a filename<i> or filedate<i> line for, in
    // order: what a walk over the entries needs, however large filecount and the indexes are.
    std::vector<std::int32_t> ListedEntries() const;

  private:
    // Lower-cased name -> untrimmed value.
    std::unordered_map<std::string, std::string> values_;
    // One past the highest index of a filename<i> or filedate<i> line.
    std::int64_t indexEnd_ = 0;
    std::set<std::int64_t> indexes_;
};

} // namespace ir::web
