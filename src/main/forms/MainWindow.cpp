/*
 * Main window that ties the app context's project, the device session and the controllers
 * together. The constructor creates the model switch, transfer chain, project files, read/program,
 * update and batch tool controllers around one UserPrompts, then builds the bars, pages, key grids
 * and code sources, and reads the saved UI settings. loadModel swaps the project's model and
 * rebuilds the slot tabs and picture. selectModel, tabChanged and refreshSlots then point the
 * upper and lower key grids at the chosen slots, and a macro grid takes the lower area when the
 * project has macro keys. Grids write typed codes back into the project before tab switches and
 * printing. shutDown runs once, from closing or from the destructor.
 */
#include "main/forms/MainWindow.h"

#include "app/AppContext.h"
#include "app/FactoryDbReady.h"
#include "core/ConfigFile.h"
#include "core/ConfigureModel.h"
#include "core/FileVersion.h"
#include "core/LanguageTexts.h"
#include "core/ModelStore.h"
#include "core/SlotEditing.h"
#include "core/TextIds.h"
#include "core/forms/FormTranslator.h"
#include "core/forms/MessageBoxes.h"
#include "core/forms/QtText.h"
#include "core/forms/UserPrompts.h"
#include "core/forms/WaitDialog.h"
#include "device/link/DeviceManager.h"
#include "library/forms/CodeChooserDialog.h"
#include "library/forms/KeyIdMapDialog.h"
#include "main/controllers/BatchToolStart.h"
#include "main/controllers/HelpOpening.h"
#include "main/controllers/LearningGuard.h"
#include "main/controllers/ModelSwitch.h"
#include "main/controllers/ProjectFiles.h"
#include "main/controllers/ProjectPrint.h"
#include "main/controllers/ReadProgram.h"
#include "main/controllers/SettingsFlow.h"
#include "main/controllers/TransferChain.h"
#include "main/controllers/UpdateFlow.h"
#include "main/forms/AboutDialog.h"
#include "main/forms/CodeSourceActions.h"
#include "main/forms/KeyGridWidget.h"
#include "main/forms/MacroGridWidget.h"
#include "main/forms/MacroKeysDialog.h"
#include "main/forms/ModelSelectorDialog.h"
#include "main/forms/RemotePictureWidget.h"
#include "main/models/DeviceSession.h"
#include "main/models/ModelLoader.h"
#include "main/models/PictureClick.h"
#include "main/models/SettingsEffects.h"
#include "main/models/UiSettings.h"
#include "main/models/UnsavedProject.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QSplitter>
#include <QTabBar>
#include <QTimer>
#include <filesystem>

namespace ir::main::forms {

using core::forms::toQString;

namespace {

// Lower panel height in pixels when the settings hold none; it is raised to at least
// kGridToolbarHeight when read.
constexpr int kDefaultLowerHeight = 255;

// A 16 px transparent icon with a 12 px dot, green when a device is connected and grey when not.
QPixmap linkIcon(bool connected) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(connected ? QColor(0, 170, 0) : QColor(150, 150, 150));
    p.setPen(Qt::NoPen);
    p.drawEllipse(2, 2, 12, 12);
    return pixmap;
}

} // namespace

