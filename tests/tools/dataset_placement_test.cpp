// The shipped factory and seed code sets placed on every shipped model: each key lands on a key of
// its own function or is left out.

#include "core/KeyNameStore.h"
#include "mkdata/DataSetCommands.h"
#include "mkdata/FactoryCommand.h"
#include "mkdata/KeyNameSources.h"
#include "mkdata/MkdataCommands.h"
#include "mkdata/PlacementCheck.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace ir::mkdata {
namespace {

namespace fs = std::filesystem;

const fs::path kDataSrc = IR_DATA_SRC_DIR;
const fs::path kSeed = fs::path(IR_DATA_SRC_DIR) / ".." / "server" / "seed";

// Fixture whose suite-wide state is built once. app_ is a temporary app folder that the mkdata
// commands fill, and sources_ holds the key-name sources read from the data-src. Both are raw
// pointers, created in SetUpTestSuite and deleted in TearDownTestSuite.
class ShippedPlacementTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The process id in the folder name gives each run of the test binary a folder of its own.
        app_ =
            new fs::path(fs::temp_directory_path() / ("dataset_placement_test_" + std::to_string(getpid())));
        // Clears whatever an earlier run with the same process id left in the folder.
        fs::remove_all(*app_);
        std::ostringstream out;
        std::ostringstream err;
        // The protocols command runs first because it writes data/sys02.lib. The factory build and
        // the readers below load that library from the app folder.
        ASSERT_EQ(RunProtocolsCommand(kDataSrc / "protocols", *app_ / "data", out, err, false), kExitOk)
            << err.str();
        ASSERT_EQ(RunKeyNamesCommand(kDataSrc, *app_, out, err), kExitOk) << err.str();
        ASSERT_EQ(RunModelsCommand(kDataSrc, *app_, out, err), kExitOk) << err.str();
        ASSERT_EQ(RunFactoryCommand(kDataSrc, *app_ / "data", out, err), kExitOk) << err.str();
        sources_ = new KeyNameSources(ReadKeyNameSources(kDataSrc / "keynames"));
    }
    // The folder is removed while app_ still names it, and only then is the path deleted.
    static void TearDownTestSuite() {
        fs::remove_all(*app_);
        delete app_;
        delete sources_;
    }

    // Reads the built factory code sets back, decoding them against the built protocol library and
    // key names. EXPECT_EQ is used here because gtest's ASSERT macros cannot be used in a function
    // that returns a value.
    static std::vector<ShippedCodeSet> factorySets() {
        engine::ProtocolList library;
        EXPECT_EQ(engine::LoadProtocolLibrary(*app_ / "data" / "sys02.lib", library),
                  engine::LibraryLoadResult::Ok);
        core::KeyNameStore names;
        names.LoadKeyNames(*app_);
        return ReadFactoryCodeSets(*app_ / "data", names, library);
    }
    // Seed sets need only the protocol library, not the key names. The seed folder is a parameter
    // so one test can hand in a folder it wrote itself.
    static std::vector<ShippedCodeSet> seedSets(const fs::path& seed) {
        engine::ProtocolList library;
        EXPECT_EQ(engine::LoadProtocolLibrary(*app_ / "data" / "sys02.lib", library),
                  engine::LibraryLoadResult::Ok);
        return ReadSeedCodeSets(seed, library);
    }

    // Builds one line per misplaced key, giving the set, model, slot and both key names, for
    // failure messages.
    static std::string describe(const std::vector<MisplacedKey>& misplaced) {
        std::ostringstream text;
        for (const MisplacedKey& m : misplaced)
            text << m.codeSet << " on " << m.model << " slot " << m.slot << ": " << m.key << " on "
                 << m.modelKey << "\n";
        return text.str();
    }

    static inline fs::path* app_ = nullptr;
    static inline KeyNameSources* sources_ = nullptr;
};

// SameKeyFunction matches by function, not by spelling. Case and surrounding spaces do not count,
// alias names such as EPG and GUIDE match, and two empty names do not match.
TEST_F(ShippedPlacementTest, KeysOfTheSameFunction) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"Vol+", "VOL+", true},    {" vol+ ", "VOLUME UP", true},
        {"EPG", "GUIDE", true},    {"SEARCH", "SEARCH", true},
        {"Vol+", "AV", false},     {"EPG", "1", false},
        {"PLAY", "AV", false},     {"SLEEP", "TV/RADIO", false},
        {"OPTIONS", "FAV", false}, {"", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SameKeyFunction(*sources_, c.a, c.b), c.same) << c.a << " / " << c.b;
}

TEST_F(ShippedPlacementTest, EveryShippedCodeSetLandsOnKeysOfItsOwnFunction) {
    std::vector<ShippedCodeSet> sets = factorySets();
    // The shipped data must give at least 50 factory sets and exactly 2 seed sets. This keeps a
    // silently empty read from passing the placement check.
    ASSERT_GE(sets.size(), 50u);
    const std::vector<ShippedCodeSet> seed = seedSets(kSeed);
    ASSERT_EQ(seed.size(), 2u);
    sets.insert(sets.end(), seed.begin(), seed.end());
    // An empty list means every key of every factory and seed set sits on a key of its own
    // function on each model.
    const std::vector<MisplacedKey> misplaced = CheckPlacements(*app_, *sources_, sets);
    EXPECT_TRUE(misplaced.empty()) << describe(misplaced);

    std::ostringstream out;
    std::ostringstream err;
    // The placement command runs the same check, starting from the data sources, and must agree by
    // exiting with kExitOk.
    EXPECT_EQ(RunPlacementCommand(kDataSrc, *app_, kSeed, out, err), kExitOk) << err.str();
}

// Keys numbered by a running count carry other keys' KeyIDs: the check and the command name them.
TEST_F(ShippedPlacementTest, ACountedSeedSetIsReported) {
    // A seed folder written by hand inside the app folder, so TearDownTestSuite removes it with
    // the rest.
    const fs::path seed = *app_ / "counted-seed";
    fs::create_directories(seed / "codes");
    // Binary mode keeps the \r\n line ends exactly as written. Its keys are numbered 0, 1, 2 by a
    // running count, so their slots stand for other keys' KeyIDs.
    std::ofstream(seed / "codes" / "tv.txt", std::ios::binary)
        << "FileFormat=NUVASTO\r\nkeymap=universal\r\n  Device=TV\r\n  Brand=Sony\r\n  Model=X\r\n\r\n"
           "Button's counts=3\r\n0,Power=0003 15 1\r\n1,Vol+=0003 12 1\r\n2,Vol-=0003 13 1\r\n";
    const std::vector<MisplacedKey> misplaced = CheckPlacements(*app_, *sources_, seedSets(seed));
    bool volumeOnAv = false;
    for (const MisplacedKey& m : misplaced)
        volumeOnAv = volumeOnAv || (m.key == "Vol+" && m.modelKey == "AV");
    EXPECT_TRUE(volumeOnAv) << describe(misplaced);

    std::ostringstream out;
    std::ostringstream err;
    // A misplaced key makes the command fail with kExitInput and name the key and the model key in
    // its error text.
    EXPECT_EQ(RunPlacementCommand(kDataSrc, *app_, seed, out, err), kExitInput);
    EXPECT_NE(err.str().find("Vol+ lands on AV"), std::string::npos) << err.str();
}

} // namespace
} // namespace ir::mkdata
