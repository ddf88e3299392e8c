#pragma once
// A model's design turned into what the program reads: the record of data/model.RMF (the drawn
// picture first in its data, then the model tables or the default key sets as device text) and
// the hot-spot map of the picture.

#include "ModelSource.h"
#include "RemoteLayout.h"
#include "core/ModelRecord.h"
#include "engine/ProtocolLibrary.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ir::mkdata {

struct BuiltModel {
    core::ModelRecord record;
    RemoteLayout layout;
    std::vector<std::uint8_t> hotSpotMap;
    std::string keySetsText; // UTF-8; the record holds it in GB18030
};

// Throws DataSourceError when a default key set names a protocol the library lacks or gives it
// the wrong parameters, or when the picture cannot be encoded.
BuiltModel BuildModel(const ModelDesign& design, const engine::ProtocolList& library);

} // namespace ir::mkdata