// When no prompts are passed in, the window makes box prompts of its own; every controller and
// grid gets whichever prompts_ points at.
MainWindow::MainWindow(app::AppContext& context, DeviceSession& devices, core::forms::UserPrompts* prompts,
                       QWidget* parent)
    : QMainWindow(parent), context_(context), devices_(devices),
      ownPrompts_(prompts == nullptr ? std::make_unique<core::forms::BoxPrompts>(context.core(), this)
                                     : nullptr),
      prompts_(prompts != nullptr ? prompts : ownPrompts_.get()),
      learning_(std::make_unique<controllers::LearningGuard>(devices)) {
    // The controllers see the window only through the MainWindowView interface.
    controllers::MainWindowView& view = *this;
    models_ = std::make_unique<controllers::ModelSwitch>(context_, *prompts_, view);
    controllers::TransferChain::Hooks transferHooks;
    // Before a read, the transfer chain loads a model through the model switch, so models_ must
    // exist before any transfer runs.
    transferHooks.loadModel = [this](std::int32_t modelId) { return models_->loadModelForRead(modelId); };
    transfers_ =
        std::make_unique<controllers::TransferChain>(context_, devices_, this, std::move(transferHooks));
    files_ = std::make_unique<controllers::ProjectFiles>(context_, *prompts_, view, *models_);
    // Made after transfers_, models_ and files_, because it takes all three.
    readProgram_ =
        std::make_unique<controllers::ReadProgram>(context_, *prompts_, view, *transfers_, *models_, *files_);
    updates_ = std::make_unique<controllers::UpdateFlow>(context_, *prompts_, view, this);
    batchTool_ = std::make_unique<controllers::BatchToolStart>(context_, devices_, *prompts_);
    setObjectName(QStringLiteral("frmCat"));
    setWindowTitle(QStringLiteral("IR Remote Programmer"));
    bars_ = buildMainWindowBars(*this);
    pages_ = buildMainWindowPages(*this);
    buildStatusPanels(*this, bars_);
    // The grids come before wireCodeSources, which hands both of them to CodeSourceActions;
    // connectActions comes last because it uses the bars and pages.
    buildGrids();
    wireCodeSources();
    connectActions();

    const UiSettings ui = readUiSettings(core::LoadConfigIni(context_.core()));
    // A saved height below the toolbar's is raised to the toolbar height; with none saved, 255 is
    // used (or the toolbar height if that is larger).
    lowerHeight_ = std::max(ui.lowerPanelHeight.value_or(kDefaultLowerHeight), kGridToolbarHeight);
    pages_.lowerPanel->resize(pages_.lowerPanel->width(), lowerHeight_);
    context_.project().CurrCodeInfo.ModelType = 3;
    // Until a model loads the project has no slots, so selectModel shows an empty slot name.
    context_.project().CurrCodeInfo.SlotCount = 0;
    // The hook is set first and the current state read after, so the link icon matches the device
    // as it is now.
    devices_.hookConnectionChange([this](bool connected) { onDeviceStatus(connected); });
    connected_ = devices_.manager().Connected();
    onDeviceStatus(connected_);
    // The batch program action shows only when its program file is present.
    bars_.batchProgram->setVisible(std::filesystem::exists(context_.core().appFile("batchProgram")));
    // No model is loaded yet, so the model-dependent actions start disabled.
    updateActions();
    upperGrid_->setAdminMode(ui.upperGridAdmin);
    lowerGrid_->setAdminMode(ui.lowerGridAdmin);
    translateUi();
    resize(980, 720);
}

MainWindow::~MainWindow() {
    shutDown();
}

void MainWindow::connectActions() {
    using device::TransferOperation;
    const auto on = [this](QAction* action, auto run) { connect(action, &QAction::triggered, this, run); };
    on(bars_.actSaveproject, [this] { files_->saveProject(); });
    on(bars_.actOpenproject, [this] { files_->openProject(); });
    on(bars_.exit, [this] { close(); });
    on(bars_.chooseModel, [this] { models_->chooseModel(); });
    on(bars_.settings, [this] { controllers::openSettings(context_, *prompts_, *this, this); });
    on(bars_.keyNames, [this] { manageKeyNames(); });
    on(bars_.keyIds, [this] { manageKeyIds(); });
    on(bars_.macroButtons, [this] { editMacroButtons(); });
    on(bars_.readNvsInfo, [this] { readProgram_->readDeviceInfo(); });
    on(bars_.batchProgram, [this] { startBatchTool(); });
    on(bars_.printEditor, [this] { controllers::openPrintEditor(context_, *prompts_, this); });
    on(bars_.update, [this] { updates_->checkNow(); });
    on(bars_.help, [this] { controllers::openHelp(context_.core(), *prompts_); });
    on(bars_.about, [this] { showAbout(); });
    on(bars_.actRead, [this] { readProgram_->readOrProgram(TransferOperation::ReadBack); });
    on(bars_.actWrite, [this] { readProgram_->readOrProgram(TransferOperation::Program); });
    on(bars_.actPrint, [this] { printProject(); });
    connect(pages_.picture, &RemotePictureWidget::clicked, this, &MainWindow::pictureClicked);
    connect(pages_.picture, &RemotePictureWidget::doubleClicked, this, [this] { models_->chooseModel(); });
    connect(pages_.slotTabs, &QTabBar::currentChanged, this, &MainWindow::tabChanged);
    // A drag records the lower height only when both panels are shown; otherwise the splitter does
    // not reflect a height the user chose.
    connect(pages_.splitter, &QSplitter::splitterMoved, this, [this] {
        if (panels_.upperVisible && panels_.lowerVisible) lowerHeight_ = pages_.lowerPanel->height();
    });
}

