// An owned SQLite connection with its prepared statements kept for reuse, and the small helpers
// every storage statement goes through: values are bound, names are quoted.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace larch {

// "name" with inner double quotes doubled: any text is safe as an SQL identifier.
std::string quoteSqlIdentifier(std::string_view name);

// A statement of the connection's cache, reset and unbound when it goes out of scope so that the
// next use (and DDL that needs no statement running) finds it idle.
class SqliteStatement {
public:
    explicit SqliteStatement(sqlite3_stmt* statement = nullptr) : statement_(statement) {}
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept : statement_(other.statement_) {
        other.statement_ = nullptr;
    }
    SqliteStatement& operator=(SqliteStatement&&) = delete;
    SqliteStatement(const SqliteStatement&) = delete;

    explicit operator bool() const { return statement_ != nullptr; }
    sqlite3_stmt* get() const { return statement_; }

    // Parameters count from 1.
    void bindText(int index, std::string_view text);
    void bindDouble(int index, double value);
    void bindInt(int index, int64_t value);
    // SQLITE_ROW, SQLITE_DONE or an error code; an error also when there is no statement.
    int step();
    // Runs to the end; true when it finished without an error.
    bool run();

private:
    sqlite3_stmt* statement_;
};

class SqliteConnection {
public:
    // Opens (read, write, create); valid() tells whether it worked.
    explicit SqliteConnection(const std::string& path);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    bool valid() const { return db_ != nullptr; }
    sqlite3* handle() const { return db_; }
    // The cached statement for this text (prepared on first use); empty when it does not prepare.
    // Names in statements come from scripts, so the cache is emptied once it holds kMaxCached.
    SqliteStatement prepare(const std::string& sql);
    // One statement with no parameters and no rows, not cached; true on success.
    bool execute(const std::string& sql);
    // Finalizes every statement and closes; later prepares fail.
    void close();

    static constexpr size_t kMaxCached = 64;

private:
    struct StatementFinalizer {
        void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
    };
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, std::unique_ptr<sqlite3_stmt, StatementFinalizer>> cache_;
};

}  // namespace larch
