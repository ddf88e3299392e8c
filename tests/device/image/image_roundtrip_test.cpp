// Every protocol of the shipped library through a memory image and back: built into the image of
// a project with random values on every key, read back as the main window reads a remote, each
// key gives back its protocol and values.

#include "DeviceTestFormats.h"
#include "ImageTestProject.h"
#include "core/ModelRecord.h"
#include "core/ProjectModel.h"
#include "device/image/ChipImageDecoder.h"
#include "device/image/ChipKindCode.h"
#include "device/image/RemoteImageBuilder.h"
#include "device/image/RemoteImageLayout.h"
#include "engine/FormatQueries.h"
#include "engine/UserProtocols.h"
#include "mkdata/ModelBuilder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <random>
#include <sstream>

namespace ir::device::test {
namespace {

using namespace ir::engine;

// Each parameterised round trip fills keys 1..12 of slot 0 (via numberedKeys), and the value and
// read-back loops run over the same twelve.
constexpr std::uint8_t kKeys = 12;

// One chip variant: the model type goes both into the project and into the image settings, and
// chipType is what readBack is told the identified chip is.
struct ChipCase {
    const char* name;
    std::int32_t modelType;
    std::uint16_t modelId;
    std::int32_t chipType; // what identification reports for that chip
};

// Lets gtest print a case by its name in failure output and test listings instead of dumping its
// bytes.
void PrintTo(const ChipCase& c, std::ostream* os) {
    *os << c.name;
}

// Runs every TEST_P once per ChipCase; library_ points at the shared shipped library that SetUp
// loads.
class ImageRoundTrip : public ::testing::TestWithParam<ChipCase> {
  protected:
    void SetUp() override {
        std::string error;
        // The fixture keeps the address of the returned list, so every test indexes the same
        // library; error is filled only when loading fails and is printed below.
        library_ = &shippedLibrary(&error);
        // An ASSERT failing in SetUp skips the test body, so no test indexes an empty library.
        ASSERT_FALSE(library_->empty()) << error;
    }

    // Slot 0 of a one-tab model: every key the protocol with random values.
    core::Project projectOf(std::int32_t libIndex, std::mt19937& random, std::vector<Int32List>& values) {
        // values gets one entry appended per key, in key order, so values[k] belongs to key k;
        // random is shared across calls, so a protocol's values depend on every draw before it.
        const ChipCase& c = GetParam();
        core::Project info =
            makeProject(numberedKeys(kKeys), 1, static_cast<std::uint8_t>(c.modelType), c.modelId);
        // libIndex must be a valid index into the library; the format is dereferenced without a
        // check.
        const ProtocolFormat& format = *(*library_)[static_cast<std::size_t>(libIndex)].format;
        for (std::size_t k = 0; k < kKeys; ++k) {
            values.push_back(randomValues(format, random));
            setKey(info, 0, k, *library_, libIndex, values.back());
        }
        for (std::uint8_t& state : info.SlotState)
            state = core::kSlotFromFile;
        return info;
    }

    // A fresh FormatDecoder per build; settings.modelType matches the chip case so the image is
    // laid out for that chip, and the reporter collects messages for the failure text.
    std::optional<ByteArray> build(const core::Project& info, ReportedMessages& messages) {
        RemoteImageSettings settings;
        settings.modelType = GetParam().modelType;
        FormatDecoder decoder;
        return BuildRemoteImage(info, *library_, decoder, settings, messages.reporter);
    }

