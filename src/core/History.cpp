#include "core/History.h"

#include "base/FileIo.h"
#include "base/TextCodec.h"
#include "core/CoreState.h"
#include "core/DeviceTextWriter.h"
#include "core/ProjectModelLine.h"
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

std::filesystem::path HistoryFileName(const CoreState& core, std::uint8_t family) {
    return core.appFile(family != 0 ? kHistoryFileName1 : kHistoryFileName0);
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

std::optional<HistorySaveJob> PrepareHistorySave(const Project& project, std::filesystem::path file,
                                                 const engine::ProtocolList& library) {
    if (project.HistoryMark == 0 || HoldsTestFill(project)) return std::nullopt;
    HistorySaveJob job;
    job.File = std::move(file);
    job.Entry.Description = HistoryDescription(project);
    job.Entry.Body = BuildProjectText(project, {}, library);
    AddProjectModelLine(job.Entry.Body, project.ModelId);
    return job;
}

HistorySaveResult WriteHistorySave(const HistorySaveJob& job) {
    std::vector<HistoryEntry> entries{job.Entry};
    // A damaged file still hands on every entry it holds whole; a missing or unreadable one none.
    if (const auto old = base::readFileBytes(job.File, kMaxHistoryBytes)) {
        for (HistoryEntry& entry : ReadWholeHistoryEntries(*old)) {
            if (entries.size() >= kHistoryMaxEntries) break;
            entries.push_back(std::move(entry));
        }
    }
    return base::writeFileAtomic(job.File, WriteHistoryFile(entries)) ? HistorySaveResult::Saved
                                                                      : HistorySaveResult::Failed;
}

HistorySaveResult SaveCurrentToHistory(const Project& project, const std::filesystem::path& file,
                                       const engine::ProtocolList& library) {
    const std::optional<HistorySaveJob> job = PrepareHistorySave(project, file, library);
    return job ? WriteHistorySave(*job) : HistorySaveResult::NotNeeded;
}

bool LoadHistoryEntry(Project& info, const DeviceTextLoader& loader, const std::filesystem::path& file,
                      std::int64_t i) {
    HistoryEntry entry;
    if (ReadHistoryEntry(file, i, entry) != HistoryEntryResult::Ok) return false;
    return loader.LoadProjectText(info, entry.Body) == DeviceTextResult::Ok;
}

void AddHistoryMenuItem(std::vector<HistoryMenuItem>& menu, std::string_view captionText,
                        std::int32_t number) {
    const std::string caption =
        captionText.empty() ? std::string(kHistoryNullText) : std::string(captionText);
    if (number < 0)
        menu.push_back({caption, number, false});
    else
        menu.push_back({std::to_string(number) + " " + caption, number, true});
}

std::vector<HistoryMenuItem> FillHistoryMenu(const std::filesystem::path& file) {
    std::vector<HistoryMenuItem> menu;
    const auto bytes = base::readFileBytes(file, kMaxHistoryBytes);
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

std::vector<HistoryMenuItem> FillHistoryMenu(const CoreState& core, std::uint8_t family) {
    return FillHistoryMenu(HistoryFileName(core, family));
}

std::int64_t ReadHistoryEntryModel(const std::filesystem::path& file, std::int64_t i) {
    HistoryEntry entry;
    if (ReadHistoryEntry(file, i, entry) != HistoryEntryResult::Ok) return 0;
    return ProjectTextModel(entry.Body);
}

} // namespace ir::core
