/*
 * Implements the dialogs that CodeSourceChain asks for and wires both key grids to that chain. The
 * chain is owned here and receives this object as its dialog provider; each grid's action and
 * row-button signals reach it together with the grid that sent them. Every dialog opens through
 * run(), which emits formOpened with the dialog's objectName and then runs it modally through the
 * shared prompts. The code chooser and key-names dialog are made once and reused. News counters
 * that arrive before the chooser exists are kept and applied when it is made.
 */
#include "main/forms/CodeSourceActions.h"

#include "app/AppContext.h"
#include "app/FactoryDbReady.h"
#include "core/LanguageTexts.h"
#include "core/TextIds.h"
#include "core/UserDatabase.h"
#include "core/UserDatabaseIndex.h"
#include "core/forms/BrandInputDialog.h"
#include "core/forms/QtText.h"
#include "core/forms/UserPrompts.h"
#include "device/bridge/DeviceLinkBridge.h"
#include "library/forms/CodeChooserDialog.h"
#include "library/forms/CodeEditorDialog.h"
#include "library/forms/KeyCareDialog.h"
#include "library/forms/TextEditorDialog.h"
#include "library/forms/TipsPageWindow.h"
#include "library/models/UserDatabaseActions.h"
#include "main/controllers/CodeSourceChain.h"
#include "main/forms/AssignSourceDialog.h"
#include "main/forms/KeyGridWidget.h"
#include "main/forms/KeySelectorDialog.h"
#include "main/forms/MacroGridWidget.h"
#include "main/forms/MacroStepsDialog.h"
#include "main/models/DeviceSession.h"
#include "web/NewsCheckThread.h"
#include "web/UserCodesUploadThread.h"
#include "web/forms/WebLoginDialog.h"

