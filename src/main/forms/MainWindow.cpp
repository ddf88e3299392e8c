#include "main/forms/MainWindow.h"

#include "app/AppContext.h"
#include "core/ConfigFile.h"
#include "core/ConfigureModel.h"
#include "core/FileVersion.h"
#include "core/HistorySaveThread.h"
#include "core/LanguageTexts.h"
#include "core/ModelStore.h"
#include "core/ProjectModelLine.h"
#include "core/SlotEditing.h"
#include "core/SlotQueries.h"
#include "core/SystemTexts.h"
#include "core/TextIds.h"
#include "core/forms/FormTranslator.h"
#include "core/forms/MessageBoxes.h"
#include "core/forms/QtText.h"
#include "core/forms/SettingsDialog.h"
#include "core/forms/UserPrompts.h"
#include "core/forms/WaitDialog.h"
#include "device/bridge/DeviceLinkBridge.h"
#include "device/forms/TransferDialog.h"
#include "device/image/RemoteImageBuilder.h"
#include "device/link/DeviceManager.h"
#include "device/link/LearnedUploads.h"
#include "device/transfer/TransferJob.h"
#include "device/transfer/TransferState.h"
#include "engine/EngineState.h"
#include "library/forms/CodeChooserDialog.h"
#include "library/forms/KeyIdMapDialog.h"
#include "main/controllers/LearningGuard.h"
#include "main/controllers/ProgramImageBuild.h"
#include "main/controllers/TransferChain.h"
#include "main/forms/AboutDialog.h"
#include "main/forms/CodeSourceActions.h"
#include "main/forms/KeyGridWidget.h"
#include "main/forms/MacroGridWidget.h"
#include "main/forms/MacroKeysDialog.h"
#include "main/forms/ModelSelectorDialog.h"
#include "main/forms/RemotePictureWidget.h"
#include "main/models/AboutText.h"
#include "main/models/DeviceSession.h"
#include "main/models/FixedCodeSets.h"
#include "main/models/HelpPage.h"
#include "main/models/ImageHandOver.h"
#include "main/models/ModelLoader.h"
#include "main/models/PrintActions.h"
#include "main/models/ProgramPreparation.h"
#include "main/models/ProjectFile.h"
#include "main/models/ReadImageDecoder.h"
#include "main/models/RemoteModelText.h"
#include "main/models/SettingsEffects.h"
#include "main/models/UiSettings.h"
#include "main/models/UnsavedProject.h"
#include "web/AutoUpdater.h"
#include "web/SignedProgramStarter.h"
#include "web/UpdateCheck.h"
#include "web/UpdatePaths.h"
#include "web/forms/UpdateDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMetaObject>
#include <QPainter>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>

