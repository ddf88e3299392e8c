/*
 * Assembles a search panel's context from the application context: the protocol library, factory
 * database, key names, the user database file path, the core state, reporter and shared decoder,
 * together with the given bridge and prompts.
 */
#include "library/forms/SearchPanelContext.h"

#include "app/AppContext.h"
#include "core/UserDatabase.h"

namespace ir::library::forms {

SearchPanelContext appSearchContext(app::AppContext& context, device::DeviceLinkBridge& bridge,
                                    core::forms::UserPrompts& prompts) {
    // The device type is read from the current project at each call through a reference to
    // context, so context must outlive every panel given this context.
    return SearchPanelContext{SearchData{context.engine().ProtocolLib, context.factoryDb(),
                                         context.keyNames(),
                                         context.core().appFile(core::kMyDatabaseFileName)},
                              bridge,
                              context.core(),
                              context.reporter(),
                              context.engine().IRDecoder,
                              [&context] { return context.project().CurrCodeInfo.DeviceType; },
                              prompts};
}

} // namespace ir::library::forms
