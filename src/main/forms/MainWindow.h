#pragma once
// The main window (frmCat): the remote picture on the left, one tab per device page, and on each
// tab the areas of the upper (code slot) and lower (learning or macro slot) key grids. Model
// loading, tab switching and the picture click are decided by the headless models; project files,
// Read and Program, model switching and updates by the controllers. This class shows their
// results and forwards input.

#include "device/transfer/TransferRequest.h"
#include "engine/IrTypes.h"
#include "main/controllers/MacroGridSources.h"
#include "main/controllers/MainWindowView.h"
#include "main/forms/MainWindowBars.h"
#include "main/forms/MainWindowPages.h"
#include "main/models/ModelLayout.h"

#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ir::core::forms {
class UserPrompts;
}
namespace ir::app {
class AppContext;
}
namespace ir::main {
class DeviceSession;
} // namespace ir::main
namespace ir::library::forms {
class KeyIdMapDialog;
}
namespace ir::main::controllers {
class BatchToolStart;
class LearningGuard;
class ModelSwitch;
class ProjectFiles;
class ReadProgram;
class TransferChain;
class UpdateFlow;
} // namespace ir::main::controllers

namespace ir::main::forms {

class CodeSourceActions;
class ModelSelectorDialog;
class KeyGridWidget;
class MacroGridWidget;

// The slots the key grid areas show and what they have selected (row 0 = none).
struct GridSelection {
    std::int32_t upperSlot = 0;
    std::int32_t lowerSlot = 1;
    std::int32_t upperRow = 0;
    std::int32_t lowerRow = 0;
    std::int32_t macroTab = 0;
    std::vector<std::int32_t> upperRowKeys;
    std::vector<std::int32_t> lowerRowKeys;
};

class MainWindow : public QMainWindow,
                   private controllers::MainWindowView,
                   private controllers::MacroGridSources {
    Q_OBJECT
  public:
    // prompts: what the window and its forms show and ask (message boxes and dialogs of its own
    // when null); it outlives the window.
    MainWindow(app::AppContext& context, DeviceSession& devices, core::forms::UserPrompts* prompts = nullptr,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // The first showing's work: the [Config] model (with the family's first as fallback), the update check.
    void startUp(std::int64_t configModelId, bool startUpdateCheck);
    // A Read's automatic start, off for tests.
    void setAutoRead(bool on) { autoRead_ = on; }
    // Everything shutdown writes and stops, in order; runs once (close or destruction). Without
    // saveLayout the run writes nothing (one ended by a broken factory database).
    void shutDown(bool saveLayout = true);
    // A later start asked for this window.
    void bringToFront();

    // Loads (when load) and shows the model; false (and nothing changed) when the model is not in
    // the model file or its files are damaged; lastLoadError() then says which file.
    bool selectModel(std::int64_t modelId, bool load, bool fallback) override;
    const std::string& lastLoadError() const override { return lastLoadError_; }
    // Re-shows every slot after a Read or a project load; the key grids hook in here.
    void refreshSlots() override;

    void setCurrentTab(std::int32_t tab);
    RemotePictureWidget* picture() const { return pages_.picture; }
    // The key grids: the tab's code slot above, its learning slot below; the macro grid in the
    // lower area while the model has macro keys (null otherwise).
    KeyGridWidget* upperGrid() const { return upperGrid_; }
    KeyGridWidget* lowerGrid() const { return lowerGrid_; }
    MacroGridWidget* macroGrid() const { return macroGrid_; }
    // The code sources of the key grids and the one code chooser (made when first needed).
    CodeSourceActions* codeSources() const { return codeSources_; }

    // What the menus and the toolbar run.
    controllers::ModelSwitch& modelSwitch() const { return *models_; }
    controllers::ProjectFiles& projectFiles() const { return *files_; }
    controllers::ReadProgram& readProgram() const { return *readProgram_; }
    controllers::UpdateFlow& updates() const { return *updates_; }

    // A set PDF file takes File > Print without the printer dialog (tests, the end-to-end run).
    void setPrintToPdf(std::string pdfFile) { printPdf_ = std::move(pdfFile); }
    // Tool > Batch Program's start, with the image it is handed.
    controllers::BatchToolStart& batchTool() const { return *batchTool_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // What the controllers ask of the window.
    bool modelLoaded() const override { return modelLoaded_; }
    std::optional<std::int64_t> pickModelId() override;
    void showFirstTab() override;
    void showWorkMode() override;
    void showStatus(const std::string& text) override;
    void showSlotStatus(const std::string& text) override;
    bool gridsToPage() override;
    bool testSendRunning() const override;
    bool learningNow() const override;
    // What the macro grid asks: the learning grid (hidden behind it) sends, so both refuse alike.
    void sendTest(std::int32_t slot, std::int32_t key) override;
    std::optional<ChosenCode> chooseCode() override;
    std::optional<MacroSlotCode> chooseWholeCode() override;
    void historyChanged() override;
    void settingsApplied(const core::ConfigureSettings& settings) override;
    bool isActive() const override { return isActiveWindow(); }
    void closeWindow() override { close(); }

    // Runs one device transfer through its own dialog (learning memory, work mode); true on success.
    bool runTransfer(device::TransferRequest request);
    // The texts of every open form in the current language.
    void translateUi();
    bool hasMacroGrid() const;
    // Print through the print module, to the set PDF file when there is one.
    void printProject();
    void connectActions();
    void buildGrids();
    bool loadModel(std::int64_t modelId, bool fallback);
    void applyPanels(const PanelLayout& layout);
    void refreshGrids();
    // Makes or frees the macro grid for the loaded model and shows its steps.
    void refreshMacroGrid();
    void tabChanged(int tab);
    void pictureClicked();
    void updateActions();
    void onDeviceStatus(bool connected);
    void switchLanguage(std::int32_t tag);
    void fillHistoryMenu();
    // Configuration > Mac. Buttons Setting, KeyID management, Similar key names management.
    void editMacroButtons();
    void manageKeyIds();
    void manageKeyNames();
    // Refused while a grid learns; otherwise a Program's image is built and handed to the tool.
    void startBatchTool();
    void showAbout();
    void wireCodeSources();
    void wireMacroGrid();

    app::AppContext& context_;
    DeviceSession& devices_;
    std::unique_ptr<core::forms::UserPrompts> ownPrompts_; // when none was given
    core::forms::UserPrompts* prompts_;
    std::unique_ptr<controllers::LearningGuard> learning_;
    std::unique_ptr<controllers::TransferChain> transfers_;
    std::unique_ptr<controllers::ModelSwitch> models_;
    std::unique_ptr<controllers::ProjectFiles> files_;
    std::unique_ptr<controllers::ReadProgram> readProgram_;
    std::unique_ptr<controllers::UpdateFlow> updates_;
    std::unique_ptr<controllers::BatchToolStart> batchTool_;

    MainWindowBars bars_;
    MainWindowPages pages_;
    // The frmKeygrid* members keep the names the language file knows.
    MacroGridWidget* macroGrid_ = nullptr;
    KeyGridWidget* upperGrid_ = nullptr;
    KeyGridWidget* lowerGrid_ = nullptr;
    CodeSourceActions* codeSources_ = nullptr;
    // The dialogs opened over and over, kept once made and refilled at each opening.
    ModelSelectorDialog* modelSelector_ = nullptr;
    library::forms::KeyIdMapDialog* keyIdMaps_ = nullptr;

    bool autoRead_ = false;
    std::string lastLoadError_;
    // The lower area's height while both grids show: kept across models that hide it or fill the page.
    int lowerHeight_ = 0;
    PanelLayout panels_;
    std::string printPdf_;
    GridSelection selection_;
    bool modelLoaded_ = false;
    bool connected_ = false;
    bool shutDown_ = false;
    bool switchingTabs_ = false;
};

} // namespace ir::main::forms
