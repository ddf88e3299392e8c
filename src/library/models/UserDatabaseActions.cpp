/*
 * Performs each edit of the user database as a full cycle: load every record, change the list in
 * memory, then have database_ write it back. Each action reloads from disk, so the record indexes
 * passed in are checked against the fresh list, and a record that has gone gives kRecordGoneText.
 * Messages the database reports land in a shared string. failed prefers that text over its
 * fallback, and each write clears it first so an older message is not reused.
 */
#include "library/models/UserDatabaseActions.h"

#include "base/FileIo.h"
#include "library/models/ExportNames.h"

#include <ctime>
#include <memory>

namespace ir::library {

UserDatabaseActions::UserDatabaseActions(std::filesystem::path file, const engine::ProtocolList& library)
    : file_(std::move(file)), library_(library), lastMessage_(std::make_shared<std::string>()),
      database_(file_, library_, reporter_) {
    // The handler captures the shared string, not this, and keeps only the first text argument.
    reporter_.setHandler(
        [msg = lastMessage_](std::string_view text, std::string_view) { *msg = std::string(text); });
}

ActionOutcome UserDatabaseActions::failed(std::string fallback) const {
    ActionOutcome out;
    // A message reported during the write wins. With nothing reported, the given fallback, such as
    // the write-failed text, is used.
    out.error = lastMessage_->empty() ? std::move(fallback) : *lastMessage_;
    return out;
}

ActionOutcome UserDatabaseActions::load(core::UserCodeSets& items) const {
    ActionOutcome out;
    // Any load result other than Ok is reported as the damaged-database text.
    if (database_.LoadMyDatabase(items) != core::MyDatabaseResult::Ok) {
        out.error = std::string(core::kMyDatabaseDamagedText);
        return out;
    }
    out.ok = true;
    return out;
}

std::int32_t UserDatabaseActions::findExisting(std::string_view brand, std::string_view device,
                                               std::string_view model) const {
    core::UserCodeSets items;
    // A database that fails to load gives -1, the same as no match.
    if (!load(items).ok) return -1;
    return core::FindMyDatabaseItem(brand, device, model, items);
}

ActionOutcome UserDatabaseActions::addKeys(std::int32_t replace, const core::CodeKeys& keys,
                                           std::string_view brand, std::string_view device,
                                           std::string_view model) const {
    core::UserCodeSets items;
    ActionOutcome out = load(items);
    if (!out.ok) return out;
    lastMessage_->clear();
    // replace is passed through unchanged. A negative index back means the store failed.
    const std::int32_t index = database_.StoreKeysInMyDatabase(replace, keys, brand, items, device, model);
    if (index < 0) return failed(std::string(core::kMyDatabaseWriteFailedText));
    out.index = index;
    return out;
}

CopyCheck UserDatabaseActions::checkCopy(std::int32_t record, std::string_view device, std::string_view brand,
                                         std::string_view model, std::int32_t& existing) const {
    core::UserCodeSets items;
    existing = -1;
    // existing is set to -1 first, so it holds -1 whenever RecordGone is returned.
    if (!load(items).ok || record < 0 || static_cast<std::size_t>(record) >= items.size())
        return CopyCheck::RecordGone;
    existing = core::FindMyDatabaseItem(brand, device, model, items);
    // Names that already belong to this record give Unchanged. A match on another record asks
    // before replacing, and no match makes a new record.
    if (existing == record) return CopyCheck::Unchanged;
    return existing >= 0 ? CopyCheck::ReplaceAsk : CopyCheck::NewRecord;
}

ActionOutcome UserDatabaseActions::copyToNew(std::int32_t record, std::int32_t replace,
                                             std::string_view device, std::string_view brand,
                                             std::string_view model) const {
    core::UserCodeSets items;
    ActionOutcome out = load(items);
    if (!out.ok) return out;
    if (record < 0 || static_cast<std::size_t>(record) >= items.size()) {
        out.ok = false;
        out.error = std::string(kRecordGoneText);
        return out;
    }
    core::UserCodeSet copy;
    copy.Device = std::string(device);
    copy.Brand = std::string(brand);
    copy.Model = std::string(model);
    // Only the keys come from the source record. Device, brand and model come from the arguments.
    copy.Keys = items[static_cast<std::size_t>(record)].Keys;
    lastMessage_->clear();
    const std::int32_t index = database_.StoreRecordInMyDatabase(replace, copy, items);
    if (index < 0) return failed(std::string(core::kMyDatabaseWriteFailedText));
    out.index = index;
    return out;
}

ActionOutcome UserDatabaseActions::rename(std::int32_t record, std::string_view device,
                                          std::string_view brand, std::string_view model) const {
    core::UserCodeSets items;
    ActionOutcome out = load(items);
    if (!out.ok) return out;
    if (record < 0 || static_cast<std::size_t>(record) >= items.size()) {
        out.ok = false;
        out.error = std::string(kRecordGoneText);
        return out;
    }
    // A true result means a name is too long, and nothing is written.
    if (core::CheckMyDatabaseNames(device, brand, model)) {
        out.ok = false;
        out.error = std::string(core::kMyDatabaseNameTooLongText);
        return out;
    }
    core::UserCodeSet& item = items[static_cast<std::size_t>(record)];
    item.Device = std::string(device);
    item.Brand = std::string(brand);
    item.Model = std::string(model);
    lastMessage_->clear();
    // The whole edited list is written back, with the record keeping its index.
    if (database_.SaveMyDatabase(items) != core::MyDatabaseSaveResult::Saved)
        return failed(std::string(core::kMyDatabaseWriteFailedText));
    out.index = record;
    return out;
}

ActionOutcome UserDatabaseActions::remove(std::int32_t record) const {
    core::UserCodeSets items;
    ActionOutcome out = load(items);
    if (!out.ok) return out;
    if (record < 0 || static_cast<std::size_t>(record) >= items.size()) {
        out.ok = false;
        out.error = std::string(kRecordGoneText);
        return out;
    }
    lastMessage_->clear();
    if (!database_.DeleteMyDatabaseItem(record, items))
        return failed(std::string(core::kMyDatabaseWriteFailedText));
    out.index = record;
    return out;
}

ExportOutcome UserDatabaseActions::exportRecords(const std::vector<std::int32_t>& records,
                                                 const std::filesystem::path& folder) const {
    ExportOutcome out;
    core::UserCodeSets items;
    // A load failure returns with both lists empty.
    if (!load(items).ok) return out;
    for (const std::int32_t r : records) {
        // Indexes outside the loaded list are skipped and appear in neither list.
        if (r < 0 || static_cast<std::size_t>(r) >= items.size()) continue;
        const core::UserCodeSet& item = items[static_cast<std::size_t>(r)];
        const std::string base = exportBaseName(item.Brand, item.Device, item.Model);
        // An error while checking a path counts as taken, so that name is never chosen.
        const auto path = freeExportPath(folder, base, [](const std::filesystem::path& p) {
            std::error_code ec;
            return std::filesystem::exists(p, ec) || ec;
        });
        std::vector<std::uint8_t> text;
        database_.ExportMyDatabaseItem(item, text);
        // A record with no free path or a failed write is listed in refused as its base name plus
        // .txt, and the loop moves on.
        if (!path || !base::writeFileAtomic(*path, text)) {
            out.refused.push_back(base + ".txt");
            continue;
        }
        out.written.push_back(*path);
    }
    return out;
}

std::vector<std::uint8_t> UserDatabaseActions::deviceText(std::int32_t record) const {
    std::vector<std::uint8_t> text;
    core::UserCodeSets items;
    // A database that fails to load, or an index out of range, gives empty text.
    if (load(items).ok && record >= 0 && static_cast<std::size_t>(record) < items.size())
        database_.ExportMyDatabaseItem(items[static_cast<std::size_t>(record)], text);
    return text;
}

std::optional<std::filesystem::path>
UserDatabaseActions::setAsideDamaged(std::chrono::system_clock::time_point now) const {
    std::error_code ec;
    // A missing file, or an error while checking it, gives nullopt.
    if (!std::filesystem::exists(file_, ec)) return std::nullopt;
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    // Example: stem "codes" gives codes.damaged-<date>-<time>.dat, then the same name with -2, -3
    // and so on up to -999 while names are taken. The extension is always .dat.
    const std::string stem = file_.stem().string() + ".damaged-" + stamp;
    for (int n = 1; n < 1000; ++n) {
        const std::string name = n == 1 ? stem + ".dat" : stem + "-" + std::to_string(n) + ".dat";
        const std::filesystem::path target = file_.parent_path() / name;
        if (std::filesystem::exists(target, ec)) continue;
        // The first free name is taken. A rename error, or 999 names all taken, gives nullopt.
        std::filesystem::rename(file_, target, ec);
        if (ec) return std::nullopt;
        return target;
    }
    return std::nullopt;
}

} // namespace ir::library
