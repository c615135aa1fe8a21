// An owned SQLite connection with its prepared statements kept for reuse, and the small helpers
// every storage statement goes through: values are bound, names are quoted.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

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
    bool run() { return finish() == SQLITE_DONE; }
    // Runs to the end; SQLITE_DONE, or the error code that stopped it.
    int finish();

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
    SqliteStatement prepare(std::string_view sql);
    // The statement cached under (operation, names), so that a hit builds no SQL text; `makeSql`
    // makes the text on a miss only. Emptied at kMaxCached like the text cache.
    template <class MakeSql>
    SqliteStatement prepareKeyed(char operation, std::initializer_list<std::string_view> names,
                                 MakeSql&& makeSql) {
        return prepareKeyed(operation, std::span<const std::string_view>(names.begin(), names.size()),
                            std::forward<MakeSql>(makeSql));
    }
    template <class MakeSql>
    SqliteStatement prepareKeyed(char operation, std::span<const std::string_view> names, MakeSql&& makeSql) {
        if (!db_) return SqliteStatement();
        makeStatementKey(operation, names);
        if (const auto it = keyed_.find(std::string_view(key_)); it != keyed_.end())
            return SqliteStatement(it->second.get());
        return prepareKeyedMiss(makeSql());
    }
    // One statement with no parameters and no rows, not cached; true on success.
    bool execute(const std::string& sql);
    // Finalizes every statement and closes; later prepares fail.
    void close();

    static constexpr size_t kMaxCached = 64;

private:
    struct StatementFinalizer {
        void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
    };
    using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;
    // Finds by std::string_view without making a std::string.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    using StatementCache = std::unordered_map<std::string, StatementHandle, TextHash, std::equal_to<>>;

    // Each name length-prefixed into key_, so that no two name lists share a key.
    void makeStatementKey(char operation, std::span<const std::string_view> names);
    SqliteStatement prepareKeyedMiss(const std::string& sql);
    sqlite3_stmt* prepareNew(std::string_view sql);

    sqlite3* db_ = nullptr;
    StatementCache cache_;
    StatementCache keyed_;
    std::string key_;  // reused so that a lookup allocates nothing
};

}  // namespace larch
