// A Program's image comes back from its builder as a value: the bytes the builder made when it
// is ready, none when there is nothing to write.

#include "AppCopy.h"
#include "TestRun.h"
#include "device/image/ChipImageDecoder.h"
#include "device/image/RemoteImageLayout.h"
#include "fixtures/CodeKeyFill.h"
#include "main/controllers/ProgramImageBuild.h"
#include "main/models/ModelLoader.h"

#include <gtest/gtest.h>

namespace {

using namespace ir;
using main::ProgramPrepared;

// Each test loads model 0x0102 into a fresh run before it builds an image.
class ProgramImageBuildTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(main::test::LoadRunWithModel(run_.context(), app_.path(), 0x0102));
    }
    core::Project& project() const { return run_.context().project().CurrCodeInfo; }

    main::test::TestRun run_;
    main::test::AppCopy app_;
};

// With no key assigned, the build reports NothingAssigned and carries no bytes.
TEST_F(ProgramImageBuildTest, NothingAssignedGivesNoBytes) {
    const main::controllers::ProgramImage image = main::controllers::buildProgramImage(run_.context());
    EXPECT_EQ(image.outcome, ProgramPrepared::NothingAssigned);
    EXPECT_TRUE(image.bytes.empty());
}

TEST_F(ProgramImageBuildTest, AReadyImageCarriesTheBuiltBytes) {
    ASSERT_TRUE(fixtures::FillEveryCodeKey(project(), run_.context().engine().ProtocolLib));
    const main::controllers::ProgramImage image = main::controllers::buildProgramImage(run_.context());
    ASSERT_EQ(image.outcome, ProgramPrepared::Ready);
    device::ChipImageParts parts;
    // A Ready image must split back into its memory parts and list at least one protocol number.
    ASSERT_TRUE(device::SplitMemoryImage(image.bytes, parts));
    EXPECT_FALSE(parts.protocolNumbers.empty());
}

TEST_F(ProgramImageBuildTest, TheImageLimitIsTheLoadedModelsOwnWhateverWasLoadedBefore) {
    app::AppContext& context = run_.context();
    // A load prepares the model and then commits it; it gives false only when prepareModelLoad
    // returns no model.
    const auto load = [&context](std::int64_t id) {
        const main::ModelLoadResult loaded = main::prepareModelLoad(context, id, false, 0);
        if (!loaded.model) return false;
        main::commitModelLoad(context, *loaded.model);
        return true;
    };
    const auto limit = [&context] { return device::ImageByteLimit(context.core().LearnBaseAddress, false); };
    struct Model {
        std::int64_t id;
        std::size_t limit; // below its first learning block, or the whole address space
    };
    // Each model is loaded after every model in the list, itself included, so 25 pairs are
    // checked. For example, 0x0301 loaded after 0x0105 must give 0x700 - 16 = 1776, not 0x1000 -
    // 16. 65520 is 65536 - 16.
    const Model models[] = {{0x0101, 65520}, // NV-TV1: no learning blocks
                            {0x0707, 65520}, // NV-T4: no learning blocks
                            {0x0301, 0x700 - 16},
                            {0x0105, 0x1000 - 16},
                            {0x0401, 0x800 - 16}};
    for (const Model& model : models) {
        for (const Model& before : models) {
            ASSERT_TRUE(load(before.id));
            ASSERT_TRUE(load(model.id));
            EXPECT_EQ(limit(), model.limit) << std::hex << model.id << " after " << before.id;
        }
    }
}

} // namespace
