#pragma once
// The code sources of a slot chained: a key or a whole code set from the chooser, a key copied
// from another slot, device files in and out, the user database and the upload. What each does to
// the slot is SlotCodeSources' decision; this class asks through the window's prompts and dialogs
// and has the slot shown again. Every change marks the project as changed through `changed`.

#include "main/controllers/CodeSourceDialogs.h"
#include "main/models/ChosenCode.h"
#include "main/models/CodeSourceAction.h"
#include "main/models/MacroGridModel.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ir::app {
class AppContext;
}
namespace ir::core::forms {
class UserPrompts;
}
namespace ir::library {
class WebTaskRunner;
}

namespace ir::main::controllers {

class CodeSlotView;

class CodeSourceChain {
  public:
    CodeSourceChain(app::AppContext& context, core::forms::UserPrompts& prompts, CodeSourceDialogs& dialogs,
                    std::function<void()> changed);
    ~CodeSourceChain();
    CodeSourceChain(const CodeSourceChain&) = delete;
    CodeSourceChain& operator=(const CodeSourceChain&) = delete;

    // A grid's toolbar action and row button (library or copy column).
    void runAction(CodeSlotView& view, CodeSourceAction action);
    void runRowButton(CodeSlotView& view, int row, int column);

    void chooseKey(CodeSlotView& view, int row);
    void copyKey(CodeSlotView& view, int row);
    void chooseWholeSlot(CodeSlotView& view);
    void importFile(CodeSlotView& view);
    void exportFile(CodeSlotView& view);
    void addToMyDatabase(CodeSlotView& view);
    void upload(CodeSlotView& view);

    // The macro grid's save actions over the steps' slot; hasSteps: the grid shows any.
    void runMacroAction(bool hasSteps, CodeSourceAction action);
    // The macro grid's choosers (its learning already ended).
    std::optional<ChosenCode> chooseCodeForMacro();
    std::optional<MacroSlotCode> chooseWholeForMacro();

    // The upload's request (tests wait on it); null before the first upload.
    library::WebTaskRunner* uploadRunner() const { return uploads_.get(); }

  private:
    // What the save actions work on: a grid's slot or the macro grid's steps.
    struct SavedSlot {
        std::int32_t slot = -1;
        bool hasRows = false;
        std::function<bool()> writeBack;     // the shown rows into the slot; false after its message
        std::function<void()> refreshHeader; // after the slot information changed
        bool macroSteps = false;             // keys 0 to 39 under their own index
    };
    static SavedSlot savedSlotOf(CodeSlotView& view);
    static SavedSlot macroSlot(bool hasSteps);

    std::string lang(std::int32_t n) const;
    bool ask(std::int32_t text);
    void say(const std::string& text);
    void refresh(CodeSlotView& view, bool header);
    std::optional<library::ChooserResult> choose(CodeSlotView* view);
    bool macroKeyOnSlot0(CodeSlotView& view, std::int32_t k);
    bool placeLearnKeys(std::int32_t slot, const core::CodeKeys& keys);
    bool slotInfo(std::int32_t slot);
    // The slot written back, holding codes and described by the user; -1 when not.
    std::int32_t slotToSave(const SavedSlot& saved);
    void exportSlot(const SavedSlot& saved);
    void addSlotToMyDatabase(const SavedSlot& saved);
    void uploadSlot(const SavedSlot& saved);

    app::AppContext& context_;
    core::forms::UserPrompts& prompts_;
    CodeSourceDialogs& dialogs_;
    std::function<void()> changed_;
    std::unique_ptr<library::WebTaskRunner> uploads_;
};

} // namespace ir::main::controllers
