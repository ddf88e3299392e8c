#pragma once
// A Read's bytes back into the project. Two header layouts: device type 1 remotes answer a 16-byte
// header and a 47-byte block (codes from offset 63); every other remote answers a 4-byte model
// word and the 32-byte device header (codes from offset 36). Every count and length the header
// names is checked against the bytes before anything is decoded: an image they reach past is
// refused whole, so a damaged read never leaves half a project.

#include "core/CoreState.h"
#include "core/FactoryDb.h"
#include "core/KeyNameStore.h"
#include "core/MessageReporter.h"
#include "core/ModelRecord.h"
#include "core/Project.h"
#include "engine/EngineState.h"
#include "engine/FormatDecoder.h"
#include "engine/IrTypes.h"
#include "engine/ProtocolLibrary.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ir::main {

inline constexpr std::size_t kShortImageHeader = 16;
inline constexpr std::size_t kShortImageBlock = 47;
inline constexpr std::size_t kShortImageTextAt = kShortImageHeader + kShortImageBlock; // 63
inline constexpr std::size_t kConfigImageBlock = 36;
inline constexpr std::uint8_t kShortImageDeviceType = 1;

enum class ReadImageLayout { Short, Config };

// What the header says, once its lengths are known to fit the bytes.
struct ReadImageHeader {
    ReadImageLayout layout = ReadImageLayout::Config;
    std::uint16_t modelId = 0;
    bool complementMatches = true; // the short layout's identification word; the other has none
    bool holdsCodes = false;       // short: byte 10 is 0; config: byte 28 is 0
    std::size_t textAt = 0;
    std::size_t textLength = 0;
    std::vector<std::uint16_t> protocolWords;
    std::vector<std::uint16_t> codeSetIds; // per header slot; 0xFFFF = none
    std::vector<std::uint8_t> slotKinds;   // 0 = factory code set
    std::vector<std::int32_t> keyCounts;
};

enum class ReadImageCheck { Ok, TooShort, Overrun };

// Reads the header of the layout for the device type; TooShort when the bytes do not hold it,
// Overrun when its key-name text or its protocol words reach past the end. slotCount is the
// loaded model's; splitModel adds the second key counts of the short block.
ReadImageCheck readHeader(std::span<const std::uint8_t> bytes, std::uint8_t deviceType,
                          std::int32_t slotCount, bool splitModel, ReadImageHeader& header);

// The model choice a read asks for.
enum class ReadModelChoice {
    Load,    // load the named model (the family's first as fallback)
    Ask,     // the identification question; Yes opens the model selector
    Keep,    // keep the loaded model and decode into it
    Unknown, // the named model is not in the model file: say so and decode nothing
};
// modelsOfId = records of the named model for the current device type.
ReadModelChoice chooseReadModel(bool autoIdentify, const ReadImageHeader& header, std::int32_t modelsOfId);

// The key area is accepted when it holds `needed` bytes and their 8-bit sum is `sum`.
bool keyAreaChecks(std::span<const std::uint8_t> keyArea, std::size_t needed, std::uint8_t sum);

// What the window supplies: the model load and the selector, messages, factory code sets.
struct ReadImageHost {
    std::function<bool(std::int64_t modelId, bool load, bool fallback)> selectModel;
    // The identification question; true when the user picked a model by hand.
    std::function<bool()> askAndPickModel;
    std::function<std::int32_t(std::int64_t modelId)> countModels;
    // The model file's name for the id whatever its device type; empty when it has none.
    std::function<std::string(std::int64_t modelId)> modelName;
    std::function<void(const std::string& text, const std::string& caption)> showMessage;
    // The model file's records of the run's programmer family; none: the image's model is not
    // checked against the model decoded into.
    std::function<core::ModelRecords()> familyModels;
};

struct ReadImageInput {
    std::span<const std::uint8_t> bytes;
    std::int32_t extKeyAreaPos = 0;
    std::int32_t chipType = 0;
    std::span<const std::uint8_t> learnMemory;
    std::array<std::uint8_t, 4> blockModes{};
};

struct ReadImageResult {
    bool decoded = false;             // the slots were cleared and decoded (fully or in part)
    bool refused = false;             // the image or its key area did not check; refusal says why
    bool pickModelAfterwards = false; // the named model did not load: open the selector
    std::string refusal;              // the message shown when nothing was decoded or a decoder failed
    std::optional<std::uint16_t> unknownModel; // the model the read named, when it was refused for it
};

class ReadImageDecoder {
  public:
    ReadImageDecoder(core::Project& project, const core::CoreState& core, const core::FactoryDb& factory,
                     const core::KeyNameStore& names, engine::EngineState& engine,
                     const core::MessageReporter& reporter, ReadImageHost host);

    ReadImageResult decode(const ReadImageInput& input);

  private:
    bool chooseModel(const ReadImageHeader& header, ReadImageResult& result);
    // Refuses the read when the image was written for a model whose keys lie elsewhere; its codes
    // placed by key number would land on keys of other functions.
    void refuseOtherModelsImage(const std::vector<const core::ModelRecord*>& fitting,
                                ReadImageResult& result) const;
    void assignFactorySets(const ReadImageHeader& header);
    bool decodeShort(const ReadImageInput& input, const ReadImageHeader& header);
    bool decodeCodePages(const ReadImageInput& input, const ReadImageHeader& header);
    bool decodeLearnPages(const ReadImageInput& input, const ReadImageHeader& header);
    void setBrandModels(const ReadImageInput& input, const ReadImageHeader& header);
    std::string damagedText() const;

    core::Project& project_;
    const core::CoreState& core_;
    const core::FactoryDb& factory_;
    const core::KeyNameStore& names_;
    engine::EngineState& engine_;
    const core::MessageReporter& reporter_;
    ReadImageHost host_;
};

} // namespace ir::main
