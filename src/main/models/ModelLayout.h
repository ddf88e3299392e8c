#pragma once
// What loading a model decides besides the project's model part: which grid panels the main
// window shows, the learning-block constants the image builder and the learning memory use, the
// device models the programmer link allows, and which config.ini keys remember the model.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ir::main {

struct PanelLayout {
    bool upperVisible = true;
    bool lowerVisible = true;
    bool splitterVisible = true;
    bool lowerFillsPage = false; // the lower panel takes the whole page (every key learnable)
    bool operator==(const PanelLayout&) const = default;
};

// learnableKeys k of keyEntries n: none learnable shows only the upper grid, all learnable only
// the lower one filling the page, anything between both with the splitter.
PanelLayout panelsFor(std::int32_t learnableKeys, std::int32_t keyEntries);

// Height of the lower panel after a load: at least the grid's toolbar height, and small enough
// to leave the upper grid its toolbar when both show.
std::int32_t lowerPanelHeight(const PanelLayout& layout, std::int32_t currentHeight, std::int32_t pageHeight,
                              std::int32_t toolbarHeight);

struct LearnConstants {
    std::int32_t firstLearnKeyId = 0;
    std::int32_t learnBlocksPerTab = 0;
    std::int32_t learnBaseAddress = 0;
    bool operator==(const LearnConstants&) const = default;
};

// The first rule that holds; nullopt = the previous model's constants stay.
std::optional<LearnConstants> learnConstantsFor(std::int32_t learnableKeys, std::int32_t keyEntries,
                                                std::int32_t slotCount, bool hasMacroKeys,
                                                bool hasLearnableSpecialKey);

// SetWorkModeDevices argument: HID models and both-family models in the HID family use the HID
// device set (0), everything else the serial one (1).
std::uint8_t workModeDevicesFor(std::uint8_t deviceType, std::uint8_t usbMode);

// config.ini [Config] keys that remember the loaded model.
std::vector<std::string> modelConfigKeysFor(std::uint8_t deviceType);

// "Model0101.hmt" lives in data/.
std::string hotSpotMapRelativeName(std::uint16_t modelId);

} // namespace ir::main
