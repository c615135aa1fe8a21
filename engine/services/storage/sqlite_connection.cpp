// SQLite connection, statement cache and identifier quoting.
#include "engine/services/storage/sqlite_connection.h"

namespace larch {

// Opens a database, hands out prepared statements for reuse and quotes names for SQL text. prepare
// finds a statement by its text in cache_, while prepareKeyedMiss files one in keyed_ under the
// key that makeStatementKey left in key_; both make new ones through prepareNew. The connection
// owns the statements, and a SqliteStatement only borrows one and resets it when destroyed.
// Quoting turns a"b into "a""b".
std::string quoteSqlIdentifier(std::string_view name) {
    std::string quoted;
    quoted.reserve(name.size() + 2);
    quoted += '"';
    for (const char c : name) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

SqliteStatement::~SqliteStatement() {
    // A moved-from object holds null and must not reset the statement its successor is using.
    if (statement_) {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
}

void SqliteStatement::bindText(int index, std::string_view text) {
    // A zero-length text still binds as text, not NULL.
    sqlite3_bind_text64(statement_, index, text.empty() ? "" : text.data(), text.size(),
                        SQLITE_TRANSIENT, SQLITE_UTF8);
}

void SqliteStatement::bindDouble(int index, double value) {
    sqlite3_bind_double(statement_, index, value);
}

void SqliteStatement::bindInt(int index, int64_t value) {
    sqlite3_bind_int64(statement_, index, value);
}

int SqliteStatement::step() { return statement_ ? sqlite3_step(statement_) : SQLITE_MISUSE; }

int SqliteStatement::finish() {
    int result = step();
    while (result == SQLITE_ROW) result = step();
    return result;
}

SqliteConnection::SqliteConnection(const std::string& path) {
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        // A failed open usually still hands back a handle, which has to be closed; db_ stays null,
        // so valid() answers false.
        sqlite3_close_v2(db);
        return;
    }
    // A double-quoted name that matches no column must fail, not turn into a string literal.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    db_ = db;
}

SqliteConnection::~SqliteConnection() { close(); }

void SqliteConnection::close() {
    // The statements are finalized first, since sqlite3_close_v2 keeps a connection alive for as
    // long as one of its statements exists.
    cache_.clear();
    keyed_.clear();
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

sqlite3_stmt* SqliteConnection::prepareNew(std::string_view sql) {
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    // The length goes to SQLite as an int, so longer text is turned away before the cast. Text
    // that is empty or only a comment prepares with SQLITE_OK but gives no statement, hence the
    // last test.
    if (sql.size() > static_cast<size_t>(INT32_MAX) ||
        sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement, &tail) != SQLITE_OK ||
        !statement) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return statement;
}

SqliteStatement SqliteConnection::prepare(std::string_view sql) {
    if (!db_) return SqliteStatement();
    if (const auto it = cache_.find(sql); it != cache_.end()) return SqliteStatement(it->second.get());
    sqlite3_stmt* statement = prepareNew(sql);
    if (!statement) return SqliteStatement();
    // Clearing finalizes all the cached statements, so no SqliteStatement from this cache may be
    // in use when a new text arrives at 64 entries.
    if (cache_.size() >= kMaxCached) cache_.clear();
    cache_.emplace(std::string(sql), statement);
    return SqliteStatement(statement);
}

void SqliteConnection::makeStatementKey(char operation, std::span<const std::string_view> names) {
    key_.assign(1, operation);
    for (const std::string_view name : names) {
        const uint64_t length = name.size();
        // Joined plainly, the lists ("ab", "c") and ("a", "bc") would both give abc; the lengths
        // 2, 1 and 1, 2 keep them apart.
        key_.append(reinterpret_cast<const char*>(&length), sizeof length);
        key_.append(name);
    }
}

SqliteStatement SqliteConnection::prepareKeyedMiss(const std::string& sql) {
    sqlite3_stmt* statement = prepareNew(sql);
    if (!statement) return SqliteStatement();
    if (keyed_.size() >= kMaxCached) keyed_.clear();
    // key_ must still be the key of the lookup that missed, so the makeSql that runs in between
    // must not start a keyed lookup of its own.
    keyed_.emplace(key_, statement);
    return SqliteStatement(statement);
}

bool SqliteConnection::execute(const std::string& sql) {
    if (!db_) return false;
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace larch
