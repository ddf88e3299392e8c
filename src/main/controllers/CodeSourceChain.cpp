/*
 * Carries out a key grid's code-source actions on the project's current code info. Each entry
 * point checks the view's slot and rows, asks through the prompts or CodeSourceDialogs, and hands
 * the change to the slot functions. It then calls refresh, which redraws the view before calling
 * changed. The save actions share SavedSlot, built from a grid view or for the macro grid; export
 * and the database write go through slotToSave first. Upload sends its text on its own
 * WebTaskRunner and tells the reply on the GUI thread.
 */
#include "main/controllers/CodeSourceChain.h"

#include "app/AppContext.h"
#include "core/DeviceTextWriter.h"
#include "core/LanguageTexts.h"
#include "core/SlotExport.h"
#include "core/SlotQueries.h"
#include "core/TextIds.h"
#include "core/UserDatabase.h"
#include "core/forms/UserPrompts.h"
#include "library/models/WebTaskRunner.h"
#include "main/controllers/CodeSlotView.h"
#include "main/models/KeyGridModel.h"
#include "main/models/SlotCodeSources.h"
#include "web/UserCodesUploadThread.h"
#include "web/WebRequests.h"

namespace ir::main::controllers {

namespace {

// Slot state treated as edited: replacing such a slot needs the user's consent, and upload accepts
// only this state.
constexpr std::uint8_t kStateEdited = 2;

// Shown name of a chosen code set, e.g. brand A and model B give "A / B".
std::string label(const std::string& brand, const std::string& model) {
    return brand + " / " + model;
}

// factory is true only for a Factory-tab result that is not a shared row; chooseWholeSlot uses it
// to tell that an empty factory code set's code number is unknown.
WholeCodeSet wholeOf(const library::ChooserResult& r) {
    return WholeCodeSet{r.keys,
                        r.brand,
                        r.model,
                        r.device,
                        r.codeName,
                        r.codeNo,
                        r.tab == library::ChooserTab::Factory && !r.sharedRow};
}

// Opening offers three text formats, saving only the URC one; the last field is left default.
core::forms::FileRequest deviceTextFile(bool save) {
    return core::forms::FileRequest{
        save,
        save ? QStringLiteral("URC File (*.txt)")
             : QStringLiteral("URC File (*.txt);;Pronto format file(*.txt);;UEI format file(*.txt)"),
        {}};
}

} // namespace

CodeSourceChain::CodeSourceChain(app::AppContext& context, core::forms::UserPrompts& prompts,
                                 CodeSourceDialogs& dialogs, std::function<void()> changed)
    : context_(context), prompts_(prompts), dialogs_(dialogs), changed_(std::move(changed)) {}

CodeSourceChain::~CodeSourceChain() = default;

std::string CodeSourceChain::lang(std::int32_t n) const {
    return core::GetLangMessage(context_.core(), n);
}

// Yes/no question under the information caption; callers stop on false.
bool CodeSourceChain::ask(std::int32_t text) {
    return prompts_.askYesNo(lang(text), lang(core::msg::kInformationCaption));
}

void CodeSourceChain::say(const std::string& text) {
    prompts_.tell(text, lang(core::msg::kInformationCaption), core::forms::MessageKind::Information);
}

// Every successful change ends here, so the view is redrawn before changed marks the project.
void CodeSourceChain::refresh(CodeSlotView& view, bool header) {
    view.showStoredCodes(header);
    if (changed_) changed_();
}

// The chooser is given the slot's page name only for a valid slot index; with no view or an
// invalid slot it opens as it was left.
std::optional<library::ChooserResult> CodeSourceChain::choose(CodeSlotView* view) {
    std::optional<std::string> page;
    if (view != nullptr) {
        // Learning ends before the chooser opens.
        view->endLearning(false);
        const core::Project& p = context_.project().CurrCodeInfo;
        if (core::IsSlotIndex(view->slot())) page = p.SlotName[static_cast<std::size_t>(view->slot())];
    }
    return dialogs_.chooseCodes(page);
}

void CodeSourceChain::runAction(CodeSlotView& view, CodeSourceAction action) {
    switch (action) {
    case CodeSourceAction::WholeCodeSet:
        chooseWholeSlot(view);
        break;
    case CodeSourceAction::AddToMyDatabase:
        addToMyDatabase(view);
        break;
    case CodeSourceAction::ImportFile:
        importFile(view);
        break;
    case CodeSourceAction::ExportFile:
        exportFile(view);
        break;
    case CodeSourceAction::Upload:
        upload(view);
        break;
    }
}

// Columns other than library and copy do nothing.
void CodeSourceChain::runRowButton(CodeSlotView& view, int row, int column) {
    if (column == grid::kLibrary)
        chooseKey(view, row);
    else if (column == grid::kCopy)
        copyKey(view, row);
}

// Only a macro-kind key on slot 0 of a project with macro keys, with k inside Keys, is handled
// here: the step editor opens instead of the chooser, and true is answered even when nothing
// changed, so chooseKey stops either way.
bool CodeSourceChain::macroKeyOnSlot0(CodeSlotView& view, std::int32_t k) {
    const core::Project& p = context_.project().CurrCodeInfo;
    if (p.HasMacroKeys == 0 || view.slot() != 0 || static_cast<std::size_t>(k) >= p.Keys.size() ||
        p.Keys[static_cast<std::size_t>(k)].Kind != core::kKeyKindMacro)
        return false;
    if (dialogs_.editMacroSteps(k)) refresh(view, false);
    return true;
}

void CodeSourceChain::chooseKey(CodeSlotView& view, int row) {
    const std::vector<std::int32_t> keys = view.shownRowKeys();
    // A row outside the shown rows, e.g. -1, does nothing.
    if (row < 0 || static_cast<std::size_t>(row) >= keys.size()) return;
    const std::int32_t k = keys[static_cast<std::size_t>(row)];
    if (macroKeyOnSlot0(view, k)) return;
    const std::optional<library::ChooserResult> chosen = choose(&view);
    // An empty code set offers nothing to select, so the key selector is not opened.
    if (!chosen || chosen->keys.empty()) return;
    const std::string shown = label(chosen->brand, chosen->model);
    const std::optional<std::int32_t> x = dialogs_.selectKey(chosen->keys, shown);
    // The selector's index is checked against chosen->keys before indexing.
    if (!x || *x < 0 || static_cast<std::size_t>(*x) >= chosen->keys.size()) return;
    // When takeChosenKey answers false, the view is not redrawn and changed is not called.
    if (!takeChosenKey(context_.project().CurrCodeInfo, view.slot(), k,
                       chosen->keys[static_cast<std::size_t>(*x)], shown, context_.engine().ProtocolLib))
        return;
    refresh(view, false);
    // The clicked row is made current again after the redraw.
    view.setCurrentRow(row);
}

void CodeSourceChain::copyKey(CodeSlotView& view, int row) {
    const std::vector<std::int32_t> keys = view.shownRowKeys();
    if (row < 0 || static_cast<std::size_t>(row) >= keys.size()) return;
    core::Project& p = context_.project().CurrCodeInfo;
    const std::optional<CodeSourceDialogs::KeyToCopy> from = dialogs_.selectKeyToCopy(p);
    // The source slot is checked before it indexes Brand and Model.
    if (!from || !core::IsSlotIndex(from->slot)) return;
    const auto f = static_cast<std::size_t>(from->slot);
    if (!copyKeyFromSlot(p, view.slot(), keys[static_cast<std::size_t>(row)], from->slot, from->index,
                         label(p.Brand[f], p.Model[f])))
        return;
    refresh(view, false);
    view.setCurrentRow(row);
}

// Fills the assignment model from the code set's keys and shows the assignment dialog. The user's
// assignments are stored only on OK; false on cancel or when storing fails.
bool CodeSourceChain::placeLearnKeys(std::int32_t slot, const core::CodeKeys& keys) {
    AssignSourceModel model;
    fillLearnAssignment(context_.project().CurrCodeInfo, slot, keys, context_.keyNames(),
                        context_.engine().ProtocolLib, model);
    if (!dialogs_.assignKeys(model)) return false;
    return storeLearnAssignment(context_.project().CurrCodeInfo, slot, keys, model,
                                context_.engine().ProtocolLib);
}

void CodeSourceChain::chooseWholeSlot(CodeSlotView& view) {
    const std::optional<library::ChooserResult> chosen = choose(&view);
    // A view with no shown rows does nothing, even when the chooser returned a result.
    if (!chosen || view.shownRowKeys().empty()) return;
    core::Project& p = context_.project().CurrCodeInfo;
    const std::int32_t slot = view.slot();
    if (!core::IsSlotIndex(slot)) return;
    if (p.SlotState[static_cast<std::size_t>(slot)] == kStateEdited && !ask(core::msg::kReplaceEditedPage))
        return;
    const WholeCodeSet code = wholeOf(*chosen);
    if (code.keys.empty()) {
        // A factory model whose code set is not in the code list.
        if (code.factory) say(lang(core::msg::kCodeNumberUnknown));
        return;
    }
    // The upper grid takes the whole code set at once. Any other place goes through the learn-key
    // assignment, and its header is set only after that succeeds.
    if (view.place() == GridPlace::Upper) {
        takeWholeCodeSet(p, slot, code, context_.keyNames(), context_.engine().ProtocolLib);
    } else {
        if (!placeLearnKeys(slot, code.keys)) return;
        setCodeSetHeader(p, slot, code);
    }
    // true: brand, model and code number are redrawn along with the codes.
    refresh(view, true);
}

void CodeSourceChain::importFile(CodeSlotView& view) {
    core::Project& p = context_.project().CurrCodeInfo;
    const std::int32_t slot = view.slot();
    // A project with no slots, or a view without rows, offers no import.
    if (!core::IsSlotIndex(slot) || p.SlotCount == 0 || view.shownRowKeys().empty()) return;
    if (p.SlotState[static_cast<std::size_t>(slot)] == kStateEdited && !ask(core::msg::kReplaceEditedPage))
        return;
    const std::optional<std::filesystem::path> file = prompts_.chooseFile(deviceTextFile(false));
    if (!file || file->empty()) return;
    const SlotImport import =
        importSlotFile(p, slot, file->string(), context_.deviceTextLoader(), context_.engine().ProtocolLib);
    // A result other than Ok is told through importFailureText, which is given the
    // too-many-parameters text, and nothing is placed.
    if (import.result != core::DeviceTextResult::Ok) {
        say(importFailureText(import, lang(core::msg::kTooManyParameters)));
        return;
    }
    // A Pronto import is not placed here, yet the view is still redrawn.
    if (!import.pronto) {
        if (view.place() == GridPlace::Upper)
            placeImportedFile(p, slot, import, context_.keyNames(), context_.engine().ProtocolLib);
        else if (!placeLearnKeys(slot, import.keys))
            return;
    }
    refresh(view, true);
    // Names of unplaced keys are joined with commas, e.g. Power and Mute give "Power, Mute", and
    // told after the redraw.
    if (!import.notPlaced.empty()) {
        std::string names;
        for (const std::string& name : import.notPlaced)
            names += (names.empty() ? "" : ", ") + name;
        say(core::GetLangMessage(context_.core(), core::msg::kKeysNotPlacedOnLearning, {names}));
    }
}

// Shows the slot's current device, brand and model for editing and stores them only on OK; on
// false the slot information is left unchanged.
bool CodeSourceChain::slotInfo(std::int32_t slot) {
    core::Project& p = context_.project().CurrCodeInfo;
    const auto s = static_cast<std::size_t>(slot);
    std::string device = p.Device[s], brand = p.Brand[s], model = p.Model[s];
    if (!dialogs_.editSlotInfo(device, brand, model)) return false;
    setSlotInfo(p, slot, device, brand, model);
    return true;
}

// The lambdas capture view by reference, so the SavedSlot is used only within the calling action.
CodeSourceChain::SavedSlot CodeSourceChain::savedSlotOf(CodeSlotView& view) {
    return SavedSlot{view.slot(), !view.shownRowKeys().empty(), [&view] { return view.gridToPage(); },
                     [&view] { view.refreshHeader(); }, false};
}

CodeSourceChain::SavedSlot CodeSourceChain::macroSlot(bool hasSteps) {
    // The macro grid writes each edit into the slot at once and shows no header.
    return SavedSlot{MacroGridModel::kSlot, hasSteps, [] { return true; }, [] {}, true};
}

// Answers -1 at the first failing check: an invalid slot, no rows, a failed write-back that has
// told its message, a slot with no keys (told here), or slot information cancelled.
std::int32_t CodeSourceChain::slotToSave(const SavedSlot& saved) {
    const std::int32_t slot = saved.slot;
    if (!core::IsSlotIndex(slot) || !saved.hasRows || !saved.writeBack()) return -1;
    if (core::CountSlotKeys(context_.project().CurrCodeInfo, slot) == 0) {
        say(lang(core::msg::kPageHoldsNoCodes));
        return -1;
    }
    return slotInfo(slot) ? slot : -1;
}

void CodeSourceChain::exportFile(CodeSlotView& view) {
    exportSlot(savedSlotOf(view));
}

void CodeSourceChain::exportSlot(const SavedSlot& saved) {
    const core::Project& p = context_.project().CurrCodeInfo;
    const std::int32_t slot = slotToSave(saved);
    if (slot < 0) return;
    // The header is redrawn after slotInfo may have changed it, before the file dialog opens.
    saved.refreshHeader();
    const std::optional<std::filesystem::path> file = prompts_.chooseFile(deviceTextFile(true));
    if (!file || file->empty()) return;
    if (!exportSlotFile(p, slot, file->string(), context_.engine().ProtocolLib, saved.macroSteps))
        say("The file could not be written: " + file->string());
}

void CodeSourceChain::addToMyDatabase(CodeSlotView& view) {
    addSlotToMyDatabase(savedSlotOf(view));
}

void CodeSourceChain::addSlotToMyDatabase(const SavedSlot& saved) {
    const core::Project& p = context_.project().CurrCodeInfo;
    const std::int32_t slot = slotToSave(saved);
    if (slot < 0) return;
    const core::UserDatabase db = context_.userDatabase();
    // A negative existing means no record for this slot; otherwise the user must agree to replace
    // the record named by the slot's model.
    const std::int32_t existing = findSlotRecord(p, slot, db);
    if (existing >= 0 &&
        !prompts_.askYesNo(core::GetLangMessage(context_.core(), core::msg::kReplaceInMyDatabase,
                                                {p.Model[static_cast<std::size_t>(slot)]}),
                           lang(core::msg::kInformationCaption)))
        return;
    saved.refreshHeader();
    // A negative answer tells which file could not be written and skips the database-changed
    // notice.
    if (main::addSlotToMyDatabase(p, slot, existing, db) < 0) {
        say("The user database could not be written: " + db.file().string());
        return;
    }
    dialogs_.myDatabaseChanged();
    std::string stored = lang(core::msg::kSavedInMyDatabase);
    // Raw keys left out are listed one per line after the saved message.
    const std::vector<std::string> raw = rawKeysLeftOut(p, slot);
    if (!raw.empty()) {
        stored += "\n\n" + lang(core::msg::kRawKeysLeftOut);
        for (const std::string& name : raw)
            stored += "\n" + name;
    }
    say(stored);
}

void CodeSourceChain::upload(CodeSlotView& view) {
    uploadSlot(savedSlotOf(view));
}

void CodeSourceChain::uploadSlot(const SavedSlot& saved) {
    const core::Project& p = context_.project().CurrCodeInfo;
    const std::int32_t slot = saved.slot;
    // Repeats slotToSave's first checks, but also needs an edited slot and a logged-in user before
    // the slot information is asked for.
    if (!core::IsSlotIndex(slot) || !saved.hasRows || !saved.writeBack()) return;
    if (core::CountSlotKeys(p, slot) == 0) {
        say(lang(core::msg::kPageHoldsNoCodes));
        return;
    }
    const auto s = static_cast<std::size_t>(slot);
    if (p.SlotState[s] != kStateEdited) {
        say(lang(core::msg::kOnlyEditedPagesUpload));
        return;
    }
    web::WebUser& user = context_.web().UserInfo;
    // Login is offered once; a user still logged out, or cancelled slot information, ends the
    // upload without a message.
    if (!user.Logged) dialogs_.logIn();
    if (!user.Logged || !slotInfo(slot)) return;
    saved.refreshHeader();
    core::CodeKeys keys;
    // The macro grid's steps are exported with ExportSlotKeys40, other slots with ExportSlotKeys.
    if (saved.macroSteps)
        core::ExportSlotKeys40(p, slot, keys);
    else
        core::ExportSlotKeys(p, slot, keys, false);
    std::vector<std::uint8_t> text;
    core::WriteDeviceText(text, keys, p.Device[s], p.Brand[s], p.Model[s], context_.engine().ProtocolLib);
    // Its own runner: the chooser's requests (and its closing) would drop this answer.
    if (!uploads_) uploads_ = std::make_unique<library::WebTaskRunner>(context_.jobs());
    const web::WebState* web = &context_.web();
    // The worker gets a pointer to the web state and its own text, moved in.
    uploads_->run([this, web, text = std::move(text)](const std::stop_token&) -> std::function<void()> {
        std::string reply;
        const bool answered = web::UploadToServer(*web, text, reply);
        // A call that got no answer is said to have failed, never shown as an empty message.
        if (!answered && reply.empty()) reply = "err:unknow err";
        // The reply, or the failure text, is told on the GUI thread unless the runner's request
        // was cancelled.
        return [this, reply] { say(reply); };
    });
}

void CodeSourceChain::runMacroAction(bool hasSteps, CodeSourceAction action) {
    switch (action) {
    case CodeSourceAction::AddToMyDatabase:
        addSlotToMyDatabase(macroSlot(hasSteps));
        break;
    case CodeSourceAction::ExportFile:
        exportSlot(macroSlot(hasSteps));
        break;
    case CodeSourceAction::Upload:
        uploadSlot(macroSlot(hasSteps));
        break;
    case CodeSourceAction::WholeCodeSet:
    case CodeSourceAction::ImportFile:
        // The macro grid chooses and imports through its own hooks.
        break;
    }
}

// Opened without a view, so no learning is ended and no page is preferred; an empty key list is
// still returned.
std::optional<ChosenCode> CodeSourceChain::chooseCodeForMacro() {
    const std::optional<library::ChooserResult> chosen = choose(nullptr);
    if (!chosen) return std::nullopt;
    return ChosenCode{chosen->keys, label(chosen->brand, chosen->model)};
}

std::optional<MacroSlotCode> CodeSourceChain::chooseWholeForMacro() {
    const std::optional<library::ChooserResult> chosen = choose(nullptr);
    if (!chosen) return std::nullopt;
    // factory comes from wholeOf, so it follows the same rule as chooseWholeSlot.
    return MacroSlotCode{chosen->keys,     chosen->brand,  chosen->model,           chosen->device,
                         chosen->codeName, chosen->codeNo, wholeOf(*chosen).factory};
}

} // namespace ir::main::controllers
