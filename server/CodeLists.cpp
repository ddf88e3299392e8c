/*
 * Reads and writes the shared code list, the system download table and integer settings, with each
 * call under db_.lock(). Any call that may change the shared list or the download table increments
 * sharedVersion_ or sysDownVersion_. Downloads count too, because the stored counts change.
 * Settings changes increment neither counter.
 */
#include "server/CodeLists.h"

namespace ir::server {

std::vector<CodeListEntry> CodeLists::sharedList() {
    auto lock = db_.lock();
    // Sorts brand and model without regard to case, and id breaks ties so that equal names keep a
    // stable order.
    Statement query = db_.prepare("SELECT id, brand, model, device, downloads, provider FROM shared_codes "
                                  "ORDER BY brand COLLATE NOCASE, model COLLATE NOCASE, id");
    std::vector<CodeListEntry> entries;
    while (query.step())
        entries.push_back({query.columnInt(0), query.columnText(1), query.columnText(2), query.columnText(3),
                           query.columnInt(4), query.columnText(5)});
    return entries;
}

std::int64_t CodeLists::sharedCount() {
    auto lock = db_.lock();
    Statement query = db_.prepare("SELECT COUNT(*) FROM shared_codes");
    return query.step() ? query.columnInt(0) : 0;
}

std::optional<std::string> CodeLists::downloadShared(std::int64_t id) {
    auto lock = db_.lock();
    // Reading the body and incrementing its download count happen in one transaction. An unknown
    // id returns nothing and changes no version.
    Transaction tx(db_);
    Statement query = db_.prepare("SELECT body FROM shared_codes WHERE id = ?1");
    query.bind(1, id);
    if (!query.step()) return std::nullopt;
    std::string body = query.columnText(0);
    db_.prepare("UPDATE shared_codes SET downloads = downloads + 1 WHERE id = ?1").bind(1, id).run();
    tx.commit();
    ++sharedVersion_;
    return body;
}

std::int64_t CodeLists::putShared(std::string_view seedKey, const DeviceTextHeader& header,
                                  std::string_view provider, std::int64_t downloads, std::string_view body) {
    auto lock = db_.lock();
    Transaction tx(db_);
    // Upserts by seed_key, so seeding the same key again replaces every column except id and the
    // row keeps its id.
    db_.prepare("INSERT INTO shared_codes(seed_key, brand, model, device, provider, downloads, body) "
                "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT(seed_key) DO UPDATE SET "
                "brand = excluded.brand, model = excluded.model, device = excluded.device, "
                "provider = excluded.provider, downloads = excluded.downloads, body = excluded.body")
        .bind(1, seedKey)
        .bind(2, header.brand)
        .bind(3, header.model)
        .bind(4, header.device)
        .bind(5, provider)
        .bind(6, downloads)
        .bind(7, body)
        .run();
    // The id is read back by seed_key because an update leaves no fresh insert id. It is read
    // inside the transaction so it matches the row just written.
    Statement id = db_.prepare("SELECT id FROM shared_codes WHERE seed_key = ?1");
    id.bind(1, seedKey);
    // Gives 0 if no row is found.
    const std::int64_t result = id.step() ? id.columnInt(0) : 0;
    tx.commit();
    ++sharedVersion_;
    return result;
}

std::vector<SysDownEntry> CodeLists::sysDownList() {
    auto lock = db_.lock();
    // Unlike the shared list, this order compares names with case.
    Statement query = db_.prepare("SELECT brand, model, device, code, downloads FROM sys_downloads "
                                  "ORDER BY brand, model, device");
    std::vector<SysDownEntry> entries;
    while (query.step())
        entries.push_back({query.columnText(0), query.columnText(1), query.columnText(2), query.columnInt(3),
                           query.columnInt(4)});
    return entries;
}

// Only counts rows that already exist. An unknown brand, model and device returns false and adds
// nothing.
bool CodeLists::countSysDownload(std::string_view brand, std::string_view model, std::string_view device) {
    auto lock = db_.lock();
    db_.prepare("UPDATE sys_downloads SET downloads = downloads + 1 "
                "WHERE brand = ?1 AND model = ?2 AND device = ?3")
        .bind(1, brand)
        .bind(2, model)
        .bind(3, device)
        .run();
    // changes() reports the rows the UPDATE touched, so the version moves only when a count really
    // rose.
    const bool counted = db_.changes() > 0;
    if (counted) ++sysDownVersion_;
    return counted;
}

void CodeLists::putSysDown(const SysDownEntry& entry) {
    auto lock = db_.lock();
    // Upserts by brand, model and device, replacing code and downloads on an existing row.
    db_.prepare("INSERT INTO sys_downloads(brand, model, device, code, downloads) VALUES(?1, ?2, ?3, ?4, ?5) "
                "ON CONFLICT(brand, model, device) DO UPDATE SET code = excluded.code, "
                "downloads = excluded.downloads")
        .bind(1, entry.brand)
        .bind(2, entry.model)
        .bind(3, entry.device)
        .bind(4, entry.code)
        .bind(5, entry.downloads)
        .run();
    ++sysDownVersion_;
}

// Gives defaultValue when the setting has no row. Nothing is written on a read.
std::int64_t CodeLists::setting(std::string_view name, std::int64_t defaultValue) {
    auto lock = db_.lock();
    Statement query = db_.prepare("SELECT value FROM settings WHERE name = ?1");
    query.bind(1, name);
    return query.step() ? query.columnInt(0) : defaultValue;
}

// Inserts the setting or overwrites its value, keyed by name.
void CodeLists::setSetting(std::string_view name, std::int64_t value) {
    auto lock = db_.lock();
    db_.prepare("INSERT INTO settings(name, value) VALUES(?1, ?2) "
                "ON CONFLICT(name) DO UPDATE SET value = excluded.value")
        .bind(1, name)
        .bind(2, value)
        .run();
}

} // namespace ir::server
