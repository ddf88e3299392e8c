#pragma once
// "IR Code Editor": one code set of the user database as a table of keys, with protocols chosen
// from the protocol selector or learned through the programmer, saved into the user database or
// written as a device text file. The caller sets the code set through load() and shows it modally.

#include "core/CodeKey.h"
#include "core/CoreState.h"
#include "core/MessageReporter.h"
#include "device/bridge/DeviceLinkBridge.h"
#include "device/forms/LearningSwitch.h"
#include "engine/ProtocolLibrary.h"
#include "library/models/CodeSetEditorModel.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QLineEdit;
class QStatusBar;
class QTableWidget;
class QToolBar;

namespace ir::engine {
class FormatDecoder;
}
namespace ir::core::forms {
class UserPrompts;
}

namespace ir::library::forms {

class CodeEditorDialog : public QDialog {
    Q_OBJECT
  public:
    // bridge may be null (no learning). Messages, questions, the file to write and the protocol
    // selector go to prompts.
    CodeEditorDialog(const core::CoreState& core, engine::ProtocolList& library,
                     engine::FormatDecoder& decoder, const core::MessageReporter& reporter,
                     core::forms::UserPrompts& prompts, device::DeviceLinkBridge* bridge,
                     QWidget* parent = nullptr);
    ~CodeEditorDialog() override;

    // recordIndex: the record in the user database, -1 for a new code set.
    void load(const std::string& device, const std::string& brand, const std::string& model,
              const std::string& codeNumber, const core::CodeKeys& keys, std::int32_t recordIndex);
    // A record of the user database as it is stored: keys of protocols the library does not
    // hold are kept and saved back unchanged.
    void load(const core::UserCodeSet& item, std::int32_t recordIndex);

    CodeSetEditorModel& model() { return model_; }

    bool saveIntoDatabase(bool addNew);
    bool saveToFile();

    // Escape and Cancel: asks first while changes are unsaved.
    void reject() override;

  protected:
    void closeEvent(QCloseEvent* event) override;
    // Status tips of the actions go to the status bar, as a main window's do.
    bool event(QEvent* event) override;

  private:
    void say(const QString& text, const QString& caption);
    bool askYesNo(const std::string& text);
    void fillGrid();
    void fillRow(int row);
    void showCodeColumns();
    void cellChanged(int row, int column);
    void pickProtocol();
    void setLearning(bool on);
    void stopLearning();
    void learned(const device::LearnedSignal& signal);
    void updateActions();
    void updateCaption();
    void syncEdits();
    bool confirmClose();
    void showLoaded();
    std::optional<core::CodeKeys> collect(std::vector<std::optional<core::UserCodeKey>>* carried = nullptr);

    const core::CoreState& core_;
    engine::ProtocolList& library_;
    engine::FormatDecoder& decoder_;
    const core::MessageReporter& reporter_;
    core::forms::UserPrompts& prompts_;
    device::DeviceLinkBridge* bridge_;
    CodeSetEditorModel model_;
    std::unique_ptr<device::LearningSwitch> learning_; // none without a bridge
    bool filling_ = false;
    bool closing_ = false;

    // Widgets; each objectName is the one the language file knows (tests find them by it).
    QComboBox* deviceCombo_;
    QLineEdit* brandEdit_;
    QLineEdit* modelEdit_;
    QTableWidget* keyGrid_;
    QToolBar* toolBar_;
    QStatusBar* statusLine_;
    QAction* actMySave_;
    QAction* actvMySaveAs_;
    QAction* actvSaveRawFile_;
    QAction* actNewRow_;
    QAction* actMoveDel_;
    QAction* actSetLearning_;
    QAction* actProtocol_;
};

} // namespace ir::library::forms