namespace ir::main::forms {

using core::forms::toQString;

CodeSourceActions::CodeSourceActions(app::AppContext& context, DeviceSession& devices,
                                     core::forms::UserPrompts& prompts, QWidget* window, KeyGridWidget* upper,
                                     KeyGridWidget* lower)
    : QObject(window), context_(context), devices_(devices), prompts_(prompts), window_(window),
      chain_(std::make_unique<controllers::CodeSourceChain>(context, prompts, *this,
                                                            [this] { emit projectChanged(); })) {
    // Each grid is captured in its own lambda, so the chain is told which grid acted.
    for (KeyGridWidget* grid : {upper, lower}) {
        connect(grid, &KeyGridWidget::codeSourceAction, this,
                [this, grid](CodeSourceAction action) { chain_->runAction(*grid, action); });
        connect(grid, &KeyGridWidget::rowSourceButton, this,
                [this, grid](int row, int column) { chain_->runRowButton(*grid, row, column); });
    }
}

// Defined here, where CodeSourceChain is a complete type, because the unique_ptr has to delete it.
CodeSourceActions::~CodeSourceActions() = default;

library::WebTaskRunner* CodeSourceActions::uploadRunner() const {
    return chain_->uploadRunner();
}

void CodeSourceActions::startUp() {
    // The news are asked once per run.
    if (news_ != nullptr) return;
    // The thread is parented to this object. The early return above means a second startUp neither
    // starts another check nor connects again.
    news_ = new web::NewsCheckThread(context_.web(), this);
    connect(news_, &web::NewsCheckThread::newsCounters, this, &CodeSourceActions::newsArrived);
    // The chooser reads the whole factory database: it is made once that is in, from the event
    // loop, so the start does not wait for it and its first opening finds it made.
    app::whenFactoryDbLoaded(context_, *this, [this] { chooser(); });
}

void CodeSourceActions::newsArrived(int upCount, int sys, int rawCount) {
    // Stored whatever the chooser's state, so a chooser made later still receives these counters.
    newsCounters_ = std::array{upCount, sys, rawCount};
    if (chooser_ != nullptr) chooser_->showNewsCounters(upCount, sys, rawCount);
}

library::forms::CodeChooserDialog* CodeSourceActions::chooser() {
    // Made on first call and then reused; the chooser is parented to the window, not owned by this
    // object.
    if (chooser_ != nullptr) return chooser_;
    chooser_ = new library::forms::CodeChooserDialog(context_, prompts_, window_);
    connect(chooser_, &library::forms::CodeChooserDialog::tipsRequested, this, &CodeSourceActions::showTips);
    connect(chooser_, &library::forms::CodeChooserDialog::editUploadRequested, this,
            &CodeSourceActions::editUpload);
    connect(chooser_, &library::forms::CodeChooserDialog::editMyCodeRequested, this,
            &CodeSourceActions::editMyCode);
    // Applies news that came in before the chooser was built.
    if (newsCounters_)
        chooser_->showNewsCounters((*newsCounters_)[0], (*newsCounters_)[1], (*newsCounters_)[2]);
    return chooser_;
}

bool CodeSourceActions::run(QDialog& dialog) {
    // formOpened is emitted before the dialog runs, since the modal run does not return until the
    // dialog closes.
    emit formOpened(dialog.objectName());
    return prompts_.runDialog(dialog);
}

std::optional<library::ChooserResult>
CodeSourceActions::chooseCodes(const std::optional<std::string>& pageName) {
    library::forms::CodeChooserDialog* codes = chooser();
    // Without a page name the chooser keeps whatever device selection it already had.
    if (pageName) codes->selectDevicesByPageName(toQString(*pageName));
    codes->updateLoginLabel();
    // A docked learning or transmitting search talks to the programmer through the bridge.
    codes->setDeviceBridge(&devices_.bridge());
    // Cancel gives nullopt; OK gives whatever the chooser holds as chosen.
    if (!run(*codes)) return std::nullopt;
    return codes->chosen();
}

std::optional<std::int32_t> CodeSourceActions::selectKey(const core::CodeKeys& keys,
                                                         const std::string& label) {
    KeySelectorDialog selector(context_.core(), window_);
    selector.setKeys(keys, label);
    if (!run(selector)) return std::nullopt;
    // Even after OK the selector may report no key, and that empty result is passed on as it is.
    return selector.chosenIndex();
}

std::optional<controllers::CodeSourceDialogs::KeyToCopy>
CodeSourceActions::selectKeyToCopy(const core::Project& project) {
    KeySelectorDialog selector(context_.core(), window_);
    selector.setCopyMode(project);
    if (!run(selector)) return std::nullopt;
    const std::optional<std::int32_t> i = selector.chosenIndex();
    // OK with no key chosen counts as no choice.
    if (!i) return std::nullopt;
    return KeyToCopy{selector.chosenSlot(), *i};
}

bool CodeSourceActions::assignKeys(AssignSourceModel& model) {
    AssignSourceDialog dialog(context_.core(), window_);
    // The dialog works on a copy. The caller's model is overwritten only after OK, so Cancel
    // leaves it exactly as it was.
    dialog.model() = model;
    dialog.refresh();
    if (!run(dialog)) return false;
    model = dialog.model();
    return true;
}

bool CodeSourceActions::editMacroSteps(std::int32_t k) {
    MacroStepsDialog dialog(context_.project().CurrCodeInfo, context_.core(), k, window_);
    return run(dialog);
}

bool CodeSourceActions::editSlotInfo(std::string& device, std::string& brand, std::string& model) {
    // The three strings are edited in place; the result says whether the user confirmed.
    return core::forms::editRemoteInfo(context_.core(), device, brand, model, prompts_);
}

bool CodeSourceActions::logIn() {
    web::forms::WebLoginDialog login(context_.web(), context_.reporter(), window_);
    if (!run(login)) return false;
    // After a login the chooser, if made, shows the new login state.
    if (chooser_ != nullptr) chooser_->updateLoginLabel();
    return true;
}

void CodeSourceActions::myDatabaseChanged() {
    // With a chooser, it reloads its own view of the user's database; without one, only the index
    // kept in the context is reloaded.
    if (chooser_ != nullptr)
        chooser_->reloadMyDatabase();
    else
        core::LoadMyDatabaseIndex(context_.userDatabase(), context_.userDatabaseIndex().MyDbIndex);
}

void CodeSourceActions::runMacroAction(MacroGridWidget* grid, CodeSourceAction action) {
    // The chain learns only whether the macro grid has any tabs, together with the action.
    chain_->runMacroAction(!grid->model().tabs().empty(), action);
}

std::optional<ChosenCode> CodeSourceActions::chooseCodeForMacro(MacroGridWidget* grid) {
    // Learning ends before the chooser opens, on the programmer too: one that cannot cancel is
    // waited for, as when Learn is released.
    if (grid != nullptr) grid->endLearning(true);
    // The chooser is opened only after learning has been ended and waited for.
    return chain_->chooseCodeForMacro();
}

std::optional<MacroSlotCode> CodeSourceActions::chooseWholeForMacro(MacroGridWidget* grid) {
    if (grid != nullptr) grid->endLearning(true);
    return chain_->chooseWholeForMacro();
}

void CodeSourceActions::showTips() {
    // The tips page opens over the chooser when one exists, otherwise over the main window.
    emit formOpened(QStringLiteral("frtmwebtips"));
    library::forms::showTipsPage(context_.web(), prompts_,
                                 chooser_ != nullptr ? static_cast<QWidget*>(chooser_) : window_);
}

void CodeSourceActions::editUpload(qint32 uploadId, const QString& text) {
    emit formOpened(QStringLiteral("frmTxtEditor"));
    // The request comes from the chooser's signal, so the chooser exists here and is the parent.
    library::forms::editUploadedText(context_.web(), uploadId, text, prompts_, chooser_);
}

void CodeSourceActions::editMyCode(qint32 record) {
    core::UserCodeSets items;
    const core::UserDatabase db = context_.userDatabase();
    // A failed load and an out-of-range record are treated alike. The record < 0 check comes
    // first, so the cast to size_t never sees a negative value.
    if (db.LoadMyDatabase(items) != core::MyDatabaseResult::Ok || record < 0 ||
        static_cast<std::size_t>(record) >= items.size()) {
        // The row outlived its record (the database changed meanwhile): say so rather than nothing.
        prompts_.tell(std::string(library::kRecordGoneText),
                      core::GetLangMessage(context_.core(), core::msg::kInformationCaption),
                      core::forms::MessageKind::Information);
        return;
    }
    const core::UserCodeSet& item = items[static_cast<std::size_t>(record)];
    library::forms::CodeEditorDialog editor(context_.core(), context_.engine().ProtocolLib,
                                            context_.engine().IRDecoder, context_.reporter(), prompts_,
                                            &devices_.bridge(), chooser_);
    // The editor receives the record together with its index in the loaded list.
    editor.load(item, record);
    run(editor);
    // run's answer is not checked: the database view is reloaded whether the editor was accepted
    // or cancelled.
    myDatabaseChanged();
    // The user's new records go to the web service in the background; nothing is shown.
    core::UserCodeSets edited;
    // The database is loaded again so the upload sends the records as they are after the edit; a
    // failed load sends nothing.
    if (db.LoadMyDatabase(edited) == core::MyDatabaseResult::Ok)
        web::StartSpiderMy(context_.web(), edited, context_.engine().ProtocolLib);
}

void CodeSourceActions::editKeyNames() {
    const core::Project& p = context_.project().CurrCodeInfo;
    core::ModelRecord record;
    // With no model of that id, nothing opens.
    if (!context_.models().FindModelById(record, p.ModelId)) return;
    // Only the first KeyEntryCount entries of Keys are used; with a count of 12, only Keys[0] to
    // Keys[11] go in.
    const std::vector<core::ModelKeyEntry> entries(record.Keys.begin(),
                                                   record.Keys.begin() + record.KeyEntryCount);
    // Kept once made: building it again costs more than filling it.
    if (keyNames_ != nullptr) {
        keyNames_->refill(p.ModelId, entries);
    } else {
        // The callback lets the key-name dialog pick key names from a code set through the shared
        // chooser; its QWidget argument is unused.
        keyNames_ = new library::forms::KeyCareDialog(
            context_.core(), context_.keyNames(), p.ModelId, entries,
            [this](QWidget*) -> std::optional<std::vector<std::pair<std::int32_t, std::string>>> {
                // No page name is given, so the chooser opens on its current selection; Cancel
                // yields nullopt.
                const std::optional<library::ChooserResult> chosen = chooseCodes(std::nullopt);
                if (!chosen) return std::nullopt;
                std::vector<std::pair<std::int32_t, std::string>> keys;
                // Each chosen key becomes a pair of its KeyIndex and its Name, in the chooser's
                // order.
                for (const core::CodeKey& key : chosen->keys)
                    keys.emplace_back(key.KeyIndex, key.Name);
                return keys;
            },
            window_);
    }
    run(*keyNames_);
}

} // namespace ir::main::forms
