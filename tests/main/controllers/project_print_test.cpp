// Printing through the print controller with no main window: the loaded model's labels reach the
// PDF, and a template missing everywhere is told with no print.

#include "AppCopy.h"
#include "FakePrompts.h"
#include "TestRun.h"
#include "core/LanguageTexts.h"
#include "core/TextIds.h"
#include "main/controllers/ProjectPrint.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using namespace ir;
namespace fs = std::filesystem;

// The parameter is true when the print templates stay in the folder copy and false when both
// template files are removed before printing.
class ProjectPrintTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        // ASSERT_NO_FATAL_FAILURE ends SetUp when loading the run or model 0x0102 fails, so the
        // test body never runs over a half-loaded project.
        ASSERT_NO_FATAL_FAILURE(main::test::LoadRunWithModel(run_.context(), app_.path(), 0x0102));
    }
    void TearDown() override { run_.end(); }

    main::test::TestRun run_;
    main::test::AppCopy app_;
    fakes::FakePrompts prompts_;
};

TEST_P(ProjectPrintTest, PrintsToThePdfOrTellsTheMissingTemplate) {
    const bool templates = GetParam();
    if (!templates) {
        // Both pm4.frf and pm6.frf go, so the print finds no template in the copied data folder.
        fs::remove(app_.path() / "data/pm4.frf");
        fs::remove(app_.path() / "data/pm6.frf");
    }
    const fs::path pdf = app_.path() / "labels.pdf";
    main::controllers::printProject(run_.context(), prompts_, nullptr, "NV-DUO2", pdf.string());
    // The PDF exists exactly when the templates were kept. Without them, the refusal is the first
    // captioned prompt, its language text prefixed with "Error: ".
    EXPECT_EQ(fs::exists(pdf), templates);
    if (templates) {
        EXPECT_TRUE(prompts_.shown.empty());
    } else {
        ASSERT_FALSE(prompts_.captioned().empty());
        EXPECT_EQ(prompts_.captioned()[0],
                  "Error: " + core::GetLangMessage(run_.context().core(), core::msg::kPrintTemplateMissing));
    }
}

INSTANTIATE_TEST_SUITE_P(Templates, ProjectPrintTest, ::testing::Bool());

} // namespace