    // Null until SetUp runs; every test body relies on SetUp having set it.
    ProtocolList* library_ = nullptr;
};

TEST_P(ImageRoundTrip, EveryChipCodableProtocolComesBackOnEveryKey) {
    // A fixed seed makes every run draw the same values, so a failure names a protocol and key
    // that reproduce.
    std::mt19937 random(31);
    for (std::size_t i = 0; i < library_->size(); ++i) {
        const ProtocolFormat& format = *(*library_)[i].format;
        const std::string id = format.root().protocol().protocolId;
        // Protocols the chip cannot code are covered by the next test; this one takes only the
        // codable ones.
        if (!IsChipCodable(format)) continue;
        std::vector<Int32List> values;
        core::Project info = projectOf(static_cast<std::int32_t>(i), random, values);
        ReportedMessages messages;
        const std::optional<ByteArray> image = build(info, messages);
        ASSERT_TRUE(image) << id << ": " << ::testing::PrintToString(messages.texts);
        // readBack overwrites info's slot keys in place; the checks below compare against values,
        // captured before the build.
        const bool recognised = readBack(*image, info, GetParam().chipType, *library_);
        EXPECT_TRUE(recognised) << id;
        for (std::size_t k = 0; k < kKeys; ++k) {
            const core::SlotKey& key = info.SlotKeys[0][k];
            EXPECT_EQ(key.LibIndex, static_cast<std::int32_t>(i)) << id << " key " << k;
            // Only the leading entries projectOf set are compared; whatever Params holds past them
            // is ignored.
            Int32List got(key.Params.begin(),
                          key.Params.begin() + static_cast<std::ptrdiff_t>(values[k].size()));
            EXPECT_EQ(got, values[k]) << id << " key " << k;
        }
    }
}

TEST_P(ImageRoundTrip, ProtocolsTheChipCannotExpressGoThroughRunTimeProtocols) {
    // Their keys reach the remote as run-time protocols (ids from 5000 up), which no library
    // holds: a read-back gives those keys back as raw waves, and that is no failure to recognise.
    // Unmodulated ones reach it on the chip's stand-in carrier and come back as the protocol and
    // values they were.
    std::mt19937 random(37);
    // checked counts the non-codable protocols and unmodulated those of them with carrier 0; both
    // must end above zero, so the test cannot pass by finding nothing to check.
    std::size_t checked = 0;
    std::size_t unmodulated = 0;
    for (std::size_t i = 0; i < library_->size(); ++i) {
        const ProtocolFormat& format = *(*library_)[i].format;
        const std::string id = format.root().protocol().protocolId;
        if (IsChipCodable(format)) continue;
        ++checked;
        std::vector<Int32List> values;
        core::Project info = projectOf(static_cast<std::int32_t>(i), random, values);
        ReportedMessages messages;
        const std::optional<ByteArray> image = build(info, messages);
        ASSERT_TRUE(image) << id << ": " << ::testing::PrintToString(messages.texts);
        ChipImageParts parts;
        // The split image lists the protocol numbers it uses; each one must be at kFirstUserPid or
        // above, so no key was written with a library protocol number.
        ASSERT_TRUE(SplitMemoryImage(*image, parts));
        ASSERT_FALSE(parts.protocolNumbers.empty());
        for (const std::uint16_t number : parts.protocolNumbers)
            EXPECT_GE(number, kFirstUserPid) << id;
        // readBack still reports success even though most of these keys come back as waves.
        EXPECT_TRUE(readBack(*image, info, GetParam().chipType, *library_)) << id;
        // Carrier 0 marks an unmodulated protocol: its keys must come back as the library protocol
        // and values, then the loop moves on.
        if (format.root().protocol().carrierHz == 0) {
            ++unmodulated;
            for (std::size_t k = 0; k < kKeys; ++k) {
                const core::SlotKey& key = info.SlotKeys[0][k];
                EXPECT_EQ(key.LibIndex, static_cast<std::int32_t>(i)) << id << " key " << k;
                Int32List got(key.Params.begin(),
                              key.Params.begin() + static_cast<std::ptrdiff_t>(values[k].size()));
                EXPECT_EQ(got, values[k]) << id << " key " << k;
            }
            continue;
        }
        // Modulated keys come back with LibIndex -1 and a wave of at least two durations with a
        // nonzero carrier.
        for (std::size_t k = 0; k < kKeys; ++k) {
            EXPECT_EQ(info.SlotKeys[0][k].LibIndex, -1) << id << " key " << k;
            // Checked before indexing SlotWaves[0][k], so a short wave list stops the test instead
            // of reading past it.
            ASSERT_EQ(info.SlotWaves[0].size(), info.SlotKeys[0].size()) << id;
            EXPECT_GE(info.SlotWaves[0][k].durations01us.size(), 2u) << id << " key " << k;
            EXPECT_NE(info.SlotWaves[0][k].carrierHz, 0) << id << " key " << k;
        }
    }
    EXPECT_GT(checked, 0u);
    EXPECT_GT(unmodulated, 0u);
}

// Three chips: model type 0 with chip type 0, type 100 with chip 100, and type 4 with model id
// 0x0707 and chip 4.
INSTANTIATE_TEST_SUITE_P(Chips, ImageRoundTrip,
                         ::testing::Values(ChipCase{"DefaultTick", 0, 0x1234, 0},
                                           ChipCase{"Type100", 100, 0x1234, 100},
                                           ChipCase{"Model0707", 4, 0x0707, 4}),
                         [](const ::testing::TestParamInfo<ChipCase>& info) {
                             // The case name becomes the test-name suffix, for example
                             // ImageRoundTrip.EveryChipCodableProtocolComesBackOnEveryKey/Type100.
                             return std::string(info.param.name);
                         });

// A whole project through one image: every tab's code keys and learnable keys, several protocols
// per key list, read back into slot t for tab t.
class ProjectRoundTrip : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        library_ = &shippedLibrary(&error);
        ASSERT_FALSE(library_->empty()) << error;
    }