void MainWindow::buildGrids() {
    // The filter reads the current project on each call, so it follows model loads and shift layer
    // changes.
    pages_.picture->model().setKeyFilter(
        [this](std::int32_t keyIdx) { return shiftLayerAllowsKey(context_.project().CurrCodeInfo, keyIdx); });
    upperGrid_ = new KeyGridWidget(context_, devices_, GridPlace::Upper, pages_.upperPanel);
    lowerGrid_ = new KeyGridWidget(context_, devices_, GridPlace::Lower, pages_.lowerPanel);
    upperGrid_->setObjectName(QStringLiteral("frmKeygrid"));
    lowerGrid_->setObjectName(QStringLiteral("frmKeygrid"));
    // Both grids get the same picture, prompts, learning guard and transfer runner. A learn state
    // change or refresh request from one grid is passed on to the other.
    for (KeyGridWidget* grid : {upperGrid_, lowerGrid_}) {
        grid->parentWidget()->layout()->addWidget(grid);
        grid->setPicture(pages_.picture);
        grid->setPrompts(*prompts_);
        learning_->add(*grid);
        grid->setTransferRunner(
            [this](device::TransferRequest request) { return runTransfer(std::move(request)); });
        KeyGridWidget* other = grid == upperGrid_ ? lowerGrid_ : upperGrid_;
        connect(grid, &KeyGridWidget::learnStateChanged, other,
                [other](int, bool nearOn, bool farOn) { other->setLearnFlags(nearOn, farOn); });
        connect(grid, &KeyGridWidget::refreshPeer, other, [other](std::int32_t) { other->reloadPage(); });
    }
    // Rows are kept 1-based in selection_: Qt row 0 is stored as 1.
    connect(upperGrid_, &KeyGridWidget::currentRowChanged, this,
            [this](int row) { selection_.upperRow = row + 1; });
    connect(lowerGrid_, &KeyGridWidget::currentRowChanged, this,
            [this](int row) { selection_.lowerRow = row + 1; });
}

void MainWindow::startUp(std::int64_t configModelId, bool startUpdateCheck) {
    applyStartupConfig(core::LoadConfigIni(context_.core()), context_.core(), context_.transfer());
    if (startUpdateCheck) updates_->startCheck();
    // A nonzero UsbMode allows serial links.
    if (devices_.hasManager()) devices_.manager().SetAllowSerial(context_.core().UsbMode != 0);
    codeSources_->startUp();
    // The configured model is loaded with fallback; a warning appears only when loading failed and
    // left a message.
    if (!selectModel(configModelId, true, true) && !lastLoadError_.empty())
        prompts_->tell(lastLoadError_, "File Error", core::forms::MessageKind::Warning);
    fillHistoryMenu();
    // A Read decodes against the factory database: it starts once that is in, never with a broken one.
    if (autoRead_ && modelLoaded_ && (context_.project().CurrCodeInfo.DeviceType == 0 || connected_))
        app::whenFactoryDbLoaded(context_, *this, [this] { readProgram_->autoReadAtStart(); });
}

