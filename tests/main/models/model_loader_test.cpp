// Loading a model from the program folder's model file: a damaged or empty file is named as such,
// in the program's language, and left as it is.

#include "app/AppContext.h"
#include "base/FileIo.h"
#include "core/LanguageTexts.h"
#include "core/TextIds.h"
#include "main/models/ModelLoader.h"

#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

namespace ir::main {
namespace {

namespace fs = std::filesystem;

TEST(ModelLoader, ADamagedOrEmptyModelFileIsNamedNotTakenForAMissingModel) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path root = dir.path().toStdString();
    fs::create_directories(root / "data");
    for (const char* name : {"model.RMF", "Language.ini"})
        fs::copy_file(fs::path(IR_APP_DIR) / "data" / name, root / "data" / name);
    app::AppContext context;
    context.core().AppPath = root;
    context.core().LangIndex = 1;
    const fs::path file = context.models().modelFilePath();
    const auto sound = base::readFileBytes(file);
    ASSERT_TRUE(sound && sound->size() > 2);
    ASSERT_TRUE(prepareModelLoad(context, 0, true, 0).model);

    const std::string told =
        core::GetLangMessage(context.core(), core::msg::kModelFileUnusable, {file.string()});
    EXPECT_NE(told.find("damaged"), std::string::npos) << told;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"cut in half", {sound->begin(), sound->begin() + static_cast<std::ptrdiff_t>(sound->size() / 2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(base::writeFileAtomic(file, c.bytes));
        const ModelLoadResult result = prepareModelLoad(context, 0, true, 0);
        EXPECT_FALSE(result.model);
        EXPECT_EQ(result.message, told);
        EXPECT_EQ(base::readFileBytes(file), c.bytes);
    }
    // A sound file without the model still says so.
    ASSERT_TRUE(base::writeFileAtomic(file, *sound));
    EXPECT_EQ(prepareModelLoad(context, 0x7FFF0000, false, 0).message, "model.RMF: no model 2147418112");
}

} // namespace
} // namespace ir::main
