#include "core/CodeKey.h"

namespace ir::core {} // namespace ir::core