    // Library index of a protocol id; the tests assert it is not negative before using it.
    std::int32_t lib(const char* id) { return FindProtocolIn(*library_, id); }

    ProtocolList* library_ = nullptr;
};

TEST_F(ProjectRoundTrip, FourTabsWithLearnableKeysComeBackTabByTab) {
    // Keys 1..112, the last 40 learnable; slot 2t gives the code keys, slot 2t + 1 the learnable.
    core::Project info = makeProject(numberedKeys(112, 40), 4);
    // One protocol per slot: four tabs give eight slots, each with its own protocol.
    const char* const protocols[] = {"PID0051", "PID0003", "PID0203", "PID0224",
                                     "PID0237", "PID0235", "PID0338", "PID0292"};
    std::mt19937 random(41);
    // Every slot gets all 112 keys set, though only the code keys of slot 2t and the learnable
    // keys of slot 2t + 1 are expected back.
    for (std::size_t slot = 0; slot < 8; ++slot) {
        const std::int32_t index = lib(protocols[slot]);
        ASSERT_GE(index, 0) << protocols[slot];
        for (std::size_t k = 0; k < 112; ++k)
            setKey(info, slot, k, *library_, index,
                   randomValues(*(*library_)[static_cast<std::size_t>(index)].format, random));
        info.SlotState[slot] = core::kSlotFromFile;
    }
    // Kept because readBack overwrites info.
    const core::Project original = info;
    ReportedMessages messages;
    const std::optional<ByteArray> image = buildImage(info, *library_, messages, 0x1000);
    ASSERT_TRUE(image) << ::testing::PrintToString(messages.texts);
    // After readBack tab t sits in slot t, so the checks map each key back to the slot it was
    // built from.
    ASSERT_TRUE(readBack(*image, info, 0, *library_));
    for (std::size_t tab = 0; tab < 4; ++tab) {
        for (std::size_t k = 0; k < 112; ++k) {
            // Tab 1 worked through: a learnable key comes from slot 3, any other key from slot 2.
            const std::size_t from = 2 * tab + (info.Keys[k].Learnable != 0 ? 1 : 0);
            EXPECT_EQ(info.SlotKeys[tab][k].LibIndex, original.SlotKeys[from][k].LibIndex) << tab << " " << k;
            EXPECT_EQ(info.SlotKeys[tab][k].Params, original.SlotKeys[from][k].Params) << tab << " " << k;
        }
    }
}

TEST_F(ProjectRoundTrip, KeysReadFromTheirBytesShareAListWithLongerKeys) {
    // NEC keys with three varying bytes make the list's records 4 bytes long.
    core::Project info = makeProject(numberedKeys(12), 1);
    // Even keys use the Sharp protocol with one value, for example key 4 gives 0x1234 + 388 =
    // 0x13B8; odd keys use NEC with three, key 3 giving {3, 0x83, 9}.
    const std::int32_t sharp = lib("PID0338");
    const std::int32_t nec = lib("PID0051");
    for (std::size_t k = 0; k < 12; ++k) {
        const auto n = static_cast<std::int32_t>(k);
        if (k % 2 == 0)
            setKey(info, 0, k, *library_, sharp, {0x1234 + 97 * n});
        else
            setKey(info, 0, k, *library_, nec, {n, 0x80 + n, 3 * n});
    }
    // All slots are marked, not only slot 0.
    info.SlotState.fill(core::kSlotFromFile);
    const core::Project original = info;
    ReportedMessages messages;
    const std::optional<ByteArray> image = buildImage(info, *library_, messages);
    ASSERT_TRUE(image) << ::testing::PrintToString(messages.texts);
    ASSERT_TRUE(readBack(*image, info, 0, *library_));
    for (std::size_t k = 0; k < 12; ++k) {
        EXPECT_EQ(info.SlotKeys[0][k].LibIndex, original.SlotKeys[0][k].LibIndex) << k;
        EXPECT_EQ(info.SlotKeys[0][k].Params, original.SlotKeys[0][k].Params) << k;
    }
}

