/*
 * Owns one prepared sqlite3_stmt from preparation to finalization, and a move hands the pointer
 * over. Text and blobs are bound with SQLITE_TRANSIENT, so SQLite copies them and the caller's
 * buffers need not outlive the call. Each failing SQLite code becomes a DatabaseError carrying
 * sqlite3_errmsg. The column readers only make sense after step() has returned true.
 */
#include "server/Statement.h"

#include <sqlite3.h>

namespace ir::server {

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
    // The length is passed, so the view needs no terminator; with a null tail pointer only the
    // first SQL statement in the text is compiled.
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK)
        throw DatabaseError(std::string("prepare: ") + sqlite3_errmsg(db));
}

Statement::~Statement() {
    // sqlite3_finalize does nothing with a null pointer, so moved-from objects and failed
    // preparations are fine here.
    sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) {
    // Leaves the source with a null statement, so its destructor finalizes nothing.
    other.stmt_ = nullptr;
}

void Statement::check(int rc, const char* what) const {
    if (rc != SQLITE_OK) throw DatabaseError(std::string(what) + ": " + sqlite3_errmsg(db_));
}

Statement& Statement::bind(int index, std::string_view text) {
    // An empty view may carry a null pointer, which SQLite would store as NULL.
    const char* data = text.data() ? text.data() : "";
    check(sqlite3_bind_text64(stmt_, index, data, text.size(), SQLITE_TRANSIENT, SQLITE_UTF8), "bind");
    return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
    check(sqlite3_bind_int64(stmt_, index, value), "bind");
    return *this;
}

Statement& Statement::bindBlob(int index, std::span<const std::uint8_t> bytes) {
    static const std::uint8_t kNone = 0;
    // An empty span may carry a null pointer, which SQLite would bind as NULL; pointing at kNone
    // with size 0 binds an empty blob instead.
    const void* data = bytes.empty() ? &kNone : bytes.data();
    check(sqlite3_bind_blob64(stmt_, index, data, bytes.size(), SQLITE_TRANSIENT), "bind");
    return *this;
}

Statement& Statement::bindNull(int index) {
    check(sqlite3_bind_null(stmt_, index), "bind");
    return *this;
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Any code other than ROW or DONE, such as SQLITE_BUSY, throws.
    throw DatabaseError(std::string("step: ") + sqlite3_errmsg(db_));
}

// Rows from a query run this way are dropped.
void Statement::run() {
    while (step()) {
    }
}

std::int64_t Statement::columnInt(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

std::string Statement::columnText(int column) const {
    const auto* text = sqlite3_column_text(stmt_, column);
    const int size = sqlite3_column_bytes(stmt_, column);
    // SQL NULL yields a null pointer and so an empty string; the size is read after the text so it
    // matches the converted value.
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size))
                : std::string();
}

std::vector<std::uint8_t> Statement::columnBlob(int column) const {
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, column));
    const int size = sqlite3_column_bytes(stmt_, column);
    return data ? std::vector<std::uint8_t>(data, data + size) : std::vector<std::uint8_t>();
}

bool Statement::columnIsNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

} // namespace ir::server
