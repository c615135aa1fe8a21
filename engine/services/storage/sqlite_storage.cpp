// localStorage in a SQLite file: keys and values reach SQLite only as bound parameters.
#include "engine/core/logger.h"
#include "engine/services/storage/storage_backend.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <sys/stat.h>

namespace larch {

// Keeps each item as a row of one table, which is created on opening if needed. Writes go through
// execSql, which leaves SQLite's result in lastFailure_; unreachable() reads it to tell a locked
// or unopened database from a write refused for another reason. Reads prepare their own statements
// and do not touch lastFailure_, so a getItem after a failed write leaves that answer as it was.
SqliteStorage::SqliteStorage(std::string path) : path_(std::move(path)), db_(path_) {
    if (!db_.valid()) {
        LARCH_LOGE("sqlite3_open fail,dbName:%s", path_.c_str());
        return;
    }
    execSql("CREATE TABLE IF NOT EXISTS data(key TEXT PRIMARY KEY, value TEXT);");
}

bool SqliteStorage::execSql(std::string_view sql, std::string_view first, std::string_view second,
                            int parameterCount) {
    // This value stands only when the database is not open; past the next line both branches
    // replace it.
    lastFailure_ = SQLITE_CANTOPEN;
    if (!db_.valid()) return false;
    SqliteStatement statement = db_.prepare(sql);
    if (statement) {
        // The count decides what is bound, not the texts, so an empty key or value is still bound.
        if (parameterCount >= 1) statement.bindText(1, first);
        if (parameterCount >= 2) statement.bindText(2, second);
        lastFailure_ = statement.finish();
        if (lastFailure_ == SQLITE_DONE) return true;
    } else {
        // Without a statement there is no step result, so the reason the prepare failed comes from
        // the connection.
        lastFailure_ = sqlite3_errcode(db_.handle());
    }
    LARCH_LOGE("SqliteStorage::execSql fail,errCode:%d, errMsg:%s, sql:%s",
               sqlite3_errcode(db_.handle()), sqlite3_errmsg(db_.handle()), std::string(sql).c_str());
    return false;
}

// Each statement is its own transaction: one that fails leaves the table as it was.
bool SqliteStorage::setItem(std::string_view key, std::string_view value) {
    // Setting a key that exists conflicts with the primary key, and OR REPLACE then swaps the old
    // row for the new one.
    return execSql("INSERT OR REPLACE INTO data(key, value) VALUES(?1, ?2);", key, value, 2);
}

std::optional<std::string> SqliteStorage::getItem(std::string_view key) {
    SqliteStatement statement = db_.prepare("SELECT value FROM data WHERE key = ?1;");
    if (!statement) return std::nullopt;
    statement.bindText(1, key);
    if (statement.step() != SQLITE_ROW) return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
    // The byte count is asked for after the text, as sqlite3_column_text may convert the value
    // first. Passing it keeps zero characters inside a value. A NULL value reads as an empty
    // string, not as a missing item.
    return std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(statement.get(), 0)));
}

bool SqliteStorage::removeItem(std::string_view key) {
    // Deleting a key that is not there also ends in SQLITE_DONE and answers true.
    return execSql("DELETE FROM data WHERE key = ?1;", key, {}, 1);
}

bool SqliteStorage::clear() { return execSql("DELETE FROM data"); }

int64_t SqliteStorage::usedUnits() {
    SqliteStatement statement = db_.prepare("SELECT key, value FROM data;");
    int64_t used = 0;
    while (statement && statement.step() == SQLITE_ROW) {
        for (int column = 0; column < 2; ++column) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), column));
            const auto length = static_cast<size_t>(sqlite3_column_bytes(statement.get(), column));
            if (text) used += utf16Units(std::string_view(text, length));
        }
    }
    return used;
}

bool SqliteStorage::unreachable() const {
    // An extended code carries its primary code in the low 8 bits: SQLITE_BUSY_SNAPSHOT is 517,
    // and 517 & 0xff is 5, SQLITE_BUSY.
    const int primary = lastFailure_ & 0xff;
    return !db_.valid() || primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_CANTOPEN;
}

std::string SqliteStorage::getItemKeyList() {
    if (!db_.valid()) return {};
    struct stat info {};
    // Whole KiB, rounded down: a file of 5000 bytes reports 4. If stat fails, 2 is reported.
    const int64_t sizeKiB = ::stat(path_.c_str(), &info) == 0 ? info.st_size / 1024 : 2;

    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("limitSize");
    writer.Int(kLimitSizeKiB);
    writer.Key("currentSize");
    writer.Int64(sizeKiB);
    writer.Key("keys");
    writer.StartArray();
    SqliteStatement statement = db_.prepare("select key from data");
    while (statement && statement.step() == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
        // The writer escapes quotes and control characters, so any key text leaves the list
        // well-formed JSON.
        writer.String(text ? text : "",
                      static_cast<rapidjson::SizeType>(sqlite3_column_bytes(statement.get(), 0)));
    }
    writer.EndArray();
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace larch
