// Every model of the shipped data set programmed through the simulated programmer of its family,
// read back through the main window's read decoder and programmed again: the second image is the
// first, key for key. The remote behind the programmer carries the
// chip its model is built for: the image's timing follows the model type, the read-back's timing
// the chip the identification reports, so a model on the wrong chip comes back unrecognised.

#include "ImageTestProject.h"
#include "ProgramChecks.h"
#include "core/FactoryDb.h"
#include "core/KeyNameStore.h"
#include "core/KeyPlacement.h"
#include "core/ModelStore.h"
#include "core/ProjectModel.h"
#include "core/SlotQueries.h"
#include "core/TextIds.h"
#include "device/image/RemoteImageLayout.h"
#include "fixtures/SlotDifferences.h"
#include "main/models/ReadImageDecoder.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>

namespace ir::device::e2e {
namespace {

constexpr std::uint16_t kPreviousCounter = 5;

core::ModelRecords ShippedModels() {
    core::ModelStore store;
    store.setAppFolder(IR_APP_DIR);
    core::ModelRecords records;
    store.LoadModelFile(records);
    return records;
}

// The programmer and remote a model is used with: a serial programmer for models of the serial
// family only, otherwise a HID programmer whose remote has the chip of the model type (models of
// types 4 and 5 carry the chip that identifies as 0B 0B, every other type the one of 09 09).
RemoteKind ProgrammerOf(const core::ModelRecord& rec) {
    const bool hidFamily = rec.DeviceType == core::kDeviceTypeHid ||
                           (rec.DeviceType == core::kDeviceTypeBoth && rec.ModelType == 1);
    if (!hidFamily) return kSerial38400;
    if (rec.ModelType == 4 || rec.ModelType == 5) return RemoteKind{"ZN5491_type4", 12, "0B0B0000", 65, 4};
    return kDaloType3;
}

// The shipped factory code database.
const core::FactoryDb& FactoryCodes() {
    struct Loaded {
        core::FactoryDb db;
        Loaded() {
            db.LoadKeysDatabase(db.CodeNumbers, std::filesystem::path(IR_APP_DIR) / "data" / "keysData.rif");
        }
    };
    static const Loaded loaded;
    return loaded.db;
}

// A Samsung television set: its app keys (NETFLIX among them) have KeyIDs of learnable keys.
constexpr std::int64_t kFactorySet = 50;

// The slot the factory set goes to.
std::int64_t FactorySlot(const core::Project& info) {
    return info.LearnableKeyCount == info.KeyEntryCount ? 1 : 0;
}

// Where two images part; empty when they are the same.
std::string ImageDifference(const ByteArray& got, const ByteArray& want) {
    if (got == want) return {};
    std::string out =
        std::to_string(got.size()) + " bytes, want " + std::to_string(want.size()) + "; differ at";
    int shown = 0;
    for (std::size_t i = 0; i < got.size() && i < want.size() && shown < 8; ++i)
        if (got[i] != want[i]) {
            out += " " + std::to_string(i) + " (" + std::to_string(got[i]) + " want " +
                   std::to_string(want[i]) + ")";
            ++shown;
        }
    return out;
}

// A learned wave no protocol of the library sends: a lead pair, then pairs of three lengths that
// differ from key to key, and the closing gap (0.1 us, as the grids store it).
engine::RawWave LearnedWave(std::int32_t n) {
    engine::RawWave wave;
    wave.carrierHz = 36000;
    wave.durations01us = {31000, -15000};
    for (std::int32_t bit = 0; bit < 10; ++bit) {
        wave.durations01us.push_back(7000);
        wave.durations01us.push_back(((n >> (bit % 7)) & 1) != 0 ? -21000 : -7000);
    }
    wave.durations01us.push_back(7000);
    wave.durations01us.push_back(-400000);
    return wave;
}

// The model loaded as the main window loads it, with a code of its own on every key that a
// Program writes into the image: NEC, Sony and Samsung by tab, on the code slot's fixed keys and
// the learning slot's learnable keys (a split model's past its split count among them), on the
// macro slot's steps and the special keys' learning slot; every seventh key a learned wave; the
// first page's code slot a factory set instead. Every slot state as a Program sets it.
core::Project FilledProject(const core::ModelRecord& rec) {
    core::Project info;
    if (!core::FillModelPart(info, rec)) return info;
    engine::ProtocolList& library = Library();
    const std::int32_t protocols[] = {engine::FindProtocolIn(library, "PID0051"),
                                      engine::FindProtocolIn(library, "PID0003"),
                                      engine::FindProtocolIn(library, "PID0203")};
    for (std::size_t tab = 0; tab < info.TabCount; ++tab) {
        const std::int32_t protocol = protocols[tab % 3];
        for (const std::size_t slot : {2 * tab, 2 * tab + 1}) {
            for (std::size_t k = 0; k < info.SlotKeys[slot].size(); ++k) {
                if (PlaceSlotKey(info, slot, k).list < 0) continue;
                const auto n = static_cast<std::int32_t>(k + 40 * (slot % 2));
                if (n % 7 == 3) {
                    info.SlotWaves[slot].resize(info.SlotKeys[slot].size());
                    info.SlotWaves[slot][k] = LearnedWave(n + 13 * static_cast<std::int32_t>(slot));
                    continue;
                }
                const auto t = static_cast<std::int32_t>(tab);
                const engine::Int32List values = tab % 3 == 0   ? engine::Int32List{0x20 + t, 0xDF, n}
                                                 : tab % 3 == 1 ? engine::Int32List{n % 120 + 5, 1 + t}
                                                                : engine::Int32List{7, 7, n, 255 - n};
                test::setKey(info, slot, k, library, protocol, values);
            }
        }
    }
    // The first page holds a factory set, placed as the code chooser places it: on its code slot,
    // or its learning slot on a model whose every key is learnable.
    core::CodeKeys factory;
    const core::KeyNameStore names;
    FactoryCodes().KeysOfCode(names, library, {}, FactoryCodes().IndexOfCodeNumber(kFactorySet), factory);
    core::KeyPlacement(info, names, library).AssignKeysByName(factory, FactorySlot(info));
    std::fill(std::begin(info.SlotState), std::end(info.SlotState), core::kSlotFromFile);
    return info;
}

// Raw waves of want's slots that got lacks; empty when every learned key came back.
std::string WaveDifferences(const core::Project& got, const core::Project& want) {
    std::string out;
    for (std::size_t s = 0; s < want.SlotCount; ++s)
        for (std::size_t k = 0; k < want.SlotWaves[s].size(); ++k) {
            if (want.SlotWaves[s][k].durations01us.empty()) continue;
            if (k < got.SlotWaves[s].size() && got.SlotWaves[s][k].durations01us.size() >= 2) continue;
            out += "slot " + std::to_string(s) + " key " + std::to_string(k) + ": learned wave lost\n";
        }
    return out;
}

// The read-back programmed again as a Program builds it: the image it gives.
ByteArray ProgramAgain(core::Project read) {
    std::fill(std::begin(read.SlotState), std::end(read.SlotState), core::kSlotFromFile);
    test::ReportedMessages messages;
    return test::buildImage(read, Library(), messages).value_or(ByteArray{});
}

struct ReadOutcome {
    main::ReadImageResult result;
    core::Project project;
};

// The read bytes through the main window's decoder into a fresh project of the model.
ReadOutcome DecodeAsTheWindow(const core::ModelRecord& rec, const ByteArray& bytes,
                              std::int32_t extKeyAreaPos, std::int32_t chipType,
                              const std::array<std::uint8_t, 4>& blockModes) {
    ReadOutcome out;
    core::FillModelPart(out.project, rec);
    core::CoreState core;
    core.AutoIdentify = true;
    core::FactoryDb factory;
    core::KeyNameStore names;
    core::MessageReporter reporter;
    engine::EngineState engine;
    engine.ProtocolLib.swap(Library());
    main::ReadImageHost host;
    host.selectModel = [](std::int64_t, bool, bool) { return true; };
    host.countModels = [](std::int64_t) { return 1; };
    // The image is checked against every model of the programmer's family, as the window does.
    core.UsbMode = IsSerialDevice(ProgrammerOf(rec).device) ? 1 : 0;
    host.familyModels = [family = core.UsbMode] {
        core::ModelRecords records = ShippedModels();
        std::erase_if(records,
                      [family](const core::ModelRecord& r) { return !core::ModelInFamily(r, family); });
        return records;
    };
    main::ReadImageDecoder decoder(out.project, core, factory, names, engine, reporter, host);
    main::ReadImageInput input;
    input.bytes = bytes;
    input.extKeyAreaPos = extKeyAreaPos;
    input.chipType = chipType;
    input.blockModes = blockModes;
    out.result = decoder.decode(input);
    engine.ProtocolLib.swap(Library());
    return out;
}

// What a HID Read hands over for the image in the remote's memory: the configuration block, the
// name block with the protocol words and the key records, each read in whole words.
ByteArray ReadBytesOf(const ByteArray& memory, std::int32_t& extKeyAreaPos) {
    const auto ceil4 = [](std::size_t n) { return (n + 3) / 4 * 4; };
    ByteArray bytes(memory.begin() + 12, memory.begin() + 16);
    const ByteArray image(memory.begin() + 16, memory.end());
    bytes.insert(bytes.end(), image.begin(), image.begin() + kDeviceHeaderSize);
    const std::size_t nameAt = ImageWord(image, kHeaderNameOffset);
    const std::size_t nameBytes = image[kHeaderNameLength] + 2u * image[kHeaderProtocolCount];
    bytes.insert(bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(nameAt),
                 image.begin() + static_cast<std::ptrdiff_t>(nameAt + ceil4(nameBytes)));
    extKeyAreaPos = static_cast<std::int32_t>(bytes.size());
    const std::size_t records = ImageWord(image, kHeaderRecordsEnd) - kDeviceHeaderSize;
    bytes.insert(bytes.end(), image.begin() + kDeviceHeaderSize,
                 image.begin() + static_cast<std::ptrdiff_t>(kDeviceHeaderSize + ceil4(records)));
    return bytes;
}

enum class Outcome {
    RoundTrip,   // programmed, read back and decoded key for key
    ReadRefused, // programmed; the Read answers "not supported", naming what the remote holds
};

struct ModelCase {
    const char* name;
    Outcome outcome;
};

void PrintTo(const ModelCase& c, std::ostream* os) {
    *os << c.name;
}

// What each shipped model gets, and why when it is not a round trip.
const ModelCase kModelCases[] = {
    {"NV-DUO2", Outcome::RoundTrip},   {"NV-HOME4", Outcome::RoundTrip},   {"NV-LEARN18", Outcome::RoundTrip},
    {"NV-MACRO8", Outcome::RoundTrip}, {"NV-SPECIAL", Outcome::RoundTrip}, {"NV-SPLIT", Outcome::RoundTrip},
    {"NV-T4", Outcome::ReadRefused}, // its chip is not of type 3, the only one a HID Read takes
    {"NV-T5", Outcome::ReadRefused}, // device type 1: the serial Read names models of type 2 only
    {"NV-TRIO3", Outcome::RoundTrip},  {"NV-TV1", Outcome::RoundTrip},
};

TEST(ShippedModels, EveryModelHasAnExpectedOutcome) {
    const core::ModelRecords records = ShippedModels();
    ASSERT_FALSE(records.empty());
    std::vector<std::string> names;
    for (const core::ModelRecord& rec : records)
        names.push_back(rec.ModelName);
    std::vector<std::string> listed;
    for (const ModelCase& c : kModelCases)
        listed.emplace_back(c.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, listed);
}

class ShippedModelRoundTrip : public ::testing::TestWithParam<ModelCase> {};

TEST_P(ShippedModelRoundTrip, ProgramAndReadBack) {
    const core::ModelRecords records = ShippedModels();
    const auto found = std::find_if(records.begin(), records.end(), [](const core::ModelRecord& r) {
        return r.ModelName == GetParam().name;
    });
    ASSERT_NE(found, records.end());
    const core::ModelRecord& rec = *found;
    const RemoteKind kind = ProgrammerOf(rec);
    SCOPED_TRACE(kind.name);
    ASSERT_GE(FactoryCodes().IndexOfCodeNumber(kFactorySet), 0);
    core::Project project = FilledProject(rec);
    ASSERT_GT(core::CountSlotKeys(project, FactorySlot(project)), 0);
    test::ReportedMessages messages;
    const std::optional<ByteArray> built = test::buildImage(project, Library(), messages);
    ASSERT_TRUE(built) << ::testing::PrintToString(messages.texts);
    const ByteArray image = *built;

    SimRig rig;
    std::string error;
    ASSERT_TRUE(StartRemote(rig, kind, error)) << error;
    ASSERT_TRUE(PutProgrammedRemote(rig, kind.chipType, rec.ModelId, kPreviousCounter));
    Transfer program(*rig.link, rig.pub);
    ByteArray sealed;
    ASSERT_TRUE(ProgramAndCheck(rig, program, kind, image, rec.ModelId, kPreviousCounter, sealed));

    // The model names the main window gives the thread: HID looks among device types 0 and 2,
    // the serial family among device type 2.
    const bool serial = IsSerialDevice(kind.device);
    Transfer read(*rig.link, rig.pub);
    read.loadedFacts = FactsOf(project, 0, 0);
    TransferSettings settings = MakeSettings(rec.ModelId, {}, serial);
    settings.modelName = [records](std::int64_t id) { return core::GetModelNameIn(records, id, true, 0); };
    settings.serialModelName = [records](std::int64_t id) {
        return core::GetModelNameIn(records, id, true, 2);
    };
    settings.projectModel = read.loadedFacts;
    read.Start(std::move(settings), {TransferOperation::ReadBack, {}, {}});
    ASSERT_TRUE(read.RunToResult());

    if (GetParam().outcome == Outcome::RoundTrip) {
        ASSERT_GT(read.Log().value, 0) << ::testing::PrintToString(read.Log().messages);
        const ReadOutcome outcome = DecodeAsTheWindow(rec, read.Log().bytes, rig.pub.ExtKeyAreaPos,
                                                      rig.pub.ChipType, rig.pub.BlockModes);
        EXPECT_TRUE(outcome.result.decoded);
        EXPECT_FALSE(outcome.result.refused) << outcome.result.refusal;
        EXPECT_EQ(fixtures::SlotDifferences(outcome.project, project), "");
        EXPECT_EQ(WaveDifferences(outcome.project, project), "");
        EXPECT_EQ(ImageDifference(ProgramAgain(outcome.project), image), "");
        return;
    }
    EXPECT_EQ(read.Log().value, 0);
    char id[8];
    std::snprintf(id, sizeof id, "%04X", static_cast<unsigned>(rec.ModelId & 0xFFFF));
    const std::string refusal = serial ? TestText(ir::core::msg::kUnknownModelId, {id})
                                       : TestText(ir::core::msg::kChipNotReadable, {rec.ModelName});
    EXPECT_EQ(read.Log().messages, std::vector<std::string>{refusal});
    if (serial) return;
    // What the remote holds decodes with the timing of its own chip, and with no other: on a
    // remote that says it has the type-3 chip every key of this model comes back unrecognised.
    std::int32_t keyAreaAt = 0;
    const ByteArray bytes = ReadBytesOf(rig.Memory(), keyAreaAt);
    const ReadOutcome own = DecodeAsTheWindow(rec, bytes, keyAreaAt, kind.chipType, {});
    EXPECT_FALSE(own.result.refused) << own.result.refusal;
    EXPECT_EQ(fixtures::SlotDifferences(own.project, project), "");
    EXPECT_EQ(WaveDifferences(own.project, project), "");
    EXPECT_EQ(ImageDifference(ProgramAgain(own.project), image), "");
    const ReadOutcome other = DecodeAsTheWindow(rec, bytes, keyAreaAt, 3, {});
    EXPECT_TRUE(other.result.refused);
    EXPECT_EQ(core::CountAssignedKeys(other.project), 0);
}

INSTANTIATE_TEST_SUITE_P(DataSet, ShippedModelRoundTrip, ::testing::ValuesIn(kModelCases),
                         [](const ::testing::TestParamInfo<ModelCase>& info) {
                             std::string name;
                             for (const char c : std::string(info.param.name))
                                 if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             return name;
                         });

} // namespace
} // namespace ir::device::e2e
