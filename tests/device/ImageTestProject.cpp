/*
 * Helpers that let device tests build a project, turn it into a chip image and read it back.
 * makeProject and numberedKeys fill a model record that FillModelPart turns into a Project, and
 * setKey places a protocol and parameters on one slot key. shippedLibrary compiles the protocol
 * sources with mkdata and loads the result once per process. buildImage runs BuildRemoteImage with
 * a reporter that collects messages into ReportedMessages. readBack splits an image and decodes it
 * into the project.
 */
#include "ImageTestProject.h"

#include "core/ModelRecord.h"
#include "core/ProjectModel.h"
#include "core/SlotEditing.h"
#include "device/image/ChipImageDecoder.h"
#include "device/image/RemoteImageBuilder.h"
#include "engine/FormatDecoder.h"
#include "mkdata/MkdataCommands.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace ir::device::test {

using namespace ir::engine;

core::Project makeProject(const std::vector<ModelKey>& keys, std::uint8_t pages, std::uint8_t modelType,
                          std::uint16_t modelId) {
    core::ModelRecord record;
    // Every entry is first marked empty, so entries beyond the given keys stay empty.
    for (std::size_t e = 0; e < record.Keys.size(); ++e)
        record.Keys[e].KeyId = core::kEmptyKeyId;
    for (std::size_t e = 0; e < keys.size() && e < record.Keys.size(); ++e) {
        core::ModelKeyEntry& entry = record.Keys[e];
        entry.KeyId = keys[e].keyId;
        entry.Name = "K" + std::to_string(keys[e].keyId);
        entry.Learnable = keys[e].learnable ? 1 : 0;
        entry.Kind = keys[e].kind;
    }
    // Keys beyond the record's capacity are dropped, and the count is clamped to match.
    record.KeyEntryCount = static_cast<std::uint8_t>(std::min(keys.size(), record.Keys.size()));
    record.ModelType = modelType;
    record.ModelId = modelId;
    record.ModelName = "Test";
    record.PageCount = pages;
    // pages must not exceed the size of PageNames, which the loop indexes directly.
    for (std::size_t p = 0; p < pages; ++p)
        record.PageNames[p] = "Tab" + std::to_string(p);
    core::Project info;
    // A failed fill is reported as a test failure, but the project is still returned.
    EXPECT_TRUE(core::FillModelPart(info, record));
    return info;
}

std::vector<ModelKey> numberedKeys(std::uint8_t count, std::uint8_t learnable) {
    std::vector<ModelKey> keys;
    for (std::uint8_t k = 1; k <= count; ++k)
        keys.push_back({k, k > count - learnable});
    return keys;
}

ProtocolList& shippedLibrary(std::string* error) {
    static std::string reason;
    // The static lambda runs on the first call only, so every later call returns the same library
    // and the same reason.
    static ProtocolList library = [] {
        ProtocolList built;
        // One folder per process: the test programs may run side by side.
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("image_test_library_" + std::to_string(::getpid()));
        // Leftovers from an earlier run with the same process id are cleared before building.
        std::filesystem::remove_all(dir);
        std::ostringstream out;
        std::ostringstream err;
        // On either failure, reason records why and the library stays empty.
        if (mkdata::RunProtocolsCommand(std::filesystem::path(IR_DATA_SRC_DIR) / "protocols", dir, out, err,
                                        false) != mkdata::kExitOk)
            reason = "mkdata protocols failed: " + err.str();
        else if (LoadProtocolLibrary(dir / "sys02.lib", built) != LibraryLoadResult::Ok)
            reason = "the built sys02.lib does not load";
        std::error_code ignored;
        // The error_code overload keeps a failed cleanup from throwing out of the initializer.
        std::filesystem::remove_all(dir, ignored);
        return built;
    }();
    // The reason is handed out on every call and is empty when the build and load both succeeded.
    if (error != nullptr) *error = reason;
    return library;
}

void setKey(core::Project& info, std::size_t slot, std::size_t k, const ProtocolList& library,
            std::int32_t libIndex, const Int32List& params) {
    core::SlotKey& key = info.SlotKeys.at(slot).at(k);
    key.LibIndex = libIndex;
    key.ProtocolId = library.at(static_cast<std::size_t>(libIndex)).format->root().protocol().protocolId;
    // Parameters are cleared first, so slots past the given values read 0; values beyond the
    // array's size are dropped.
    key.Params.fill(0);
    for (std::size_t p = 0; p < params.size() && p < key.Params.size(); ++p)
        key.Params[p] = params[p];
}

ReportedMessages::ReportedMessages() {
    // Text and caption are appended together, so the two lists stay index-aligned.
    reporter.setHandler([this](std::string_view text, std::string_view caption) {
        texts.emplace_back(text);
        captions.emplace_back(caption);
    });
}

std::optional<ByteArray> buildImage(const core::Project& info, const ProtocolList& library,
                                    ReportedMessages& messages, std::int32_t learnBaseAddress) {
    RemoteImageSettings settings;
    settings.modelType = info.ModelType;
    settings.learnBaseAddress = learnBaseAddress;
    // The stamp is a constant, so two builds of the same project get the same stamp.
    settings.stamp = {2024, 2, 29, 23};
    FormatDecoder decoder;
    return BuildRemoteImage(info, library, decoder, settings, messages.reporter);
}

bool readBack(const ByteArray& image, core::Project& info, std::int32_t chipType, ProtocolList& library) {
    ChipImageParts parts;
    // An image that cannot be split is rejected before the project is touched.
    if (!SplitMemoryImage(image, parts)) return false;
    core::ClearAllSlots(info);
    const std::uint8_t slotCount = info.SlotCount;
    // Without macro keys or a learnable special key, SlotCount is set to TabCount for the decode
    // and restored afterwards, whether decoding succeeded or not.
    if (info.HasMacroKeys == 0 && info.HasLearnableSpecialKey == 0) info.SlotCount = info.TabCount;
    FormatDecoder decoder;
    const bool ok =
        DecodeChipImage(parts.protocolNumbers, parts.keyArea, parts.header, info, chipType, library, decoder);
    info.SlotCount = slotCount;
    return ok;
}

} // namespace ir::device::test
