/*
 * Builds a ChooserResult from each of three sources: a user-database record, a factory model
 * looked up in the factory tables, or a shared web entry whose keys are still to be downloaded.
 * Record and factory results carry keys, names, a code label and number, and the index, which also
 * serves as rowId; web results carry only names and the shared flag.
 */
#include "library/models/ChooserResult.h"

#include "core/CodeNumberForm.h"
#include "core/UserDatabase.h"
#include "library/models/ChooserText.h"

#include <charconv>

namespace ir::library {

ChooserResult ResultFromMyRecord(const core::UserCodeSet& record, std::int32_t index,
                                 const engine::ProtocolList& library) {
    ChooserResult r;
    r.tab = ChooserTab::MyDatabase;
    core::MyDatabaseItemToKeys(record, r.keys, library);
    r.brand = record.Brand;
    r.model = record.Model;
    r.device = record.Device;
    // The label uses the untrimmed ID's first six characters.
    r.codeName = "M" + record.RecordId.substr(0, 6);
    std::int32_t id = 0;
    const std::string trimmed = TrimAscii(record.RecordId);
    const auto [end, ec] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), id);
    // The whole trimmed ID must parse as a number, else codeNo is -1: " 42 " gives 42, "42a" gives
    // -1.
    r.codeNo = (ec == std::errc() && end == trimmed.data() + trimmed.size()) ? id : -1;
    r.index = index;
    r.rowId = index;
    return r;
}

std::optional<ChooserResult> ResultFromFactoryModel(const core::FactoryDb& db,
                                                    const core::KeyNameStore& names,
                                                    const engine::ProtocolList& library, std::int64_t model) {
    // A model index outside the model table gives nullopt, so any row index can be passed.
    if (model < 0 || static_cast<std::size_t>(model) >= db.RemoteDb.Models.size()) return std::nullopt;
    const core::FactoryModel& m = db.RemoteDb.Models[static_cast<std::size_t>(model)];
    // A model whose code number is missing from the code list has no keys and gives nullopt.
    const std::int32_t codeIndex = db.IndexOfCodeNumber2(m.CodeNumber);
    if (codeIndex < 0) return std::nullopt;
    ChooserResult r;
    r.tab = ChooserTab::Factory;
    r.device = TrimAscii(db.DeviceTypeName(m.DeviceIndex));
    // The keys are looked up under the upper-cased, trimmed device type name.
    db.KeysOfCode(names, library, AsciiUpper(r.device), codeIndex, r.keys);
    r.brand = TrimAscii(db.BrandName(m.BrandIndex));
    r.model = m.Name;
    r.codeName = core::FormatCodeNumber(m.CodeNumber, m.DeviceIndex);
    r.codeNo = m.CodeNumber;
    r.index = static_cast<std::int32_t>(model);
    r.rowId = r.index;
    return r;
}

ChooserResult ResultForWebEntry(const web::SharedCodeItem& entry, ChooserTab tab) {
    ChooserResult r;
    r.tab = tab;
    r.brand = entry.pp;
    r.model = entry.xh;
    r.device = entry.dev;
    r.codeName = "File";
    // No keys are set here, and codeNo, index and rowId stay -1 until the download comes back.
    r.sharedRow = true;
    return r;
}

} // namespace ir::library
