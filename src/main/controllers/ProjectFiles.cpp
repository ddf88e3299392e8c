/*
 * Handles project files and the history through the prompts and the view. Opening a file or a
 * history entry runs the same order: the discard question, the model check through ModelSwitch,
 * the load, the project marked saved, the slots shown again, then the keys that did not load told.
 * The history save runs on a HistorySaveThread whose callback queues historySaved back to this
 * object's thread. lastHistorySave_ records that outcome, and the destructor waits for a save
 * still running.
 */
#include "main/controllers/ProjectFiles.h"

#include "app/AppContext.h"
#include "core/HistorySaveThread.h"
#include "core/LanguageTexts.h"
#include "core/ProjectModelLine.h"
#include "core/SlotQueries.h"
#include "core/SystemTexts.h"
#include "core/TextIds.h"
#include "core/forms/QtText.h"
#include "core/forms/UserPrompts.h"
#include "main/controllers/MainWindowView.h"
#include "main/controllers/ModelSwitch.h"
#include "main/models/DiscardQuestion.h"
#include "main/models/ProjectFile.h"
#include "main/models/UnsavedProject.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace ir::main::controllers {

ProjectFiles::ProjectFiles(app::AppContext& context, core::forms::UserPrompts& prompts, MainWindowView& view,
                           ModelSwitch& models, QObject* parent)
    : QObject(parent), context_(context), prompts_(prompts), view_(view), models_(models) {
    // The callback runs on the save thread, so it only queues historySaved to this object's
    // thread, where the project and view are touched.
    saver_ = std::make_unique<core::HistorySaveThread>([this](core::HistorySaveResult result) {
        QMetaObject::invokeMethod(
            this, [this, result] { historySaved(result); }, Qt::QueuedConnection);
    });
}

ProjectFiles::~ProjectFiles() {
    // Waiting first means the save thread no longer runs the callback, which uses this, while this
    // is torn down.
    saver_->Wait();
}

void ProjectFiles::tell(const std::string& text, const std::string& caption) {
    prompts_.tell(text, caption, core::forms::MessageKind::Warning);
}

void ProjectFiles::tellKeysNotLoaded(const std::vector<std::string>& names) {
    if (names.empty()) return;
    std::string list;
    for (const std::string& name : names)
        list += (list.empty() ? "" : ", ") + name;
    tell(core::GetLangMessage(context_.core(), core::msg::kProjectKeysNotLoaded, {list}),
         core::GetLangMessage(context_.core(), core::msg::kInformationCaption));
}

std::filesystem::path ProjectFiles::historyFile() const {
    const core::CoreState& core = context_.core();
    return core::HistoryFileName(core, core.UsbMode);
}

std::vector<core::HistoryMenuItem> ProjectFiles::historyMenu() const {
    return core::FillHistoryMenu(historyFile());
}

void ProjectFiles::startHistorySave() {
    // Cleared so lastHistorySave reads nullopt until this save ends.
    lastHistorySave_.reset();
    saver_->StartHistorySave(context_.project().CurrCodeInfo, historyFile(), context_.engine().ProtocolLib);
}

void ProjectFiles::waitForHistorySave() {
    saver_->Wait();
    // Delivers the queued historySaved now, so lastHistorySave holds this save's outcome when this
    // returns.
    QCoreApplication::sendPostedEvents(this);
}

void ProjectFiles::finishHistorySave() {
    // Unlike waitForHistorySave, the queued outcome is not delivered here, so nothing is told or
    // marked at shutdown.
    saver_->Wait();
}

void ProjectFiles::historySaved(core::HistorySaveResult result) {
    lastHistorySave_ = result;
    switch (result) {
    case core::HistorySaveResult::Saved:
        // 0 counts the project as matching its last history entry; a slot read sets -1.
        context_.project().CurrCodeInfo.HistoryMark = 0;
        view_.historyChanged();
        break;
    case core::HistorySaveResult::NotNeeded:
        break;
    case core::HistorySaveResult::Failed:
        // The project stays unsaved, so the next Program tries again.
        tell(core::GetLangMessage(context_.core(), core::msg::kHistoryNotSaved, {historyFile().string()}),
             "Error");
        break;
    }
}

