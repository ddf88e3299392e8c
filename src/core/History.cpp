/*
 * Builds, saves and lists project history entries. PrepareHistorySave turns a project into one
 * entry on the calling thread: a description, plus the project text with a model line and a date
 * line added. WriteHistorySave then puts that entry ahead of the whole entries of the old file and
 * replaces the file atomically, after first copying a damaged file aside. On the reading side,
 * ReadShownHistoryEntries is the one list behind the menu, LoadHistoryEntry and
 * ReadHistoryEntryModel. A menu number is therefore the same index those two functions take.
 */
#include "core/History.h"

#include "base/FileIo.h"
#include "base/TextCodec.h"
#include "core/CoreState.h"
#include "core/DeviceTextWriter.h"
#include "core/ProjectModelLine.h"
#include "core/ProjectState.h"
#include "core/SlotEditing.h"

#include <algorithm>
#include <ctime>
#include <utility>

namespace ir::core {

namespace {

// Caps the slot loops at kSlotCount, so a SlotCount larger than that never takes them further.
std::size_t SlotsOf(const Project& project) {
    return std::min<std::size_t>(project.SlotCount, kSlotCount);
}

// A slot whose code number equals kTestFillText in any letter case makes PrepareHistorySave store
// nothing.
bool HoldsTestFill(const Project& project) {
    for (std::size_t s = 0; s < SlotsOf(project); ++s)
        if (base::equalsIgnoreAsciiCase(project.CodeNumber[s], kTestFillText)) return true;
    return false;
}

// Right after the first line, like the model line.
void AddDateLine(std::vector<std::uint8_t>& text, std::chrono::system_clock::time_point when) {
    // The date goes after the first line end; a text with no line end is left without a date line.
    const auto eol = std::search(text.begin(), text.end(), kDeviceTextEol.begin(), kDeviceTextEol.end());
    if (eol == text.end()) return;
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    // The stamp is "YYYY-MM-DD HH:MM", 16 characters, well inside the 32-byte buffer;
    // HistoryEntryDate reads it back by kHistoryDateName.
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M", &local);
    const std::string line = std::string(kHistoryDateName) + "=" + stamp + std::string(kDeviceTextEol);
    text.insert(eol + static_cast<std::ptrdiff_t>(kDeviceTextEol.size()), line.begin(), line.end());
}

// Only blanks are trimmed; a text made only of blanks gives an empty view.
std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

std::filesystem::path HistoryFileName(const CoreState& core, std::uint8_t family) {
    return core.appFile(family != 0 ? kHistoryFileName1 : kHistoryFileName0);
}

// Each slot ends with " |", so a model "A" in slot 0 and a code number "B" in slot 1 give "A |B
// |". HistoryMenuCaption later splits this on '|' and trims it to "A, B".
std::string HistoryDescription(const Project& project) {
    std::string text;
    for (std::size_t s = 0; s < SlotsOf(project); ++s) {
        if (!project.Model[s].empty())
            text += project.Model[s];
        else if (!project.CodeNumber[s].empty())
            text += project.CodeNumber[s];
        else
            text += kHistoryNullText;
        text += " |";
    }
    return FitShortString(text, kHistoryDescriptionCapacity);
}

std::optional<HistorySaveJob> PrepareHistorySave(const Project& project, std::filesystem::path file,
                                                 const engine::ProtocolList& library,
                                                 std::chrono::system_clock::time_point savedAt) {
    // HistoryMark 0 means the project is stored already.
    if (project.HistoryMark == 0 || HoldsTestFill(project)) return std::nullopt;
    HistorySaveJob job;
    job.File = std::move(file);
    job.Entry.Description = HistoryDescription(project);
    job.Entry.Body = BuildProjectText(project, {}, library);
    AddProjectModelLine(job.Entry.Body, project.ModelId);
    AddDateLine(job.Entry.Body, savedAt);
    return job;
}

HistorySaveResult WriteHistorySave(const HistorySaveJob& job) {
    // The new entry is first. Old entries follow in their order until there are ten in all, so
    // whole old entries beyond the ninth are dropped.
    std::vector<HistoryEntry> entries{job.Entry};
    bool damaged = false;
    // A damaged file still hands on every entry it holds whole; a missing one none.
    if (const auto old = base::readFileBytes(job.File, kMaxHistoryBytes)) {
        // Damage is judged on the same bytes the entries are taken from.
        damaged = !HistoryFileIsWhole(*old);
        for (HistoryEntry& entry : ReadWholeHistoryEntries(*old)) {
            if (entries.size() >= kHistoryMaxEntries) break;
            entries.push_back(std::move(entry));
        }
    } else {
        // A regular file that cannot be read (too large, say); anything else the write refuses.
        std::error_code ec;
        // A missing file gives false here, so the first save of a family makes no copy.
        damaged = std::filesystem::is_regular_file(job.File, ec);
    }
    // The damaged file is kept as it was, beside the new one; no save replaces the only copy, and
    // the file stays under its name until the new one replaces it.
    if (damaged && !base::keepDamagedFileCopy(job.File)) return HistorySaveResult::Failed;
    return base::writeFileAtomic(job.File, WriteHistoryFile(entries)) ? HistorySaveResult::Saved
                                                                      : HistorySaveResult::Failed;
}

HistorySaveResult SaveCurrentToHistory(const Project& project, const std::filesystem::path& file,
                                       const engine::ProtocolList& library) {
    const std::optional<HistorySaveJob> job = PrepareHistorySave(project, file, library);
    return job ? WriteHistorySave(*job) : HistorySaveResult::NotNeeded;
}

std::vector<HistoryEntry> ReadShownHistoryEntries(const std::filesystem::path& file) {
    const auto bytes = base::readFileBytes(file, kMaxHistoryBytes);
    if (!bytes) return {};
    std::vector<HistoryEntry> entries = ReadWholeHistoryEntries(*bytes);
    if (entries.size() > kHistoryMaxEntries) entries.resize(kHistoryMaxEntries);
    return entries;
}

namespace {
// Re-reads the file on each call. A negative index, or one at or past the shown count, gives
// nullopt.
std::optional<HistoryEntry> ShownEntry(const std::filesystem::path& file, std::int64_t i) {
    std::vector<HistoryEntry> entries = ReadShownHistoryEntries(file);
    if (i < 0 || static_cast<std::uint64_t>(i) >= entries.size()) return std::nullopt;
    return std::move(entries[static_cast<std::size_t>(i)]);
}
} // namespace

bool LoadHistoryEntry(Project& info, const DeviceTextLoader& loader, const std::filesystem::path& file,
                      std::int64_t i, std::vector<std::string>* notPlaced) {
    const std::optional<HistoryEntry> entry = ShownEntry(file, i);
    // When there is no entry, the loader is never called, so the slots stay as they were.
    return entry && loader.LoadProjectText(info, entry->Body, notPlaced) == DeviceTextResult::Ok;
}

void AddHistoryMenuItem(std::vector<HistoryMenuItem>& menu, std::string_view captionText,
                        std::int32_t number) {
    const std::string caption =
        captionText.empty() ? std::string(kHistoryNullText) : std::string(captionText);
    // A negative number gives a disabled item with no number prefix; otherwise "3 caption" is
    // enabled.
    if (number < 0)
        menu.push_back({caption, number, false});
    else
        menu.push_back({std::to_string(number) + " " + caption, number, true});
}

// Walks the '|'-separated parts. For example, "TV1 |NULL |AC2 |" with date "d" yields the parts
// "TV1", "NULL" and "AC2". "NULL" is skipped, giving "TV1, AC2 (d)". With every part skipped, the
// result is just "(d)".
std::string HistoryMenuCaption(std::string_view description, std::string_view date) {
    std::string caption;
    std::size_t at = 0;
    while (at < description.size()) {
        std::size_t bar = description.find('|', at);
        if (bar == std::string_view::npos) bar = description.size();
        const std::string_view part = Trimmed(description.substr(at, bar - at));
        at = bar + 1;
        if (part.empty() || base::equalsIgnoreAsciiCase(part, kFileCodeNumber) ||
            base::equalsIgnoreAsciiCase(part, kHistoryNullText))
            continue;
        if (!caption.empty()) caption += ", ";
        caption += part;
    }
    if (!date.empty())
        caption += caption.empty() ? "(" + std::string(date) + ")" : " (" + std::string(date) + ")";
    return caption;
}

std::string HistoryEntryDate(std::span<const std::uint8_t> body) {
    const auto value = FirstTextLineValue(body, kHistoryDateName);
    return value ? std::string(Trimmed(*value)) : std::string();
}

std::vector<HistoryMenuItem> FillHistoryMenu(const std::filesystem::path& file) {
    std::vector<HistoryMenuItem> menu;
    const std::vector<HistoryEntry> entries = ReadShownHistoryEntries(file);
    // Each item's number is the entry's position in the shown list, which is what LoadHistoryEntry
    // expects back.
    for (std::size_t i = 0; i < entries.size(); ++i)
        AddHistoryMenuItem(menu,
                           HistoryMenuCaption(entries[i].Description, HistoryEntryDate(entries[i].Body)),
                           static_cast<std::int32_t>(i));
    // An empty or unreadable file still gives the menu one disabled item, numbered -1.
    if (menu.empty()) AddHistoryMenuItem(menu, kHistoryNoneText, -1);
    return menu;
}

std::vector<HistoryMenuItem> FillHistoryMenu(const CoreState& core, std::uint8_t family) {
    return FillHistoryMenu(HistoryFileName(core, family));
}

std::int64_t ReadHistoryEntryModel(const std::filesystem::path& file, std::int64_t i) {
    const std::optional<HistoryEntry> entry = ShownEntry(file, i);
    // 0 also when no such entry exists, which callers cannot tell apart from an entry without a
    // model.
    return entry ? ProjectTextModel(entry->Body) : 0;
}

} // namespace ir::core
