#pragma once
// The project history: after every successful Program the project becomes entry 0 of its device
// family's history file (HistoryFile.h), which keeps the ten newest; the History menu lists the
// entries and loads one back into the slots.
//
// A save is split so that a worker thread never touches the run's shared state: the entry is
// built on the calling thread (PrepareHistorySave), the file work runs anywhere
// (WriteHistorySave) and replaces the file atomically, so a failed save leaves the previous file.

#include "core/CoreState.h"
#include "core/DeviceTextLoader.h"
#include "core/HistoryFile.h"
#include "core/Project.h"
#include "engine/EngineState.h"
#include "engine/ProtocolLibrary.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ir::core {

inline constexpr std::string_view kHistoryFileName0 = "data\\History0.dat";
inline constexpr std::string_view kHistoryFileName1 = "data\\History1.dat";
// Caption of an empty slot in an entry's description, and of a menu item without one.
inline constexpr std::string_view kHistoryNullText = "NULL";
inline constexpr std::string_view kHistoryNoneText = "None";
// When an entry was stored: one extra header line of its first device text, passed over by the
// readers like RemoteModelId ("HistoryDate=YYYY-MM-DD HH:MM", local time).
inline constexpr std::string_view kHistoryDateName = "HistoryDate";

// data\History1.dat of the program folder for a non-zero family, else data\History0.dat.
std::filesystem::path HistoryFileName(const CoreState& core, std::uint8_t family);

// Per slot of the project its model, else its code number, else "NULL", each followed by " |";
// cut to 125 bytes of GB18030.
std::string HistoryDescription(const Project& project);

enum class HistorySaveResult {
    Saved,
    NotNeeded, // stored already (HistoryMark 0), or a slot holds the test fill
    Failed,    // the file could not be written; the previous one is unchanged
};

struct HistorySaveJob {
    std::filesystem::path File;
    HistoryEntry Entry;
};

// The job for the project's entry, dated savedAt; nullopt when nothing is to be stored.
std::optional<HistorySaveJob>
PrepareHistorySave(const Project& project, std::filesystem::path file, const engine::ProtocolList& library,
                   std::chrono::system_clock::time_point savedAt = std::chrono::system_clock::now());
// The entry becomes entry 0, followed by the old entries the file holds whole (at most nine), also
// when its header or another entry is damaged. A damaged file is first copied aside whole
// (keepDamagedFileCopy); when that fails nothing is written. A failed save leaves the file as it was.
HistorySaveResult WriteHistorySave(const HistorySaveJob& job);
// Both steps at once.
HistorySaveResult SaveCurrentToHistory(const Project& project, const std::filesystem::path& file,
                                       const engine::ProtocolList& library);

// The entries the History menu offers, at most ten: those the file holds whole
// (ReadWholeHistoryEntries), so that a damaged file shows what the next save carries on. None
// when the file is missing or cannot be read.
std::vector<HistoryEntry> ReadShownHistoryEntries(const std::filesystem::path& file);
// Entry I of ReadShownHistoryEntries into the slots (LoadProjectText, which names the keys it
// left out in notPlaced). False, slots untouched, when there is no such entry or the text fails
// to load.
bool LoadHistoryEntry(Project& info, const DeviceTextLoader& loader, const std::filesystem::path& file,
                      std::int64_t i, std::vector<std::string>* notPlaced = nullptr);

struct HistoryMenuItem {
    std::string Caption;
    std::int32_t Number = -1; // the entry; -1 for the disabled item
    bool Enabled = false;

    bool operator==(const HistoryMenuItem&) const = default;
};

// Caption "NULL" when empty; below 0 Number gives the caption alone, disabled; otherwise the
// number, a blank and the caption.
void AddHistoryMenuItem(std::vector<HistoryMenuItem>& menu, std::string_view caption, std::int32_t number);
// What a menu item says of an entry: the models and code numbers of its description without the
// source markers ("File", "NULL") that stand in for slots without one, joined by ", ", then the
// date in brackets when known.
std::string HistoryMenuCaption(std::string_view description, std::string_view date);
// The date line of an entry's body; empty when it has none.
std::string HistoryEntryDate(std::span<const std::uint8_t> body);
// One item per entry ReadShownHistoryEntries gives, captioned by HistoryMenuCaption; without
// any the disabled "None".
std::vector<HistoryMenuItem> FillHistoryMenu(const std::filesystem::path& file);
std::vector<HistoryMenuItem> FillHistoryMenu(const CoreState& core, std::uint8_t family);

// The remote model entry i of ReadShownHistoryEntries was made for (ProjectModelLine.h); 0 when
// the entry records none or cannot be read.
std::int64_t ReadHistoryEntryModel(const std::filesystem::path& file, std::int64_t i);

} // namespace ir::core
