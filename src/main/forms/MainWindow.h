#pragma once
// The main window (frmCat): the remote picture on the left, one tab per device page, and on each
// tab the areas of the upper (code slot) and lower (learning or macro slot) key grids. Model
// loading, tab switching and the picture click are decided by the headless models; this class
// shows their results and forwards input.

#include "core/History.h"
#include "device/transfer/TransferHost.h"
#include "device/transfer/TransferOperation.h"
#include "main/models/DiscardQuestion.h"
#include "main/models/GridRows.h"
#include "main/models/ImageHandOverProtocol.h"
#include "main/models/ModelLayout.h"
#include "main/models/PictureClick.h"
#include "main/models/ReadImageDecoder.h"

#include <QMainWindow>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QDialog;
class QLabel;
class QMenu;
class QSplitter;
class QTabBar;
class QToolBar;

namespace ir::core {
class HistorySaveThread;
}
namespace ir::core::forms {
class UserPrompts;
}
namespace ir::device {
class TransferDialog;
}
namespace ir::web {
class AutoUpdater;
}

namespace ir::app {
class AppContext;
}

namespace ir::main {
class DeviceSession;
class ImageHandOver;
} // namespace ir::main
namespace ir::main::controllers {
class LearningGuard;
class TransferChain;
} // namespace ir::main::controllers

