#pragma once
// The main window's Read, Program and device information: what is refused or asked before the
// transfer dialog opens, the Program's image, and after the dialog the history save, the Read's
// decoding (or the project as it was before a Read that did not end well) and the status line.

#include "device/transfer/TransferOperation.h"
#include "engine/IrTypes.h"
#include "main/models/ReadImageDecoder.h"

#include <optional>
#include <string>

namespace ir::app {
class AppContext;
}
namespace ir::core::forms {
class UserPrompts;
}

namespace ir::main::controllers {

class MainWindowView;
class ModelSwitch;
class ProjectFiles;
class TransferChain;

class ReadProgram {
  public:
    ReadProgram(app::AppContext& context, core::forms::UserPrompts& prompts, MainWindowView& view,
                TransferChain& transfers, ModelSwitch& models, ProjectFiles& files)
        : context_(context), prompts_(prompts), view_(view), transfers_(transfers), models_(models),
          files_(files) {}

    // The toolbar's Read (ReadBack) and Program.
    void readOrProgram(device::TransferOperation operation);
    // What happens before the transfer dialog opens; false = nothing to transfer.
    bool prepareTransfer(device::TransferOperation operation);
    // Shows the transfer dialog and handles its result (history save, read decoding).
    void runTransferDialog();
    // The automatic Read at start (the learning check is left out).
    void autoReadAtStart();
    // Tool > Read the remote's information.
    void readDeviceInfo();
    // A Program's image with its waits and messages; nullopt: nothing to write.
    std::optional<engine::ByteArray> buildProgramImage();

  private:
    ReadImageResult decodeReadImage();
    // The status line after a transfer: done, failed and why, or cancelled.
    void showTransferEnd(device::TransferOperation operation, bool done, bool failed,
                         const std::string& reason);
    void showFirstSlotName();
    bool refusedWhileLearning();
    bool refusedWhileSending();
    void tell(const std::string& text, const std::string& caption);

    app::AppContext& context_;
    core::forms::UserPrompts& prompts_;
    MainWindowView& view_;
    TransferChain& transfers_;
    ModelSwitch& models_;
    ProjectFiles& files_;
    bool pickModelAfterTransfer_ = false;
};

} // namespace ir::main::controllers