// On failure, the error is kept in lastLoadError_ and the current model and tabs stay as they
// were.
bool MainWindow::loadModel(std::int64_t modelId, bool fallback) {
    // With no model to fall back on, a damaged map costs only the picture's clickable keys.
    ModelLoadResult result =
        prepareModelLoad(context_, modelId, fallback, context_.core().UsbMode, !modelLoaded_);
    if (!result.model) {
        lastLoadError_ = result.message;
        return false;
    }
    lastLoadError_.clear();
    const PreparedModel& model = *result.model;
    // The project is marked saved right after commit, so the first change afterwards is the first
    // unsaved one.
    commitModelLoad(context_, model);
    // A fresh model is nothing to save yet.
    markProjectSaved(context_.project(), context_.engine().ProtocolLib, {});
    library::forms::loadKeyIdMaps(context_.core(), context_.project().CurrCodeInfo, context_.reporter());
    const core::Project& project = context_.project().CurrCodeInfo;

    // switchingTabs_ keeps tabChanged out while tabs are removed and added. Each tab stands for a
    // pair of slots and takes the even slot's name: tab 2 is named from SlotName[4].
    switchingTabs_ = true;
    while (pages_.slotTabs->count() > 0)
        pages_.slotTabs->removeTab(0);
    for (std::int32_t t = 0; t < project.TabCount; ++t)
        pages_.slotTabs->addTab(toQString(project.SlotName[2 * static_cast<std::size_t>(t)]));
    pages_.slotTabs->setCurrentIndex(0);
    switchingTabs_ = false;
    // Tab 0 pairs slot 0 above with slot 1 below.
    selection_.upperSlot = 0;
    selection_.lowerSlot = 1;
    applyPanels(model.panels);

    pages_.picture->setToolTip(core::forms::plainToolTip(toQString(project.PrintName)));
    bars_.statusModel->setText(toQString(project.PrintName));
    const auto picture = core::ModelPicture(model.record);
    // A model without a picture hides the picture panel.
    pages_.picturePanel->setVisible(!picture.empty());
    pages_.picture->loadPicture(picture, model.regions);
    pages_.picture->resize(pages_.picture->sizeHint());
    if (devices_.hasManager()) devices_.manager().SetWorkModeDevices(model.workModeDevices);
    modelLoaded_ = true;
    updateActions();
    // A damaged map still loads; the warning comes only after the window shows the new model.
    if (result.error == ModelLoadError::DamagedMap)
        prompts_->tell(result.message, "File Error", core::forms::MessageKind::Warning);
    return true;
}

void MainWindow::applyPanels(const PanelLayout& layout) {
    QSplitter* splitter = pages_.splitter;
    // The height a person left the lower area at; a hidden or page-filling area's own height is not it.
    if (panels_.upperVisible && panels_.lowerVisible && splitter->isVisible())
        lowerHeight_ = pages_.lowerPanel->height();
    panels_ = layout;
    pages_.upperPanel->setVisible(layout.upperVisible);
    pages_.lowerPanel->setVisible(layout.lowerVisible);
    // Handle 1 is the one between the two panels; it exists only once the splitter holds two
    // widgets.
    if (splitter->count() > 1) splitter->handle(1)->setVisible(layout.splitterVisible);
    if (layout.upperVisible && layout.lowerVisible) {
        // The page's real height: the window's layout is brought up to date before it is measured.
        splitter->refresh();
        if (isVisible() && this->layout() != nullptr) this->layout()->activate();
        // The page is at least two toolbars plus 8 px, so each panel keeps room for its toolbar
        // before lowerPanelHeight splits it.
        const int page = std::max(splitter->height(), 2 * kGridToolbarHeight + 8);
        const int lower = lowerPanelHeight(layout, lowerHeight_, page, kGridToolbarHeight);
        // The upper panel takes what the lower one leaves of the page.
        splitter->setSizes({page - lower, lower});
    }
}

bool MainWindow::selectModel(std::int64_t modelId, bool load, bool fallback) {
    // The last Read's or Program's line spoke of the slots this replaces.
    bars_.statusHint->clear();
    bool result = true;
    // With load false, only the grids and status are refreshed. The grids are refreshed even after
    // a failed load, and the result is returned at the end.
    if (load) result = loadModel(modelId, fallback);
    refreshGrids();
    refreshMacroGrid();
    const core::Project& project = context_.project().CurrCodeInfo;
    // The status shows the first slot's name, or nothing when the project has no slots.
    showSlotStatus(project.SlotCount > 0 ? project.SlotName[0] : std::string());
    return result;
}

