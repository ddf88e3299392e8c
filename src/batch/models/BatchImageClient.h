#pragma once
// Asks the running main window for its image over the local socket named on the command line,
// with the one-time token that came with it.

#include "main/models/ImageHandOverProtocol.h"

#include <QString>
#include <optional>
#include <string>

namespace ir::batch {

struct FetchedImage {
    std::optional<main::HandedImage> image;
    std::string error; // when image is empty
};

// Waits at most timeoutMs for each step (connect, the answer).
FetchedImage fetchHandedImage(const QString& serverName, const QString& token, int timeoutMs = 5000);

} // namespace ir::batch
