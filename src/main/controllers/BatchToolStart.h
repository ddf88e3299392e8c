#pragma once
// Tool > Batch Program: the batch tool started with a one-time ticket for the image a Program
// would write, which it fetches over the image hand-over. Refused while a grid learns.

#include "engine/IrTypes.h"
#include "main/models/ImageHandOverProtocol.h"

#include <QObject>

namespace ir::app {
class AppContext;
}
namespace ir::core::forms {
class UserPrompts;
}
namespace ir::main {
class DeviceSession;
class ImageHandOver;
} // namespace ir::main

namespace ir::main::controllers {

class BatchToolStart : public QObject {
    Q_OBJECT
  public:
    BatchToolStart(app::AppContext& context, DeviceSession& devices, core::forms::UserPrompts& prompts,
                   QObject* parent = nullptr);

    // A learning claim is held: told, and the tool is not started.
    bool refusedWhileLearning();
    // The tool started with a ticket for image (with the loaded model's facts); a tool that does
    // not start is told.
    void start(const engine::ByteArray& image);

    // Made with the first ticket; null before.
    ImageHandOver* imageHandOver() const { return handOver_; }
    qint64 processId() const { return processId_; }

  private:
    app::AppContext& context_;
    DeviceSession& devices_;
    core::forms::UserPrompts& prompts_;
    // What the tool fetches: the image the last start was given.
    HandedImage image_;
    ImageHandOver* handOver_ = nullptr;
    qint64 processId_ = 0;
};

} // namespace ir::main::controllers
