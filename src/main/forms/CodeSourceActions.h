#pragma once
// The code sources' forms: the one code chooser (made when first needed), the key selector, the
// assignment and slot-information dialogs the chained code sources ask for, and the chooser's own
// requests (tips, uploaded texts, the user's codes, key names). What a code source does to a slot
// is chained by controllers::CodeSourceChain; this class connects the grids' signals to it and
// opens its dialogs through the window's prompts.

#include "library/models/ChooserResult.h"
#include "main/controllers/CodeSourceDialogs.h"
#include "main/models/ChosenCode.h"
#include "main/models/CodeSourceAction.h"
#include "main/models/MacroGridModel.h"

#include <QObject>
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <string>

class QDialog;
class QWidget;

namespace ir::app {
class AppContext;
}
namespace ir::core::forms {
class UserPrompts;
}
namespace ir::main {
class DeviceSession;
}
namespace ir::main::controllers {
class CodeSourceChain;
}
namespace ir::library {
class WebTaskRunner;
}
namespace ir::web {
class NewsCheckThread;
}
namespace ir::library::forms {
class CodeChooserDialog;
class KeyCareDialog;
} // namespace ir::library::forms

namespace ir::main::forms {

class KeyGridWidget;
class MacroGridWidget;

class CodeSourceActions : public QObject, public controllers::CodeSourceDialogs {
    Q_OBJECT
  public:
    CodeSourceActions(app::AppContext& context, DeviceSession& devices, core::forms::UserPrompts& prompts,
                      QWidget* window, KeyGridWidget* upper, KeyGridWidget* lower);
    ~CodeSourceActions() override;

    // Starts the news check (once). The chooser is made after the start, once the factory
    // database is in: building its lists over a large one would hold up the start, and building
    // them at the first opening would hold up that.
    void startUp();
    // The code chooser, made at the first call.
    library::forms::CodeChooserDialog* chooser();
    // The chooser when made, else null.
    library::forms::CodeChooserDialog* builtChooser() const { return chooser_; }
    // The upload's request (tests wait on it).
    library::WebTaskRunner* uploadRunner() const;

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

    // The dialogs the chained code sources ask for.
    std::optional<library::ChooserResult> chooseCodes(const std::optional<std::string>& pageName) override;
    std::optional<std::int32_t> selectKey(const core::CodeKeys& keys, const std::string& label) override;
    std::optional<KeyToCopy> selectKeyToCopy(const core::Project& project) override;
    bool assignKeys(AssignSourceModel& model) override;
    bool editMacroSteps(std::int32_t k) override;
    bool editSlotInfo(std::string& device, std::string& brand, std::string& model) override;
    bool logIn() override;
    void myDatabaseChanged() override;

  signals:
    // The project changed here: the window notes it (closing asks, Program keeps history).
    void projectChanged();
    // A sub-form was opened (its objectName); tests follow what opened.
    void formOpened(const QString& objectName);

  private:
    bool run(QDialog& dialog);
    void newsArrived(int upCount, int sys, int rawCount);

    app::AppContext& context_;
    DeviceSession& devices_;
    core::forms::UserPrompts& prompts_;
    QWidget* window_;
    std::unique_ptr<controllers::CodeSourceChain> chain_;
    library::forms::CodeChooserDialog* chooser_ = nullptr;
    // The key names editor, kept once made and refilled at each opening.
    library::forms::KeyCareDialog* keyNames_ = nullptr;
    web::NewsCheckThread* news_ = nullptr;
    // The news answer, kept for a chooser made after it came.
    std::optional<std::array<int, 3>> newsCounters_;
};

} // namespace ir::main::forms