void ProjectFiles::openHistoryEntry(std::int32_t entry) {
    // Negative entries, or no loaded model, do nothing.
    if (!view_.modelLoaded() || entry < 0) return;
    // The entry replaces every slot: the same question as before a Read or an opened project.
    if (models_.confirmDiscardEdits()) return;
    const std::filesystem::path file = historyFile();
    // The entry's recorded model is checked and loaded before the entry itself, so the entry lands
    // in that model.
    if (!models_.acceptProjectModel(core::ReadHistoryEntryModel(file, entry))) return;
    core::Project& project = context_.project().CurrCodeInfo;
    const core::DeviceTextLoader loader = context_.deviceTextLoader();
    std::vector<std::string> notLoaded;
    // A failed load is told and returns before the project is marked saved or the slots are shown
    // again.
    if (!core::LoadHistoryEntry(project, loader, file, entry, &notLoaded)) {
        tell(core::GetLangMessage(context_.core(), core::msg::kHistoryEntryNotRead, {file.string()}),
             "Error");
        return;
    }
    // The history keeps the entry, but no project file holds it.
    markProjectSaved(context_.project(), context_.engine().ProtocolLib, {});
    view_.refreshSlots();
    tellKeysNotLoaded(notLoaded);
}

void ProjectFiles::saveProject() {
    const core::Project& project = context_.project().CurrCodeInfo;
    // A project with no assigned key is refused before the file dialog.
    if (core::CountAssignedKeys(project) == 0) {
        tell(core::GetLangMessage(context_.core(), core::msg::kNoCodesToSave),
             core::GetLangMessage(context_.core(), core::msg::kInformationCaption));
        return;
    }
    const auto chosen = chooseFile(true);
    if (!chosen) return;
    // The write tells its own failure, so its result is not needed here.
    writeProjectFile(withProjectSuffix(*chosen));
}

bool ProjectFiles::writeProjectFile(const std::filesystem::path& file) {
    if (!saveProjectFile(file, context_.project().CurrCodeInfo, context_.engine().ProtocolLib)) {
        tell(core::GetLangMessage(context_.core(), core::msg::kProjectNotWritten, {file.string()}), "Error");
        return false;
    }
    // Marked saved only after the write succeeded, so a failed write leaves the changes unsaved
    // and the close question still asked.
    markProjectSaved(context_.project(), context_.engine().ProtocolLib, file);
    return true;
}

void ProjectFiles::openProject() {
    if (models_.confirmDiscardEdits()) return;
    const auto file = chooseFile(false);
    if (!file) return;
    const auto bytes = readProjectFile(*file);
    if (!bytes) {
        tell(core::GetLangMessage(context_.core(), core::msg::kProjectNotRead, {file->string()}), "Error");
        return;
    }
    // The model line read from the file's bytes is checked before anything is loaded into the
    // project.
    if (!models_.acceptProjectModel(core::ProjectTextModel(*bytes))) return;
    const core::DeviceTextLoader loader = context_.deviceTextLoader();
    std::vector<std::string> notLoaded;
    const core::DeviceTextResult loaded =
        loader.LoadProjectText(context_.project().CurrCodeInfo, *bytes, &notLoaded);
    // NoKeys still counts as loaded and the file is marked saved; any other failure is told. The
    // slots are shown again in either case.
    if (loaded != core::DeviceTextResult::Ok && loaded != core::DeviceTextResult::NoKeys)
        tell(core::GetLangMessage(context_.core(), core::msg::kProjectNotRead, {file->string()}), "Error");
    else
        markProjectSaved(context_.project(), context_.engine().ProtocolLib, *file);
    view_.refreshSlots();
    tellKeysNotLoaded(notLoaded);
}

bool ProjectFiles::confirmClose() {
    core::ProjectState& state = context_.project();
    if (!hasUnsavedChanges(state, context_.engine().ProtocolLib)) return true;
    const core::forms::PromptAnswer asked =
        prompts_.askYesNoCancel(core::GetLangMessage(context_.core(), core::msg::kSaveProjectChanges),
                                core::GetLangMessage(context_.core(), core::msg::kInformationCaption));
    // The same mapping as the discard question in ModelSwitch: anything but Yes or No is Cancel.
    const DiscardAnswer answer = asked == core::forms::PromptAnswer::Yes  ? DiscardAnswer::Yes
                                 : asked == core::forms::PromptAnswer::No ? DiscardAnswer::No
                                                                          : DiscardAnswer::Cancel;
    switch (decideClose(answer)) {
    case CloseStep::Close:
        return true;
    case CloseStep::Stay:
        return false;
    case CloseStep::SaveThenClose:
        break;
    }
    // Under the name it was saved or opened with; a project without one asks for a name.
    std::filesystem::path file = state.fileName();
    if (file.empty()) {
        const auto chosen = chooseFile(true);
        // A cancelled file dialog returns false, so the window stays open with its changes.
        if (!chosen) return false;
        file = withProjectSuffix(*chosen);
    }
    // A failed write is told and returns false, keeping the window open.
    return writeProjectFile(file);
}

std::optional<std::filesystem::path> ProjectFiles::chooseFile(bool save) {
    return prompts_.chooseFile(
        core::forms::FileRequest{save,
                                 core::forms::toQString(core::SystemText(
                                     context_.core(), core::msg::kProjectFileType, kProjectFileFilter)),
                                 QStringLiteral("irp")});
}

} // namespace ir::main::controllers