namespace ir::main::forms {

using core::forms::toQString;

namespace {

// Height of a key grid's toolbar: neither grid panel is made smaller than that.
constexpr int kGridToolbarHeight = 60;
constexpr int kDefaultLowerHeight = 255;
constexpr int kPicturePanelWidth = 185;

template <typename W, typename... Args> W* make(QWidget* parent, const char* name, Args&&... args) {
    auto* w = new W(std::forward<Args>(args)..., parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

QAction* action(QObject* owner, const char* name, const char* caption, bool enabled = false) {
    auto* a = new QAction(QLatin1String(caption), owner);
    a->setObjectName(QLatin1String(name));
    a->setEnabled(enabled);
    return a;
}

DiscardAnswer discardAnswerOf(core::forms::PromptAnswer answer) {
    return answer == core::forms::PromptAnswer::Yes  ? DiscardAnswer::Yes
           : answer == core::forms::PromptAnswer::No ? DiscardAnswer::No
                                                     : DiscardAnswer::Cancel;
}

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

MainWindow::MainWindow(app::AppContext& context, DeviceSession& devices, core::forms::UserPrompts* prompts,
                       QWidget* parent)
    : QMainWindow(parent), context_(context), devices_(devices),
      ownPrompts_(prompts == nullptr ? std::make_unique<core::forms::BoxPrompts>(context.core(), this)
                                     : nullptr),
      prompts_(prompts != nullptr ? prompts : ownPrompts_.get()),
      learning_(std::make_unique<controllers::LearningGuard>(devices)) {
    controllers::TransferChain::Hooks transferHooks;
    transferHooks.loadModel = [this](std::int32_t modelId) { return loadModelForRead(modelId); };
    transfers_ =
        std::make_unique<controllers::TransferChain>(context_, devices_, this, std::move(transferHooks));
    setObjectName(QStringLiteral("frmCat"));
    setWindowTitle(QStringLiteral("IR Remote Programmer"));
    buildMenus();
    buildToolbar();
    buildPages();
    buildStatusBar();
    wireCodeSources();

    const UiSettings ui = readUiSettings(core::LoadConfigIni(context_.core()));
    lowerHeight_ = std::max(ui.lowerPanelHeight.value_or(kDefaultLowerHeight), kGridToolbarHeight);
    lowerGridPanel_->resize(lowerGridPanel_->width(), lowerHeight_);
    context_.project().CurrCodeInfo.ModelType = 3;
    context_.project().CurrCodeInfo.SlotCount = 0;
    devices_.hookConnectionChange([this](bool connected) { onDeviceStatus(connected); });
    connected_ = devices_.manager().Connected();
    onDeviceStatus(connected_);
    batchProgramAction_->setVisible(std::filesystem::exists(context_.core().appFile("batchProgram")));
    updateActions();
    historySaver_ = std::make_unique<core::HistorySaveThread>([this](core::HistorySaveResult result) {
        QMetaObject::invokeMethod(
            this, [this, result] { onHistorySaved(result); }, Qt::QueuedConnection);
    });
    frmKeygridCode->setAdminMode(ui.upperGridAdmin);
    frmKeygridLearn->setAdminMode(ui.lowerGridAdmin);
    translateUi();
    resize(980, 720);
}

MainWindow::~MainWindow() {
    shutDown();
}

void MainWindow::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* file = bar->addMenu(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    historyMenu_ = file->addMenu(QStringLiteral("History"));
    historyMenu_->setObjectName(QStringLiteral("mnuHistory"));
    historyMenu_->menuAction()->setVisible(false); // until the history fills it
    actSaveproject = action(this, "actSaveproject", "Save project file...");
    actSaveproject->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    actOpenproject = action(this, "actOpenproject", "Open project file...");
    actOpenproject->setShortcut(QKeySequence(QStringLiteral("Ctrl+J")));
    connect(actSaveproject, &QAction::triggered, this, &MainWindow::saveProject);
    connect(actOpenproject, &QAction::triggered, this, &MainWindow::openProject);
    file->addAction(actSaveproject);
    file->addAction(actOpenproject);
    file->addSeparator();
    QAction* exit = action(this, "mnuExit", "Exit", true);
    connect(exit, &QAction::triggered, this, &QWidget::close);
    file->addAction(exit);

    QMenu* config = bar->addMenu(QStringLiteral("Configuration"));
    config->setObjectName(QStringLiteral("mnuConfig"));
    chooseModelAction_ = action(this, "menuSetDesModel", "Remote Control Model Set", true);
    connect(chooseModelAction_, &QAction::triggered, this, &MainWindow::chooseModel);
    config->addAction(chooseModelAction_);
    settingsAction_ = action(this, "mnuConfiguration", "Configuration", true);
    connect(settingsAction_, &QAction::triggered, this, &MainWindow::openSettings);
    config->addAction(settingsAction_);
    languageMenu_ = config->addMenu(QStringLiteral("Language"));
    languageMenu_->setObjectName(QStringLiteral("mnuLanguage"));
    config->addAction(action(this, "mnuKeyNames", "Similar key names management"));
    config->addAction(action(this, "mnuKeyIdManage", "KeyID management"));
    macroButtonsAction_ = action(this, "mnuMacButtons", "Mac. Buttons Setting");
    connect(macroButtonsAction_, &QAction::triggered, this, &MainWindow::editMacroButtons);
    config->addAction(macroButtonsAction_);

    QMenu* tool = bar->addMenu(QStringLiteral("Tool"));
    tool->setObjectName(QStringLiteral("mnuTool"));
    readNvsInfoAction_ = action(this, "readNVSInfo", "Read Remote Contrl Infomation", true);
    connect(readNvsInfoAction_, &QAction::triggered, this, &MainWindow::readNvsInfo);
    tool->addAction(readNvsInfoAction_);
    batchProgramAction_ = action(this, "mnuBatchProgram", "Batch Program", true);
    connect(batchProgramAction_, &QAction::triggered, this, &MainWindow::startBatchTool);
    tool->addAction(batchProgramAction_);
    printEditorAction_ = action(this, "mnuPrintEditor", "Print Template Editor", true);
    connect(printEditorAction_, &QAction::triggered, this, &MainWindow::openPrintEditor);
    tool->addAction(printEditorAction_);
    QAction* update = action(this, "mnuUpdate", "Update", true);
    connect(update, &QAction::triggered, this, &MainWindow::checkForUpdateNow);
    tool->addAction(update);

    QMenu* help = bar->addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    QAction* helpContents = action(this, "mnuHelpContents", "Help", true);
    connect(helpContents, &QAction::triggered, this, &MainWindow::showHelp);
    help->addAction(helpContents);
    QAction* about = action(this, "mnuAbout", "About", true);
    connect(about, &QAction::triggered, this, &MainWindow::showAbout);
    help->addAction(about);
}

void MainWindow::buildToolbar() {
    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName(QStringLiteral("ToolBar1"));
    toolBar_->setIconSize(QSize(32, 32));
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolBar_->setMovable(false);
    actRead = action(this, "actRead", "Read");
    actRead->setToolTip(QStringLiteral("Read Infomation"));
    actRead->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    actWrite = action(this, "actWrite", "Program");
    actWrite->setShortcut(QKeySequence(Qt::Key_F9));
    actWrite->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    connect(actRead, &QAction::triggered, this,
            [this] { readOrProgram(device::TransferOperation::ReadBack); });
    connect(actWrite, &QAction::triggered, this,
            [this] { readOrProgram(device::TransferOperation::Program); });
    actPrint = action(this, "actPrint", "Print");
    actPrint->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    connect(actPrint, &QAction::triggered, this, &MainWindow::printProject);
    toolBar_->addAction(actRead);
    toolBar_->addAction(actWrite);
    toolBar_->addSeparator();
    toolBar_->addAction(actPrint);
    addToolBar(Qt::TopToolBarArea, toolBar_);
}

void MainWindow::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    statusHint_ = make<QLabel>(bar, "StatusBar1Panel0");
    statusModel_ = make<QLabel>(bar, "StatusBar1Panel1");
    statusSlot_ = make<QLabel>(bar, "StatusBar1Panel2");
    statusLink_ = make<QLabel>(bar, "StatusBar1Panel3");
    // Texts here come from the model file and the device: shown as they are. A long result line
    // is cut at its own panel, never drawn over the model name.
    for (QLabel* panel : {statusHint_, statusModel_, statusSlot_}) {
        panel->setTextFormat(Qt::PlainText);
        panel->setContentsMargins(4, 0, 4, 0);
    }
    statusHint_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusHint_->setMinimumWidth(0);
    statusModel_->setMinimumWidth(120);
    statusSlot_->setMinimumWidth(120);
    statusLink_->setFixedWidth(50);
    bar->addWidget(statusHint_, 1);
    bar->addPermanentWidget(statusModel_);
    bar->addPermanentWidget(statusSlot_);
    bar->addPermanentWidget(statusLink_);
}

void MainWindow::buildPages() {
    auto* central = make<QWidget>(this, "pnlClient");
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);

    picturePanel_ = make<QWidget>(central, "Panel2");
    auto* pictureColumn = new QVBoxLayout(picturePanel_);
    pictureColumn->setContentsMargins(0, 0, 0, 0);
    auto* scroll = make<QScrollArea>(picturePanel_, "Panel2Scroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    picture_ = make<RemotePictureWidget>(scroll, "Image1");
    scroll->setWidget(picture_);
    scroll->setWidgetResizable(false);
    pictureColumn->addWidget(scroll);
    picturePanel_->setFixedWidth(kPicturePanelWidth + scroll->verticalScrollBar()->sizeHint().width());
    connect(picture_, &RemotePictureWidget::clicked, this, &MainWindow::pictureClicked);
    connect(picture_, &RemotePictureWidget::doubleClicked, this, &MainWindow::chooseModel);
    picture_->model().setKeyFilter(
        [this](std::int32_t keyIdx) { return shiftLayerAllowsKey(context_.project().CurrCodeInfo, keyIdx); });

    auto* tabs = make<QWidget>(central, "TabControl1Frame");
    auto* tabColumn = new QVBoxLayout(tabs);
    tabColumn->setContentsMargins(0, 0, 0, 0);
    tabColumn->setSpacing(0);
    slotTabs_ = make<QTabBar>(tabs, "TabControl1");
    slotTabs_->setExpanding(false);
    connect(slotTabs_, &QTabBar::currentChanged, this, &MainWindow::tabChanged);
    pagePanel_ = make<QWidget>(tabs, "Panel3");
    auto* pageColumn = new QVBoxLayout(pagePanel_);
    pageColumn->setContentsMargins(2, 2, 2, 2);
    pageSplitter_ = make<QSplitter>(pagePanel_, "Splitter1", Qt::Vertical);
    pageSplitter_->setChildrenCollapsible(false);
    upperGridPanel_ = make<QWidget>(pageSplitter_, "pnlPage1");
    lowerGridPanel_ = make<QWidget>(pageSplitter_, "pnlPage2");
    // The key grids dock here; until they do, the areas keep their place and minimum height.
    for (QWidget* page : {upperGridPanel_, lowerGridPanel_}) {
        page->setMinimumHeight(kGridToolbarHeight);
        page->setAutoFillBackground(true);
        QPalette pal = page->palette();
        pal.setColor(QPalette::Window, pal.color(QPalette::Base));
        page->setPalette(pal);
        new QVBoxLayout(page);
    }
    frmKeygridCode = new KeyGridWidget(context_, devices_, GridPlace::Upper, upperGridPanel_);
    frmKeygridLearn = new KeyGridWidget(context_, devices_, GridPlace::Lower, lowerGridPanel_);
    frmKeygridCode->setObjectName(QStringLiteral("frmKeygrid"));
    frmKeygridLearn->setObjectName(QStringLiteral("frmKeygrid"));
    for (KeyGridWidget* grid : {frmKeygridCode, frmKeygridLearn}) {
        grid->parentWidget()->layout()->setContentsMargins(0, 0, 0, 0);
        grid->parentWidget()->layout()->addWidget(grid);
        grid->setPicture(picture_);
        grid->setPrompts(*prompts_);
        learning_->add(*grid);
        grid->setTransferRunner(
            [this](device::TransferOperation operation, const engine::UInt16List& addresses,
                   const engine::ByteArray& image) { return runTransfer(operation, addresses, image); });
        KeyGridWidget* other = grid == frmKeygridCode ? frmKeygridLearn : frmKeygridCode;
        connect(grid, &KeyGridWidget::learnStateChanged, other,
                [other](int, bool nearOn, bool farOn) { other->setLearnFlags(nearOn, farOn); });
        connect(grid, &KeyGridWidget::refreshPeer, other, [other](std::int32_t) { other->reloadPage(); });
    }
    connect(frmKeygridCode, &KeyGridWidget::currentRowChanged, this,
            [this](int row) { upperRow_ = row + 1; });
    connect(frmKeygridLearn, &KeyGridWidget::currentRowChanged, this,
            [this](int row) { lowerRow_ = row + 1; });
    pageSplitter_->addWidget(upperGridPanel_);
    pageSplitter_->addWidget(lowerGridPanel_);
    // Both grids share what a larger window gives.
    pageSplitter_->setStretchFactor(0, 1);
    pageSplitter_->setStretchFactor(1, 1);
    connect(pageSplitter_, &QSplitter::splitterMoved, this, [this] {
        if (panels_.upperVisible && panels_.lowerVisible) lowerHeight_ = lowerGridPanel_->height();
    });
    pageColumn->addWidget(pageSplitter_);
    tabColumn->addWidget(slotTabs_);
    tabColumn->addWidget(pagePanel_, 1);

    row->addWidget(picturePanel_);
    row->addWidget(tabs, 1);
    setCentralWidget(central);
}

void MainWindow::showMessage(const std::string& message, const std::string& caption) {
    prompts_->tell(message, caption, core::forms::MessageKind::Warning);
}

void MainWindow::startUp(std::int64_t configModelId, bool startUpdateCheck) {
    applyStartupConfig(core::LoadConfigIni(context_.core()), context_.core(), context_.factoryDb(),
                       context_.transfer());
    if (startUpdateCheck) {
        updater_ = std::make_unique<web::AutoUpdater>(context_.web());
        if (updaterKey_) updater_->setPublicKey(*updaterKey_);
        updater_->OnUpdateChecked = [this](std::uint8_t result) { onUpdateFound(result); };
        updater_->QueryInactive = [this] { return !isActiveWindow(); };
        updater_->Start();
    }
    if (devices_.hasManager()) devices_.manager().SetAllowSerial(context_.core().UsbMode != 0);
    codeSources_->startUp();
    if (!selectModel(configModelId, true, true) && !lastLoadError_.empty())
        showMessage(lastLoadError_, "File Error");
    fillHistoryMenu();
    if (autoRead_ && modelLoaded_ && (context_.project().CurrCodeInfo.DeviceType == 0 || connected_))
        QTimer::singleShot(0, this, &MainWindow::autoReadAtStart);
}

bool MainWindow::loadModel(std::int64_t modelId, bool fallback) {
    ModelLoadResult result = prepareModelLoad(context_, modelId, fallback, context_.core().UsbMode);
    lastLoadError_ = result.message;
    if (!result.model) return false;
    const PreparedModel& model = *result.model;
    commitModelLoad(context_, model);
    // A fresh model is nothing to save yet.
    markProjectSaved(context_.project(), context_.engine().ProtocolLib, {});
    library::forms::loadKeyIdMaps(context_.core(), context_.project().CurrCodeInfo, context_.reporter());
    const core::Project& project = context_.project().CurrCodeInfo;

    switchingTabs_ = true;
    while (slotTabs_->count() > 0)
        slotTabs_->removeTab(0);
    for (std::int32_t t = 0; t < project.TabCount; ++t)
        slotTabs_->addTab(toQString(project.SlotName[2 * static_cast<std::size_t>(t)]));
    slotTabs_->setCurrentIndex(0);
    switchingTabs_ = false;
    upperSlot_ = 0;
    lowerSlot_ = 1;
    applyPanels(model.panels);

    picture_->setToolTip(core::forms::plainToolTip(toQString(project.PrintName)));
    statusModel_->setText(toQString(project.PrintName));
    const auto picture = core::ModelPicture(model.record);
    picturePanel_->setVisible(!picture.empty());
    picture_->loadPicture(picture, model.regions);
    picture_->resize(picture_->sizeHint());
    if (devices_.hasManager()) devices_.manager().SetWorkModeDevices(model.workModeDevices);
    modelLoaded_ = true;
    updateActions();
    return true;
}

void MainWindow::applyPanels(const PanelLayout& layout) {
    // The height a person left the lower area at; a hidden or page-filling area's own height is not it.
    if (panels_.upperVisible && panels_.lowerVisible && pageSplitter_->isVisible())
        lowerHeight_ = lowerGridPanel_->height();
    panels_ = layout;
    upperGridPanel_->setVisible(layout.upperVisible);
    lowerGridPanel_->setVisible(layout.lowerVisible);
    if (pageSplitter_->count() > 1) pageSplitter_->handle(1)->setVisible(layout.splitterVisible);
    if (layout.upperVisible && layout.lowerVisible) {
        // The page's real height: the window's layout is brought up to date before it is measured.
        pageSplitter_->refresh();
        if (isVisible() && this->layout() != nullptr) this->layout()->activate();
        const int page = std::max(pageSplitter_->height(), 2 * kGridToolbarHeight + 8);
        const int lower = lowerPanelHeight(layout, lowerHeight_, page, kGridToolbarHeight);
        pageSplitter_->setSizes({page - lower, lower});
    }
}

bool MainWindow::selectModel(std::int64_t modelId, bool load, bool fallback) {
    // The last Read's or Program's line spoke of the slots this replaces.
    clearStatusResult();
    bool result = true;
    if (load) result = loadModel(modelId, fallback);
    refreshGrids();
    refreshMacroGrid();
    const core::Project& project = context_.project().CurrCodeInfo;
    statusSlot_->setText(project.SlotCount > 0 ? toQString(project.SlotName[0]) : QString());
    return result;
}

device::TransferModelFacts MainWindow::loadModelForRead(std::int64_t modelId) {
    if (!selectModel(modelId, true, false)) {
        // The transfer shows it and ends the Read failed; the loaded model stays.
        device::TransferModelFacts failed;
        failed.loadFailure = unknownRemoteModelText(modelId, lastLoadError_);
        return failed;
    }
    return controllers::projectModelFacts(context_);
}

bool MainWindow::hasMacroGrid() const {
    return context_.project().CurrCodeInfo.HasMacroKeys != 0;
}

void MainWindow::refreshGrids() {
    frmKeygridCode->setSlot(upperSlot_);
    frmKeygridLearn->setSlot(lowerSlot_);
    for (KeyGridWidget* grid : {frmKeygridCode, frmKeygridLearn}) {
        grid->setAdminMode(grid->adminMode());
        grid->reloadPage();
        if (grid->model().rowCount() > 0) grid->setCurrentRow(0);
    }
    upperRowKeys_ = frmKeygridCode->model().rowKeys();
    lowerRowKeys_ = frmKeygridLearn->model().rowKeys();
    upperRow_ = upperRowKeys_.empty() ? 0 : 1;
    lowerRow_ = lowerRowKeys_.empty() ? 0 : 1;
}

bool MainWindow::runTransfer(device::TransferOperation operation, const engine::UInt16List& addresses,
                             const engine::ByteArray& image) {
    if (testSendRunning()) return false;
    return transfers_->runOnce({operation, image, addresses}).done;
}

std::int32_t MainWindow::currentTab() const {
    return slotTabs_->currentIndex();
}

void MainWindow::setCurrentTab(std::int32_t tab) {
    slotTabs_->setCurrentIndex(tab);
}

void MainWindow::tabChanged(int tab) {
    if (switchingTabs_ || tab < 0) return;
    // Typed codes reach the slots before the grids show the next tab.
    frmKeygridCode->gridToPage();
    frmKeygridLearn->gridToPage();
    upperSlot_ = 2 * tab;
    lowerSlot_ = 2 * tab + 1;
    refreshGrids();
    if (frmKeygridMac != nullptr) frmKeygridMac->pageToGrid();
    const core::Project& project = context_.project().CurrCodeInfo;
    if (core::IsSlotIndex(upperSlot_))
        statusSlot_->setText(toQString(project.SlotName[static_cast<std::size_t>(upperSlot_)]));
}

void MainWindow::pictureClicked() {
    if (!modelLoaded_) return;
    const core::HotSpotRegion* spot = picture_->model().selectedSpot();
    if (spot == nullptr) return;
    const ClickTarget target = targetOfClick(context_.project().CurrCodeInfo, spot->keyIdx, spot->kind,
                                             picture_->model().shiftLayer(), gridRowCount(upperRowKeys_),
                                             gridRowCount(lowerRowKeys_), hasMacroGrid());
    switch (target.grid) {
    case ClickTarget::Grid::Upper:
        upperRow_ = target.row;
        frmKeygridCode->setCurrentRow(target.row - 1);
        break;
    case ClickTarget::Grid::Lower:
        lowerRow_ = target.row;
        frmKeygridLearn->setCurrentRow(target.row - 1);
        break;
    case ClickTarget::Grid::MacroTab:
        macroTab_ = target.macroTab;
        lowerRow_ = target.row;
        if (frmKeygridMac != nullptr) frmKeygridMac->selectTab(target.macroTab, target.row);
        break;
    case ClickTarget::Grid::None:
        break;
    }
}

void MainWindow::updateActions() {
    for (QAction* a : {actRead, actWrite, actSaveproject, actOpenproject})
        a->setEnabled(modelLoaded_);
    actPrint->setEnabled(modelLoaded_);
    updateCodeSourceActions();
}

void MainWindow::printProject() {
    if (!modelLoaded_) return;
    if (!frmKeygridCode->gridToPage() || !frmKeygridLearn->gridToPage()) return;
    PrintActionHooks hooks{
        this, printPdf_, [this](const std::string& t, const std::string& c) { showMessage(t, c); }, {}};
    runPrintAction(context_.core(), context_.project().CurrCodeInfo, statusModel_->text().toStdString(),
                   PrintModule(PrintModule::defaultFile(context_.core())), hooks);
}

void MainWindow::startBatchTool() {
    const core::CoreState& core = context_.core();
    if (devices_.hasManager() && devices_.bridge().isLearningClaimed()) {
        showMessage(core::GetLangMessage(core, core::msg::kLearningIsOn),
                    core::GetLangMessage(core, core::msg::kNoticeCaption));
        return;
    }
    const std::optional<engine::ByteArray> image =
        prepareTransfer_ ? prepareTransfer_(device::TransferOperation::Program) : buildProgramImage();
    if (!image) return;
    if (!prepareTransfer_)
        statusSlot_->setText(toQString(core::GetLangMessage(core, core::msg::kStatusProgramming)));
    const core::Project& p = context_.project().CurrCodeInfo;
    batchImage_ = HandedImage{
        p.DeviceType, p.ModelId, core.LearnBaseAddress,
        QByteArray(reinterpret_cast<const char*>(image->data()), static_cast<qsizetype>(image->size()))};
    if (imageHandOver_ == nullptr) imageHandOver_ = new ImageHandOver([this] { return batchImage_; }, this);
    const std::optional<HandOverTicket> ticket = imageHandOver_->issueTicket();
    if (!ticket) return;
    QStringList arguments{QStringLiteral("--image-server"), ticket->serverName,
                          QStringLiteral("--token"),        ticket->token,
                          QStringLiteral("--app-path"),     toQString(core.AppPath.string())};
    if (core.UsbMode != 0) arguments << QStringLiteral("usb");
    const std::filesystem::path tool = core.appFile("batchProgram");
    if (!QProcess::startDetached(toQString(tool.string()), arguments, toQString(core.AppPath.string()),
                                 &batchToolPid_))
        showMessage(core::GetLangMessage(core, core::msg::kBatchToolFailed, {tool.string()}),
                    core::GetLangMessage(core, core::msg::kInformationCaption));
}

void MainWindow::openPrintEditor() {
    PrintActionHooks hooks{
        this,
        {},
        [this](const std::string& t, const std::string& c) { showMessage(t, c); },
        [this](void* form) { core::forms::translateForm(static_cast<QWidget*>(form), context_.core()); }};
    runTemplateEditorAction(context_.core(), context_.project().CurrCodeInfo,
                            PrintModule(PrintModule::defaultFile(context_.core())), hooks);
}

void MainWindow::onDeviceStatus(bool connected) {
    connected_ = connected;
    statusLink_->setPixmap(linkIcon(connected));
    learning_->connectionChanged(connected);
}

void MainWindow::bringToFront() {
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}

bool MainWindow::confirmDiscardEdits() {
    if (!needsDiscardQuestion(context_.project().CurrCodeInfo)) return false;
    const DiscardAnswer answer = discardAnswerOf(
        prompts_->askYesNoCancel(core::GetLangMessage(context_.core(), core::msg::kLoseEditedPages),
                                 core::GetLangMessage(context_.core(), core::msg::kInformationCaption)));
    // No and Cancel both keep what is there; Cancel ends the whole action silently.
    return decideDiscard(answer) != DiscardDecision::GoOn;
}

void MainWindow::chooseModel() {
    if (confirmDiscardEdits()) return;
    pickAndLoadModel();
}

bool MainWindow::pickAndLoadModel() {
    const std::int64_t current = context_.project().CurrCodeInfo.ModelId;
    std::optional<std::int64_t> chosen;
    {
        ModelSelectorDialog dialog(context_.core(), context_.models(), this);
        dialog.selectModelById(static_cast<std::uint16_t>(current));
        if (prompts_->runDialog(dialog)) chosen = dialog.chosenModelId();
    }
    if (!chosen) return false;
    if (selectModel(*chosen, true, false)) return true;
    showMessage(lastLoadError_, "File Error");
    return false;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!confirmClose()) {
        event->ignore();
        return;
    }
    shutDown();
    event->accept();
}

bool MainWindow::confirmClose() {
    core::ProjectState& state = context_.project();
    if (!hasUnsavedChanges(state, context_.engine().ProtocolLib)) return true;
    const DiscardAnswer answer = discardAnswerOf(
        prompts_->askYesNoCancel(core::GetLangMessage(context_.core(), core::msg::kSaveProjectChanges),
                                 core::GetLangMessage(context_.core(), core::msg::kInformationCaption)));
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
        if (!chosen) return false;
        file = withProjectSuffix(*chosen);
    }
    return writeProjectFile(file);
}

void MainWindow::shutDown() {
    if (shutDown_) return;
    shutDown_ = true;
    // A transfer still running is stopped before anything it uses goes away.
    transfers_->stop();
    base::IniFile config = core::LoadConfigIni(context_.core());
    UiSettings ui = readUiSettings(config);
    ui.lowerPanelHeight =
        panels_.upperVisible && panels_.lowerVisible ? lowerGridPanel_->height() : lowerHeight_;
    ui.upperGridAdmin = frmKeygridCode->adminMode();
    ui.lowerGridAdmin = frmKeygridLearn->adminMode();
    learning_->endAll(false);
    writeUiSettings(config, ui);
    config.save();
    // The update check's thread is stopped and joined by its owner.
    updater_.reset();
    if (historySaver_) historySaver_->Wait();
    devices_.hookConnectionChange(nullptr);
}

void MainWindow::refreshMacroGrid() {
    if (!modelLoaded_ || !hasMacroGrid()) {
        if (frmKeygridMac != nullptr) learning_->drop(*frmKeygridMac, !shutDown_);
        delete frmKeygridMac;
        frmKeygridMac = nullptr;
        frmKeygridLearn->show();
        macroButtonsAction_->setEnabled(false);
        return;
    }
    if (frmKeygridMac == nullptr) {
        frmKeygridMac = new MacroGridWidget(context_, devices_, lowerGridPanel_);
        frmKeygridMac->setPicture(picture_);
        frmKeygridMac->setPrompts(*prompts_);
        wireMacroGridSources();
        wireMacroGridLearning();
        connect(frmKeygridMac, &MacroGridWidget::codeSourceAction, this,
                [this](CodeSourceAction action) { codeSources_->runMacroAction(frmKeygridMac, action); });
        lowerGridPanel_->layout()->addWidget(frmKeygridMac);
    }
    // The macro grid takes the lower area in place of the learning grid, in its editing mode.
    frmKeygridLearn->hide();
    frmKeygridMac->setAdminMode(frmKeygridLearn->adminMode());
    frmKeygridMac->buildMacroTabs();
    frmKeygridMac->pageToGrid();
    macroButtonsAction_->setEnabled(true);
}

void MainWindow::editMacroButtons() {
    if (!modelLoaded_) return;
    MacroKeysDialog dialog(context_.project().CurrCodeInfo, context_.engine().ProtocolLib, context_.core(),
                           this);
    dialog.setPrompts(*prompts_);
    if (prompts_->runDialog(dialog) && frmKeygridMac != nullptr) frmKeygridMac->pageToGrid();
}

bool MainWindow::askYesNo(const std::string& text, const std::string& caption) {
    return prompts_->askYesNo(text, caption);
}

std::optional<std::filesystem::path> MainWindow::chooseFile(bool save) {
    return prompts_->chooseFile(core::forms::FileRequest{
        save, toQString(core::SystemText(context_.core(), core::msg::kProjectFileType, kProjectFileFilter)),
        QStringLiteral("irp")});
}

device::TransferDialog* MainWindow::transferDialog() {
    return &transfers_->dialog();
}

bool MainWindow::learningNow() const {
    return learning_->learningNow();
}

bool MainWindow::testSendRunning() const {
    return frmKeygridCode->testSending() || frmKeygridLearn->testSending();
}

void MainWindow::readOrProgram(device::TransferOperation operation) {
    // A transfer would talk to the programmer between the packets of a test send on its way;
    // the send ends within a second, with its wait window up meanwhile.
    if (testSendRunning()) return;
    // Typed codes reach the slots before a Program builds its image.
    if (operation == device::TransferOperation::Program &&
        (!frmKeygridCode->gridToPage() || !frmKeygridLearn->gridToPage()))
        return;
    if (learningNow()) {
        showMessage(core::GetLangMessage(context_.core(), core::msg::kLearningIsOn),
                    core::GetLangMessage(context_.core(), core::msg::kNoticeCaption));
        return;
    }
    if (prepareTransfer(operation)) runTransferDialog();
}

void MainWindow::autoReadAtStart() {
    if (prepareTransfer(device::TransferOperation::ReadBack)) runTransferDialog();
}

std::optional<engine::ByteArray> MainWindow::buildProgramImage() {
    const core::CoreState& core = context_.core();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    statusHint_->setText(toQString(core::GetLangMessage(core, core::msg::kPleaseWait)));
    controllers::ProgramImage image = controllers::buildProgramImage(context_);
    statusHint_->clear();
    QApplication::restoreOverrideCursor();
    switch (image.outcome) {
    case ProgramPrepared::NothingAssigned:
        showMessage(core::GetLangMessage(core, core::msg::kNoCodesAssigned), "Error");
        return std::nullopt;
    case ProgramPrepared::BuildFailed:
        showMessage(core::GetLangMessage(core, core::msg::kImageNotBuilt),
                    core::GetLangMessage(core, core::msg::kInformationCaption));
        return std::nullopt;
    case ProgramPrepared::Ready:
        break;
    }
    return std::move(image.bytes);
}

bool MainWindow::prepareTransfer(device::TransferOperation operation) {
    const core::CoreState& core = context_.core();
    device::TransferDialog* dialog = transferDialog();
    if (operation == device::TransferOperation::ReadBack) {
        // A Read replaces every slot: the same question as before anything else replaces them.
        if (confirmDiscardEdits()) return false;
        statusHint_->clear();
        statusSlot_->setText(toQString(core::GetLangMessage(core, core::msg::kStatusReading)));
        if (dialog->isVisible()) {
            dialog->stopTransfer();
            dialog->close();
        }
        dialog->setRequest({device::TransferOperation::ReadBack, {}, {}});
        return true;
    }
    if (operation != device::TransferOperation::Program) return false;
    std::optional<engine::ByteArray> image = buildProgramImage();
    if (!image) return false;
    statusHint_->clear();
    statusSlot_->setText(toQString(core::GetLangMessage(core, core::msg::kStatusProgramming)));
    dialog->setRequest({device::TransferOperation::Program, std::move(*image), {}});
    return true;
}

void MainWindow::runTransferDialog() {
    device::TransferDialog* dialog = transferDialog();
    pickModelAfterTransfer_ = false;
    const bool reading = dialog->operation() == device::TransferOperation::ReadBack;
    // A HID Read loads the remote's model (and so empties the slots) before it knows it will end
    // well: what was there comes back unless the Read's codes replace it.
    std::optional<core::Project> before;
    if (reading) before = context_.project().CurrCodeInfo;
    const bool hadModel = modelLoaded_;
    // The dialog holds the link's change notices while it is shown.
    const device::TransferOutcome outcome = transfers_->runDialog();
    bool done = outcome.done;
    std::string refusal;
    if (done) {
        if (dialog->operation() == device::TransferOperation::Program) {
            startHistorySave();
        } else if (reading) {
            const ReadImageResult read = decodeReadImage();
            done = read.decoded;
            refusal = read.refusal;
        }
    }
    if (reading && !done && before) {
        if (hadModel && context_.project().CurrCodeInfo.ModelId != before->ModelId)
            selectModel(before->ModelId, true, false);
        context_.project().CurrCodeInfo = std::move(*before);
        refreshSlots();
    }
    showTransferEnd(dialog->operation(), done, outcome.failed || !refusal.empty(),
                    refusal.empty() ? outcome.reason : refusal);
    if (pickModelAfterTransfer_) chooseModel();
}

void MainWindow::showTransferEnd(device::TransferOperation operation, bool done, bool failed,
                                 const std::string& reason) {
    const core::CoreState& core = context_.core();
    const core::Project& project = context_.project().CurrCodeInfo;
    statusSlot_->setText(project.SlotCount > 0 ? toQString(project.SlotName[0]) : QString());
    const bool program = operation == device::TransferOperation::Program;
    std::string text;
    if (done)
        text =
            core::GetLangMessage(core, program ? core::msg::kProgrammingFinished : core::msg::kReadFinished);
    else if (failed)
        text = core::GetLangMessage(
            core, program ? core::msg::kProgrammingFailed : core::msg::kReadFailed,
            {reason.empty() ? core::GetLangMessage(core, core::msg::kRemoteDidNotAnswer) : reason});
    else
        text = core::GetLangMessage(core,
                                    program ? core::msg::kProgrammingCancelled : core::msg::kReadCancelled);
    statusHint_->setText(toQString(text));
}

void MainWindow::readNvsInfo() {
    const core::CoreState& core = context_.core();
    if (learningNow()) {
        showMessage(core::GetLangMessage(core, core::msg::kLearningIsOn),
                    core::GetLangMessage(core, core::msg::kNoticeCaption));
        return;
    }
    statusSlot_->setText(toQString(core::GetLangMessage(core, core::msg::kStatusReading)));
    device::TransferDialog* dialog = transferDialog();
    if (dialog->isVisible()) {
        dialog->stopTransfer();
        dialog->close();
    }
    dialog->setRequest({device::TransferOperation::DeviceInfo, {}, {}});
    pickModelAfterTransfer_ = false;
    dialog->exec();
    const core::Project& project = context_.project().CurrCodeInfo;
    statusSlot_->setText(project.SlotCount > 0 ? toQString(project.SlotName[0]) : QString());
}

ReadImageResult MainWindow::decodeReadImage() {
    core::Project& project = context_.project().CurrCodeInfo;
    const core::CoreState& core = context_.core();
    ReadImageHost host;
    host.selectModel = [this](std::int64_t id, bool load, bool fallback) {
        return selectModel(id, load, fallback);
    };
    host.askAndPickModel = [this, &core] {
        if (!askYesNo(kUnidentifiedModelText, core::GetLangMessage(core, core::msg::kInformationCaption)))
            return false;
        return pickAndLoadModel();
    };
    host.countModels = [this](std::int64_t id) {
        return context_.models().CountModels(id, true, context_.project().CurrCodeInfo.DeviceType);
    };
    host.modelName = [this](std::int64_t id) { return context_.models().GetModelName(id, false, 0); };
    ReadImageDecoder decoder(project, core, context_.factoryDb(), context_.keyNames(), context_.engine(),
                             context_.reporter(), std::move(host));
    const engine::ByteArray bytes = transfers_->readBytes();
    const device::TransferState& pub = context_.transfer();
    ReadImageInput input;
    input.bytes = bytes;
    input.extKeyAreaPos = pub.ExtKeyAreaPos;
    input.chipType = pub.ChipType;
    input.learnMemory = pub.LearnMemory;
    input.blockModes = pub.BlockModes;
    ReadImageResult result = decoder.decode(input);
    if (result.refused) showMessage(result.refusal, "Infomation");
    if (result.pickModelAfterwards) pickModelAfterTransfer_ = true;
    if (!result.decoded) return result;
    upperSlot_ = 0;
    lowerSlot_ = 1;
    switchingTabs_ = true;
    slotTabs_->setCurrentIndex(0);
    switchingTabs_ = false;
    statusSlot_->setText(project.SlotCount > 0 ? toQString(project.SlotName[0]) : QString());
    refreshSlots();
    return result;
}

void MainWindow::refreshSlots() {
    clearStatusResult();
    refreshGrids();
}

void MainWindow::showLanguageTexts() {
    core::forms::setWaitWindowCaption(core::forms::boxCaption(context_.core(), "Infomation"));
    // A result line of the language before is not left standing.
    clearStatusResult();
}

void MainWindow::clearStatusResult() {
    statusHint_->clear();
}

std::filesystem::path MainWindow::historyFile() const {
    const core::CoreState& core = context_.core();
    return core::HistoryFileName(core, core.UsbMode);
}

void MainWindow::startHistorySave() {
    lastHistorySave_.reset();
    historySaver_->StartHistorySave(context_.project().CurrCodeInfo, historyFile(),
                                    context_.engine().ProtocolLib);
}

void MainWindow::waitForHistorySave() {
    historySaver_->Wait();
    QCoreApplication::sendPostedEvents(this);
}

void MainWindow::onHistorySaved(core::HistorySaveResult result) {
    lastHistorySave_ = result;
    switch (result) {
    case core::HistorySaveResult::Saved:
        context_.project().CurrCodeInfo.HistoryMark = 0;
        fillHistoryMenu();
        break;
    case core::HistorySaveResult::NotNeeded:
        break;
    case core::HistorySaveResult::Failed:
        // The project stays unsaved, so the next Program tries again.
        showMessage(
            core::GetLangMessage(context_.core(), core::msg::kHistoryNotSaved, {historyFile().string()}),
            "Error");
        break;
    }
}

void MainWindow::fillHistoryMenu() {
    historyMenu_->clear();
    for (const core::HistoryMenuItem& item : core::FillHistoryMenu(historyFile())) {
        QAction* entry = historyMenu_->addAction(toQString(item.Caption));
        entry->setEnabled(item.Enabled);
        if (item.Number >= 0) {
            const std::int32_t number = item.Number;
            connect(entry, &QAction::triggered, this, [this, number] { openHistoryEntry(number); });
        }
    }
    historyMenu_->menuAction()->setVisible(true);
}

bool MainWindow::acceptProjectModel(std::int64_t recorded) {
    const core::Project& project = context_.project().CurrCodeInfo;
    if (matchProjectModel(recorded, project.ModelId) == ProjectModelMatch::Same) return true;
    const std::string name = context_.models().GetModelName(recorded, false, project.DeviceType);
    char id[8];
    std::snprintf(id, sizeof id, "%04X", static_cast<unsigned>(recorded & 0xFFFF));
    const std::string model = name.empty() ? std::string(id) : name + " (" + id + ")";
    const std::string question =
        core::GetLangMessage(context_.core(), core::msg::kCodesForOtherModel, {model});
    if (!askYesNo(question, core::GetLangMessage(context_.core(), core::msg::kInformationCaption)))
        return false;
    if (selectModel(recorded, true, false)) return true;
    showMessage(lastLoadError_.empty() ? unknownRemoteModelText(recorded, {}) : lastLoadError_, "File Error");
    return false;
}

void MainWindow::openHistoryEntry(std::int32_t entry) {
    if (!modelLoaded_ || entry < 0) return;
    const std::filesystem::path file = historyFile();
    if (!acceptProjectModel(core::ReadHistoryEntryModel(file, entry))) return;
    core::Project& project = context_.project().CurrCodeInfo;
    const core::DeviceTextLoader loader = context_.deviceTextLoader();
    if (!core::LoadHistoryEntry(project, loader, file, entry)) {
        showMessage(core::GetLangMessage(context_.core(), core::msg::kHistoryEntryNotRead, {file.string()}),
                    "Error");
        return;
    }
    // The history keeps the entry, but no project file holds it.
    markProjectSaved(context_.project(), context_.engine().ProtocolLib, {});
    refreshSlots();
}

void MainWindow::saveProject() {
    const core::Project& project = context_.project().CurrCodeInfo;
    if (core::CountAssignedKeys(project) == 0) {
        showMessage(core::GetLangMessage(context_.core(), core::msg::kNoCodesToSave),
                    core::GetLangMessage(context_.core(), core::msg::kInformationCaption));
        return;
    }
    const auto chosen = chooseFile(true);
    if (!chosen) return;
    writeProjectFile(withProjectSuffix(*chosen));
}

bool MainWindow::writeProjectFile(const std::filesystem::path& file) {
    if (!saveProjectFile(file, context_.project().CurrCodeInfo, context_.engine().ProtocolLib)) {
        showMessage(core::GetLangMessage(context_.core(), core::msg::kProjectNotWritten, {file.string()}),
                    "Error");
        return false;
    }
    markProjectSaved(context_.project(), context_.engine().ProtocolLib, file);
    return true;
}

void MainWindow::openProject() {
    if (confirmDiscardEdits()) return;
    const auto file = chooseFile(false);
    if (!file) return;
    const auto bytes = readProjectFile(*file);
    if (!bytes) {
        showMessage(core::GetLangMessage(context_.core(), core::msg::kProjectNotRead, {file->string()}),
                    "Error");
        return;
    }
    if (!acceptProjectModel(core::ProjectTextModel(*bytes))) return;
    const core::DeviceTextLoader loader = context_.deviceTextLoader();
    const core::DeviceTextResult loaded = loader.LoadProjectText(context_.project().CurrCodeInfo, *bytes);
    if (loaded != core::DeviceTextResult::Ok && loaded != core::DeviceTextResult::NoKeys)
        showMessage(core::GetLangMessage(context_.core(), core::msg::kProjectNotRead, {file->string()}),
                    "Error");
    else
        markProjectSaved(context_.project(), context_.engine().ProtocolLib, *file);
    refreshSlots();
}

void MainWindow::openSettings() {
    core::forms::SettingsDialog dialog(context_.core(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    const core::ConfigureSettings settings = dialog.settingsFromControls();
    applySettings(settings, context_.core(), context_.factoryDb(), context_.transfer());
    // An open code chooser follows at once, not from the next start.
    if (library::forms::CodeChooserDialog* chooser = codeSources_->chooser())
        chooser->applySettings(library::ChooserOptions{.brandLeft = settings.BrandLeft,
                                                       .typeByPage = settings.TypeByPage,
                                                       .autoSearch = settings.AutoSearch});
    translateUi();
}

void MainWindow::translateUi() {
    const core::CoreState& core = context_.core();
    showLanguageTexts();
    // Every open form, this window included.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(widget) != nullptr || qobject_cast<QDialog*>(widget) != nullptr)
            core::forms::translateForm(widget, core);
    }
    // The caption carries the program's version; a language without a caption keeps the old one.
    const QString version = QStringLiteral(" [%1]").arg(toQString(core::ProgramVersionStr()));
    if (!windowTitle().endsWith(version)) setWindowTitle(windowTitle() + version);
    for (KeyGridWidget* grid : {frmKeygridCode, frmKeygridLearn})
        grid->translateGrid();
    if (frmKeygridMac != nullptr) frmKeygridMac->translateGrid();
    frmKeygridCode->setGridTitle(QStringLiteral("BOX"));
    frmKeygridLearn->setGridTitle(QStringLiteral("LEARN"));
    languageMenu_->clear();
    const std::vector<std::string> languages = core::FillLanguageList(core);
    for (std::size_t i = 0; i < languages.size(); ++i) {
        QAction* item = languageMenu_->addAction(toQString(languages[i]));
        item->setObjectName(QStringLiteral("mnuLanguage%1").arg(i));
        item->setCheckable(true);
        item->setChecked(core.LangIndex == i + 1);
        const auto tag = static_cast<std::int32_t>(i);
        connect(item, &QAction::triggered, this, [this, tag] { switchLanguage(tag); });
    }
}

void MainWindow::switchLanguage(std::int32_t tag) {
    core::CoreState& core = context_.core();
    if (tag < 0 || core.LangIndex == tag + 1) return;
    core.LangIndex = static_cast<std::uint8_t>(tag + 1);
    base::IniFile config = core::LoadConfigIni(core);
    config.writeInteger("Config", "lang", core.LangIndex);
    config.save();
    // The menu is rebuilt once the click that came from it has been handled.
    QTimer::singleShot(0, this, &MainWindow::translateUi);
}

// ---- code sources

void MainWindow::wireCodeSources() {
    codeSources_ =
        new CodeSourceActions(context_, devices_, *prompts_, this, frmKeygridCode, frmKeygridLearn);
    // Whatever a code source changed is a change of the project (closing asks, Program keeps it).
    connect(codeSources_, &CodeSourceActions::projectChanged, this,
            [this] { context_.project().CurrCodeInfo.HistoryMark = -1; });
    for (KeyGridWidget* grid : {frmKeygridCode, frmKeygridLearn})
        connect(grid, &KeyGridWidget::projectChanged, this,
                [this] { context_.project().CurrCodeInfo.HistoryMark = -1; });
    keyNamesAction_ = findChild<QAction*>(QStringLiteral("mnuKeyNames"));
    keyIdsAction_ = findChild<QAction*>(QStringLiteral("mnuKeyIdManage"));
    connect(keyNamesAction_, &QAction::triggered, this, &MainWindow::manageKeyNames);
    connect(keyIdsAction_, &QAction::triggered, this, &MainWindow::manageKeyIds);
}

void MainWindow::wireMacroGridSources() {
    frmKeygridMac->setCodeChooser([this] { return codeSources_->chooseCodeForMacro(frmKeygridMac); });
    frmKeygridMac->setWholeCodeChooser([this] { return codeSources_->chooseWholeForMacro(frmKeygridMac); });
    // The learning grid (hidden behind the macro grid) sends, so both refuse alike.
    frmKeygridMac->setTestSender(
        [this](std::int32_t slot, std::int32_t key) { frmKeygridLearn->testSendKey(slot, key); });
}

void MainWindow::wireMacroGridLearning() {
    learning_->add(*frmKeygridMac);
    frmKeygridMac->setLearningCheck([this] { return learning_->learningNow(); });
    frmKeygridMac->setTransferRunner(
        [this](device::TransferOperation operation, const engine::UInt16List& addresses,
               const engine::ByteArray& image) { return runTransfer(operation, addresses, image); });
}

void MainWindow::updateCodeSourceActions() {
    keyNamesAction_->setEnabled(modelLoaded_);
    keyIdsAction_->setEnabled(modelLoaded_);
}

void MainWindow::manageKeyIds() {
    if (!modelLoaded_) return;
    emit codeSources_->formOpened(QStringLiteral("frmModelEditor"));
    library::forms::editKeyIdMaps(context_.core(), context_.project().CurrCodeInfo,
                                  context_.keyNames().KeyNameGroups, *prompts_, this);
}

void MainWindow::manageKeyNames() {
    if (modelLoaded_) codeSources_->editKeyNames();
}

} // namespace ir::main::forms

namespace ir::main::forms {

void MainWindow::checkForUpdateNow() {
    updater_.reset();
    const std::uint8_t result =
        updaterKey_ ? web::CheckForUpdate(context_.web(), *updaterKey_) : web::CheckForUpdate(context_.web());
    if (result != web::kNothingNewer) {
        postUpdateFound(result);
        return;
    }
    const core::CoreState& core = context_.core();
    showMessage(core::GetLangMessage(core, core::msg::kLatestVersion),
                core::GetLangMessage(core, core::msg::kInformationCaption));
}

void MainWindow::onUpdateFound(std::uint8_t result) {
    if (result == web::kNothingNewer) return;
    const core::CoreState& core = context_.core();
    if (askYesNo(core::GetLangMessage(core, core::msg::kUpdateAvailable),
                 core::GetLangMessage(core, core::msg::kInformationCaption)))
        postUpdateFound(result);
}

void MainWindow::postUpdateFound(std::uint8_t result) {
    // Queued, so the check (and the component that reported it) is gone before the dialog runs.
    QMetaObject::invokeMethod(
        this, [this, result] { startUpdate(result); }, Qt::QueuedConnection);
}

void MainWindow::startUpdate(std::uint8_t result) {
    updater_.reset();
    if (result != web::kNewSetupOrUpdater) {
        runUpdater();
        return;
    }
    web::forms::UpdateDialog dialog(context_.web(), this);
    if (updaterKey_) dialog.setPublicKey(*updaterKey_);
    dialog.exec();
    if (dialog.updateResult() == 1)
        close();
    else if (dialog.updateResult() == 2)
        runUpdater();
}

void MainWindow::runUpdater() {
    updater_.reset();
    const core::CoreState& core = context_.core();
    const std::string argument = updaterArgument(web::RunningProgramPath().string(), core.UsbMode);
    web::SignedProgramStarter starter =
        updaterKey_ ? web::SignedProgramStarter(*updaterKey_) : web::SignedProgramStarter();
    if (starter.Start(core.appFile(web::kUpdaterProgramName), {argument}) != web::SignedStartResult::Started)
        showMessage(core::GetLangMessage(core, core::msg::kUpdaterNotStarted), "Error");
}

void MainWindow::showHelp() {
    const core::CoreState& core = context_.core();
    const std::string name =
        core::GetLangMessage(core, core.UsbMode == 1 ? core::msg::kHelpPageSerial : core::msg::kHelpPageHid);
    const HelpPage page = resolveHelpPage(core.appFile("Help"), name);
    if (page.check == HelpPageCheck::Outside) {
        showMessage(core::GetLangMessage(core, core::msg::kHelpFileOutside, {name}),
                    core::GetLangMessage(core, core::msg::kInformationCaption));
        return;
    }
    if (page.check == HelpPageCheck::Missing) {
        showMessage(core::GetLangMessage(core, core::msg::kHelpFileMissing, {name}),
                    core::GetLangMessage(core, core::msg::kInformationCaption));
        return;
    }
    if (openHelp_)
        openHelp_(page.file);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(page.file.string())));
}

void MainWindow::showAbout() {
    AboutDialog about(context_.core(), context_.factoryDb());
    about.setPrompts(*prompts_);
    prompts_->runDialog(about);
}

} // namespace ir::main::forms
