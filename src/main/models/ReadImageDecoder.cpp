#include "main/models/ReadImageDecoder.h"

#include "base/TextCodec.h"
#include "core/CodeNumberForm.h"
#include "core/KeyPlacement.h"
#include "core/LanguageTexts.h"
#include "core/SlotEditing.h"
#include "core/SlotQueries.h"
#include "core/TextIds.h"
#include "device/image/ChipImageDecoder.h"
#include "device/image/DeviceHeaderBlock.h"
#include "device/image/ImageModelFit.h"
#include "device/image/LearningBlocksSlots.h"
#include "device/image/ShortImageDecoder.h"
#include "device/transfer/TransferState.h"

#include <algorithm>
#include <cstdio>

namespace ir::main {
namespace {

constexpr std::uint16_t kNoCodeSet = 0xFFFF;
// Short layout: a head, then a block at 16.
constexpr std::size_t kShortHeadKeyAreaLength = 2;
constexpr std::size_t kShortHeadComplement = 6;
constexpr std::size_t kShortHeadNoCodes = 10;
constexpr std::size_t kShortBlockSlotKinds = 16;
constexpr std::size_t kShortBlockTextLength = 26;
constexpr std::size_t kShortBlockKeyCounts = 27;
constexpr std::size_t kShortBlockSplitKeyCounts = 31;
constexpr std::size_t kShortBlockWordCount = 44;
constexpr std::size_t kShortBlockSum = 46;
// Config layout: one block.
constexpr std::size_t kConfigBlockCodeSetIds = 4;
constexpr std::size_t kConfigBlockSlotKinds = 12;
constexpr std::size_t kConfigBlockTextLength = 18;
constexpr std::size_t kConfigBlockKeyCounts = 19;
constexpr std::size_t kConfigBlockNoCodes = 28;
constexpr std::size_t kConfigBlockSum = 31;
constexpr std::size_t kConfigBlockWordCount = 33;
constexpr std::size_t kConfigBlockRecordsEnd = 34;
constexpr std::size_t kHeaderSlotsShort = 4;
constexpr std::size_t kHeaderSlotsConfig = 4;

std::uint16_t word(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// The decoders leave tab t's keys in slot t; the window shows tab t in slots 2t (codes) and
// 2t + 1 (learning or macros).
void SpreadTabsToSlots(core::Project& project) {
    for (std::int64_t n = project.TabCount - 1; n >= 1; --n) {
        const auto from = static_cast<std::size_t>(n), to = static_cast<std::size_t>(2 * n);
        for (std::size_t k = 0; k < project.SlotKeys[from].size(); ++k)
            core::CopySlotKey(project, n, static_cast<std::int64_t>(k), 2 * n, static_cast<std::int64_t>(k));
        project.SlotState[to] = project.SlotState[from];
        project.CodeSetId[to] = project.CodeSetId[from];
        project.CodeNumber[to] = project.CodeNumber[from];
    }
    if (project.TabCount > 1)
        for (std::int64_t i = 0; i < project.TabCount; ++i) {
            core::ClearSlotKeys(project, 2 * i + 1, true);
            project.SlotState[static_cast<std::size_t>(2 * i + 1)] = core::kSlotFactoryOrEmpty;
        }
}

// Learnable keys live in learning slots; a split model's keys past its split count are learnable
// without counting among LearnableKeyCount.
bool hasLearnableKeys(const core::Project& project) {
    return std::any_of(project.Keys.begin(), project.Keys.end(),
                       [](const core::ModelTableKey& key) { return key.Learnable != 0; });
}

std::span<const std::uint8_t> keyAreaOf(const ReadImageInput& input) {
    if (input.extKeyAreaPos <= 0 || static_cast<std::size_t>(input.extKeyAreaPos) > input.bytes.size())
        return {};
    return input.bytes.subspan(static_cast<std::size_t>(input.extKeyAreaPos));
}

// The protocol words after the model text; false when they reach past the image.
bool readProtocolWords(std::span<const std::uint8_t> bytes, std::size_t words, ReadImageHeader& header) {
    const std::size_t at = header.textAt + header.textLength;
    if (at + 2 * words > bytes.size()) return false;
    for (std::size_t i = 0; i < words; ++i)
        header.protocolWords.push_back(word(bytes, at + 2 * i));
    return true;
}

// This program's Reads hand over the remote's configuration block whatever model is loaded; the
// short layout is taken only for bytes that do not start with a sealed one.
bool startsWithConfigBlock(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= kConfigImageBlock && device::IsComplementWord(bytes) &&
           device::VerifyDeviceHeader(bytes.subspan(4, device::kDeviceHeaderSize));
}

std::string modelNames(const std::vector<const core::ModelRecord*>& models) {
    std::string names;
    for (const core::ModelRecord* rec : models)
        names += (names.empty() ? "" : " / ") + rec->ModelName;
    return names;
}

std::size_t headerSlots(std::int32_t slotCount, std::size_t held) {
    return std::min<std::size_t>(static_cast<std::size_t>(std::max(slotCount, 0)), held);
}

} // namespace

ReadImageCheck readHeader(std::span<const std::uint8_t> bytes, std::uint8_t deviceType,
                          std::int32_t slotCount, bool splitModel, ReadImageHeader& header) {
    header = ReadImageHeader{};
    if (deviceType == kShortImageDeviceType) {
        if (bytes.size() < kShortImageTextAt) return ReadImageCheck::TooShort;
        const auto block = bytes.subspan(kShortImageHeader, kShortImageBlock);
        header.layout = ReadImageLayout::Short;
        header.modelId = word(bytes, 0);
        header.complementMatches =
            word(bytes, kShortHeadComplement) == static_cast<std::uint16_t>(~header.modelId);
        header.holdsCodes = bytes[kShortHeadNoCodes] == 0;
        header.textAt = kShortImageTextAt;
        header.textLength = block[kShortBlockTextLength];
        const std::size_t words = block[kShortBlockWordCount];
        if (!readProtocolWords(bytes, words, header)) return ReadImageCheck::Overrun;
        const std::size_t slots = headerSlots(slotCount, kHeaderSlotsShort);
        for (std::size_t p = 0; p < slots; ++p) {
            header.codeSetIds.push_back(word(block, 2 * p));
            header.slotKinds.push_back(block[kShortBlockSlotKinds + p]);
            header.keyCounts.push_back(block[kShortBlockKeyCounts + p] +
                                       (splitModel ? block[kShortBlockSplitKeyCounts + p] : 0));
        }
        return ReadImageCheck::Ok;
    }
    if (bytes.size() < kConfigImageBlock) return ReadImageCheck::TooShort;
    header.layout = ReadImageLayout::Config;
    header.modelId = word(bytes, 0);
    header.holdsCodes = bytes[kConfigBlockNoCodes] == 0;
    header.textAt = kConfigImageBlock;
    header.textLength = bytes[kConfigBlockTextLength];
    const std::size_t words = bytes[kConfigBlockWordCount];
    if (!readProtocolWords(bytes, words, header)) return ReadImageCheck::Overrun;
    const std::size_t slots = headerSlots(slotCount, kHeaderSlotsConfig);
    for (std::size_t p = 0; p < slots; ++p) {
        header.codeSetIds.push_back(word(bytes, kConfigBlockCodeSetIds + 2 * p));
        header.slotKinds.push_back(bytes[kConfigBlockSlotKinds + p]);
        header.keyCounts.push_back(bytes[kConfigBlockKeyCounts + p]);
    }
    return ReadImageCheck::Ok;
}

ReadModelChoice chooseReadModel(bool autoIdentify, const ReadImageHeader& header, std::int32_t modelsOfId) {
    if (autoIdentify)
        return header.complementMatches && modelsOfId > 0 ? ReadModelChoice::Load : ReadModelChoice::Ask;
    return modelsOfId > 0 ? ReadModelChoice::Keep : ReadModelChoice::Unknown;
}

bool keyAreaChecks(std::span<const std::uint8_t> keyArea, std::size_t needed, std::uint8_t sum) {
    if (needed > keyArea.size()) return false;
    std::uint8_t total = 0;
    for (std::size_t i = 0; i < needed; ++i)
        total = static_cast<std::uint8_t>(total + keyArea[i]);
    return total == sum;
}

ReadImageDecoder::ReadImageDecoder(core::Project& project, const core::CoreState& core,
                                   const core::FactoryDb& factory, const core::KeyNameStore& names,
                                   engine::EngineState& engine, const core::MessageReporter& reporter,
                                   ReadImageHost host)
    : project_(project), core_(core), factory_(factory), names_(names), engine_(engine), reporter_(reporter),
      host_(std::move(host)) {}

void ReadImageDecoder::setBrandModels(const ReadImageInput& input, const ReadImageHeader& header) {
    // The remote keeps the names as the image builder wrote them, in GB18030.
    const auto text = input.bytes.subspan(header.textAt, header.textLength);
    core::SetSlotBrandModels(
        project_, base::gbToUtf8(std::string_view(reinterpret_cast<const char*>(text.data()), text.size())));
}

std::string ReadImageDecoder::damagedText() const {
    return core::GetLangMessage(core_, core::msg::kReadUndecodable);
}

ReadImageResult ReadImageDecoder::decode(const ReadImageInput& input) {
    ReadImageResult result;
    ReadImageHeader header;
    // The layout is the one of the device type the read was made for, whatever model loads next.
    std::uint8_t layoutType = project_.DeviceType;
    if (layoutType == kShortImageDeviceType && startsWithConfigBlock(input.bytes))
        layoutType = core::kDeviceTypeBoth;
    const ReadImageCheck check =
        readHeader(input.bytes, layoutType, project_.SlotCount, project_.SplitModel != 0, header);
    if (check != ReadImageCheck::Ok) {
        // Nothing of a damaged read is used, not even its model word.
        result.refused = true;
        result.refusal = damagedText();
        return result;
    }
    // The model word is the remote's own, kept when another model's project is programmed into
    // it: the image itself says which models it fits.
    const auto deviceHeader = header.layout == ReadImageLayout::Config
                                  ? input.bytes.subspan(4, device::kDeviceHeaderSize)
                                  : std::span<const std::uint8_t>();
    core::ModelRecords family;
    if (host_.familyModels && device::VerifyDeviceHeader(deviceHeader)) family = host_.familyModels();
    const auto keyArea = keyAreaOf(input);
    bool keepLoaded = false;
    if (!family.empty()) {
        const auto own = std::find_if(family.begin(), family.end(), [&](const core::ModelRecord& rec) {
            return rec.ModelId == header.modelId;
        });
        const bool ownFits = own == family.end() || device::ImageFitsRecord(*own, deviceHeader, keyArea);
        // Written for the loaded model, not for the remote's: read into the loaded one.
        keepLoaded = !ownFits && device::ImageFitsModel(project_, deviceHeader, keyArea);
    }
    if (!keepLoaded && !chooseModel(header, result)) return result;
    if (!family.empty() && !device::ImageFitsModel(project_, deviceHeader, keyArea)) {
        refuseOtherModelsImage(device::ModelsFittingImage(family, deviceHeader, keyArea), result);
        return result;
    }
    // The model may have changed: the slots of the header follow the loaded one.
    readHeader(input.bytes, layoutType, project_.SlotCount, project_.SplitModel != 0, header);
    core::ClearAllSlots(project_);
    result.decoded = true;
    bool ok = true;
    if (header.layout == ReadImageLayout::Short) {
        if (header.holdsCodes) ok = decodeShort(input, header);
    } else {
        if (device::VerifyDeviceHeader(deviceHeader)) {
            if (hasLearnableKeys(project_))
                ok = decodeLearnPages(input, header);
            else if (header.holdsCodes) {
                ok = decodeCodePages(input, header);
                if (project_.HasMacroKeys == 0 && project_.HasLearnableSpecialKey == 0)
                    SpreadTabsToSlots(project_);
            }
        }
    }
    if (!ok) {
        result.refused = true;
        result.refusal = damagedText();
    }
    return result;
}

bool ReadImageDecoder::chooseModel(const ReadImageHeader& header, ReadImageResult& result) {
    const std::int32_t known = host_.countModels ? host_.countModels(header.modelId) : 0;
    switch (chooseReadModel(core_.AutoIdentify, header, known)) {
    case ReadModelChoice::Load:
        if (!host_.selectModel(header.modelId, true, true)) result.pickModelAfterwards = true;
        return true;
    case ReadModelChoice::Ask:
        if (host_.askAndPickModel && host_.askAndPickModel()) return true;
        if (known > 0) return true; // the loaded model stays, as the user chose
        break;
    case ReadModelChoice::Keep:
        return true;
    case ReadModelChoice::Unknown:
        break;
    }
    char id[8];
    std::snprintf(id, sizeof id, "%04X", header.modelId);
    result.refused = true;
    // A model the file knows for another device type is named, with what to do.
    const std::string name = host_.modelName ? host_.modelName(header.modelId) : std::string();
    if (name.empty()) {
        result.refusal = core::GetLangMessage(core_, core::msg::kUnknownModelRead, {id});
    } else {
        const std::string held = name + " (" + id + ")";
        result.refusal =
            core::GetLangMessage(core_, core::msg::kOtherFamilyModelRead, {held, project_.PrintName, name});
    }
    result.unknownModel = header.modelId;
    return false;
}

void ReadImageDecoder::refuseOtherModelsImage(const std::vector<const core::ModelRecord*>& fitting,
                                              ReadImageResult& result) const {
    result.refused = true;
    const std::string names = modelNames(fitting);
    if (fitting.empty())
        result.refusal = core::GetLangMessage(core_, core::msg::kImageOfNoKnownModel, {project_.PrintName});
    else if (core_.UsbMode != 0)
        result.refusal =
            core::GetLangMessage(core_, core::msg::kImageOfOtherModel, {names, project_.PrintName, names});
    else // a HID Read always loads the remote's own model
        result.refusal =
            core::GetLangMessage(core_, core::msg::kImageOfOtherModelHid, {names, project_.PrintName});
}

void ReadImageDecoder::assignFactorySets(const ReadImageHeader& header) {
    for (std::size_t p = 0; p < header.codeSetIds.size(); ++p) {
        bool assigned = false;
        if (header.slotKinds[p] == 0 && header.codeSetIds[p] != kNoCodeSet) {
            const std::int32_t index = factory_.IndexOfCodeNumber(header.codeSetIds[p]);
            if (index >= 0) {
                core::CodeKeys keys;
                factory_.KeysOfCode(names_, engine_.ProtocolLib, {}, index, keys);
                core::KeyPlacement(project_, names_, engine_.ProtocolLib)
                    .AssignKeysByName(keys, static_cast<std::int64_t>(p));
                // The set's own number, which the next Program writes back into the header.
                project_.CodeSetId[p] = static_cast<std::int16_t>(header.codeSetIds[p]);
                // Shown as a person types it, so that entering it again finds the same set.
                project_.CodeNumber[p] = core::FitShortString(
                    core::FormatCodeNumber(header.codeSetIds[p], -1), core::kSlotCodeNumberCapacity);
                project_.SlotState[p] = core::kSlotFactoryOrEmpty;
                assigned = true;
            }
        }
        if (!assigned && header.keyCounts[p] > 0) project_.SlotState[p] = core::kSlotFromFile;
    }
}

bool ReadImageDecoder::decodeShort(const ReadImageInput& input, const ReadImageHeader& header) {
    assignFactorySets(header);
    setBrandModels(input, header);
    const auto keyArea = keyAreaOf(input);
    if (input.extKeyAreaPos <= 0) return true;
    const auto block = input.bytes.subspan(kShortImageHeader, kShortImageBlock);
    // At least the length the header names; the sum covers the whole key area.
    if (keyArea.size() < word(input.bytes, kShortHeadKeyAreaLength) ||
        !keyAreaChecks(keyArea, keyArea.size(), block[kShortBlockSum]))
        return false;
    if (project_.SplitCount > 0) project_.CodeSetId[0] = -1;
    const bool ok = device::DecodeChipData(header.protocolWords, keyArea, block, project_,
                                           engine_.ProtocolLib, engine_.IRDecoder);
    if (ok && project_.SplitCount > 0) device::ClearSplitLearnKeys(project_);
    return ok;
}

bool ReadImageDecoder::decodeCodePages(const ReadImageInput& input, const ReadImageHeader& header) {
    if (!header.holdsCodes) return true;
    if (project_.LearnableKeyCount == 0) assignFactorySets(header);
    setBrandModels(input, header);
    const std::uint8_t slotCount = project_.SlotCount;
    if (project_.HasMacroKeys == 0 && project_.HasLearnableSpecialKey == 0)
        project_.SlotCount = project_.TabCount;
    bool ok = true;
    if (input.extKeyAreaPos > 0) {
        const auto keyArea = keyAreaOf(input);
        const std::size_t recordsEnd = word(input.bytes, kConfigBlockRecordsEnd);
        if (recordsEnd < device::kDeviceHeaderSize ||
            !keyAreaChecks(keyArea, recordsEnd - device::kDeviceHeaderSize, input.bytes[kConfigBlockSum])) {
            ok = false;
        } else {
            if (project_.SplitCount > 0) project_.CodeSetId[0] = -1;
            const auto device = input.bytes.subspan(4, device::kDeviceHeaderSize);
            ok = device::DecodeChipImage(header.protocolWords, keyArea, device, project_, input.chipType,
                                         engine_.ProtocolLib, engine_.IRDecoder);
            project_.CodeNumber[0].clear();
        }
    }
    project_.SlotCount = slotCount;
    return ok;
}

bool ReadImageDecoder::decodeLearnPages(const ReadImageInput& input, const ReadImageHeader& header) {
    const bool ok = decodeCodePages(input, header);
    const device::LearnLayout layout = device::CurrentLearnLayout(core_);
    for (std::int64_t tab = 0; tab < project_.TabCount; ++tab) {
        // Tabs past the fourth group share its mode byte, as the learning writes set it.
        const std::int32_t column = std::min(core::SlotColumnIndex(project_, tab), 3);
        if (column >= 0 && input.blockModes[static_cast<std::size_t>(column)] == device::kModeProgramProgram)
            continue;
        // The page holds learned codes: its learnable keys come from the learning memory or stay
        // empty, never from the image, also when the memory ends before their blocks.
        const auto slot = static_cast<std::size_t>(tab);
        for (std::size_t k = 0; k < project_.Keys.size() && k < project_.SlotKeys[slot].size(); ++k)
            if (project_.Keys[k].Learnable != 0) project_.SlotKeys[slot][k].LibIndex = -1;
        device::SplitLearnSlotImage(input.learnMemory, project_, layout, tab, tab, engine_, core_, reporter_);
    }
    SpreadTabsToSlots(project_);
    // Every learnable key goes to its tab's learning slot, a split model's keys past the split
    // count too: the next Program writes them from there into the same places.
    device::MoveLearnKeysToLearnSlots(project_);
    return ok;
}

} // namespace ir::main
