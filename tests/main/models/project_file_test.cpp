// Project files and the model they record; a Program's preparation; the settings' effects.

#include "ImageTestProject.h"
#include "core/DeviceTextLoader.h"
#include "core/ProjectModelLine.h"
#include "core/SlotQueries.h"
#include "engine/FormatDecoder.h"
#include "main/models/ProgramPreparation.h"
#include "main/models/ProjectFile.h"
#include "main/models/SettingsEffects.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>

using namespace ir;
using namespace ir::main;

namespace {

// Keys placed by name need names of their own.
core::Project namedProject() {
    // Six keys named "Key<k>" with default key ids k + 1, and the model id 0x0456.
    core::Project p = device::test::makeProject(device::test::numberedKeys(6), 2, 0, 0x0456);
    for (std::size_t k = 0; k < p.Keys.size(); ++k) {
        p.Keys[k].Name = "Key" + std::to_string(k);
        p.Keys[k].DefaultKeyId = static_cast<std::int16_t>(k + 1);
    }
    return p;
}

std::string asText(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

class ProjectFileTest : public ::testing::Test {
  protected:
    // Every key of slot 2 gets the PID0051 protocol from the shipped library, with parameters {1,
    // 2, k} and the key's name as its source, so exactly six keys hold codes.
    void SetUp() override {
        project = namedProject();
        const auto& library = device::test::shippedLibrary();
        nec = engine::FindProtocolIn(library, "PID0051");
        for (std::size_t k = 0; k < 6; ++k) {
            device::test::setKey(project, 2, k, library, nec, {1, 2, static_cast<std::int32_t>(k)});
            project.SlotKeys[2][k].Source = project.Keys[k].Name;
        }
        project.Brand[2] = "Sony";
    }
    core::Project project;
    std::int32_t nec = -1;
};

// Each slot's text ends with the separator line and four CRLFs; two tabs give four slots. The
// model id is written in decimal, 0x0456 = 1110. Searching from offset 30, past that first line,
// finds no second RemoteModelId.
TEST_F(ProjectFileTest, EverySlotsTextEndsWithTheSeparatorAndTheFirstNamesTheModel) {
    const std::string text = asText(buildProjectFile(project, device::test::shippedLibrary()));
    std::size_t texts = 0;
    for (std::size_t at = 0;
         (at = text.find("********device file end********\r\n\r\n\r\n\r\n", at)) != std::string::npos; ++at)
        ++texts;
    EXPECT_EQ(texts, 4u); // two tabs: four slots
    EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n");
    EXPECT_EQ(text.find("FileFormat=NUVASTO\r\nRemoteModelId=1110\r\n"), 0u);
    EXPECT_EQ(text.find("RemoteModelId", 30), std::string::npos); // only the first text
    EXPECT_EQ(core::ProjectTextModel(buildProjectFile(project, device::test::shippedLibrary())), 0x0456);
}

// ProjectTextModel reads RemoteModelId only from the first text, before any separator line. A line
// that is missing, is not a whole number or is negative gives 0.
TEST(ProjectModelLine, ReadingTheRecordedModel) {
    struct Case {
        const char* text;
        std::int64_t want;
    };
    const Case cases[] = {
        {"FileFormat=NUVASTO\r\nRemoteModelId=4660\r\nkeymap=universal\r\n", 4660},
        {"FileFormat=NUVASTO\r\nkeymap=universal\r\n", 0},  // older files
        {"FileFormat=NUVASTO\r\nRemoteModelId=12x\r\n", 0}, // no number
        {"FileFormat=NUVASTO\r\nRemoteModelId=-5\r\n", 0},
        {"A\r\n********device file end********\r\nRemoteModelId=7\r\n", 0}, // a later text's
        {"", 0},
    };
    for (const Case& c : cases) {
        const std::string t = c.text;
        EXPECT_EQ(core::ProjectTextModel(std::vector<std::uint8_t>(t.begin(), t.end())), c.want) << c.text;
    }
    // AddProjectModelLine leaves an empty buffer empty.
    std::vector<std::uint8_t> none;
    core::AddProjectModelLine(none, 5);
    EXPECT_TRUE(none.empty());
}

// The file is loaded into a fresh project that has the same keys but no codes, so everything
// checked afterwards must come from the file.
TEST_F(ProjectFileTest, SavedAndReadBackIntoAnEmptyProject) {
    QTemporaryDir dir;
    const std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "tv.irp";
    ASSERT_TRUE(saveProjectFile(file, project, device::test::shippedLibrary()));
    const auto bytes = readProjectFile(file);
    ASSERT_TRUE(bytes);
    core::Project loaded = namedProject();
    core::CoreState core;
    core::KeyNameStore names;
    engine::FormatDecoder decoder;
    core::MessageReporter reporter;
    core::DeviceTextLoader loader(device::test::shippedLibrary(), decoder, names, core, reporter);
    ASSERT_EQ(loader.LoadProjectText(loaded, *bytes), core::DeviceTextResult::Ok);
    for (std::size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(loaded.SlotKeys[2][k].LibIndex, nec) << k;
        EXPECT_EQ(loaded.SlotKeys[2][k].Params, project.SlotKeys[2][k].Params) << k;
    }
    EXPECT_EQ(loaded.Brand[2], "Sony");
    // Only the six keys of slot 2 held codes, so six assigned keys means nothing was added or
    // lost.
    EXPECT_EQ(core::CountAssignedKeys(loaded), 6);
}

TEST_F(ProjectFileTest, AFailedSaveReportsFailureAndLeavesWhatWasThere) {
    QTemporaryDir dir;
    // A folder of that name: the new file cannot take its place.
    const std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "tv.irp";
    // A folder takes the file's path, so the save cannot put its file there.
    std::filesystem::create_directories(file);
    { std::ofstream(file / "kept") << "old"; }
    EXPECT_FALSE(saveProjectFile(file, project, device::test::shippedLibrary()));
    EXPECT_EQ(asText(*readProjectFile(file / "kept")), "old");
    // Saving into a folder that does not exist fails, and reading that path gives no bytes.
    EXPECT_FALSE(saveProjectFile(file / "missing" / "tv.irp", project, device::test::shippedLibrary()));
    EXPECT_FALSE(readProjectFile(file / "missing" / "tv.irp"));
    std::size_t left = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path().toStdString()))
        ++left;
    EXPECT_EQ(left, 1u); // no temporary left behind
}

