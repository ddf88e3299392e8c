/*
 * Compiles a project's slot keys into the remote's memory image. BuildRemoteImage runs the steps
 * in a fixed order. CollectImageKeys places each key and copies its protocol into a private
 * working list, and MakeFactoryTestKeys can swap in test keys. ReplaceUnusableProtocols trades
 * protocols the chip cannot express for run-time ones rebuilt from encoded waveforms, and
 * CollectUsedProtocols groups keys by protocol. Each used protocol is then compiled and
 * LayoutRemoteImage writes the bytes. A scope guard frees the working list and unbinds the decoder
 * on every return, and each failure reports one message through the reporter and yields no image.
 */
#include "device/image/RemoteImageBuilder.h"

#include "base/TextCodec.h"
#include "core/CoreState.h"
#include "core/ProjectState.h"
#include "core/SlotEditing.h"
#include "device/image/ChipCodeCompiler.h"
#include "device/image/ChipKindCode.h"
#include "device/image/ChipUnits.h"
#include "engine/EncodeFormatWave.h"
#include "engine/EngineState.h"
#include "engine/FormatQueries.h"
#include "engine/UserProtocols.h"
#include "engine/WaveHelpers.h"

#include <algorithm>
#include <optional>
#include <string>

namespace ir::device {

using namespace ir::engine;
using core::Project;

namespace {

// The first parameter of every factory test key, ahead of the key's digits read as hex and its
// number.
constexpr std::int32_t kFactoryTestFirstParam = 191;

// One list per tab, plus one more when macro or learnable special keys split the lists.
std::int32_t keyListCount(const Project& info) {
    return info.TabCount + (HasSplitKeyLists(info) ? 1 : 0);
}

// Pads with zeros when the key holds fewer than count values and drops those past count; a
// negative count gives an empty list.
Int32List firstParams(const core::SlotKey& item, std::int32_t count) {
    Int32List params(static_cast<std::size_t>(std::max(count, 0)), 0);
    for (std::size_t p = 0; p < params.size() && p < item.Params.size(); ++p)
        params[p] = item.Params[p];
    return params;
}

// Each 64-bit value is cut to its low 32 bits, so values of 2^31 or more come out negative.
Int32List toParams(const Int64List& values) {
    Int32List params;
    params.reserve(values.size());
    for (const std::int64_t v : values)
        params.push_back(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
    return params;
}

// User parameters of working-list entries, counted once per entry.
class ParamCounts {
  public:
    explicit ParamCounts(const ProtocolList& list) : list_(list) {}
    // The cache grows to the list's current length the first time an index lies past it, since
    // entries are appended between calls; -1 marks a count not yet taken. The index must be below
    // list_.size().
    std::int32_t operator()(std::size_t index) {
        if (index >= counts_.size()) counts_.resize(list_.size(), -1);
        if (counts_[index] < 0) counts_[index] = CountTrueParams(*list_[index].format);
        return counts_[index];
    }

  private:
    const ProtocolList& list_;
    std::vector<std::int32_t> counts_;
};

// Reads k's decimal digits as hexadecimal: key 25 gives 0x25, which is 37, and 112 gives 0x112,
// which is 274.
std::int32_t hexOfDecimalDigits(std::int32_t k) {
    return static_cast<std::int32_t>(std::stoi(std::to_string(k), nullptr, 16));
}

template <typename F> void forEachKey(ImageKeyLists& keys, F&& f) {
    for (ImageKeys& list : keys.lists)
        for (ImageKey& key : list)
            f(key);
}

std::string number(std::size_t n) {
    return std::to_string(n);
}

// "slot 2, key 5 (Vol+)", numbered from 1 as the user counts them.
std::string keyName(const Project& info, std::size_t slot, std::size_t i) {
    std::string name = "slot " + number(slot + 1) + ", key " + number(i + 1);
    // The name is added only when the model defines that key and the name is not empty.
    if (i < info.Keys.size() && !info.Keys[i].Name.empty()) name += " (" + info.Keys[i].Name + ")";
    return name;
}

// The slots whose brand and model reach past the name block the remote keeps; empty when all fit.
std::string slotsPastNameBlock(const Project& info, std::size_t& needed) {
    // Lengths are taken after conversion to GB encoding, the form the name block is stored in;
    // needed is set even when everything fits.
    const std::string all = base::utf8ToGb(core::GetSlotBrandModels(info));
    needed = all.size();
    if (needed <= kMaxNameBlock) return {};
    std::string slots;
    std::size_t end = 0;
    // Each slot adds its brand, one byte, its model and another byte. Because the running end only
    // grows, once one slot passes the limit every later slot is named too.
    for (std::size_t s = 0; s < std::min<std::size_t>(info.SlotCount, core::kSlotCount); ++s) {
        end += base::utf8ToGb(engine::TrimAscii(info.Brand[s])).size() + 1 +
               base::utf8ToGb(engine::TrimAscii(info.Model[s])).size() + 1;
        if (end > kMaxNameBlock) slots += (slots.empty() ? "slot " : ", slot ") + number(s + 1);
    }
    return slots;
}

// Frees the working list and unbinds the decoders from it, whatever way the build ends.
class BuildScope {
  public:
    BuildScope(ProtocolList& work, FormatDecoder& decoder) : work_(work), decoder_(decoder) {}
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;
    // The decoder is cleared before the list is freed, so it is not left bound to an entry of the
    // freed list.
    ~BuildScope() {
        decoder_.SetFormat(nullptr);
        FreeProtocolLibrary(work_);
    }

  private:
    ProtocolList& work_;
    FormatDecoder& decoder_;
};

} // namespace

// Each key is stored at its model index i within the list that PlaceSlotKey picks, not at its key
// number, which is kept in keyNumber.
ImageKeyLists CollectImageKeys(const Project& info, const ProtocolList& library, FormatDecoder& decoder,
                               ProtocolList& workList) {
    ImageKeyLists src;
    src.listCount = keyListCount(info);
    src.keysPerList = static_cast<std::int32_t>(info.Keys.size());
    src.lists.assign(static_cast<std::size_t>(src.listCount), ImageKeys(info.Keys.size()));
    ParamCounts paramCount(workList);
    // The working-list entry of each library entry, looked up once: the list only grows here, so
    // the first entry with its id stays the first.
    std::vector<std::int32_t> workIndexOf(library.size(), -1);
    // Slots are capped by both the project's count and the fixed slot array size.
    const std::size_t slots = std::min<std::size_t>(info.SlotCount, core::kSlotCount);
    for (std::size_t slot = 0; slot < slots; ++slot) {
        const std::size_t keyCount = core::PlaceableKeyCount(info, static_cast<std::int64_t>(slot));
        const core::SlotKeyList& items = info.SlotKeys[slot];
        const engine::RawWaves& waves = info.SlotWaves[slot];
        // The wave lists are not always as long as the keys: each key takes its own wave.
        for (std::size_t i = 0; i < std::max(items.size(), waves.size()); ++i) {
            const bool fromLibrary = i < items.size() && items[i].LibIndex >= 0;
            // A wave needs at least two durations to count as learned; a key with both a library
            // code and a wave uses the library code.
            const bool learned = i < waves.size() && waves[i].durations01us.size() >= 2;
            const auto unplaced = [&] { src.unplaced.push_back(keyName(info, slot, i)); };
            // Keys past the placeable count are reported only when they carry a code; empty ones
            // are dropped without a word.
            if (i >= keyCount) {
                if (fromLibrary || learned) unplaced();
                continue;
            }
            const SlotKeyPlace place = PlaceSlotKey(info, slot, i);
            // A key that PlaceSlotKey gives no list is skipped without a report, even when it
            // carries a code.
            if (place.list < 0 || place.list >= src.listCount) continue;
            ImageKey& key = src.lists[static_cast<std::size_t>(place.list)][i];
            key.keyNumber = place.keyNumber;
            if (fromLibrary) {
                const core::SlotKey& item = items[i];
                if (static_cast<std::size_t>(item.LibIndex) >= library.size()) {
                    unplaced();
                    continue;
                }
                const LibraryEntry& entry = library[static_cast<std::size_t>(item.LibIndex)];
                std::int32_t& index = workIndexOf[static_cast<std::size_t>(item.LibIndex)];
                // workIndexOf holds the lookup per library index. It first reuses a working entry
                // with the same protocol id, and otherwise appends a copy.
                if (index < 0) index = FindProtocolIn(workList, entry.format->root().protocol().protocolId);
                if (index < 0) index = AppendLibraryEntry(entry, workList);
                key.protocol = index;
                // Parameters are cut or zero-padded to the protocol's true parameter count.
                key.params = firstParams(item, paramCount(static_cast<std::size_t>(index)));
            } else if (learned) {
                const std::optional<ProtocolCode> code =
                    WaveToUserProtocol(decoder, waves[i].durations01us, waves[i].carrierHz, workList);
                if (!code) {
                    unplaced();
                    continue;
                }
                // The returned libIndex is used directly as the key's working-list index.
                key.protocol = code->libIndex;
                key.params = toParams(code->values);
            }
        }
    }
    return src;
}

// The lists are rebuilt with kMaxKeyNumber keys numbered from 1 before the test protocol is looked
// up. On a false return they therefore hold unfilled keys, and the working list is empty.
bool MakeFactoryTestKeys(ImageKeyLists& keys, const ProtocolList& library, ProtocolList& workList) {
    FreeProtocolLibrary(workList);
    keys.keysPerList = kMaxKeyNumber;
    for (ImageKeys& list : keys.lists) {
        list.assign(static_cast<std::size_t>(kMaxKeyNumber), {});
        for (std::int32_t k = 1; k <= kMaxKeyNumber; ++k)
            list[static_cast<std::size_t>(k - 1)].keyNumber = k;
    }
    const std::int32_t libIndex = FindProtocolIn(library, core::kTestProtocolId);
    if (libIndex < 0 || keys.lists.empty()) return false;
    const std::int32_t index = AppendLibraryEntry(library[static_cast<std::size_t>(libIndex)], workList);
    const std::int32_t count = CountTrueParams(*workList[static_cast<std::size_t>(index)].format);
    // Only the first list gets test codes; the other lists keep their numbered but unfilled keys.
    for (ImageKey& key : keys.lists.front()) {
        key.protocol = index;
        // Key 12 gets {191, 0x12 = 18, 12}. The list is then padded or cut to the protocol's true
        // parameter count.
        key.params = {kFactoryTestFirstParam, hexOfDecimalDigits(key.keyNumber), key.keyNumber};
        key.params.resize(static_cast<std::size_t>(std::max(count, 0)), 0);
    }
    return true;
}

bool ReplaceUnusableProtocols(ImageKeyLists& keys, ProtocolList& workList, FormatDecoder& decoder,
                              std::string& failedId) {
    // Entries by their formats, which keep their addresses while the list changes around them.
    std::vector<const ProtocolFormat*> order;
    forEachKey(keys, [&](const ImageKey& key) {
        if (key.protocol < 0 || static_cast<std::size_t>(key.protocol) >= workList.size()) return;
        const ProtocolFormat* format = workList[static_cast<std::size_t>(key.protocol)].format.get();
        if (std::find(order.begin(), order.end(), format) == order.end()) order.push_back(format);
    });
    // Each format is found again by address, because earlier erasures shift the indices. Run-time
    // protocols appended in this loop are not in order and are not checked themselves.
    for (const ProtocolFormat* format : order) {
        const auto found = std::find_if(workList.begin(), workList.end(),
                                        [format](const LibraryEntry& e) { return e.format.get() == format; });
        if (found == workList.end() || IsChipCodable(*format)) continue;
        const auto removed = static_cast<std::int32_t>(found - workList.begin());
        // The clone is taken before the erase, so encoding can still read the format after its
        // entry has left the list.
        ProtocolFormat copy;
        CloneFormat(*format, copy);
        const std::int32_t carrierHz = copy.root().protocol().carrierHz;
        workList.erase(found);
        std::vector<ImageKey*> moved;
        // Keys of the removed entry are gathered, and keys above it shift down by one so each
        // index still names the same entry: removing 2 turns 3 into 2.
        forEachKey(keys, [&](ImageKey& key) {
            if (key.protocol == removed)
                moved.push_back(&key);
            else if (key.protocol > removed)
                --key.protocol;
        });
        for (ImageKey* key : moved) {
            std::int32_t toggle = 0;
            // The key's parameters are encoded with the old format, merged by sign and matched
            // against run-time protocols, with the decoder unbound in between.
            const Int32List waveUs = EncodeFormatWave(decoder, toggle, copy, key->params);
            decoder.SetFormat(nullptr);
            const std::optional<ProtocolCode> code =
                WaveToUserProtocolEx(decoder, MergeSameSign(waveUs), carrierHz, workList);
            // The first key that fails stops the whole pass; keys already replaced keep their new
            // protocols.
            if (!code) {
                failedId = copy.root().protocol().protocolId;
                return false;
            }
            key->protocol = code->libIndex;
            key->params = toParams(code->values);
        }
    }
    return true;
}

UsedProtocols CollectUsedProtocols(const ImageKeyLists& keys, const ProtocolList& workList) {
    UsedProtocols used;
    // usedOf maps a working index to its position in used, and stays -1 until that index is first
    // seen.
    std::vector<std::int32_t> usedOf(workList.size(), -1);
    for (std::size_t list = 0; list < keys.lists.size(); ++list) {
        for (const ImageKey& key : keys.lists[list]) {
            if (key.protocol < 0 || static_cast<std::size_t>(key.protocol) >= workList.size()) continue;
            std::int32_t& u = usedOf[static_cast<std::size_t>(key.protocol)];
            if (u < 0) {
                u = static_cast<std::int32_t>(used.size());
                const ProtocolFormat& format = *workList[static_cast<std::size_t>(key.protocol)].format;
                UsedProtocol protocol;
                protocol.workIndex = key.protocol;
                protocol.protocolId = format.root().protocol().protocolId;
                const UserParameters params = GetTrueParams(format, false);
                protocol.paramCount = static_cast<std::uint8_t>(params.size());
                for (const UserParameter& p : params)
                    protocol.digitCounts.push_back(p.digitCount);
                used.push_back(std::move(protocol));
            }
            UsedProtocol& protocol = used[static_cast<std::size_t>(u)];
            UsedProtocolKey value;
            value.keyListIndex = static_cast<std::int32_t>(list);
            value.keyNumber = key.keyNumber;
            value.params = key.params;
            // Each key's values are padded or cut to the protocol's parameter count, so every key
            // has the same length.
            value.params.resize(protocol.paramCount, 0);
            protocol.keys.push_back(std::move(value));
        }
    }
    for (UsedProtocol& protocol : used) {
        protocol.keyCount = static_cast<std::int32_t>(protocol.keys.size());
        protocol.constantParams.assign(protocol.paramCount, true);
        // A parameter is constant when every key holds the first key's value; with a single key,
        // every parameter starts out constant.
        for (std::size_t p = 0; p < protocol.paramCount; ++p)
            for (const UsedProtocolKey& key : protocol.keys)
                if (key.params[p] != protocol.keys.front().params[p]) protocol.constantParams[p] = false;
        // Every key carries at least one value of its own.
        if (!protocol.constantParams.empty() &&
            std::all_of(protocol.constantParams.begin(), protocol.constantParams.end(),
                        [](bool c) { return c; }))
            protocol.constantParams.front() = false;
    }
    return used;
}

std::optional<ByteArray> BuildRemoteImage(const Project& info, const ProtocolList& library,
                                          FormatDecoder& decoder, const RemoteImageSettings& settings,
                                          const core::MessageReporter& reporter) {
    // Shows the text under the error caption and gives the empty result that every failure
    // returns.
    const auto fail = [&reporter](const std::string& text) -> std::optional<ByteArray> {
        reporter.show(text, kImageErrorCaption);
        return std::nullopt;
    };
    const std::int32_t lists = keyListCount(info);
    if (static_cast<std::size_t>(lists) > kMaxKeyLists)
        return fail("This remote model has " + std::to_string(lists) +
                    " key lists; a memory image holds at most " + number(kMaxKeyLists) + ".");

    // The remote keeps at most kMaxNameBlock bytes of names: cut, a slot's model would come
    // back from a Read shortened.
    std::size_t nameBytes = 0;
    if (const std::string slots = slotsPastNameBlock(info, nameBytes); !slots.empty())
        return fail("The brands and models of the slots need " + number(nameBytes) +
                    " bytes; the remote keeps " + number(kMaxNameBlock) + ". Shorten the names of " + slots +
                    ".");

    ProtocolList work;
    // Declared after work, so it is destroyed first and frees the list while work still exists.
    const BuildScope scope(work, decoder);
    ImageKeyLists keys = CollectImageKeys(info, library, decoder, work);
    // Only the first slot's code number selects the factory test, compared without regard to ASCII
    // case.
    const bool factoryTest = base::equalsIgnoreAsciiCase(info.CodeNumber[0], core::kFactoryTestText);
    if (factoryTest) MakeFactoryTestKeys(keys, library, work);
    // In the factory test, slot keys that could not be placed are not reported, since the test
    // keys replace them.
    if (!factoryTest && !keys.unplaced.empty()) {
        std::string names;
        for (const std::string& name : keys.unplaced)
            names += (names.empty() ? "" : "; ") + name;
        return fail("These keys have a code the memory image cannot take: " + names + ".");
    }
    // Only keys that have a protocol must carry a number from 1 to kMaxKeyNumber.
    for (std::size_t list = 0; list < keys.lists.size(); ++list)
        for (const ImageKey& key : keys.lists[list])
            if (key.protocol >= 0 && (key.keyNumber < 1 || key.keyNumber > kMaxKeyNumber))
                return fail("Key list " + number(list) + " holds a key numbered " +
                            std::to_string(key.keyNumber) + "; a memory image holds keys 1 to " +
                            std::to_string(kMaxKeyNumber) + ".");

    std::string failedId;
    if (!ReplaceUnusableProtocols(keys, work, decoder, failedId))
        return fail(failedId + std::string(kProtocolErrorSuffix));
    // Replacement may leave the decoder bound to a working entry, so it is cleared before
    // compiling.
    decoder.SetFormat(nullptr);

    UsedProtocols used = CollectUsedProtocols(keys, work);
    if (used.empty()) return fail(std::string(kNoCodeText));
    if (used.size() > kMaxUsedProtocols)
        return fail("The keys use " + number(used.size()) + " protocols; a memory image holds at most " +
                    number(kMaxUsedProtocols) + ".");

    // A fresh local decoder compiles the chip codes, so the caller's decoder stays unbound.
    FormatDecoder chipDecoder;
    for (UsedProtocol& protocol : used)
        if (!CompileUsedProtocol(chipDecoder, work, protocol, ChipModelType(settings.modelType),
                                 info.ModelId))
            return fail(protocol.protocolId + std::string(kProtocolErrorSuffix));
    // A key's record is one protocol-index byte followed by its key bytes, the same shape the
    // layout writes.
    for (const UsedProtocol& protocol : used)
        for (const UsedProtocolKey& key : protocol.keys)
            if (key.keyBytes.size() + 1 > kMaxRecordLength)
                return fail("A key of " + protocol.protocolId + " needs a record of " +
                            number(key.keyBytes.size() + 1) + " bytes; a memory image holds at most " +
                            number(kMaxRecordLength) + ".");

    ImageLayoutInput layout;
    layout.keyListCount = lists;
    // With split lists the count byte is 2; otherwise it is the tab count.
    layout.keyListCountByte = static_cast<std::uint8_t>(HasSplitKeyLists(info) ? 2 : info.TabCount);
    layout.stamp = settings.stamp;
    ByteArray image;
    const std::size_t length = LayoutRemoteImage(info, layout, used, image);
    const std::size_t limit = ImageByteLimit(settings.learnBaseAddress, settings.serialFamily);
    // A length of 0 means the layout refused the project, whether from too many protocols or
    // lists, a record too long, or too many bytes.
    if (length == 0)
        return fail("The memory image of this project needs more than " + number(kMaxImageBytes) +
                    " bytes; the remote holds " + number(limit) + ".");
    // What the remote receives is the sealed (and on the serial path padded) image.
    const std::size_t written = WrittenImageBytes(length, settings.serialFamily);
    if (written > limit)
        return fail("The memory image of this project needs " + number(written) +
                    " bytes; the remote holds " + number(limit) + ".");
    return image;
}

} // namespace ir::device
