/*
 * Checks built models against what the program's own readers and layout rules accept.
 * CheckLearningLayout walks one record's key table: it gathers the used entries, takes
 * learnability from SplitCount or from each entry's flag, and applies the page, key id, uniqueness
 * and macro rules. It then picks one of three learning-block schemes and, through checkBlocks,
 * requires each learnable key to land in its own block within range. CheckWrittenModels reads
 * model.RMF back through ModelStore and compares each record, by position, with the built one. It
 * then checks the device-family lookups, the picture size, the tables or key-sets text, and the
 * hot-spot map file.
 */
#include "ModelSelfCheck.h"

#include "DrawingApp.h"
#include "base/FileIo.h"
#include "base/TextCodec.h"
#include "core/HotSpotMap.h"
#include "core/ModelFile.h"
#include "core/ModelStore.h"

#include <QImage>
#include <algorithm>
#include <map>
#include <set>

namespace ir::mkdata {

using ir::core::HotSpotMapFileName;
using ir::core::ReadHotSpotMap;

namespace {

constexpr std::size_t kMaxTabs = 5;
constexpr std::size_t kMaxMappedKeys = 113;
// Key ids above this, and 0, are rejected as outside the memory image's numbering.
constexpr std::int32_t kLastImageKey = 112;
// A macro model needs at least this many used entries.
constexpr std::size_t kMacroSteps = 40;

// One non-empty entry of the record. entry is its raw index in Keys, which counts empty entries
// too.
struct UsedKey {
    std::size_t entry = 0;
    std::uint8_t keyId = 0;
    std::int8_t kind = -1;
    bool learnable = false;
};

std::string keyText(const UsedKey& key) {
    return "key id " + std::to_string(key.keyId) + " (entry " + std::to_string(key.entry) + ")";
}

// The learning block of a key id on a model of slotCount slots, as the program numbers them.
std::int32_t learnBlock(std::int32_t keyId, std::size_t slotCount) {
    // With 8 or more slots, id 56 maps to block 1 and id 16 to block 2; ids not in the table map
    // to id - 56, so 60 maps to 4. With fewer slots, ids not in the table keep their own value, so
    // 5 maps to 5, while 57 maps to 6.
    static const std::map<std::int32_t, std::int32_t> eightSlots{{56, 1}, {16, 2}, {19, 3}, {21, 4}, {29, 5}};
    static const std::map<std::int32_t, std::int32_t> fourSlots{{13, 1}, {16, 2}, {19, 3}, {21, 4},
                                                                {29, 5}, {56, 0}, {57, 6}, {65, 7}};
    const auto& table = slotCount >= 8 ? eightSlots : fourSlots;
    if (const auto it = table.find(keyId); it != table.end()) return it->second;
    return slotCount >= 8 ? keyId - 56 : keyId;
}

// Answers the first learnable key whose block lies outside 0 .. blocks - 1 or is already taken, or
// empty when every block is distinct. The block rules are passed as capture-free lambdas, which
// convert to this function pointer.
std::string checkBlocks(const std::vector<UsedKey>& learnable,
                        std::int32_t (*block)(const UsedKey&, std::size_t), std::size_t slotCount,
                        std::int32_t blocks) {
    std::set<std::int32_t> used;
    for (const UsedKey& key : learnable) {
        const std::int32_t b = block(key, slotCount);
        if (b < 0 || b >= blocks)
            return keyText(key) + " has learning block " + std::to_string(b) + ", outside 0 .. " +
                   std::to_string(blocks - 1);
        if (!used.insert(b).second)
            return keyText(key) + " shares learning block " + std::to_string(b) + " with another key";
    }
    return {};
}

} // namespace

std::string CheckLearningLayout(const core::ModelRecord& rec) {
    const std::size_t tabs = rec.PageCount;
    if (tabs == 0 || tabs > kMaxTabs) return "a model has 1 to 5 pages, not " + std::to_string(tabs);
    // Two slots per page: one page gives 2 slots, two pages give 4, five pages give 10.
    const std::size_t slotCount = 2 * tabs;
    const std::size_t n = rec.KeyEntryCount;

    std::vector<UsedKey> used;
    std::size_t flaggedLearnable = 0;
    bool hasMacro = false;
    bool hasLearnableSpecial = false;
    std::set<std::uint8_t> keyIds;
    // Bounded by both KeyEntryCount and the size of Keys, so a count larger than the array reads
    // no further.
    for (std::size_t e = 0; e < n && e < rec.Keys.size(); ++e) {
        const core::ModelKeyEntry& entry = rec.Keys[e];
        // Empty entries are skipped: they are never used, never learnable, and never counted.
        if (entry.KeyId == core::kEmptyKeyId) continue;
        UsedKey key{e, entry.KeyId, entry.Kind, false};
        // When SplitCount is set, an entry is learnable from that index on and its flag is
        // ignored. flaggedLearnable then stays 0 and hasLearnableSpecial stays false.
        if (rec.SplitCount > 0) {
            key.learnable = e >= rec.SplitCount;
        } else {
            key.learnable = entry.Learnable != 0;
            flaggedLearnable += key.learnable ? 1 : 0;
            hasLearnableSpecial = hasLearnableSpecial || (key.learnable && key.kind == core::kKeyKindSpecial);
        }
        hasMacro = hasMacro || key.kind == core::kKeyKindMacro;
        if (key.keyId < 1 || key.keyId > kLastImageKey) return keyText(key) + " is outside 1 .. 112";
        if (!keyIds.insert(key.keyId).second) return keyText(key) + " is used twice";
        used.push_back(key);
    }
    // Checked after the loop; the loop has already rejected duplicate ids and ids outside 1 ..
    // 112.
    if (used.size() > kMaxMappedKeys) return "more than 113 used key entries";

    std::vector<UsedKey> learnable;
    for (const UsedKey& key : used)
        if (key.learnable) learnable.push_back(key);

    // In a macro model, a key is learnable exactly when it is a macro key, and every macro key's
    // id lies in 57 .. 64.
    if (hasMacro) {
        if (tabs != 1) return "a model with macro keys has one page";
        if (used.size() < kMacroSteps) return "a model with macro keys needs at least 40 used entries";
        for (const UsedKey& key : used) {
            const bool macro = key.kind == core::kKeyKindMacro;
            if (macro != key.learnable)
                return keyText(key) + (macro ? ": a macro key must be learnable"
                                             : ": only the macro keys of a macro model are learnable");
            if (macro && (key.keyId < 57 || key.keyId > 64))
                return keyText(key) + ": macro keys are 57 .. 64";
        }
    }
    if (hasLearnableSpecial && tabs != 1) return "a model with a learnable special key has one page";
    // With no learnable keys there is nothing to lay out, so the layout rules below do not apply.
    if (learnable.empty()) return {};

    // Only with two pages: once a learnable key is seen, every later used key must be learnable
    // too.
    if (slotCount == 4) {
        bool seenLearnable = false;
        for (const UsedKey& key : used) {
            if (seenLearnable && !key.learnable) return keyText(key) + ": a fixed key after a learnable one";
            seenLearnable = seenLearnable || key.learnable;
        }
    }

    // Chosen only when every entry counted in KeyEntryCount is flagged learnable, so one empty
    // entry or a set SplitCount rules it out. Blocks are keyId - 48 of 18: id 48 gives block 0, id
    // 65 gives block 17, id 47 gives -1 and fails.
    if (flaggedLearnable == n)
        return checkBlocks(
            learnable, [](const UsedKey& k, std::size_t) { return k.keyId - 48; }, slotCount, 18);
    // Two or more pages use learnBlock's numbering, with 8 blocks.
    if (slotCount >= 4)
        return checkBlocks(
            learnable, [](const UsedKey& k, std::size_t s) { return learnBlock(k.keyId, s); }, slotCount, 8);
    // A one-page model, 2 slots: a learnable key goes in block keyId - 57 of 8, so 57 gives 0 and
    // 64 gives 7.
    if (hasMacro || hasLearnableSpecial)
        return checkBlocks(
            learnable, [](const UsedKey& k, std::size_t) { return k.keyId - 57; }, slotCount, 8);
    return "learnable keys on a one-page model without macro or learnable special keys have no learning "
           "layout";
}

// Answers the first fault, or empty. The records read back, designs and built are matched by
// position.
std::string CheckWrittenModels(const std::filesystem::path& appDir, const std::vector<ModelDesign>& designs,
                               const std::vector<BuiltModel>& built) {
    core::ModelStore store;
    store.setAppFolder(appDir);
    core::ModelRecords list;
    const core::ModelFileResult result = store.ReadModels(list);
    const std::string file = store.modelFilePath().string();
    if (result != core::ModelFileResult::Ok)
        return file + ": does not load (result " + std::to_string(static_cast<int>(result)) + ")";
    if (list.size() != built.size())
        return file + ": holds " + std::to_string(list.size()) + " models instead of " +
               std::to_string(built.size());

    // Called before any QImage decoding below.
    EnsureDrawingApp();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const core::ModelRecord& rec = list[i];
        const ModelDesign& design = designs[i];
        const std::string where = design.file + ": ";
        if (!(rec == built[i].record)) return where + "the record reads back different from what was written";
        if (const std::string fault = CheckLearningLayout(rec); !fault.empty()) return where + fault;

        // Family 0 covers HID devices, and both-kind devices with ModelType 1. Family 1 covers
        // every device that is not HID-only. For a both-kind device with ModelType 2, the model
        // must be found in family 1 and not in family 0. Finding it in a family it should not be
        // in also fails.
        const bool family0 = rec.DeviceType == core::kDeviceTypeHid ||
                             (rec.DeviceType == core::kDeviceTypeBoth && rec.ModelType == 1);
        const bool family1 = rec.DeviceType != core::kDeviceTypeHid;
        const auto index = static_cast<std::int32_t>(i);
        if ((core::FindModelIn(list, rec.ModelId, false, 0) == index) != family0 ||
            (core::FindModelIn(list, rec.ModelId, false, 1) == index) != family1)
            return where + "the model is not found in the device families of its device type";

        // The picture must decode as JPEG at exactly the layout's width and height.
        const auto picture = core::ModelPicture(rec);
        QImage image;
        if (!image.loadFromData(picture.data(), static_cast<int>(picture.size()), "JPG") ||
            image.width() != built[i].layout.width || image.height() != built[i].layout.height)
            return where + "the picture does not decode at its layout size";

        if (core::HasModelTables(rec)) {
            const auto t1 = core::ModelTable1(rec);
            const auto t2 = core::ModelTable2(rec);
            if (!std::equal(t1.begin(), t1.end(), design.table1.begin(), design.table1.end()) ||
                !std::equal(t2.begin(), t2.end(), design.table2.begin(), design.table2.end()))
                return where + "the model tables read back different";
        } else {
            // The stored text is decoded from GB and compared with the built UTF-8 text. Each
            // group must also appear as its own CRLF-delimited line "GD<n>=".
            const std::string text = base::gbToUtf8(core::ModelKeySetsText(rec));
            if (text != built[i].keySetsText) return where + "the key sets text reads back different";
            for (const KeySetDesign& set : design.keySets)
                if (text.find("\r\nGD" + std::to_string(set.group) + "=\r\n") == std::string::npos)
                    return where + "the key sets text has no group GD" + std::to_string(set.group);
        }

        // The map file's name comes from the ModelId, under appDir/data, and at most 1 MiB is
        // read. A file that is missing or unreadable gives no regions; the reader's error text is
        // appended only when it set one.
        const std::filesystem::path mapFile = appDir / "data" / HotSpotMapFileName(rec.ModelId);
        const auto mapBytes = base::readFileBytes(mapFile, 1u << 20);
        std::string error;
        const auto regions = mapBytes ? ReadHotSpotMap(*mapBytes, error) : std::nullopt;
        if (!regions) return mapFile.string() + ": does not read back" + (error.empty() ? "" : ": " + error);
        if (*regions != built[i].layout.regions)
            return mapFile.string() + ": differs from the picture's layout";
    }
    return {};
}

} // namespace ir::mkdata
