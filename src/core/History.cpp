#include "core/History.h"

#include "base/FileIo.h"
#include "base/TextCodec.h"
#include "core/CoreState.h"
#include "core/DeviceTextWriter.h"
#include "core/ProjectState.h"
#include "core/SlotEditing.h"

#include <algorithm>
#include <utility>

namespace ir::core {

namespace {

std::size_t SlotsOf(const Project& project) {
    return std::min<std::size_t>(project.SlotCount, kSlotCount);
}

bool HoldsTestFill(const Project& project) {
    for (std::size_t s = 0; s < SlotsOf(project); ++s)
        if (base::equalsIgnoreAsciiCase(project.CodeNumber[s], kTestFillText)) return true;
    return false;
}

} // namespace

std::filesystem::path HistoryFileName(const CoreState& core, std::uint8_t Family) {
    return core.appFile(Family != 0 ? kHistoryFileName1 : kHistoryFileName0);
}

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

std::optional<HistorySaveJob> PrepareHistorySave(const Project& project, std::filesystem::path File,
                                                 const engine::ProtocolList& Library) {
    if (project.HistoryMark == 0 || HoldsTestFill(project)) return std::nullopt;
    HistorySaveJob job;
    job.File = std::move(File);
    job.Entry.Description = HistoryDescription(project);
    job.Entry.Body = BuildProjectText(project, {}, Library);
    return job;
}

HistorySaveResult WriteHistorySave(const HistorySaveJob& Job) {
    std::vector<HistoryEntry> entries{Job.Entry};
    // A file that is missing, unreadable or invalid has no entries to carry.
    if (const auto old = base::readFileBytes(Job.File, kMaxHistoryBytes)) {
        const std::optional<HistoryHeader> header = ReadHistoryHeader(*old);
        const std::size_t count = header ? header->UsableCount(old->size()) : 0;
        for (std::size_t j = 0; j < count && entries.size() < kHistoryMaxEntries; ++j) {
            HistoryEntry entry;
            if (ReadHistoryEntry(*old, static_cast<std::int64_t>(j), entry) != HistoryEntryResult::Ok) break;
            entries.push_back(std::move(entry));
        }
    }
    return base::writeFileAtomic(Job.File, WriteHistoryFile(entries)) ? HistorySaveResult::Saved
                                                                      : HistorySaveResult::Failed;
}

HistorySaveResult SaveCurrentToHistory(const Project& project, const std::filesystem::path& File,
                                       const engine::ProtocolList& Library) {
    const std::optional<HistorySaveJob> job = PrepareHistorySave(project, File, Library);
    return job ? WriteHistorySave(*job) : HistorySaveResult::NotNeeded;
}

bool LoadHistoryEntry(Project& Info, const DeviceTextLoader& Loader, const std::filesystem::path& File,
                      std::int64_t I) {
    HistoryEntry entry;
    if (ReadHistoryEntry(File, I, entry) != HistoryEntryResult::Ok) return false;
    return Loader.LoadProjectText(Info, entry.Body) == DeviceTextResult::Ok;
}

void AddHistoryMenuItem(std::vector<HistoryMenuItem>& Menu, std::string_view Caption, std::int32_t Number) {
    const std::string caption = Caption.empty() ? std::string(kHistoryNullText) : std::string(Caption);
    if (Number < 0)
        Menu.push_back({caption, Number, false});
    else
        Menu.push_back({std::to_string(Number) + " " + caption, Number, true});
}

std::vector<HistoryMenuItem> FillHistoryMenu(const std::filesystem::path& File) {
    std::vector<HistoryMenuItem> menu;
    const auto bytes = base::readFileBytes(File, kMaxHistoryBytes);
    const std::optional<HistoryHeader> header = bytes ? ReadHistoryHeader(*bytes) : std::nullopt;
    if (header && header->Valid(bytes->size()) && header->Count >= 0 &&
        static_cast<std::size_t>(header->Count) <= kHistoryMaxEntries) {
        for (std::int32_t i = 0; i < header->Count; ++i)
            AddHistoryMenuItem(menu, header->Descriptions[static_cast<std::size_t>(i)], i);
        return menu;
    }
    AddHistoryMenuItem(menu, kHistoryNoneText, -1);
    return menu;
}

std::vector<HistoryMenuItem> FillHistoryMenu(const CoreState& core, std::uint8_t Family) {
    return FillHistoryMenu(HistoryFileName(core, Family));
}

std::int32_t ReadHistoryEntryModel(std::int64_t /*I*/, std::uint8_t /*Family*/) {
    return 0;
}

} // namespace ir::core
