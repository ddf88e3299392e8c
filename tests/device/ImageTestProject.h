#pragma once
// Projects for the memory image tests: a model made key by key and put into a project as the
// main window's model load does, the shipped protocol library built from its sources, and the
// read-back of a built image as the main window hands it to the decoder.

#include "core/MessageReporter.h"
#include "core/Project.h"
#include "engine/IrTypes.h"
#include "engine/ProtocolLibrary.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ir::device::test {

struct ModelKey {
    std::uint8_t keyId = 0;
    bool learnable = false;
    std::int8_t kind = -1; // kKeyKind* of ModelRecord.h
};

// A model of these keys and `pages` tabs, loaded into a project with every slot empty.
core::Project makeProject(const std::vector<ModelKey>& keys, std::uint8_t pages, std::uint8_t modelType = 0,
                          std::uint16_t modelId = 0x1234);
// Keys numbered 1..count, the last `learnable` of them learnable.
std::vector<ModelKey> numberedKeys(std::uint8_t count, std::uint8_t learnable = 0);

// The library built from data-src/protocols, once per test program. Empty, with the reason in
// `error`, when the build fails.
engine::ProtocolList& shippedLibrary(std::string* error = nullptr);

// Puts the protocol of library entry `libIndex` with these values on key k of the slot.
void setKey(core::Project& info, std::size_t slot, std::size_t k, const engine::ProtocolList& library,
            std::int32_t libIndex, const engine::Int32List& params);

// Messages the builder reported.
struct ReportedMessages {
    std::vector<std::string> texts;
    std::vector<std::string> captions;
    core::MessageReporter reporter;
    ReportedMessages();
};

// BuildRemoteImage of the project with its model type, no learning blocks and a fixed date.
std::optional<engine::ByteArray> buildImage(const core::Project& info, const engine::ProtocolList& library,
                                            ReportedMessages& messages, std::int32_t learnBaseAddress = 0);

// Decodes a built image into `info` as the main window does: slots emptied, the slot count set
// to the tab count while decoding (unless the model has macro keys or a learnable special key). False when
// the image does not split or a key is not recognised.
bool readBack(const engine::ByteArray& image, core::Project& info, std::int32_t chipType,
              engine::ProtocolList& library);

} // namespace ir::device::test