TEST_F(ProjectRoundTrip, MacroModelKeepsItsMacroSlotInListOne) {
    // Model type 3 with macro keys: slot 1's keys 0..39 are key numbers 1..40 of list 1.
    std::vector<ModelKey> keys = numberedKeys(48);
    // Making key index 2 a macro key is what sets HasMacroKeys, asserted next.
    keys[2].kind = core::kKeyKindMacro;
    core::Project info = makeProject(keys, 1, 3);
    ASSERT_EQ(info.HasMacroKeys, 1);
    const std::int32_t nec = lib("PID0051");
    for (std::size_t k = 0; k < 48; ++k) {
        // Slot 0 gets {0, 1, k} and slot 1 {1, 2, k}, so a key read back into the wrong slot
        // differs in its first two values.
        setKey(info, 0, k, *library_, nec, {0, 1, static_cast<std::int32_t>(k)});
        setKey(info, 1, k, *library_, nec, {1, 2, static_cast<std::int32_t>(k)});
    }
    info.SlotState.fill(core::kSlotFromFile);
    const core::Project original = info;
    ReportedMessages messages;
    const std::optional<ByteArray> image = buildImage(info, *library_, messages);
    ASSERT_TRUE(image) << ::testing::PrintToString(messages.texts);
    // The image must declare two key lists: the code list and the macro list.
    EXPECT_EQ((*image)[kImageKeyListCount], 2);
    ASSERT_TRUE(readBack(*image, info, 0, *library_));
    for (std::size_t k = 0; k < 48; ++k) {
        EXPECT_EQ(info.SlotKeys[0][k].Params, original.SlotKeys[0][k].Params) << k;
        // Only slot 1's keys 0..39 are compared, the ones list 1 holds.
        if (k < 40) EXPECT_EQ(info.SlotKeys[1][k].Params, original.SlotKeys[1][k].Params) << k;
    }
}

// The shipped models (data-src/models) loaded as the main window loads them.
std::vector<core::Project> ShippedModelProjects(const ProtocolList& library) {
    // Directory order is unspecified, so the projects come in no fixed order; files without the
    // .model extension are skipped.
    std::vector<core::Project> projects;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(IR_DATA_SRC_DIR) / "models")) {
        if (entry.path().extension() != ".model") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        const mkdata::BuiltModel built =
            mkdata::BuildModel(mkdata::ReadModelSource(text.str(), entry.path().string()), library);
        core::Project info;
        // A model that fails to fill is reported but still returned, so later checks run on it
        // too.
        EXPECT_TRUE(core::FillModelPart(info, built.record)) << entry.path();
        projects.push_back(std::move(info));
    }
    return projects;
}

// Every key a shipped macro model's image holds comes back: the macro slot's keys (the macro
// steps) and the code slot's keys.
TEST_F(ProjectRoundTrip, EveryMacroKeyOfEveryShippedMacroModelComesBack) {
    const std::int32_t nec = lib("PID0051");
    std::size_t macroModels = 0;
    for (core::Project info : ShippedModelProjects(*library_)) {
        if (info.HasMacroKeys == 0) continue;
        ++macroModels;
        SCOPED_TRACE(info.ModelId);
        // One tab gives slots 0 and 1, the code slot and the macro slot; SlotCount caps it for
        // models with fewer slots.
        const std::size_t slots = std::min<std::size_t>(info.SlotCount, info.TabCount + 1u);
        std::size_t placed = 0;
        for (std::size_t slot = 0; slot < slots; ++slot)
            for (std::size_t k = 0; k < info.SlotKeys[slot].size(); ++k) {
                // Keys PlaceSlotKey puts in no list are left unset and are then expected back
                // unchanged.
                if (PlaceSlotKey(info, slot, k).list < 0) continue;
                ++placed;
                const auto n = static_cast<std::int32_t>(k);
                // Values {slot, 0x40 + k, k}: slot 1, key 5 gets {1, 0x45, 5}.
                setKey(info, slot, k, *library_, nec, {static_cast<std::int32_t>(slot), 0x40 + n, n});
            }
        // More than 40 placed keys per model, so a model with few keys cannot pass unnoticed.
        ASSERT_GT(placed, 40u);
        info.SlotState.fill(core::kSlotFromFile);
        const core::Project original = info;
        ReportedMessages messages;
        const std::optional<ByteArray> image = buildImage(info, *library_, messages);
        ASSERT_TRUE(image) << ::testing::PrintToString(messages.texts);
        ASSERT_TRUE(readBack(*image, info, 0, *library_));
        for (std::size_t slot = 0; slot < slots; ++slot)
            for (std::size_t k = 0; k < info.SlotKeys[slot].size(); ++k) {
                EXPECT_EQ(info.SlotKeys[slot][k].LibIndex, original.SlotKeys[slot][k].LibIndex)
                    << slot << "/" << k;
                EXPECT_EQ(info.SlotKeys[slot][k].Params, original.SlotKeys[slot][k].Params)
                    << slot << "/" << k;
            }
    }
    // At least one shipped model must have macro keys, or the loop above would check nothing.
    EXPECT_GT(macroModels, 0u);
}

} // namespace
} // namespace ir::device::test
