/*
 * Turns a checked ModelDesign into a BuiltModel. It lays out the remote, writes the hot-spot map
 * from the layout's regions, checks each default key set against the protocol library and renders
 * the sets as text, draws the picture, then fills the record. The record's Data holds the JPEG
 * picture first. After it come either the two model tables as little-endian bytes, or the key-sets
 * text in GB, with PictureLength and TableCount1 giving the lengths.
 */
#include "ModelBuilder.h"

#include "CodeSetText.h"
#include "DataSourceError.h"
#include "RemotePicture.h"
#include "base/TextCodec.h"
#include "core/HotSpotMap.h"

#include <algorithm>

namespace ir::mkdata {

using ir::core::WriteHotSpotMap;

namespace {

// An empty entry gets kEmptyKeyId whatever key.keyId holds. The default KeyID is stored plus one:
// the reader caps it at 65534, so 65534 becomes 65535 and still fits the uint16 field.
// Learnability comes from isLearnable, which lets splitCount override the per-key flag.
core::ModelKeyEntry entryOf(const ModelDesign& design, const KeyDesign& key, std::size_t index) {
    core::ModelKeyEntry entry;
    entry.Name = key.name;
    entry.KeyId = key.emptyEntry ? core::kEmptyKeyId : key.keyId;
    entry.DefaultKeyIdPlus1 = static_cast<std::uint16_t>(key.defaultKeyId + 1);
    entry.Hidden = key.hidden ? 1 : 0;
    entry.Kind = key.kind;
    entry.Learnable = design.isLearnable(index) ? 1 : 0;
    return entry;
}

// Answers empty when the model has no key sets. Within one group, two keys whose keyIndex matches
// and whose names match ignoring ASCII case are rejected. Every fault carries the source line of
// the key-set row.
std::string keySetsText(const ModelDesign& design, const engine::ProtocolList& library) {
    if (design.keySets.empty()) return {};
    std::vector<CodeSetGroup> groups;
    for (const KeySetDesign& set : design.keySets) {
        CodeSetGroup group;
        group.group = set.group;
        for (const KeySetKey& source : set.keys) {
            CodeSetKey key{source.keyId, source.name, source.protocolId, source.params};
            if (const std::string fault = CheckCodeKey(library, key); !fault.empty())
                throw DataSourceError(design.file, source.line, fault);
            for (const CodeSetKey& other : group.keys)
                if (other.keyIndex == key.keyIndex && base::equalsIgnoreAsciiCase(other.name, key.name))
                    throw DataSourceError(design.file, source.line, "the key is in this set twice");
            group.keys.push_back(std::move(key));
        }
        groups.push_back(std::move(group));
    }
    // The first page name is passed; the reader always leaves at least one page.
    return WriteCodeSetText(groups, design.pages.front(), "", design.name);
}

} // namespace

BuiltModel BuildModel(const ModelDesign& design, const engine::ProtocolList& library) {
    BuiltModel built;
    built.layout = LayOutRemote(design);
    built.hotSpotMap = WriteHotSpotMap(built.layout.regions);
    built.keySetsText = keySetsText(design, library);
    const std::vector<std::uint8_t> picture = DrawRemotePicture(design, built.layout);
    if (picture.empty()) throw DataSourceError(design.file, 0, "the picture cannot be encoded as JPEG");

    core::ModelRecord& rec = built.record;
    const auto entries = design.entries();
    // Entries keep design order, so an entry's index here is the same index isLearnable and
    // CheckLearningLayout use.
    for (std::size_t i = 0; i < entries.size(); ++i)
        rec.Keys[i] = entryOf(design, *entries[i], i);
    rec.KeyEntryCount = static_cast<std::uint8_t>(entries.size());
    rec.ModelType = design.modelType;
    rec.ModelName = design.name;
    rec.ModelId = design.modelId;
    rec.PageCount = static_cast<std::uint8_t>(design.pages.size());
    std::copy(design.pages.begin(), design.pages.end(), rec.PageNames.begin());
    rec.PictureLength = static_cast<std::int32_t>(picture.size());
    rec.DeviceType = design.deviceType;
    rec.SplitModel = design.splitModel ? 1 : 0;
    rec.SplitCount = design.splitCount;

    rec.Data = picture;
    // Called only after the record fields above are filled, so it sees the final record.
    if (core::HasModelTables(rec)) {
        rec.TableCount1 = static_cast<std::int32_t>(design.table1.size());
        rec.TableCount2 = static_cast<std::int32_t>(design.table2.size());
        // Each table1 value takes four bytes, low byte first, so 0x11223344 becomes 44 33 22 11.
        // Each table2 value takes two bytes, so 0xABCD becomes CD AB.
        for (const std::uint32_t v : design.table1)
            for (int shift = 0; shift < 32; shift += 8)
                rec.Data.push_back(static_cast<std::uint8_t>(v >> shift));
        for (const std::uint16_t v : design.table2) {
            rec.Data.push_back(static_cast<std::uint8_t>(v));
            rec.Data.push_back(static_cast<std::uint8_t>(v >> 8));
        }
    } else {
        // Here TableCount1 holds the byte length of the GB text, not a count of entries.
        const std::string text = base::utf8ToGb(built.keySetsText);
        rec.TableCount1 = static_cast<std::int32_t>(text.size());
        rec.Data.insert(rec.Data.end(), text.begin(), text.end());
    }
    return built;
}

} // namespace ir::mkdata
