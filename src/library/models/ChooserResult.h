#pragma once
// What the code chooser hands back when a code was taken: the keys and where they came from.
// Callers read this value; nothing of the chooser's widgets.

#include "core/CodeKey.h"
#include "core/FactoryDb.h"
#include "core/KeyNameStore.h"
#include "core/UserDatabaseFile.h"
#include "engine/ProtocolLibrary.h"
#include "web/WebRecords.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ir::library {

enum class ChooserTab : std::int32_t { MyDatabase = 0, Factory = 1, Owner = 2, Public = 3 };

// How the code was taken: "&Ok" closes the chooser whatever happens; a double click that takes
// nothing leaves it open.
enum class TakenBy { OkButton, DoubleClick };

struct ChooserResult {
    core::CodeKeys keys;
    std::string brand;
    std::string model;
    std::string device;
    std::string codeName;
    std::int32_t codeNo = -1;
    std::int32_t index = -1;
    ChooserTab tab = ChooserTab::Factory;
    TakenBy how = TakenBy::OkButton;
    // On the factory tab: the row's model index (factory row) or shared-list index (shared row).
    bool sharedRow = false;
    std::int32_t rowId = -1;
};

// A user-database record (its index in the file).
ChooserResult ResultFromMyRecord(const core::UserCodeSet& record, std::int32_t index,
                                 const engine::ProtocolList& library);
// A factory model: nullopt when the model index is outside the table or its code number is not
// in the code list.
std::optional<ChooserResult> ResultFromFactoryModel(const core::FactoryDb& db,
                                                    const core::KeyNameStore& names,
                                                    const engine::ProtocolList& library, std::int64_t model);
// A web entry before its keys are downloaded.
ChooserResult ResultForWebEntry(const web::SharedCodeItem& entry, ChooserTab tab);

} // namespace ir::library
