#include "main/forms/CodeSourceActions.h"

#include "app/AppContext.h"
#include "core/DeviceTextWriter.h"
#include "core/LanguageTexts.h"
#include "core/SlotExport.h"
#include "core/SlotQueries.h"
#include "core/TextIds.h"
#include "core/UserDatabase.h"
#include "core/UserDatabaseIndex.h"
#include "core/forms/BrandInputDialog.h"
#include "core/forms/MessageBoxes.h"
#include "core/forms/QtText.h"
#include "device/forms/DeviceLinkBridge.h"
#include "library/forms/CodeChooserDialog.h"
#include "library/forms/CodeEditorDialog.h"
#include "library/forms/KeyCareDialog.h"
#include "library/forms/ProtocolSelectorDialog.h"
#include "library/forms/TextEditorDialog.h"
#include "library/forms/TipsPageWindow.h"
#include "library/models/UserDatabaseActions.h"
#include "library/models/WebTaskRunner.h"
#include "main/forms/AssignSourceDialog.h"
#include "main/forms/KeyGridWidget.h"
#include "main/forms/KeySelectorDialog.h"
#include "main/forms/MacroGridWidget.h"
#include "main/forms/MacroStepsDialog.h"
#include "main/models/DeviceSession.h"
#include "main/models/SlotCodeSources.h"
#include "web/UserCodesUploadThread.h"
#include "web/WebRequests.h"
#include "web/forms/WebLoginDialog.h"

#include <QFileDialog>
#include <QMessageBox>