std::optional<std::int64_t> MainWindow::pickModelId() {
    // Kept once made: building it again costs more than filling it.
    if (modelSelector_ == nullptr)
        modelSelector_ = new ModelSelectorDialog(context_.core(), context_.models(), this);
    else
        modelSelector_->refill();
    // The current model id is narrowed to 16 bits for the selector.
    modelSelector_->selectModelById(static_cast<std::uint16_t>(context_.project().CurrCodeInfo.ModelId));
    // Cancelling the selector gives no id.
    if (!prompts_->runDialog(*modelSelector_)) return std::nullopt;
    return modelSelector_->chosenModelId();
}

bool MainWindow::hasMacroGrid() const {
    return context_.project().CurrCodeInfo.HasMacroKeys != 0;
}

void MainWindow::refreshSlots() {
    bars_.statusHint->clear();
    refreshGrids();
    // The macro steps live in a slot as well; rows left from before would be taken as empty.
    if (macroGrid_ != nullptr) macroGrid_->pageToGrid();
}

void MainWindow::showWorkMode() {
    lowerGrid_->showWorkModeLabel();
}

void MainWindow::refreshGrids() {
    upperGrid_->setSlot(selection_.upperSlot);
    lowerGrid_->setSlot(selection_.lowerSlot);
    for (KeyGridWidget* grid : {upperGrid_, lowerGrid_}) {
        // Setting the grid's own admin mode again applies it to the page it now shows.
        grid->setAdminMode(grid->adminMode());
        grid->reloadPage();
        if (grid->model().rowCount() > 0) grid->setCurrentRow(0);
    }
    // The row keys of each grid are captured for picture clicks; the remembered row is 1 when the
    // grid has rows and 0 when it is empty.
    selection_.upperRowKeys = upperGrid_->model().rowKeys();
    selection_.lowerRowKeys = lowerGrid_->model().rowKeys();
    selection_.upperRow = selection_.upperRowKeys.empty() ? 0 : 1;
    selection_.lowerRow = selection_.lowerRowKeys.empty() ? 0 : 1;
}

// The tab index changes under switchingTabs_, so the grids are neither written back nor reloaded
// here.
void MainWindow::showFirstTab() {
    selection_.upperSlot = 0;
    selection_.lowerSlot = 1;
    switchingTabs_ = true;
    pages_.slotTabs->setCurrentIndex(0);
    switchingTabs_ = false;
}

void MainWindow::showStatus(const std::string& text) {
    bars_.statusHint->setText(toQString(text));
}

void MainWindow::showSlotStatus(const std::string& text) {
    bars_.statusSlot->setText(toQString(text));
}

bool MainWindow::gridsToPage() {
    // The lower grid is not written when the upper one fails, and the result is false.
    return upperGrid_->gridToPage() && lowerGrid_->gridToPage();
}

bool MainWindow::runTransfer(device::TransferRequest request) {
    // A transfer is refused while either key grid is sending a test.
    if (testSendRunning()) return false;
    return transfers_->runOnce(std::move(request)).done;
}

void MainWindow::setCurrentTab(std::int32_t tab) {
    pages_.slotTabs->setCurrentIndex(tab);
}

void MainWindow::tabChanged(int tab) {
    // Removing every tab reports index -1, which is ignored along with changes made under
    // switchingTabs_.
    if (switchingTabs_ || tab < 0) return;
    // Typed codes reach the slots before the grids show the next tab.
    upperGrid_->gridToPage();
    lowerGrid_->gridToPage();
    // Tab t shows slots 2t and 2t+1; tab 3 shows slots 6 and 7.
    selection_.upperSlot = 2 * tab;
    selection_.lowerSlot = 2 * tab + 1;
    refreshGrids();
    if (macroGrid_ != nullptr) macroGrid_->pageToGrid();
    const core::Project& project = context_.project().CurrCodeInfo;
    // The slot name is shown only when the upper slot index names a real slot.
    if (core::IsSlotIndex(selection_.upperSlot))
        showSlotStatus(project.SlotName[static_cast<std::size_t>(selection_.upperSlot)]);
}

