#include "server/Database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace ir::server {

namespace {

// Version 1 of the schema. Ids of uploads and shared codes are never reused (AUTOINCREMENT), so
// an id in a client's cached list can never point at someone else's later upload.
constexpr std::string_view kSchemaV1 = R"sql(
CREATE TABLE users(
    id            INTEGER PRIMARY KEY AUTOINCREMENT,
    name          TEXT NOT NULL UNIQUE COLLATE NOCASE,
    pw_salt       BLOB NOT NULL,
    pw_hash       BLOB NOT NULL,
    pw_iterations INTEGER NOT NULL,
    type          INTEGER NOT NULL DEFAULT 0,
    guestno       INTEGER NOT NULL DEFAULT 0,
    created       TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE TABLE sessions(
    token_hash BLOB PRIMARY KEY,
    user_id    INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    expires    INTEGER NOT NULL
);
CREATE TABLE uploads(
    id        INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id   INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    guestno   INTEGER NOT NULL,
    brand     TEXT NOT NULL,
    model     TEXT NOT NULL,
    device    TEXT NOT NULL,
    provider  TEXT NOT NULL,
    body      TEXT NOT NULL,
    downloads INTEGER NOT NULL DEFAULT 0,
    created   TEXT NOT NULL DEFAULT (datetime('now')),
    changed   TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX uploads_by_customer ON uploads(guestno);
CREATE TABLE shared_codes(
    id        INTEGER PRIMARY KEY AUTOINCREMENT,
    seed_key  TEXT UNIQUE,
    brand     TEXT NOT NULL,
    model     TEXT NOT NULL,
    device    TEXT NOT NULL,
    provider  TEXT NOT NULL,
    body      TEXT NOT NULL,
    downloads INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE sys_downloads(
    brand     TEXT NOT NULL COLLATE NOCASE,
    model     TEXT NOT NULL COLLATE NOCASE,
    device    TEXT NOT NULL COLLATE NOCASE,
    code      INTEGER NOT NULL DEFAULT 0,
    downloads INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY(brand, model, device)
);
CREATE TABLE pc_users(
    pcid    TEXT NOT NULL,
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    bound   TEXT NOT NULL DEFAULT (datetime('now')),
    PRIMARY KEY(pcid, user_id)
);
CREATE TABLE pc_uploads(
    id       INTEGER PRIMARY KEY AUTOINCREMENT,
    pcid     TEXT NOT NULL,
    dir      TEXT NOT NULL,
    user_id  INTEGER REFERENCES users(id) ON DELETE SET NULL,
    body     BLOB NOT NULL,
    received TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE TABLE settings(
    name  TEXT PRIMARY KEY,
    value INTEGER NOT NULL
);
)sql";

// Version 2: background uploads remember the sender's address, and both their limits per day
// look records up by sender and time.
constexpr std::string_view kSchemaV2 = R"sql(
ALTER TABLE pc_uploads ADD COLUMN address TEXT NOT NULL DEFAULT '';
CREATE INDEX pc_uploads_by_pc ON pc_uploads(pcid, received);
CREATE INDEX pc_uploads_by_address ON pc_uploads(address, received);
)sql";

// Version 3: each user's uploads are counted against the user's quota.
constexpr std::string_view kSchemaV3 = R"sql(
CREATE INDEX uploads_by_user ON uploads(user_id, created);
)sql";

} // namespace

namespace {

// The file holds password hashes and users' uploads: owner only. SQLite gives the -wal and -shm
// files it makes the main file's mode; those left from before are narrowed here too.
void keepPrivate(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return; // sqlite3_open_v2 says why
    ::fchmod(fd, 0600);
    ::close(fd);
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const std::filesystem::path side = file.string() + suffix;
        ::chmod(side.c_str(), 0600);
    }
}

} // namespace

Database::Database(const std::filesystem::path& file) {
    keepPrivate(file);
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw DatabaseError("open " + file.string() + ": " + message);
    }
    sqlite3_busy_timeout(db_, 5000);
    try {
        exec("PRAGMA foreign_keys = ON");
        // A write-ahead log: a commit costs one sync instead of several, and the lock every request
        // waits for is held that much shorter; readers in other processes (a backup) do not block
        // writes. Full sync still, so an upload the client was told is stored survives a power
        // loss: the client will not send it again.
        try {
            exec("PRAGMA journal_mode = WAL");
        } catch (const DatabaseError&) {
            // Another process holds the file open in the old mode, which works, only slower.
        }
        exec("PRAGMA synchronous = FULL");
        // Deleted rows (old password hashes, removed uploads) are overwritten, not left in free pages.
        exec("PRAGMA secure_delete = ON");
        createSchema();
    } catch (...) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

Database::~Database() {
    sqlite3_close(db_);
}

void Database::createSchema() {
    Statement version(db_, "PRAGMA user_version");
    const std::int64_t current = version.step() ? version.columnInt(0) : 0;
    if (current >= 3) return;
    Transaction tx(*this);
    if (current < 1) exec(kSchemaV1);
    if (current < 2) exec(kSchemaV2);
    exec(kSchemaV3);
    exec("PRAGMA user_version = 3");
    tx.commit();
}

Statement Database::prepare(std::string_view sql) {
    return Statement(db_, sql);
}

void Database::exec(std::string_view sql) {
    char* error = nullptr;
    const std::string text(sql);
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : sqlite3_errmsg(db_);
        sqlite3_free(error);
        throw DatabaseError("exec: " + message);
    }
}

std::int64_t Database::lastInsertId() const {
    return sqlite3_last_insert_rowid(db_);
}

int Database::changes() const {
    return sqlite3_changes(db_);
}

Transaction::Transaction(Database& db) : db_(db) {
    db_.exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    if (done_) return;
    try {
        db_.exec("ROLLBACK");
    } catch (const DatabaseError&) {
        // Nothing more to undo: SQLite has already rolled back.
    }
}

void Transaction::commit() {
    db_.exec("COMMIT");
    done_ = true;
}

} // namespace ir::server
