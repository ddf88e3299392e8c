/*
 * Gives each test a copy of the program folder that is deleted with the object, and loads a run
 * from a folder the way start-up does. LoadRun points the context's AppPath at the folder, loads
 * the data files, then waits for the factory database before returning. LoadRunWithModel adds one
 * model through prepareModelLoad and commitModelLoad. FolderFingerprint sums up every regular file
 * under a folder, so two fingerprints taken before and after a run compare equal when the run
 * changed no file.
 */
#include "AppCopy.h"

#include "app/AppContext.h"
#include "base/FileIo.h"
#include "fixtures/ProgramFolderCopy.h"
#include "main/models/ModelLoader.h"
#include "main/models/StartupLoad.h"

#include <functional>
#include <gtest/gtest.h>

namespace ir::main::test {

namespace fs = std::filesystem;

// The staged folder IR_APP_DIR is copied under the prefix "irremote_app_".
AppCopy::AppCopy() : path_(fixtures::CopyProgramFolder(IR_APP_DIR, "irremote_app_")) {}

AppCopy::~AppCopy() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::map<std::string, std::string> FolderFingerprint(const fs::path& folder) {
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const auto bytes = base::readFileBytes(entry.path());
        // A file that cannot be read is fingerprinted as the one-character text "?".
        const std::string text = bytes ? std::string(bytes->begin(), bytes->end()) : std::string("?");
        // The key is the path relative to folder, and the value is size, a colon and the content
        // hash. A 5-byte file gives "5:" followed by the hash.
        out[fs::relative(entry.path(), folder).string()] =
            std::to_string(text.size()) + ":" + std::to_string(std::hash<std::string>{}(text));
    }
    return out;
}

void LoadRun(app::AppContext& context, const fs::path& folder) {
    context.core().AppPath = folder;
    const auto failure = loadDataFiles(context, nullptr);
    // The failure's text is streamed only when the assertion fails, that is when a failure message
    // is present.
    ASSERT_FALSE(failure) << *failure;
    // Tests start from a whole run: the factory database is in before they go on.
    const auto factoryFailure = factoryDbFailure(context.factoryDbWithoutWaiting().AwaitLoad());
    ASSERT_FALSE(factoryFailure) << *factoryFailure;
}

void LoadRunWithModel(app::AppContext& context, const fs::path& folder, std::int64_t modelId) {
    ASSERT_NO_FATAL_FAILURE(LoadRun(context, folder));
    // No fallback and UsbMode 0 are passed. A missing model stops the test with the loader's
    // message.
    const ModelLoadResult loaded = prepareModelLoad(context, modelId, false, 0);
    ASSERT_TRUE(loaded.model) << loaded.message;
    commitModelLoad(context, *loaded.model);
}

} // namespace ir::main::test
