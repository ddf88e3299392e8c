#pragma once
// The code sources of the key grids: the one code chooser (made at start-up), a key or a whole
// code set taken from it, a key copied from another slot, device files in and out, the user
// database and the upload. The decisions are SlotCodeSources'; this class asks the user and
// shows the result in the grid. Every seam below shows the real dialog unless a test sets it.

#include "library/models/ChooserResult.h"
#include "main/models/ChosenCode.h"
#include "main/models/CodeSourceAction.h"
#include "main/models/MacroGridModel.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>

class QDialog;
class QWidget;

namespace ir::app {
class AppContext;
}
namespace ir::main {
class DeviceSession;
}
namespace ir::library {
class WebTaskRunner;
}
namespace ir::library::forms {
class CodeChooserDialog;
}

namespace ir::main::forms {

class AssignSourceDialog;
class KeyGridWidget;
class KeySelectorDialog;
class MacroGridWidget;

class CodeSourceActions : public QObject {
    Q_OBJECT
  public:
    CodeSourceActions(app::AppContext& context, DeviceSession& devices, QWidget* window, KeyGridWidget* upper,
                      KeyGridWidget* lower);
    ~CodeSourceActions() override;

    // Makes the chooser and starts its news check (once).
    void startUp();
    library::forms::CodeChooserDialog* chooser() const { return chooser_; }
    // The upload's request (tests wait on it).
    library::WebTaskRunner* uploadRunner() const { return uploads_; }

    // The grids' toolbar actions and row buttons.
    void runAction(KeyGridWidget* grid, CodeSourceAction action);
    void runRowButton(KeyGridWidget* grid, int row, int column);

    void chooseKey(KeyGridWidget* grid, int row);
    void copyKey(KeyGridWidget* grid, int row);
    void chooseWholeSlot(KeyGridWidget* grid);
    void importFile(KeyGridWidget* grid);
    void exportFile(KeyGridWidget* grid);
    void addToMyDatabase(KeyGridWidget* grid);
    void upload(KeyGridWidget* grid);

    // The macro grid's save actions (export, add to my database, upload), done as for a key grid
    // over the steps' slot.
    void runMacroAction(MacroGridWidget* grid, CodeSourceAction action);

    // The macro grid's choosers.
    std::optional<ChosenCode> chooseCodeForMacro(MacroGridWidget* grid);
    std::optional<MacroSlotCode> chooseWholeForMacro(MacroGridWidget* grid);

    // The chooser's own requests.
    void showTips();
    void editUpload(qint32 uploadId, const QString& text);
    void editMyCode(qint32 record);
    // "Similar key names management": the key-name dialog of the loaded model.
    void editKeyNames();

    // Seams (tests answer in place of the user).
    std::function<std::optional<library::ChooserResult>(library::forms::CodeChooserDialog&)> runChooser;
    std::function<bool(QDialog&)> runDialog; // the selector, the assignment and the sub-forms
    std::function<QString(bool save)> askFileName;
    std::function<bool(const std::string& text, const std::string& caption)> askQuestion;
    std::function<bool(std::string& device, std::string& brand, std::string& model)> editSlotInfo;
    std::function<void(const std::string& text, const std::string& caption)> showMessage;
    std::function<bool()> showLogin;

  signals:
    // The project changed here: the window notes it (closing asks, Program keeps history).
    void projectChanged();
    // A sub-form was opened (its objectName); tests follow what opened.
    void formOpened(const QString& objectName);

  private:
    std::string lang(std::int32_t n) const;
    std::optional<library::ChooserResult> showChooser(KeyGridWidget* grid);
    bool run(QDialog& dialog);
    bool ask(std::int32_t text);
    void say(const std::string& text, std::int32_t caption);
    void refresh(KeyGridWidget* grid, bool header);
    bool slotInfo(std::int32_t slot);
    // What the save actions work on: a key grid's slot or the macro grid's steps.
    struct SavedSlot {
        std::int32_t slot = -1;
        bool hasRows = false;
        std::function<bool()> writeBack;     // the shown rows into the slot; false after its message
        std::function<void()> refreshHeader; // after the slot information changed
        bool macroSteps = false;             // keys 0 to 39 under their own index
    };
    static SavedSlot savedSlotOf(KeyGridWidget* grid);
    static SavedSlot savedSlotOf(MacroGridWidget* grid);
    // The slot written back, holding codes and described by the user; -1 when not.
    std::int32_t slotToSave(const SavedSlot& saved);
    void exportSlot(const SavedSlot& saved);
    void addSlotToMyDatabase(const SavedSlot& saved);
    void uploadSlot(const SavedSlot& saved);
    bool placeLearnKeys(std::int32_t slot, const core::CodeKeys& keys);
    bool macroKeyOnSlot0(KeyGridWidget* grid, std::int32_t k);
    // The user database changed: the code entry's index and the chooser's tab follow.
    void reloadMyDatabase();

    app::AppContext& context_;
    DeviceSession& devices_;
    QWidget* window_;
    KeyGridWidget* upper_;
    KeyGridWidget* lower_;
    library::forms::CodeChooserDialog* chooser_ = nullptr;
    library::WebTaskRunner* uploads_ = nullptr;
};

} // namespace ir::main::forms
