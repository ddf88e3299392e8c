#pragma once
// The one way the main window starts a device transfer, each asked for as a whole request: Read,
// Program and device information through the one kept transfer dialog, the learning-memory and
// work-mode transfers through a dialog of their own. A Program's image goes in as a value; the
// bytes a Read brings back come out as one.

#include "device/transfer/TransferController.h"
#include "device/transfer/TransferOutcome.h"
#include "device/transfer/TransferRequest.h"
#include "engine/IrTypes.h"

#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

namespace ir::app {
class AppContext;
}
namespace ir::device {
class TransferDialog;
}
namespace ir::main {
class DeviceSession;
}

namespace ir::main::controllers {

// The loaded model's facts a transfer checks the remote against.
device::TransferModelFacts projectModelFacts(app::AppContext& context);

class TransferChain {
  public:
    struct Hooks {
        // A HID Read's model load (the programming thread waits for it): the loaded model's facts,
        // or loadFailure saying why it did not load.
        std::function<device::TransferModelFacts(std::int32_t modelId)> loadModel;
    };

    TransferChain(app::AppContext& context, DeviceSession& devices, QWidget* window, Hooks hooks);
    ~TransferChain();
    TransferChain(const TransferChain&) = delete;
    TransferChain& operator=(const TransferChain&) = delete;

    // The Read, Program and device information dialog, made on first use (shown, never driven:
    // requests go in through prepare or run).
    const device::TransferDialog& dialog();
    // The kept dialog given a Read, Program or device information request; a transfer it still
    // shows is stopped and closed first.
    void prepare(device::TransferRequest request);
    // What the request prepared last does.
    device::TransferOperation prepared() const { return prepared_.operation; }
    // Runs the prepared request; a Read's bytes are kept for readBytes().
    device::TransferOutcome runPrepared();
    // prepare, then runPrepared.
    device::TransferOutcome run(device::TransferRequest request);
    // The bytes the last Read brought back.
    const engine::ByteArray& readBytes() const { return readBytes_; }

    // One learning-memory or work-mode transfer through a dialog of its own.
    device::TransferOutcome runOnce(device::TransferRequest request);
    // Stops a runOnce transfer still running (shutdown).
    void stop();

  private:
    // What every transfer's settings share: link family, project model and its facts, config
    // file, texts.
    device::TransferSettings baseSettings() const;
    device::TransferSettings settings() const;
    std::string text(std::int32_t n) const;
    device::TransferDialog& keptDialog();

    app::AppContext& context_;
    DeviceSession& devices_;
    QWidget* window_;
    Hooks hooks_;
    std::unique_ptr<device::TransferDialog> dialog_;
    device::TransferDialog* running_ = nullptr; // a runOnce dialog while it is shown
    device::TransferRequest prepared_;
    engine::ByteArray readBytes_;
};

} // namespace ir::main::controllers
