/*
 * Keeps users' uploaded device texts in the uploads table and PCs' background copies in
 * pc_uploads, and every public method holds the database lock for its whole run. The quota
 * variants open a transaction and read the owner's totals through usage(). Then they either return
 * early, without committing, with the reason in quota, or they write through insert() or update()
 * and commit. Every change that can alter an owner list bumps listsVersion_, download counts
 * included. insert(), update() and usage() rely on the caller already holding the lock.
 */
#include "server/Uploads.h"

#include <span>

namespace ir::server {

std::int64_t Uploads::add(const UserRecord& uploader, const DeviceTextHeader& header, std::string_view body) {
    auto lock = db_.lock();
    return insert(uploader, header, body);
}

// Counts the user's rows and sums their sizes, leaving out the row whose id is except.
// length(CAST(body AS BLOB)) measures bytes, not characters, so a character that takes three bytes
// in UTF-8 counts as three. COALESCE turns the sum over no rows into 0 instead of NULL. With
// lastDay, only rows created within the last 24 hours by SQLite's clock count.
std::pair<std::int64_t, std::int64_t> Uploads::usage(std::int64_t userId, bool lastDay, std::int64_t except) {
    Statement query =
        db_.prepare(lastDay ? "SELECT COUNT(*), COALESCE(SUM(length(CAST(body AS BLOB))), 0) FROM uploads "
                              "WHERE user_id = ?1 AND id <> ?2 AND created > datetime('now', '-1 day')"
                            : "SELECT COUNT(*), COALESCE(SUM(length(CAST(body AS BLOB))), 0) FROM uploads "
                              "WHERE user_id = ?1 AND id <> ?2");
    query.bind(1, userId).bind(2, except);
    // An aggregate without GROUP BY always yields one row, so this branch only guards a failed
    // step.
    if (!query.step()) return {0, 0};
    return {query.columnInt(0), query.columnInt(1)};
}

std::int64_t Uploads::addWithinQuota(const UserRecord& uploader, const DeviceTextHeader& header,
                                     std::string_view body, const ServerLimits& limits, UserQuota& quota) {
    const auto size = static_cast<std::int64_t>(body.size());
    auto lock = db_.lock();
    Transaction tx(db_);
    const auto [dayCount, dayBytes] = usage(uploader.id, true);
    // The day check comes first, so a user past both limits gets DayUsed. Take a day limit of
    // 100000 bytes with 90000 already sent: a 20000-byte body gives 110000 > 100000, which is
    // refused.
    if (dayCount + 1 > limits.userUploadsPerDay || dayBytes + size > limits.userUploadBytesPerDay) {
        quota = UserQuota::DayUsed;
        return 0;
    }
    // The store limits cover every upload the user still has, whatever its age.
    const auto [count, bytes] = usage(uploader.id, false);
    if (count + 1 > limits.userStoredUploads || bytes + size > limits.userStoredBytes) {
        quota = UserQuota::StoreFull;
        return 0;
    }
    const std::int64_t id = insert(uploader, header, body);
    // The commit comes only after the insert, so the checks and the row they allowed form one unit
    // under the lock.
    tx.commit();
    quota = UserQuota::Fits;
    return id;
}

std::int64_t Uploads::insert(const UserRecord& uploader, const DeviceTextHeader& header,
                             std::string_view body) {
    db_.prepare("INSERT INTO uploads(user_id, guestno, brand, model, device, provider, body) "
                "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)")
        .bind(1, uploader.id)
        .bind(2, uploader.guestno)
        .bind(3, header.brand)
        .bind(4, header.model)
        .bind(5, header.device)
        .bind(6, uploader.name)
        .bind(7, body)
        .run();
    // The caller holds the lock until the change is committed, so no list is read in between.
    ++listsVersion_;
    return db_.lastInsertId();
}

std::optional<UploadRecord> Uploads::find(std::int64_t id) {
    auto lock = db_.lock();
    Statement query =
        db_.prepare("SELECT id, brand, model, device, downloads, provider, user_id, guestno, body "
                    "FROM uploads WHERE id = ?1");
    query.bind(1, id);
    if (!query.step()) return std::nullopt;
    UploadRecord record;
    // The column order of the SELECT matches the field order of CodeListEntry.
    record.entry = {query.columnInt(0),  query.columnText(1), query.columnText(2),
                    query.columnText(3), query.columnInt(4),  query.columnText(5)};
    record.userId = query.columnInt(6);
    record.guestno = query.columnInt(7);
    record.body = query.columnText(8);
    return record;
}

bool Uploads::replace(std::int64_t id, const DeviceTextHeader& header, std::string_view body) {
    auto lock = db_.lock();
    return update(id, header, body);
}

bool Uploads::replaceWithinQuota(std::int64_t id, const DeviceTextHeader& header, std::string_view body,
                                 const ServerLimits& limits, UserQuota& quota) {
    auto lock = db_.lock();
    Transaction tx(db_);
    Statement owner = db_.prepare("SELECT user_id FROM uploads WHERE id = ?1");
    owner.bind(1, id);
    // An unknown id returns false and leaves quota as the caller set it.
    if (!owner.step()) return false;
    // The row being replaced is left out, so only the new size counts for it. Take others at 80000
    // bytes and a limit of 91000: a new text of 12000 bytes gives 92000, which is refused, while
    // one of 11000 bytes fits exactly. Edits are not counted against the day limits.
    const std::int64_t bytes = usage(owner.columnInt(0), false, id).second;
    if (bytes + static_cast<std::int64_t>(body.size()) > limits.userStoredBytes) {
        quota = UserQuota::StoreFull;
        return false;
    }
    quota = UserQuota::Fits;
    const bool done = update(id, header, body);
    tx.commit();
    return done;
}

bool Uploads::update(std::int64_t id, const DeviceTextHeader& header, std::string_view body) {
    db_.prepare(
           "UPDATE uploads SET brand = ?2, model = ?3, device = ?4, body = ?5, changed = datetime('now') "
           "WHERE id = ?1")
        .bind(1, id)
        .bind(2, header.brand)
        .bind(3, header.model)
        .bind(4, header.device)
        .bind(5, body)
        .run();
    // changes() reports the rows of this UPDATE, so false means no row has this id.
    const bool changed = db_.changes() > 0;
    if (changed) ++listsVersion_;
    return changed;
}

bool Uploads::remove(std::int64_t id) {
    auto lock = db_.lock();
    db_.prepare("DELETE FROM uploads WHERE id = ?1").bind(1, id).run();
    const bool removed = db_.changes() > 0;
    if (removed) ++listsVersion_;
    return removed;
}

// The sql must bind its key as ?1 and select the six columns in CodeListEntry order.
std::vector<CodeListEntry> Uploads::list(std::string_view sql, std::int64_t key) {
    auto lock = db_.lock();
    Statement query = db_.prepare(sql);
    query.bind(1, key);
    std::vector<CodeListEntry> entries;
    while (query.step())
        entries.push_back({query.columnInt(0), query.columnText(1), query.columnText(2), query.columnText(3),
                           query.columnInt(4), query.columnText(5)});
    return entries;
}

std::vector<CodeListEntry> Uploads::listForCustomer(std::int64_t guestno) {
    return list("SELECT id, brand, model, device, downloads, provider FROM uploads WHERE guestno = ?1 "
                "ORDER BY brand COLLATE NOCASE, model COLLATE NOCASE, id",
                guestno);
}

std::int64_t Uploads::countForCustomer(std::int64_t guestno) {
    auto lock = db_.lock();
    Statement query = db_.prepare("SELECT COUNT(*) FROM uploads WHERE guestno = ?1");
    query.bind(1, guestno);
    return query.step() ? query.columnInt(0) : 0;
}

std::vector<CodeListEntry> Uploads::listForUser(std::int64_t userId) {
    return list("SELECT id, brand, model, device, downloads, provider FROM uploads WHERE user_id = ?1 "
                "ORDER BY brand COLLATE NOCASE, model COLLATE NOCASE, id",
                userId);
}

std::optional<std::string> Uploads::download(std::int64_t id) {
    auto lock = db_.lock();
    // Reading the body and counting the download share one transaction. The version is bumped
    // because list entries show the download count.
    Transaction tx(db_);
    Statement query = db_.prepare("SELECT body FROM uploads WHERE id = ?1");
    query.bind(1, id);
    // An unknown id returns before anything is written or committed.
    if (!query.step()) return std::nullopt;
    std::string body = query.columnText(0);
    db_.prepare("UPDATE uploads SET downloads = downloads + 1 WHERE id = ?1").bind(1, id).run();
    tx.commit();
    ++listsVersion_;
    return body;
}

PcUploadResult Uploads::addPcUpload(std::string_view pcid, std::string_view dir,
                                    std::optional<std::int64_t> userId, std::string_view address,
                                    std::string_view bytes, const ServerLimits& limits) {
    const auto size = static_cast<std::int64_t>(bytes.size());
    // Records and bytes sent in the last 24 hours by the column's value.
    const auto fits = [&](const char* sql, std::string_view key, std::int64_t maxRecords,
                          std::int64_t maxBytes) {
        Statement query = db_.prepare(sql);
        query.bind(1, key);
        if (!query.step()) return true;
        return query.columnInt(0) + 1 <= maxRecords && query.columnInt(1) + size <= maxBytes;
    };
    auto lock = db_.lock();
    Transaction tx(db_);
    // The lambda runs only here, under the lock and the transaction. The PC is checked before the
    // address, so a sender past both limits gets PcQuotaUsed.
    if (!fits("SELECT COUNT(*), COALESCE(SUM(length(body)), 0) FROM pc_uploads "
              "WHERE pcid = ?1 AND received > datetime('now', '-1 day')",
              pcid, limits.pcRecordsPerDay, limits.pcBytesPerDay))
        return PcUploadResult::PcQuotaUsed;
    if (!fits("SELECT COUNT(*), COALESCE(SUM(length(body)), 0) FROM pc_uploads "
              "WHERE address = ?1 AND received > datetime('now', '-1 day')",
              address, limits.addressRecordsPerDay, limits.addressBytesPerDay))
        return PcUploadResult::AddressQuotaUsed;
    Statement insert =
        db_.prepare("INSERT INTO pc_uploads(pcid, dir, user_id, body, address) VALUES(?1, ?2, ?3, ?4, ?5)");
    insert.bind(1, pcid).bind(2, dir);
    if (userId)
        insert.bind(3, *userId);
    else
        insert.bindNull(3);
    // Binding as a blob keeps bytes that are not text unchanged and makes length(body) count
    // bytes.
    insert.bindBlob(4, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    insert.bind(5, address);
    insert.run();
    tx.commit();
    return PcUploadResult::Stored;
}

// Counts every record the PC has sent, not just the last day's.
std::int64_t Uploads::pcUploadCount(std::string_view pcid) {
    auto lock = db_.lock();
    Statement query = db_.prepare("SELECT COUNT(*) FROM pc_uploads WHERE pcid = ?1");
    query.bind(1, pcid);
    return query.step() ? query.columnInt(0) : 0;
}

} // namespace ir::server
