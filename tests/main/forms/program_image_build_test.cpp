// A Program's image comes back from its builder as a value: the bytes the builder made when it
// is ready, none when there is nothing to write.

#include "AppCopy.h"
#include "TestRun.h"
#include "fixtures/CodeKeyFill.h"
#include "main/controllers/ProgramImageBuild.h"
#include "main/models/ModelLoader.h"

#include <gtest/gtest.h>

namespace {

using namespace ir;
using main::ProgramPrepared;

// Each test starts from a copied program folder with a run loaded and the model numbered 0x0102
// committed, so buildProgramImage has a current project to work from.
class ProgramImageBuildTest : public ::testing::Test {
  protected:
    void SetUp() override {
        main::test::LoadRun(run_.context(), app_.path());
        // The load is split into prepare and commit: a failed prepare returns no model and
        // explains why in message, which the assertion prints, and commit is reached only with a
        // model in hand.
        const main::ModelLoadResult loaded = main::prepareModelLoad(run_.context(), 0x0102, false, 0);
        ASSERT_TRUE(loaded.model) << loaded.message;
        main::commitModelLoad(run_.context(), *loaded.model);
    }
    // The project the builder reads; the tests fill its code keys and compare its Image with what
    // comes back.
    core::Project& project() const { return run_.context().project().CurrCodeInfo; }

    main::test::TestRun run_;
    main::test::AppCopy app_;
};

TEST_F(ProgramImageBuildTest, NothingAssignedGivesNoBytes) {
    const main::controllers::ProgramImage image = main::controllers::buildProgramImage(run_.context());
    // No code key filled means NothingAssigned, and the image then carries no bytes at all.
    EXPECT_EQ(image.outcome, ProgramPrepared::NothingAssigned);
    EXPECT_TRUE(image.bytes.empty());
}

TEST_F(ProgramImageBuildTest, AReadyImageCarriesTheBuiltBytes) {
    ASSERT_TRUE(fixtures::FillEveryCodeKey(project(), run_.context().engine().ProtocolLib));
    const main::controllers::ProgramImage image = main::controllers::buildProgramImage(run_.context());
    ASSERT_EQ(image.outcome, ProgramPrepared::Ready);
    ASSERT_FALSE(image.bytes.empty());
    // The bytes returned are the same bytes left in the project's Image, so the value carries what
    // the builder made.
    EXPECT_EQ(image.bytes, project().Image);
}

} // namespace