void MainWindow::pictureClicked() {
    if (!modelLoaded_) return;
    const core::HotSpotRegion* spot = pages_.picture->model().selectedSpot();
    if (spot == nullptr) return;
    // targetOfClick picks the grid and 1-based row from the clicked key, the shift layer and the
    // row counts; setCurrentRow takes the row minus one.
    const ClickTarget target = targetOfClick(
        context_.project().CurrCodeInfo, spot->keyIdx, spot->kind, pages_.picture->model().shiftLayer(),
        gridRowCount(selection_.upperRowKeys), gridRowCount(selection_.lowerRowKeys), hasMacroGrid());
    switch (target.grid) {
    case ClickTarget::Grid::Upper:
        selection_.upperRow = target.row;
        upperGrid_->setCurrentRow(target.row - 1);
        break;
    case ClickTarget::Grid::Lower:
        selection_.lowerRow = target.row;
        lowerGrid_->setCurrentRow(target.row - 1);
        break;
    case ClickTarget::Grid::MacroTab:
        selection_.macroTab = target.macroTab;
        // The macro grid stands in the lower area, so its row is kept as the lower row.
        selection_.lowerRow = target.row;
        if (macroGrid_ != nullptr) macroGrid_->selectTab(target.macroTab, target.row);
        break;
    case ClickTarget::Grid::None:
        break;
    }
}

void MainWindow::updateActions() {
    // These actions need a loaded model; the other actions stay available without one.
    for (QAction* a : {bars_.actRead, bars_.actWrite, bars_.actSaveproject, bars_.actOpenproject,
                       bars_.actPrint, bars_.keyNames, bars_.keyIds})
        a->setEnabled(modelLoaded_);
}

void MainWindow::printProject() {
    // Printing goes ahead only after both grids have written their codes into the project.
    if (!modelLoaded_ || !gridsToPage()) return;
    controllers::printProject(context_, *prompts_, this, bars_.statusModel->text().toStdString(), printPdf_);
}

void MainWindow::startBatchTool() {
    if (batchTool_->refusedWhileLearning()) return;
    // When the program image cannot be built, the batch tool does not start.
    const std::optional<engine::ByteArray> image = readProgram_->buildProgramImage();
    if (!image) return;
    showSlotStatus(core::GetLangMessage(context_.core(), core::msg::kStatusProgramming));
    batchTool_->start(*image);
}

void MainWindow::onDeviceStatus(bool connected) {
    connected_ = connected;
    bars_.statusLink->setPixmap(linkIcon(connected));
    // The learning guard is told as well, so learning can follow the link going up or down.
    learning_->connectionChanged(connected);
}

void MainWindow::bringToFront() {
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // When the project files controller declines to close, the event is ignored and the window
    // stays open.
    if (!files_->confirmClose()) {
        event->ignore();
        return;
    }
    shutDown();
    event->accept();
}

void MainWindow::shutDown(bool saveLayout) {
    // Guarded so that closeEvent followed by the destructor shuts down only once.
    if (shutDown_) return;
    shutDown_ = true;
    // A transfer still running is stopped before anything it uses goes away.
    transfers_->stop();
    // The settings file is read fresh, so keys this window does not own are written back
    // unchanged.
    base::IniFile config = core::LoadConfigIni(context_.core());
    UiSettings ui = readUiSettings(config);
    ui.lowerPanelHeight =
        panels_.upperVisible && panels_.lowerVisible ? pages_.lowerPanel->height() : lowerHeight_;
    ui.upperGridAdmin = upperGrid_->adminMode();
    ui.lowerGridAdmin = lowerGrid_->adminMode();
    // Learning is ended on every grid before the settings are written.
    learning_->endAll(false);
    if (saveLayout) {
        writeUiSettings(config, ui);
        config.save();
    }
    // The update check's thread is stopped and joined by its owner.
    updates_->stop();
    files_->finishHistorySave();
    // The hook is removed so the device session stops calling into this window.
    devices_.hookConnectionChange(nullptr);
}

