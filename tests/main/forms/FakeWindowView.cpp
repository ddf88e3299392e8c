/*
 * Records every model id asked for and, when a load is wanted, loads it for real through the model
 * loader. The loader's message is kept in loadError, and a loaded project is marked saved.
 */
#include "FakeWindowView.h"

#include "app/AppContext.h"
#include "main/models/ModelLoader.h"
#include "main/models/UnsavedProject.h"

namespace ir::main::test {

bool FakeWindowView::selectModel(std::int64_t modelId, bool load, bool fallback) {
    selected.push_back(modelId);
    if (!load) return true;
    ModelLoadResult result = prepareModelLoad(context_, modelId, fallback, context_.core().UsbMode);
    loadError = result.message;
    // On a failed load, loaded keeps its previous value and the project is left as the loader left
    // it.
    if (!result.model) return false;
    commitModelLoad(context_, *result.model);
    markProjectSaved(context_.project(), context_.engine().ProtocolLib, {});
    loaded = true;
    return true;
}

} // namespace ir::main::test
