#pragma once
// A learned wave as a code key: the best protocol match with its parameters (toggle bits left
// out, the device sets them), or the raw wave when nothing matched.

#include "core/CodeKey.h"
#include "engine/IrTypes.h"
#include "engine/ProtocolLibrary.h"

#include <string>

namespace ir::main {

core::CodeKey LearnedCodeKey(const engine::ProtocolList& library, const engine::RecognitionResults& results,
                             const engine::RawWave& wave, const std::string& name);

} // namespace ir::main