void MainWindow::refreshMacroGrid() {
    // With no model or no macro keys, the macro grid is taken out of the learning guard and
    // deleted, and the lower learning grid comes back.
    if (!modelLoaded_ || !hasMacroGrid()) {
        if (macroGrid_ != nullptr) learning_->drop(*macroGrid_, !shutDown_);
        delete macroGrid_;
        macroGrid_ = nullptr;
        lowerGrid_->show();
        bars_.macroButtons->setEnabled(false);
        return;
    }
    if (macroGrid_ == nullptr) {
        // Made once and kept while later models still have macro keys.
        macroGrid_ = new MacroGridWidget(context_, devices_, pages_.lowerPanel);
        wireMacroGrid();
        pages_.lowerPanel->layout()->addWidget(macroGrid_);
    }
    // The macro grid takes the lower area in place of the learning grid, in its editing mode.
    lowerGrid_->hide();
    // The macro grid takes the lower grid's admin mode.
    macroGrid_->setAdminMode(lowerGrid_->adminMode());
    macroGrid_->buildMacroTabs();
    macroGrid_->pageToGrid();
    bars_.macroButtons->setEnabled(true);
}

void MainWindow::editMacroButtons() {
    if (!modelLoaded_) return;
    // The dialog works on a copy of the project's macro slot; the macro grid reloads only when the
    // dialog is accepted.
    MacroKeysDialog dialog(context_.project().CurrCodeInfo, context_.engine().ProtocolLib, context_.core(),
                           this);
    dialog.setPrompts(*prompts_);
    dialog.setSources(this);
    if (prompts_->runDialog(dialog) && macroGrid_ != nullptr) macroGrid_->pageToGrid();
}

bool MainWindow::learningNow() const {
    return learning_->learningNow();
}

void MainWindow::sendTest(std::int32_t slot, std::int32_t key) {
    lowerGrid_->testSendKey(slot, key);
}

std::optional<ChosenCode> MainWindow::chooseCode() {
    // macroGrid_ is passed as it is; it is null when the project has no macro keys.
    return codeSources_->chooseCodeForMacro(macroGrid_);
}

std::optional<MacroSlotCode> MainWindow::chooseWholeCode() {
    return codeSources_->chooseWholeForMacro(macroGrid_);
}

bool MainWindow::testSendRunning() const {
    return upperGrid_->testSending() || lowerGrid_->testSending();
}

void MainWindow::fillHistoryMenu() {
    bars_.history->clear();
    for (const core::HistoryMenuItem& item : files_->historyMenu()) {
        // Each history entry becomes one menu item, enabled as the entry says. Only entries with a
        // number of zero or more open something, and the number is captured by value.
        QAction* entry = bars_.history->addAction(toQString(item.Caption));
        entry->setEnabled(item.Enabled);
        if (item.Number >= 0) {
            const std::int32_t number = item.Number;
            connect(entry, &QAction::triggered, this, [this, number] { files_->openHistoryEntry(number); });
        }
    }
    // The history menu is shown once filled, even when it has no entries.
    bars_.history->menuAction()->setVisible(true);
}

void MainWindow::historyChanged() {
    fillHistoryMenu();
}

void MainWindow::settingsApplied(const core::ConfigureSettings& settings) {
    // An open code chooser follows at once, not from the next start.
    if (library::forms::CodeChooserDialog* chooser = codeSources_->builtChooser())
        chooser->applySettings(library::ChooserOptions{.brandLeft = settings.BrandLeft,
                                                       .typeByPage = settings.TypeByPage,
                                                       .autoSearch = settings.AutoSearch});
    translateUi();
}