namespace ir::main::forms {

class CodeSourceActions;
class KeyGridWidget;
class RemotePictureWidget;
class MacroGridWidget;

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    // prompts: what the window and its forms show and ask (message boxes and dialogs of its own
    // when null); it outlives the window.
    MainWindow(app::AppContext& context, DeviceSession& devices, core::forms::UserPrompts* prompts = nullptr,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // The first showing's work: the [Config] model (with the family's first as fallback), the update check.
    void startUp(std::int64_t configModelId, bool startUpdateCheck);

    // Loads the model into the project and the window; false (and nothing changed) when the model
    // is not in the model file or its files are damaged; lastLoadError() then says which file.
    bool loadModel(std::int64_t modelId, bool fallback);
    bool selectModel(std::int64_t modelId, bool load, bool fallback);
    // A Read's model load (the programming thread waits for it): the model the remote holds, never
    // the family's first in its place; a model that does not load gives loadFailure, which the
    // transfer shows before it ends the Read failed.
    device::TransferModelFacts loadModelForRead(std::int64_t modelId);
    const std::string& lastLoadError() const { return lastLoadError_; }

    // The shared question before the slots are replaced: true = stop the action.
    bool confirmDiscardEdits();
    // Closing with changes a Save would keep: Yes saves (false when not saved), No closes, Cancel
    // stays. True = the window may close.
    bool confirmClose();

    // The current tab and what the key grid areas have selected (row 0 = none).
    std::int32_t currentTab() const;
    void setCurrentTab(std::int32_t tab);
    std::int32_t upperSlot() const { return upperSlot_; }
    std::int32_t lowerSlot() const { return lowerSlot_; }
    std::int32_t upperRow() const { return upperRow_; }
    std::int32_t lowerRow() const { return lowerRow_; }
    std::int32_t macroTab() const { return macroTab_; }
    const std::vector<std::int32_t>& upperRowKeys() const { return upperRowKeys_; }
    const std::vector<std::int32_t>& lowerRowKeys() const { return lowerRowKeys_; }
    bool hasMacroGrid() const;

    RemotePictureWidget* picture() const { return picture_; }
    // The macro grid in the lower area while the model has macro keys; null otherwise.
    MacroGridWidget* macroGrid() const { return frmKeygridMac; }
    // The public key the updater's signature and the update list's must verify with, in place of
    // the built-in one (tests).
    void setUpdaterKey(std::string publicKeyPem) { updaterKey_ = std::move(publicKeyPem); }
    // Help pages go here instead of the desktop's viewer when set (tests).
    void setHelpOpener(std::function<void(const std::filesystem::path&)> opener) {
        openHelp_ = std::move(opener);
    }
    // The key grids: the tab's code slot above, its learning slot below.
    KeyGridWidget* upperGrid() const { return frmKeygridCode; }
    KeyGridWidget* lowerGrid() const { return frmKeygridLearn; }
    // Runs one device transfer through the transfer dialog (learning memory, work mode); true on
    // success. Tests may put their own in place.
    bool runTransfer(device::TransferOperation operation, const engine::UInt16List& addresses,
                     const engine::ByteArray& image);

    // A later start asked for this window.
    void bringToFront();

    // The model selector (menu and picture double click).
    void chooseModel();

    // Print through the print module; a set PDF file takes the print without the printer dialog
    // (tests, the end-to-end run).
    void printProject();
    void setPrintToPdf(std::string pdfFile) { printPdf_ = std::move(pdfFile); }

    // The batch tool: refused while a key grid learns; otherwise the image is built (by the hook
    // when set; nullopt stops) and the tool is started with a ticket for it.
    void startBatchTool();
    void setPrepareTransfer(
        std::function<std::optional<engine::ByteArray>(device::TransferOperation operation)> prepare) {
        prepareTransfer_ = std::move(prepare);
    }
    ImageHandOver* imageHandOver() const { return imageHandOver_; }
    qint64 batchToolProcessId() const { return batchToolPid_; }

    // The code sources of the key grids and the one code chooser (made by startUp).
    CodeSourceActions* codeSources() const { return codeSources_; }

    // Everything shutdown writes and stops, in order; runs once (close or destruction).
    void shutDown();

    // Read (ReadBack) and Program: what happens before the transfer dialog opens; false = nothing
    // to transfer.
    bool prepareTransfer(device::TransferOperation operation);
    // Shows the transfer dialog and handles its result (history save, read decoding).
    void runTransferDialog();
    // The toolbar's Read (ReadBack) and Program.
    void readOrProgram(device::TransferOperation operation);
    // A key grid's test send is on its way to the programmer.
    bool testSendRunning() const;
    // Re-shows every slot after a Read or a project load; the key grids hook in here.
    void refreshSlots();
    // A Read's automatic start, off for tests.
    void setAutoRead(bool on) { autoRead_ = on; }

    // Project files and the history.
    void saveProject();
    void openProject();
    void openHistoryEntry(std::int32_t entry);
    // The last history save's outcome; nullopt while none has ended.
    std::optional<core::HistorySaveResult> lastHistorySave() const { return lastHistorySave_; }
    // Waits for a history save still running and hands on its outcome.
    void waitForHistorySave();

    // Settings and language.
    void openSettings();
    void translateUi();
    void switchLanguage(std::int32_t tag);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // Configuration > Mac. Buttons Setting.
    void editMacroButtons();
    // Tool > Update: checks now; nothing newer says so.
    void checkForUpdateNow();
    // The start-up check's result: asks whether to update.
    void onUpdateFound(std::uint8_t result);
    // 1: the update dialog, then close or the updater; anything else: the updater.
    void startUpdate(std::uint8_t result);
    // Starts the signed updater program with the program path and family.
    void runUpdater();
    // Help > Help: the language's help page from the Help folder.
    void showHelp();
    // Help > About.
    void showAbout();
    // Shows the connection state in the status bar.
    void onDeviceStatus(bool connected);
    // The print module's template editor.
    void openPrintEditor();
    // Configuration > KeyID management, Similar key names management.
    void manageKeyIds();
    void manageKeyNames();
    void readNvsInfo();
    // The automatic Read at start (the learning check is left out).
    void autoReadAtStart();
    // Empties the status line's last Read or Program result.
    void clearStatusResult();
    // The texts of the window's own that follow a change of language.
    void showLanguageTexts();
    void fillHistoryMenu();
    void postUpdateFound(std::uint8_t result);
    void buildMenus();
    void buildToolbar();
    void buildStatusBar();
    void buildPages();
    void applyPanels(const PanelLayout& layout);
    void refreshGrids();
    void tabChanged(int tab);
    void pictureClicked();
    void updateActions();
    void showMessage(const std::string& text, const std::string& caption);
    // Makes or frees the macro grid for the loaded model and shows its steps.
    void refreshMacroGrid();
    bool askYesNo(const std::string& text, const std::string& caption);
    bool pickAndLoadModel();
    std::optional<std::filesystem::path> chooseFile(bool save);
    // A grid (or any other learner) holds the learning claim.
    bool learningNow() const;
    device::TransferDialog* transferDialog();
    // A Program's image with its waits and messages; nullopt: nothing to write.
    std::optional<engine::ByteArray> buildProgramImage();
    ReadImageResult decodeReadImage();
    // The status bar after a transfer: done, failed and why, or cancelled.
    void showTransferEnd(device::TransferOperation operation, bool done, bool failed,
                         const std::string& reason);
    // Writes the project file and counts the project as saved to it; false (told) when not written.
    bool writeProjectFile(const std::filesystem::path& file);
    void startHistorySave();
    void onHistorySaved(core::HistorySaveResult result);
    // A project or history entry made for another model: load that model, or ask; false = stop.
    bool acceptProjectModel(std::int64_t recorded);
    std::filesystem::path historyFile() const;
    // Code sources: the grids' and the macro grid's choosers, the key-name and KeyID menus.
    void wireCodeSources();
    void wireMacroGridSources();
    // The macro grid's learning: the guard's, and the learning-memory transfers through the
    // window's transfer chain.
    void wireMacroGridLearning();
    void updateCodeSourceActions();

    app::AppContext& context_;
    DeviceSession& devices_;
    std::unique_ptr<core::forms::UserPrompts> ownPrompts_; // when none was given
    core::forms::UserPrompts* prompts_;
    std::unique_ptr<controllers::LearningGuard> learning_;

    // The act* and frmKeygrid* members keep the names the language file knows.
    QAction* actRead = nullptr;
    QAction* actWrite = nullptr;
    QAction* actPrint = nullptr;
    QAction* actSaveproject = nullptr;
    QAction* actOpenproject = nullptr;
    QMenu* historyMenu_ = nullptr;
    QMenu* languageMenu_ = nullptr;
    QAction* readNvsInfoAction_ = nullptr;
    QAction* settingsAction_ = nullptr;
    QAction* chooseModelAction_ = nullptr;
    QAction* batchProgramAction_ = nullptr;
    QAction* printEditorAction_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QLabel* statusHint_ = nullptr;
    QLabel* statusModel_ = nullptr;
    QLabel* statusSlot_ = nullptr;
    QLabel* statusLink_ = nullptr;
    QWidget* picturePanel_ = nullptr;
    RemotePictureWidget* picture_ = nullptr;
    QTabBar* slotTabs_ = nullptr;
    QWidget* pagePanel_ = nullptr;
    QSplitter* pageSplitter_ = nullptr;
    QWidget* upperGridPanel_ = nullptr;
    QWidget* lowerGridPanel_ = nullptr;
    MacroGridWidget* frmKeygridMac = nullptr;
    QAction* macroButtonsAction_ = nullptr;
    KeyGridWidget* frmKeygridCode = nullptr;
    KeyGridWidget* frmKeygridLearn = nullptr;
    CodeSourceActions* codeSources_ = nullptr;
    QAction* keyNamesAction_ = nullptr;
    QAction* keyIdsAction_ = nullptr;

    std::unique_ptr<controllers::TransferChain> transfers_;
    // What the batch tool fetches: the image the last click built, with its model.
    HandedImage batchImage_;
    std::unique_ptr<core::HistorySaveThread> historySaver_;
    std::optional<core::HistorySaveResult> lastHistorySave_;
    bool pickModelAfterTransfer_ = false;
    bool autoRead_ = false;
    std::unique_ptr<web::AutoUpdater> updater_;
    std::string lastLoadError_;
    // The lower area's height while both grids show: kept across models that hide it or fill the page.
    int lowerHeight_ = 0;
    PanelLayout panels_;
    std::string printPdf_;
    std::function<std::optional<engine::ByteArray>(device::TransferOperation)> prepareTransfer_;
    std::function<void(const std::filesystem::path&)> openHelp_;
    std::optional<std::string> updaterKey_;
    ImageHandOver* imageHandOver_ = nullptr;
    qint64 batchToolPid_ = 0;
    std::vector<std::int32_t> upperRowKeys_;
    std::vector<std::int32_t> lowerRowKeys_;
    std::int32_t upperSlot_ = 0;
    std::int32_t lowerSlot_ = 1;
    std::int32_t upperRow_ = 0;
    std::int32_t lowerRow_ = 0;
    std::int32_t macroTab_ = 0;
    bool modelLoaded_ = false;
    bool connected_ = false;
    bool shutDown_ = false;
    bool switchingTabs_ = false;
};

} // namespace ir::main::forms