// A suffix is added only when the path has none, so "a/tv.txt" keeps its own. A recorded model of
// 0, as in files without the line, counts as a match.
TEST(ProjectFileNames, SuffixAndModelMatch) {
    EXPECT_EQ(withProjectSuffix("a/tv"), std::filesystem::path("a/tv.irp"));
    EXPECT_EQ(withProjectSuffix("a/tv.irp"), std::filesystem::path("a/tv.irp"));
    EXPECT_EQ(withProjectSuffix("a/tv.txt"), std::filesystem::path("a/tv.txt"));
    EXPECT_EQ(matchProjectModel(0, 5), ProjectModelMatch::Same);
    EXPECT_EQ(matchProjectModel(5, 5), ProjectModelMatch::Same);
    EXPECT_EQ(matchProjectModel(6, 5), ProjectModelMatch::Other);
}

// prepareProgramImage returns NothingAssigned, without building or touching the defaults, when no
// key holds a code. Otherwise it marks slot 0 as kSlotFromFile before building and applies default
// key set 1, then set 0. After a successful build every slot reads kSlotFromFile, and after a
// failed one the states are put back.
TEST_F(ProjectFileTest, AProgramWhoseBuildFailsLeavesEverySlotsState) {
    struct Case {
        const char* what;
        bool clearKeys;
        bool builds;
        ProgramPrepared want;
    };
    const Case cases[] = {
        {"nothing assigned", true, true, ProgramPrepared::NothingAssigned},
        {"build fails", false, false, ProgramPrepared::BuildFailed},
        {"built", false, true, ProgramPrepared::Ready},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::Project p = project;
        if (c.clearKeys)
            for (auto& keys : p.SlotKeys)
                for (auto& key : keys)
                    key.LibIndex = -1;
        // Mixed states, so a restore after a failure can be told apart from a reset.
        p.SlotState = {0, 2, 1, 0, 3, 0, 0, 0, 0, 0};
        const auto before = p.SlotState;
        std::vector<int> defaults;
        ProgramBuildSteps steps;
        std::array<std::uint8_t, core::kSlotCount> statesDuringBuild{};
        steps.buildImage = [&](core::Project& built) {
            statesDuringBuild = built.SlotState;
            return c.builds;
        };
        // Stubbed to true; with it the preparation applies default set 1 and later set 0, as the
        // cases expect.
        steps.isCodePageDefault = [] { return true; };
        steps.applyDefaultKeys = [&](int set) { defaults.push_back(set); };
        EXPECT_EQ(prepareProgramImage(p, steps), c.want);
        if (c.want == ProgramPrepared::Ready) {
            // A successful build leaves every slot at kSlotFromFile, so the expected array is
            // filled with that value.
            statesDuringBuild.fill(core::kSlotFromFile);
            EXPECT_EQ(p.SlotState, statesDuringBuild);
        } else {
            EXPECT_EQ(p.SlotState, before);
        }
        if (c.want != ProgramPrepared::NothingAssigned) {
            EXPECT_EQ(statesDuringBuild[0], core::kSlotFromFile);
            EXPECT_EQ(defaults, (std::vector<int>{1, 0})); // set 1 written, set 0 put back
        } else {
            EXPECT_TRUE(defaults.empty());
        }
    }
}

// In the first call the language item 0 maps to LangIndex 1, the current one, and the ignore
// characters are unchanged, so neither flag is raised. IgnoreKey and AutoIdentify are still
// copied. In the second call item 1 becomes LangIndex 2, and changed ignore characters are stored
// and rebuild the search keys.
TEST(SettingsEffectsTest, OkChangesTheRunningProgram) {
    core::CoreState core;
    core.LangIndex = 1;
    core::FactoryDb factory;
    factory.SearchIgnoreChars = " -.";
    device::TransferState transfer;
    core::ConfigureSettings s;
    s.LangItemIndex = 0;
    s.IgnoreChars = " -.";
    s.IgnoreKey = true;
    s.AutoIdentify = true;
    SettingsEffects e = applySettings(s, core, factory, transfer);
    EXPECT_FALSE(e.languageChanged);
    EXPECT_FALSE(e.searchKeysRebuilt);
    EXPECT_TRUE(transfer.IgnoreExtKeys);
    EXPECT_TRUE(core.AutoIdentify);
    s.LangItemIndex = 1;
    s.IgnoreChars = " ";
    s.AutoIdentify = false;
    e = applySettings(s, core, factory, transfer);
    EXPECT_TRUE(e.languageChanged);
    EXPECT_EQ(core.LangIndex, 2);
    EXPECT_TRUE(e.searchKeysRebuilt);
    EXPECT_EQ(factory.SearchIgnoreChars, " ");
    EXPECT_FALSE(core.AutoIdentify);
}

} // namespace
