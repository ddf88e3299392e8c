#pragma once
// A Program's memory image built from the project: the model's default set 1 in place of an
// unchanged set 0, every slot marked as written (ProgramPreparation decides both). The bytes come
// back as a value for whoever writes them: the transfer dialog or the batch tool's hand-over.

#include "engine/IrTypes.h"
#include "main/models/ProgramPreparation.h"

namespace ir::app {
class AppContext;
}

namespace ir::main::controllers {

struct ProgramImage {
    ProgramPrepared outcome = ProgramPrepared::BuildFailed;
    engine::ByteArray bytes; // the image when outcome is Ready
};

ProgramImage buildProgramImage(app::AppContext& context);

} // namespace ir::main::controllers
