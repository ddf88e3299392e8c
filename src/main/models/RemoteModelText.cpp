/*
 * Builds the unknown-model message from the fixed text, the model id in four hex digits and an
 * optional reason line.
 */
#include "main/models/RemoteModelText.h"

#include <cstdio>

namespace ir::main {

std::string unknownRemoteModelText(std::int64_t modelId, const std::string& reason) {
    char id[16];
    // Only the low 16 bits are printed, so an id of 0x12ABC shows as 2ABC.
    std::snprintf(id, sizeof id, "%04X", static_cast<unsigned>(modelId & 0xFFFF));
    std::string text = std::string(kUnidentifiedModelText) + "\n(model " + id + ")";
    if (!reason.empty()) text += "\n" + reason;
    return text;
}

} // namespace ir::main