namespace ir::main::forms {

using core::forms::toQString;

namespace {

constexpr std::uint8_t kStateEdited = 2;

std::string label(const std::string& brand, const std::string& model) {
    return brand + " / " + model;
}

WholeCodeSet wholeOf(const library::ChooserResult& r) {
    return WholeCodeSet{r.keys,
                        r.brand,
                        r.model,
                        r.device,
                        r.codeName,
                        r.codeNo,
                        r.tab == library::ChooserTab::Factory && !r.sharedRow};
}

} // namespace

std::string CodeSourceActions::lang(std::int32_t n) const {
    return core::GetLangMessage(context_.core(), n);
}

CodeSourceActions::CodeSourceActions(app::AppContext& context, DeviceSession& devices, QWidget* window,
                                     KeyGridWidget* upper, KeyGridWidget* lower)
    : QObject(window), context_(context), devices_(devices), window_(window), upper_(upper), lower_(lower) {
    runDialog = [](QDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
    askFileName = [this](bool save) {
        const QString filter =
            save ? QStringLiteral("URC File (*.txt)")
                 : QStringLiteral("URC File (*.txt);;Pronto format file(*.txt);;UEI format file(*.txt)");
        return save ? QFileDialog::getSaveFileName(window_, {}, {}, filter)
                    : QFileDialog::getOpenFileName(window_, {}, {}, filter);
    };
    askQuestion = [this](const std::string& text, const std::string& caption) {
        return ir::core::forms::questionBox(window_, toQString(caption), toQString(text),
                                            QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    editSlotInfo = [this](std::string& device, std::string& brand, std::string& model) {
        return core::forms::editRemoteInfo(context_.core(), device, brand, model);
    };
    showMessage = [this](const std::string& text, const std::string& caption) {
        ir::core::forms::informationBox(window_, core::forms::boxCaption(context_.core(), caption),
                                        toQString(text));
    };
    showLogin = [this] {
        web::forms::WebLoginDialog login(context_.web(), context_.reporter(), window_);
        return run(login);
    };
    for (KeyGridWidget* grid : {upper_, lower_}) {
        connect(grid, &KeyGridWidget::codeSourceAction, this,
                [this, grid](CodeSourceAction action) { runAction(grid, action); });
        connect(grid, &KeyGridWidget::rowSourceButton, this,
                [this, grid](int row, int column) { runRowButton(grid, row, column); });
    }
}

CodeSourceActions::~CodeSourceActions() = default;

void CodeSourceActions::startUp() {
    if (chooser_ != nullptr) return;
    chooser_ = new library::forms::CodeChooserDialog(context_, window_);
    connect(chooser_, &library::forms::CodeChooserDialog::tipsRequested, this, &CodeSourceActions::showTips);
    connect(chooser_, &library::forms::CodeChooserDialog::editUploadRequested, this,
            &CodeSourceActions::editUpload);
    connect(chooser_, &library::forms::CodeChooserDialog::editMyCodeRequested, this,
            &CodeSourceActions::editMyCode);
    chooser_->startNewsCheck();
}

bool CodeSourceActions::run(QDialog& dialog) {
    emit formOpened(dialog.objectName());
    return runDialog(dialog);
}

bool CodeSourceActions::ask(std::int32_t text) {
    return askQuestion(lang(text), lang(core::msg::kInformationCaption));
}

void CodeSourceActions::say(const std::string& text, std::int32_t caption) {
    showMessage(text, lang(caption));
}

void CodeSourceActions::refresh(KeyGridWidget* grid, bool header) {
    if (header)
        grid->reloadPage();
    else
        grid->pageToGrid();
    grid->refreshKeyTicks();
    emit projectChanged();
}

std::optional<library::ChooserResult> CodeSourceActions::showChooser(KeyGridWidget* grid) {
    startUp();
    if (grid != nullptr) {
        grid->endLearning();
        const core::Project& p = context_.project().CurrCodeInfo;
        if (core::IsSlotIndex(grid->slot()))
            chooser_->selectDevicesByPageName(toQString(p.SlotName[static_cast<std::size_t>(grid->slot())]));
    }
    chooser_->updateLoginLabel();
    // A docked learning or transmitting search talks to the programmer through the bridge.
    chooser_->setDeviceBridge(&devices_.bridge());
    emit formOpened(chooser_->objectName());
    if (runChooser) return runChooser(*chooser_);
    if (chooser_->exec() != QDialog::Accepted) return std::nullopt;
    return chooser_->chosen();
}

void CodeSourceActions::runAction(KeyGridWidget* grid, CodeSourceAction action) {
    switch (action) {
    case CodeSourceAction::WholeCodeSet:
        chooseWholeSlot(grid);
        break;
    case CodeSourceAction::AddToMyDatabase:
        addToMyDatabase(grid);
        break;
    case CodeSourceAction::ImportFile:
        importFile(grid);
        break;
    case CodeSourceAction::ExportFile:
        exportFile(grid);
        break;
    case CodeSourceAction::Upload:
        upload(grid);
        break;
    }
}

void CodeSourceActions::runRowButton(KeyGridWidget* grid, int row, int column) {
    if (column == grid::kLibrary)
        chooseKey(grid, row);
    else if (column == grid::kCopy)
        copyKey(grid, row);
}

bool CodeSourceActions::macroKeyOnSlot0(KeyGridWidget* grid, std::int32_t k) {
    const core::Project& p = context_.project().CurrCodeInfo;
    if (p.HasMacroKeys == 0 || grid->slot() != 0 || static_cast<std::size_t>(k) >= p.Keys.size() ||
        p.Keys[static_cast<std::size_t>(k)].Kind != core::kKeyKindMacro)
        return false;
    MacroStepsDialog dialog(context_.project().CurrCodeInfo, context_.core(), k, window_);
    if (run(dialog)) refresh(grid, false);
    return true;
}

void CodeSourceActions::chooseKey(KeyGridWidget* grid, int row) {
    const std::vector<std::int32_t>& keys = grid->model().rowKeys();
    if (row < 0 || static_cast<std::size_t>(row) >= keys.size()) return;
    const std::int32_t k = keys[static_cast<std::size_t>(row)];
    if (macroKeyOnSlot0(grid, k)) return;
    const std::optional<library::ChooserResult> chosen = showChooser(grid);
    if (!chosen || chosen->keys.empty()) return;
    const std::string shown = label(chosen->brand, chosen->model);
    KeySelectorDialog selector(context_.core(), window_);
    selector.setKeys(chosen->keys, shown);
    if (!run(selector)) return;
    const std::optional<std::int32_t> x = selector.chosenIndex();
    if (!x || static_cast<std::size_t>(*x) >= chosen->keys.size()) return;
    if (!takeChosenKey(context_.project().CurrCodeInfo, grid->slot(), k,
                       chosen->keys[static_cast<std::size_t>(*x)], shown, context_.engine().ProtocolLib))
        return;
    refresh(grid, false);
    grid->setCurrentRow(row);
}

void CodeSourceActions::copyKey(KeyGridWidget* grid, int row) {
    const std::vector<std::int32_t>& keys = grid->model().rowKeys();
    if (row < 0 || static_cast<std::size_t>(row) >= keys.size()) return;
    core::Project& p = context_.project().CurrCodeInfo;
    KeySelectorDialog selector(context_.core(), window_);
    selector.setCopyMode(p);
    if (!run(selector)) return;
    const std::optional<std::int32_t> i = selector.chosenIndex();
    const std::int32_t from = selector.chosenSlot();
    if (!i || !core::IsSlotIndex(from)) return;
    const auto f = static_cast<std::size_t>(from);
    if (!copyKeyFromSlot(p, grid->slot(), keys[static_cast<std::size_t>(row)], from, *i,
                         label(p.Brand[f], p.Model[f])))
        return;
    refresh(grid, false);
    grid->setCurrentRow(row);
}

bool CodeSourceActions::placeLearnKeys(std::int32_t slot, const core::CodeKeys& keys) {
    AssignSourceDialog dialog(context_.core(), window_);
    fillLearnAssignment(context_.project().CurrCodeInfo, slot, keys, context_.keyNames(),
                        context_.engine().ProtocolLib, dialog.model());
    dialog.refresh();
    if (!run(dialog)) return false;
    return storeLearnAssignment(context_.project().CurrCodeInfo, slot, keys, dialog.model(),
                                context_.engine().ProtocolLib);
}

void CodeSourceActions::chooseWholeSlot(KeyGridWidget* grid) {
    const std::optional<library::ChooserResult> chosen = showChooser(grid);
    if (!chosen || grid->model().rowCount() == 0) return;
    core::Project& p = context_.project().CurrCodeInfo;
    const std::int32_t slot = grid->slot();
    if (!core::IsSlotIndex(slot)) return;
    if (p.SlotState[static_cast<std::size_t>(slot)] == kStateEdited && !ask(core::msg::kReplaceEditedPage))
        return;
    const WholeCodeSet code = wholeOf(*chosen);
    if (code.keys.empty()) {
        // A factory model whose code set is not in the code list.
        if (code.factory) say(lang(core::msg::kCodeNumberUnknown), core::msg::kInformationCaption);
        return;
    }
    if (grid->place() == GridPlace::Upper) {
        takeWholeCodeSet(p, slot, code, context_.keyNames(), context_.engine().ProtocolLib);
    } else {
        if (!placeLearnKeys(slot, code.keys)) return;
        setCodeSetHeader(p, slot, code);
    }
    refresh(grid, true);
}

void CodeSourceActions::importFile(KeyGridWidget* grid) {
    core::Project& p = context_.project().CurrCodeInfo;
    const std::int32_t slot = grid->slot();
    if (!core::IsSlotIndex(slot) || p.SlotCount == 0 || grid->model().rowCount() == 0) return;
    if (p.SlotState[static_cast<std::size_t>(slot)] == kStateEdited && !ask(core::msg::kReplaceEditedPage))
        return;
    const QString file = askFileName(false);
    if (file.isEmpty()) return;
    const SlotImport import = importSlotFile(p, slot, file.toStdString(), context_.deviceTextLoader(),
                                             context_.engine().ProtocolLib);
    if (import.result != core::DeviceTextResult::Ok) {
        say(importFailureText(import, lang(core::msg::kTooManyParameters)), core::msg::kInformationCaption);
        return;
    }
    if (!import.pronto) {
        if (grid->place() == GridPlace::Upper)
            placeImportedFile(p, slot, import, context_.keyNames(), context_.engine().ProtocolLib);
        else if (!placeLearnKeys(slot, import.keys))
            return;
    }
    refresh(grid, true);
}

bool CodeSourceActions::slotInfo(std::int32_t slot) {
    core::Project& p = context_.project().CurrCodeInfo;
    const auto s = static_cast<std::size_t>(slot);
    std::string device = p.Device[s], brand = p.Brand[s], model = p.Model[s];
    if (!editSlotInfo(device, brand, model)) return false;
    setSlotInfo(p, slot, device, brand, model);
    return true;
}

CodeSourceActions::SavedSlot CodeSourceActions::savedSlotOf(KeyGridWidget* grid) {
    return SavedSlot{grid->slot(), grid->model().rowCount() > 0, [grid] { return grid->gridToPage(); },
                     [grid] { grid->refreshHeader(); }, false};
}

CodeSourceActions::SavedSlot CodeSourceActions::savedSlotOf(MacroGridWidget* grid) {
    // The macro grid writes each edit into the slot at once and shows no header.
    return SavedSlot{MacroGridModel::kSlot, !grid->model().tabs().empty(), [] { return true; }, [] {}, true};
}

std::int32_t CodeSourceActions::slotToSave(const SavedSlot& saved) {
    const std::int32_t slot = saved.slot;
    if (!core::IsSlotIndex(slot) || !saved.hasRows || !saved.writeBack()) return -1;
    if (core::CountSlotKeys(context_.project().CurrCodeInfo, slot) == 0) {
        say(lang(core::msg::kPageHoldsNoCodes), core::msg::kInformationCaption);
        return -1;
    }
    return slotInfo(slot) ? slot : -1;
}

void CodeSourceActions::exportFile(KeyGridWidget* grid) {
    exportSlot(savedSlotOf(grid));
}

void CodeSourceActions::exportSlot(const SavedSlot& saved) {
    const core::Project& p = context_.project().CurrCodeInfo;
    const std::int32_t slot = slotToSave(saved);
    if (slot < 0) return;
    saved.refreshHeader();
    const QString file = askFileName(true);
    if (file.isEmpty()) return;
    if (!exportSlotFile(p, slot, file.toStdString(), context_.engine().ProtocolLib, saved.macroSteps))
        say("The file could not be written: " + file.toStdString(), core::msg::kInformationCaption);
}

void CodeSourceActions::addToMyDatabase(KeyGridWidget* grid) {
    addSlotToMyDatabase(savedSlotOf(grid));
}

void CodeSourceActions::addSlotToMyDatabase(const SavedSlot& saved) {
    const core::Project& p = context_.project().CurrCodeInfo;
    const std::int32_t slot = slotToSave(saved);
    if (slot < 0) return;
    const core::UserDatabase db = context_.userDatabase();
    const std::int32_t existing = findSlotRecord(p, slot, db);
    if (existing >= 0 && !askQuestion(core::GetLangMessage(context_.core(), core::msg::kReplaceInMyDatabase,
                                                           {p.Model[static_cast<std::size_t>(slot)]}),
                                      lang(core::msg::kInformationCaption)))
        return;
    saved.refreshHeader();
    if (main::addSlotToMyDatabase(p, slot, existing, db) < 0) {
        say("The user database could not be written: " + db.file().string(), core::msg::kInformationCaption);
        return;
    }
    reloadMyDatabase();
    std::string stored = lang(core::msg::kSavedInMyDatabase);
    const std::vector<std::string> raw = rawKeysLeftOut(p, slot);
    if (!raw.empty()) {
        stored += "\n\n" + lang(core::msg::kRawKeysLeftOut);
        for (const std::string& name : raw)
            stored += "\n" + name;
    }
    say(stored, core::msg::kInformationCaption);
}

void CodeSourceActions::reloadMyDatabase() {
    if (chooser_ != nullptr)
        chooser_->reloadMyDatabase();
    else
        core::LoadMyDatabaseIndex(context_.userDatabase(), context_.userDatabaseIndex().MyDbIndex);
}

void CodeSourceActions::upload(KeyGridWidget* grid) {
    uploadSlot(savedSlotOf(grid));
}

void CodeSourceActions::uploadSlot(const SavedSlot& saved) {
    const core::Project& p = context_.project().CurrCodeInfo;
    const std::int32_t slot = saved.slot;
    if (!core::IsSlotIndex(slot) || !saved.hasRows || !saved.writeBack()) return;
    if (core::CountSlotKeys(p, slot) == 0) {
        say(lang(core::msg::kPageHoldsNoCodes), core::msg::kInformationCaption);
        return;
    }
    const auto s = static_cast<std::size_t>(slot);
    if (p.SlotState[s] != kStateEdited) {
        say(lang(core::msg::kOnlyEditedPagesUpload), core::msg::kInformationCaption);
        return;
    }
    startUp();
    web::WebUser& user = context_.web().UserInfo;
    if (!user.Logged && showLogin()) chooser_->updateLoginLabel();
    if (!user.Logged || !slotInfo(slot)) return;
    saved.refreshHeader();
    core::CodeKeys keys;
    if (saved.macroSteps)
        core::ExportSlotKeys40(p, slot, keys);
    else
        core::ExportSlotKeys(p, slot, keys, false);
    std::vector<std::uint8_t> text;
    core::WriteDeviceText(text, keys, p.Device[s], p.Brand[s], p.Model[s], context_.engine().ProtocolLib);
    // Its own runner: the chooser's requests (and its closing) would drop this answer.
    if (uploads_ == nullptr) uploads_ = new library::WebTaskRunner(context_.jobs(), this);
    const web::WebState* web = &context_.web();
    uploads_->run([this, web, text = std::move(text)](const std::stop_token&) -> std::function<void()> {
        std::string reply;
        const bool answered = web::UploadToServer(*web, text, reply);
        // A call that got no answer is said to have failed, never shown as an empty message.
        if (!answered && reply.empty()) reply = "err:unknow err";
        return [this, reply] { say(reply, core::msg::kInformationCaption); };
    });
}

void CodeSourceActions::runMacroAction(MacroGridWidget* grid, CodeSourceAction action) {
    switch (action) {
    case CodeSourceAction::AddToMyDatabase:
        addSlotToMyDatabase(savedSlotOf(grid));
        break;
    case CodeSourceAction::ExportFile:
        exportSlot(savedSlotOf(grid));
        break;
    case CodeSourceAction::Upload:
        uploadSlot(savedSlotOf(grid));
        break;
    case CodeSourceAction::WholeCodeSet:
    case CodeSourceAction::ImportFile:
        // The macro grid chooses and imports through its own hooks.
        break;
    }
}

std::optional<ChosenCode> CodeSourceActions::chooseCodeForMacro(MacroGridWidget* grid) {
    // As a key grid's: learning ends before the chooser opens.
    if (grid != nullptr) grid->endLearning(false);
    const std::optional<library::ChooserResult> chosen = showChooser(nullptr);
    if (!chosen) return std::nullopt;
    return ChosenCode{chosen->keys, label(chosen->brand, chosen->model)};
}

std::optional<MacroSlotCode> CodeSourceActions::chooseWholeForMacro(MacroGridWidget* grid) {
    if (grid != nullptr) grid->endLearning(false);
    const std::optional<library::ChooserResult> chosen = showChooser(nullptr);
    if (!chosen) return std::nullopt;
    return MacroSlotCode{chosen->keys,     chosen->brand,  chosen->model,           chosen->device,
                         chosen->codeName, chosen->codeNo, wholeOf(*chosen).factory};
}

void CodeSourceActions::showTips() {
    emit formOpened(QStringLiteral("frtmwebtips"));
    library::forms::showTipsPage(context_.web(),
                                 chooser_ != nullptr ? static_cast<QWidget*>(chooser_) : window_);
}

void CodeSourceActions::editUpload(qint32 uploadId, const QString& text) {
    emit formOpened(QStringLiteral("frmTxtEditor"));
    library::forms::editUploadedText(context_.web(), uploadId, text, chooser_);
}

void CodeSourceActions::editMyCode(qint32 record) {
    core::UserCodeSets items;
    const core::UserDatabase db = context_.userDatabase();
    if (db.LoadMyDatabase(items) != core::MyDatabaseResult::Ok || record < 0 ||
        static_cast<std::size_t>(record) >= items.size()) {
        // The row outlived its record (the database changed meanwhile): say so rather than nothing.
        say(std::string(library::kRecordGoneText), core::msg::kInformationCaption);
        return;
    }
    const core::UserCodeSet& item = items[static_cast<std::size_t>(record)];
    library::forms::CodeEditorDialog editor(
        context_.core(), context_.engine().ProtocolLib, context_.engine().IRDecoder, context_.reporter(),
        &devices_.bridge(),
        [this](QWidget* parent, std::int32_t current, const engine::Int32List& values) {
            return library::forms::ProtocolSelectorDialog::chooseProtocol(
                parent, context_.engine().ProtocolLib, &context_.core(), current, values);
        },
        chooser_);
    editor.load(item, record);
    run(editor);
    reloadMyDatabase();
    // The user's new records go to the web service in the background; nothing is shown.
    core::UserCodeSets edited;
    if (db.LoadMyDatabase(edited) == core::MyDatabaseResult::Ok)
        web::StartSpiderMy(context_.web(), edited, context_.engine().ProtocolLib);
}

void CodeSourceActions::editKeyNames() {
    const core::Project& p = context_.project().CurrCodeInfo;
    core::ModelRecord record;
    if (!context_.models().FindModelById(record, p.ModelId)) return;
    const std::vector<core::ModelKeyEntry> entries(record.Keys.begin(),
                                                   record.Keys.begin() + record.KeyEntryCount);
    library::forms::KeyCareDialog dialog(
        context_.core(), context_.keyNames(), p.ModelId, entries,
        [this](QWidget*) -> std::optional<std::vector<std::pair<std::int32_t, std::string>>> {
            const std::optional<library::ChooserResult> chosen = showChooser(nullptr);
            if (!chosen) return std::nullopt;
            std::vector<std::pair<std::int32_t, std::string>> keys;
            for (const core::CodeKey& key : chosen->keys)
                keys.emplace_back(key.KeyIndex, key.Name);
            return keys;
        },
        window_);
    run(dialog);
}

} // namespace ir::main::forms