void MainWindow::translateUi() {
    const core::CoreState& core = context_.core();
    // The wait window caption is updated too, before the forms are translated.
    core::forms::setWaitWindowCaption(core::forms::boxCaption(core, "Infomation"));
    // A result line of the language before is not left standing.
    bars_.statusHint->clear();
    // Every open form, this window included.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(widget) != nullptr || qobject_cast<QDialog*>(widget) != nullptr)
            core::forms::translateForm(widget, core);
    }
    // The caption carries the program's version; a language without a caption keeps the old one.
    const QString version = QStringLiteral(" [%1]").arg(toQString(core::ProgramVersionStr()));
    // The version is appended only when the title does not already end with it, so translating
    // again never adds it twice.
    if (!windowTitle().endsWith(version)) setWindowTitle(windowTitle() + version);
    for (KeyGridWidget* grid : {upperGrid_, lowerGrid_})
        grid->translateGrid();
    if (macroGrid_ != nullptr) macroGrid_->translateGrid();
    // The grid titles are set after translateGrid.
    upperGrid_->setGridTitle(QStringLiteral("BOX"));
    lowerGrid_->setGridTitle(QStringLiteral("LEARN"));
    // The language menu is rebuilt on each call, which drops the old items and their connections.
    bars_.language->clear();
    const std::vector<std::string> languages = core::FillLanguageList(core);
    for (std::size_t i = 0; i < languages.size(); ++i) {
        QAction* item = bars_.language->addAction(toQString(languages[i]));
        item->setObjectName(QStringLiteral("mnuLanguage%1").arg(i));
        item->setCheckable(true);
        // LangIndex counts from 1 while i counts from 0: with LangIndex 1, the first language is
        // checked. The tag passed on is i itself.
        item->setChecked(core.LangIndex == i + 1);
        const auto tag = static_cast<std::int32_t>(i);
        connect(item, &QAction::triggered, this, [this, tag] { switchLanguage(tag); });
    }
}

void MainWindow::switchLanguage(std::int32_t tag) {
    // The menu is rebuilt once the click that came from it has been handled.
    if (controllers::switchLanguage(context_.core(), tag))
        QTimer::singleShot(0, this, &MainWindow::translateUi);
}

void MainWindow::showAbout() {
    // Runs through the prompts and ends when the about dialog closes.
    AboutDialog about(context_.core(), context_.factoryDb());
    about.setPrompts(*prompts_);
    prompts_->runDialog(about);
}

// ---- code sources

void MainWindow::wireCodeSources() {
    // Parented to the window and given both key grids, so code sources can fill either of them.
    codeSources_ = new CodeSourceActions(context_, devices_, *prompts_, this, upperGrid_, lowerGrid_);
    // Whatever a code source changed is a change of the project (closing asks, Program keeps it).
    connect(codeSources_, &CodeSourceActions::projectChanged, this,
            [this] { context_.project().CurrCodeInfo.HistoryMark = -1; });
    for (KeyGridWidget* grid : {upperGrid_, lowerGrid_})
        connect(grid, &KeyGridWidget::projectChanged, this,
                [this] { context_.project().CurrCodeInfo.HistoryMark = -1; });
}

void MainWindow::wireMacroGrid() {
    // The macro grid is wired like a key grid, and its code source requests are also routed to
    // codeSources_ with the grid passed along.
    macroGrid_->setPicture(pages_.picture);
    macroGrid_->setPrompts(*prompts_);
    macroGrid_->setSources(this);
    learning_->add(*macroGrid_);
    macroGrid_->setTransferRunner(
        [this](device::TransferRequest request) { return runTransfer(std::move(request)); });
    connect(macroGrid_, &MacroGridWidget::codeSourceAction, this,
            [this](CodeSourceAction action) { codeSources_->runMacroAction(macroGrid_, action); });
}

void MainWindow::manageKeyIds() {
    if (!modelLoaded_) return;
    // formOpened is sent with the editor's form name before the editor opens.
    emit codeSources_->formOpened(QStringLiteral("frmModelEditor"));
    // The edited maps are kept in keyIdMaps_ between calls.
    library::forms::editKeyIdMaps(context_.core(), context_.project().CurrCodeInfo,
                                  context_.keyNames().KeyNameGroups, *prompts_, this, keyIdMaps_);
}

void MainWindow::manageKeyNames() {
    // Only with a model loaded; the editing itself belongs to the code sources.
    if (modelLoaded_) codeSources_->editKeyNames();
}

} // namespace ir::main::forms
