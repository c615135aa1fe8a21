// localStorage in a SQLite file: keys and values reach SQLite only as bound parameters.
#include "engine/core/logger.h"
#include "engine/services/storage/storage_backend.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <sys/stat.h>

namespace larch {

SqliteStorage::SqliteStorage(std::string path) : path_(std::move(path)), db_(path_) {
    if (!db_.valid()) {
        LARCH_LOGE("sqlite3_open fail,dbName:%s", path_.c_str());
        return;
    }
    execSql("CREATE TABLE IF NOT EXISTS data(key TEXT PRIMARY KEY, value TEXT);");
}

bool SqliteStorage::execSql(std::string_view sql, std::string_view first, std::string_view second,
                            int parameterCount) {
    if (!db_.valid()) return false;
    SqliteStatement statement = db_.prepare(sql);
    if (statement) {
        if (parameterCount >= 1) statement.bindText(1, first);
        if (parameterCount >= 2) statement.bindText(2, second);
        if (statement.run()) return true;
    }
    LARCH_LOGE("SqliteStorage::execSql fail,errCode:%d, errMsg:%s, sql:%s",
               sqlite3_errcode(db_.handle()), sqlite3_errmsg(db_.handle()), std::string(sql).c_str());
    return false;
}

// Each statement is its own transaction: one that fails leaves the table as it was.
bool SqliteStorage::setItem(std::string_view key, std::string_view value) {
    return execSql("INSERT OR REPLACE INTO data(key, value) VALUES(?1, ?2);", key, value, 2);
}

std::optional<std::string> SqliteStorage::getItem(std::string_view key) {
    SqliteStatement statement = db_.prepare("SELECT value FROM data WHERE key = ?1;");
    if (!statement) return std::nullopt;
    statement.bindText(1, key);
    if (statement.step() != SQLITE_ROW) return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
    return std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(statement.get(), 0)));
}

bool SqliteStorage::removeItem(std::string_view key) {
    return execSql("DELETE FROM data WHERE key = ?1;", key, {}, 1);
}

bool SqliteStorage::clear() { return execSql("DELETE FROM data"); }

int64_t SqliteStorage::usedBytes() {
    SqliteStatement statement =
        db_.prepare("SELECT TOTAL(LENGTH(CAST(key AS BLOB)) + LENGTH(CAST(value AS BLOB))) FROM data;");
    if (!statement || statement.step() != SQLITE_ROW) return 0;
    return static_cast<int64_t>(sqlite3_column_double(statement.get(), 0));
}

std::string SqliteStorage::getItemKeyList() {
    if (!db_.valid()) return {};
    struct stat info {};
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
        writer.String(text ? text : "",
                      static_cast<rapidjson::SizeType>(sqlite3_column_bytes(statement.get(), 0)));
    }
    writer.EndArray();
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace larch
