/*
 * Turns facts about a loaded model into the main window's panel layout, the learning constants,
 * the device set for the link and the config keys. Each function is independent and keeps no
 * state.
 */
#include "main/models/ModelLayout.h"

#include "core/HotSpotMap.h"

#include <algorithm>

namespace ir::main {

PanelLayout panelsFor(std::int32_t learnableKeys, std::int32_t keyEntries) {
    // The zero check comes first, so a model with no key entries also shows only the upper grid.
    if (learnableKeys == 0) return {true, false, false, false};
    if (learnableKeys == keyEntries) return {false, true, false, true};
    return {true, true, true, false};
}

std::int32_t lowerPanelHeight(const PanelLayout& layout, std::int32_t currentHeight, std::int32_t pageHeight,
                              std::int32_t toolbarHeight) {
    std::int32_t height = currentHeight;
    // Example: page 400, toolbar 30 and current 390 leave 10 < 30 for the upper grid, so the
    // height becomes 400 - 30 - 8 = 362.
    if (layout.lowerVisible && height < toolbarHeight) height = toolbarHeight;
    if (layout.upperVisible && layout.lowerVisible && pageHeight - height < toolbarHeight)
        height = pageHeight - toolbarHeight - 8;
    return std::max(height, 0);
}

std::optional<LearnConstants> learnConstantsFor(std::int32_t learnableKeys, std::int32_t keyEntries,
                                                std::int32_t slotCount, bool hasMacroKeys,
                                                bool hasLearnableSpecialKey) {
    // The rules are tried in order, so an all-learnable model wins over the slot count.
    if (learnableKeys == keyEntries) return LearnConstants{48, 18, 0x700};
    if (slotCount >= 4) return LearnConstants{56, 8, 0x1000};
    if (hasMacroKeys || hasLearnableSpecialKey) return LearnConstants{57, 8, 0x800};
    return std::nullopt;
}

std::uint8_t workModeDevicesFor(std::uint8_t deviceType, std::uint8_t usbMode) {
    // Type 0, and type 2 with usbMode 0, give 0; every other pair gives 1.
    if (deviceType == 0) return 0;
    if (deviceType == 2 && usbMode == 0) return 0;
    return 1;
}

std::vector<std::string> modelConfigKeysFor(std::uint8_t deviceType) {
    if (deviceType == 0) return {"Model"};
    if (deviceType == 2) return {"Model", "ModelUSB"};
    return {"ModelUSB"};
}

std::string hotSpotMapRelativeName(std::uint16_t modelId) {
    return "data\\" + core::HotSpotMapFileName(modelId);
}

} // namespace ir::main
