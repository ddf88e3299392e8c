#pragma once
// What the batch tool shows and decides: its command line (the main window's socket, the token,
// the device family, the program folder), the image it was handed, and the count of remotes
// programmed and failed.

#include "main/models/ImageHandOverProtocol.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <string>

namespace ir::batch {

struct BatchArguments {
    QString serverName;
    QString token;
    bool serialFamily = false; // "usb" on the command line, as the main program takes it
    QString appPath;           // --app-path, else the tool's own folder
};

// nullopt when --image-server or --token is missing or given twice.
std::optional<BatchArguments> parseBatchArguments(const QStringList& arguments);
QStringList batchCommandLine(const BatchArguments& arguments);

class BatchProgramModel {
  public:
    void setImage(main::HandedImage image) { image_ = std::move(image); }
    const std::optional<main::HandedImage>& image() const { return image_; }
    // Programming needs an image with bytes in it.
    bool canProgram() const { return image_ && !image_->bytes.isEmpty(); }

    // One remote done: accepted = programmed; a cancelled one counts neither way.
    void recordResult(bool programmed, bool cancelled);
    int successes() const { return successes_; }
    int failures() const { return failures_; }

    // The image as hex, 16 bytes a line with the address in front.
    QString imageDump() const;

  private:
    std::optional<main::HandedImage> image_;
    int successes_ = 0;
    int failures_ = 0;
};

} // namespace ir::batch
