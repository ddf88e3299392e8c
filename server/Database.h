#pragma once
// The service's SQLite file. A fresh file gets the schema on first open. One connection is shared
// by the request threads; callers hold lock() across the statements of one request.

#include "server/Statement.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string_view>

namespace ir::server {

class Database {
  public:
    // Opens or creates the file and brings its schema up to date. Throws DatabaseError.
    explicit Database(const std::filesystem::path& file);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    [[nodiscard]] std::unique_lock<std::mutex> lock() { return std::unique_lock(mutex_); }

    Statement prepare(std::string_view sql);
    // For fixed SQL text only (schema, transactions); data always goes through prepare().
    void exec(std::string_view sql);
    std::int64_t lastInsertId() const;
    // Rows changed by the last statement.
    int changes() const;

  private:
    void createSchema();

    sqlite3* db_ = nullptr;
    std::mutex mutex_;
};

// BEGIN IMMEDIATE ... COMMIT; rolled back unless commit() was reached.
class Transaction {
  public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

  private:
    Database& db_;
    bool done_ = false;
};

} // namespace ir::server
