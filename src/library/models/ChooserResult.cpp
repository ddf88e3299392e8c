#include "library/models/ChooserResult.h"

#include "core/CodeNumberForm.h"
#include "core/UserDatabase.h"
#include "library/models/ChooserText.h"

#include <charconv>

namespace ir::library {

ChooserResult ResultFromMyRecord(const core::UserCodeSet& record, std::int32_t index,
                                 const engine::ProtocolList& library) {
    ChooserResult r;
    r.Tab = ChooserTab::MyDatabase;
    core::MyDatabaseItemToKeys(record, r.Keys, library);
    r.Brand = record.Brand;
    r.Model = record.Model;
    r.Device = record.Device;
    r.CodeName = "M" + record.RecordId.substr(0, 6);
    std::int32_t id = 0;
    const std::string trimmed = TrimAscii(record.RecordId);
    const auto [end, ec] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), id);
    r.CodeNo = (ec == std::errc() && end == trimmed.data() + trimmed.size()) ? id : -1;
    r.Index = index;
    r.RowId = index;
    return r;
}

std::optional<ChooserResult> ResultFromFactoryModel(const core::FactoryDb& db,
                                                    const core::KeyNameStore& names,
                                                    const engine::ProtocolList& library, std::int64_t model) {
    if (model < 0 || static_cast<std::size_t>(model) >= db.RemoteDb.Models.size()) return std::nullopt;
    const core::FactoryModel& m = db.RemoteDb.Models[static_cast<std::size_t>(model)];
    const std::int32_t codeIndex = db.IndexOfCodeNumber2(m.CodeNumber);
    if (codeIndex < 0) return std::nullopt;
    ChooserResult r;
    r.Tab = ChooserTab::Factory;
    r.Device = TrimAscii(db.DeviceTypeName(m.DeviceIndex));
    db.KeysOfCode(names, library, AsciiUpper(r.Device), codeIndex, r.Keys);
    r.Brand = TrimAscii(db.BrandName(m.BrandIndex));
    r.Model = m.Name;
    r.CodeName = core::FormatCodeNumber(m.CodeNumber, m.DeviceIndex);
    r.CodeNo = m.CodeNumber;
    r.Index = static_cast<std::int32_t>(model);
    r.RowId = r.Index;
    return r;
}

ChooserResult ResultForWebEntry(const web::SharedCodeItem& entry, ChooserTab tab) {
    ChooserResult r;
    r.Tab = tab;
    r.Brand = entry.pp;
    r.Model = entry.xh;
    r.Device = entry.dev;
    r.CodeName = "File";
    r.SharedRow = true;
    return r;
}

} // namespace ir::library
