// The one context of the tests that still share theirs through app::app(), made on first use; it
// is linked into their binary alone.

#include "app/AppContext.h"

namespace ir::app {

AppContext& app() {
    static AppContext context;
    return context;
}

} // namespace ir::app
