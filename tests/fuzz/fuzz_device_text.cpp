// Device texts come from files users import, from the web service and from history entries. The
// input is read as a device text (keys, groups), loaded into a slot and as a whole project text.
// A failed load must leave the project as it was; protocol keys read must write and read back
// the same.

#include "../engine/TestFormats.h"
#include "base/TextCodec.h"
#include "core/DeviceTextLoader.h"
#include "core/DeviceTextReader.h"
#include "core/DeviceTextWriter.h"
#include "core/KeyNameStore.h"
#include "core/ModelRecord.h"
#include "core/ProjectModel.h"
#include "engine/FormatDecoder.h"
#include "engine/FormatQueries.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

using namespace ir::core;
using namespace ir::engine;

namespace {

// A negative params value builds an NEC-like format. Otherwise the format gets one frame of params
// 8-bit data fields over two symbols. Every entry gets a carrier of 38000 Hz and the system
// category.
void addEntry(ProtocolList& library, const char* protocolId, int params) {
    LibraryEntry& entry = library.emplace_back();
    ProtocolFormat& format = *entry.format;
    if (params < 0) {
        test::buildNecLike(format);
    } else {
        test::setSymbols(format, {"500,-500", "500,-1500"});
        FormatNode& frame = test::addFrame(format, 1, "F");
        for (int i = 0; i < params; ++i)
            test::addData(format, frame, i + 1, 8, "p");
    }
    format.root().protocol().protocolId = protocolId;
    format.root().protocol().carrierHz = 38000;
    entry.category = kCategorySystem;
    // This is worked out from the finished format, so it has to follow the symbol setup.
    entry.singleDuration = HasSingleDurationSymbol(format);
}

// The library is built once and shared by every run. It has four entries, so a LibIndex is valid
// only from 0 to 3.
ProtocolList& library() {
    static ProtocolList lib = [] {
        ProtocolList l;
        addEntry(l, "PID0051", -1); // NEC-like, two parameters
        addEntry(l, "PID0052", 3);
        addEntry(l, "PID0099", 9); // more than a key holds
        addEntry(l, "PID0295", 4); // Pronto 900A
        return l;
    }();
    return lib;
}

// The model has 12 keys on two pages. Keys 0, 3, 6 and 9 have a DefaultKeyIdPlus1 of 0, the others
// 10 + i, and keys 8 to 11 are learnable. If the model is rejected, the fuzzing would test
// nothing, so it traps.
const Project& project() {
    static const Project info = [] {
        ModelRecord rec;
        rec.PageCount = 2;
        for (std::size_t i = 0; i < 12; ++i) {
            ModelKeyEntry& e = rec.Keys[i];
            e.Name = "K" + std::to_string(i);
            e.KeyId = static_cast<std::uint8_t>(i + 1);
            e.DefaultKeyIdPlus1 = static_cast<std::uint16_t>(i % 3 == 0 ? 0 : 10 + i);
            e.Learnable = i >= 8 ? 1 : 0;
        }
        rec.KeyEntryCount = 12;
        Project p;
        if (!FillModelPart(p, rec)) __builtin_trap();
        return p;
    }();
    return info;
}

bool validIndex(std::int32_t libIndex) {
    return libIndex >= 0 && static_cast<std::size_t>(libIndex) < library().size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FormatDecoder decoder;
    static const KeyNameStore names;
    const std::span input(data, size);

    // The list starts with one sentinel key. TooManyLines must leave it untouched. Any other
    // result replaces it: Ok comes with at least one key, and a failure comes with an empty list.
    CodeKeys keys{CodeKey{}};
    keys[0].Name = "sentinel";
    const DeviceTextResult parsed = ParseDeviceText(input, keys, library());
    if (parsed == DeviceTextResult::TooManyLines) {
        if (keys.size() != 1 || keys[0].Name != "sentinel") __builtin_trap();
    } else {
        if ((parsed == DeviceTextResult::Ok) == keys.empty()) __builtin_trap();
        bool distinct = true;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            // Parsed keys never carry a wave, and each LibIndex points into the library.
            if (!validIndex(keys[i].LibIndex) || !keys[i].Wave.durations01us.empty()) __builtin_trap();
            // The round trip is compared only when no name holds '*' and no two keys share both
            // KeyIndex and name (ignoring ASCII case), and only for fewer than 900 keys.
            if (keys[i].Name.find('*') != std::string::npos) distinct = false;
            for (std::size_t j = 0; j < i && distinct; ++j)
                distinct = !(keys[i].KeyIndex == keys[j].KeyIndex &&
                             ir::base::equalsIgnoreAsciiCase(keys[i].Name, keys[j].Name));
        }
        // Written and read again: the same keys, parameters in their low 32 bits.
        std::vector<std::uint8_t> text;
        WriteDeviceText(text, keys, "TV", "Brand", "Model", library());
        CodeKeys again;
        const DeviceTextResult reread = ParseDeviceText(text, again, library());
        if (distinct && keys.size() < 900) {
            if (reread != parsed || again.size() != keys.size()) __builtin_trap();
            for (std::size_t i = 0; i < keys.size(); ++i) {
                if (again[i].Name != keys[i].Name || again[i].KeyIndex != keys[i].KeyIndex ||
                    again[i].LibIndex != keys[i].LibIndex)
                    __builtin_trap();
                // Parameters are compared on their low 32 bits, and only below the format's count
                // of true parameters.
                for (std::size_t p = 0; p < kKeyParamCount; ++p)
                    if (again[i].Params[p] != (keys[i].Params[p] & 0xFFFFFFFF) &&
                        p < static_cast<std::size_t>(CountTrueParams(*library()[keys[i].LibIndex].format)))
                        __builtin_trap();
            }
        }
    }

    // Groups 0 and 1 follow the same rule: Ok exactly when keys were found.
    for (const std::int64_t group : {0, 1}) {
        CodeKeys groupKeys;
        const DeviceTextResult result = ParseDeviceTextGroup(input, group, groupKeys, library());
        if ((result == DeviceTextResult::Ok) == groupKeys.empty()) __builtin_trap();
    }

    const CoreState core;
    const MessageReporter reporter;
    const DeviceTextLoader loader(library(), decoder, names, core, reporter);
    Project info = project();
    // A failed load into slot 1 must leave the project equal to the model. After any load, each
    // key in the slot has LibIndex -1 or a valid index, and the slot has either no waves or one
    // per key.
    const DeviceTextResult slot = loader.LoadDeviceTextIntoSlot(info, DecodeDeviceTextLines(input), 1);
    if (slot != DeviceTextResult::Ok && !(info == project())) __builtin_trap();
    for (const SlotKey& key : info.SlotKeys[1])
        if (key.LibIndex != -1 && !validIndex(key.LibIndex)) __builtin_trap();
    if (!info.SlotWaves[1].empty() && info.SlotWaves[1].size() != info.SlotKeys[1].size()) __builtin_trap();

    Project whole = project();
    // Loading the whole project text follows the same rollback rule.
    const DeviceTextResult loaded = loader.LoadProjectText(whole, input);
    if (loaded != DeviceTextResult::Ok && !(whole == project())) __builtin_trap();
    // Whatever loaded writes out as a project text again.
    (void)BuildProjectText(whole, "\r\n\r\n", library());
    return 0;
}
