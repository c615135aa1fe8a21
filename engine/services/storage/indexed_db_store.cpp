// The object-store operations of an IndexedDB database. Store, index, key-path and property names
// are quoted identifiers; values and keys are bound parameters (numbers REAL, booleans 1 and 0).
#include "engine/services/storage/indexed_db.h"

#include "engine/core/logger.h"
#include "engine/services/storage/indexed_db_turn.h"

#include <rapidjson/writer.h>

#include <cmath>
#include <cstring>
#include <unordered_set>
#include <vector>

namespace larch {
namespace {

bool isStorable(const DbValue& value) { return !std::holds_alternative<std::monostate>(value); }

void bindDbValue(SqliteStatement& statement, int index, const DbValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        statement.bindText(index, *text);
    } else if (const auto* number = std::get_if<double>(&value)) {
        statement.bindDouble(index, *number);
    } else if (const auto* flag = std::get_if<bool>(&value)) {
        statement.bindInt(index, *flag ? 1 : 0);
    }
}

// Statement keys: one letter per operation, with the names the statement's text is made of.
constexpr char kLookupStatement = 'L';
constexpr char kInsertStatement = 'I';
constexpr char kGetStatement = 'G';
constexpr char kDeleteStatement = 'D';
constexpr char kCountStatement = 'C';
constexpr char kCountKeyStatement = 'K';
constexpr char kCursorStatement = 'R';
constexpr char kKeyCursorStatement = 'k';

// RapidJSON's output stream straight into the answer text, without a buffer in between.
struct RowTextStream {
    using Ch = char;
    std::string& out;
    void Put(char c) { out.push_back(c); }
    void Flush() {}
};

// One row as a JSON object: TEXT a string, INTEGER and REAL SQLite's own text of the number
// (1.0), NULL, BLOB and non-finite numbers null.
void appendRowText(sqlite3_stmt* statement, std::string& out) {
    RowTextStream stream{out};
    rapidjson::Writer<RowTextStream> writer(stream);
    writer.StartObject();
    const int columns = sqlite3_column_count(statement);
    for (int i = 0; i < columns; ++i) {
        const char* name = sqlite3_column_name(statement, i);
        writer.Key(name ? name : "", name ? static_cast<rapidjson::SizeType>(std::strlen(name)) : 0);
        const int type = sqlite3_column_type(statement, i);
        const bool number = type == SQLITE_INTEGER ||
                            (type == SQLITE_FLOAT && std::isfinite(sqlite3_column_double(statement, i)));
        if (number || type == SQLITE_TEXT) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
            const auto length = static_cast<rapidjson::SizeType>(sqlite3_column_bytes(statement, i));
            if (number) {
                writer.RawValue(text, length, rapidjson::kNumberType);
            } else {
                writer.String(text ? text : "", length);
            }
        } else {
            writer.Null();
        }
    }
    writer.EndObject();
}

std::unordered_set<std::string> tableColumns(SqliteConnection& connection, std::string_view table) {
    std::unordered_set<std::string> names;
    SqliteStatement statement = connection.prepare("SELECT name FROM pragma_table_info(?1)");
    if (!statement) return names;
    statement.bindText(1, table);
    while (statement.step() == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
        if (name) names.emplace(name);
    }
    return names;
}

// SQLite's index names are the file's, not the table's: an index is kept as its store's name, this
// mark and its own name, so that stores can have indexes of one name. One kept under its bare name
// (as files of before have them) is still its store's.
constexpr char kIndexNameMark = '\x1f';

std::string sqliteIndexName(std::string_view store, std::string_view index) {
    return std::string(store) + kIndexNameMark + std::string(index);
}

std::string_view indexNameOf(std::string_view store, std::string_view sqliteName) {
    const bool marked = sqliteName.size() > store.size() && sqliteName.starts_with(store) &&
                        sqliteName[store.size()] == kIndexNameMark;
    return marked ? sqliteName.substr(store.size() + 1) : sqliteName;
}

// The columns the script keeps a whole value's text in (the value given beside its key, or the
// whole of a value under its own key): a mark and JSON, or plain JSON.
constexpr std::string_view kWholeValueColumns[] = {"$value", "$clone"};
constexpr std::string_view kCloneMark = "\x01" "clone:";

// The JSON path of a key path ("a.b" → $."a"."b"); empty for one JSON cannot name.
std::string jsonPathOf(std::string_view keyPath) {
    if (keyPath.empty() || keyPath.find('"') != std::string_view::npos) return {};
    std::string path = "$";
    size_t start = 0;
    while (true) {
        const size_t dot = keyPath.find('.', start);
        const std::string_view member = keyPath.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (member.empty()) return {};
        path += ".\"" + std::string(member) + "\"";
        if (dot == std::string_view::npos) return path;
        start = dot + 1;
    }
}

}  // namespace

SqliteConnection& IndexedDBDatabase::reader() {
    if (std::shared_ptr<IndexedDBTurn> turn = turn_.lock()) turn->joinReads(connection_);
    return *connection_;
}

SqliteConnection& IndexedDBDatabase::writer() {
    if (std::shared_ptr<IndexedDBTurn> turn = turn_.lock()) turn->endReads();
    return *connection_;
}

void IndexedDBDatabase::postText(IndexedDBListenerPtr listener, bool ok, std::string text) {
    std::shared_ptr<IndexedDBTurn> turn = turn_.lock();
    if (!listener || !turn) return;
    turn->post({ok ? IndexedDBAnswer::Kind::text : IndexedDBAnswer::Kind::error, std::move(listener), shared_from_this(),
                ok ? std::move(text) : std::string()});
}

void IndexedDBDatabase::postWritten(IndexedDBListenerPtr listener, int code) {
    std::shared_ptr<IndexedDBTurn> turn = turn_.lock();
    if (!listener || !turn) return;
    if (code == SQLITE_DONE) {
        turn->post({IndexedDBAnswer::Kind::text, std::move(listener), shared_from_this()});
        return;
    }
    // Only a key or a unique index value already stored is the record's own fault; any other
    // failure (a store that is gone, a closed database, a full disk) has no name here.
    turn->post({IndexedDBAnswer::Kind::error, std::move(listener), shared_from_this(),
                code == SQLITE_CONSTRAINT ? "ConstraintError" : ""});
}

void IndexedDBDatabase::postCount(IndexedDBListenerPtr listener, bool ok, double count) {
    std::shared_ptr<IndexedDBTurn> turn = turn_.lock();
    if (!listener || !turn) return;
    turn->post({ok ? IndexedDBAnswer::Kind::count : IndexedDBAnswer::Kind::error, std::move(listener),
                shared_from_this(), std::string(), count});
}

// The key column's declared type for each key generator; each ends in BLOB so that keys keep the
// kind they were put with, as in a column without a type.
constexpr std::string_view kKeyGeneratorTypes[] = {"", " KEYGEN INLINE BLOB", " KEYGEN OUTOFLINE BLOB"};

void IndexedDBDatabase::createObjectStore(std::string_view name, std::string_view keyPath,
                                          KeyGenerator generator) {
    writer().execute("CREATE TABLE " + quoteSqlIdentifier(name) + " (" + quoteSqlIdentifier(keyPath) +
                     std::string(kKeyGeneratorTypes[static_cast<int>(generator)]) + " PRIMARY KEY)");
}

void IndexedDBDatabase::deleteObjectStore(std::string_view name) {
    writer().execute("DROP TABLE " + quoteSqlIdentifier(name));
    // A store made again under the name starts its keys at 1.
    forgetNextKey(name);
}

bool IndexedDBDatabase::transObjectStore(std::string_view name) {
    SqliteStatement statement = reader().prepare("SELECT name FROM sqlite_master WHERE name=?1");
    if (!statement) return false;
    statement.bindText(1, name);
    return statement.step() == SQLITE_ROW;
}

std::string IndexedDBDatabase::storeGetKeyPath(std::string_view store) {
    SqliteStatement statement = reader().prepare("SELECT name, pk FROM pragma_table_info(?1)");
    if (statement) {
        statement.bindText(1, store);
        while (statement.step() == SQLITE_ROW) {
            if (sqlite3_column_int64(statement.get(), 1) == 0) continue;
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
            return name ? name : "";
        }
    }
    return "id";
}

int32_t IndexedDBDatabase::storeKeyGenerator(std::string_view store) {
    SqliteStatement statement = reader().prepare("SELECT type FROM pragma_table_info(?1) WHERE pk != 0");
    if (!statement) return 0;
    statement.bindText(1, store);
    if (statement.step() != SQLITE_ROW) return 0;
    const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
    for (int32_t kind = 1; kind < 3; ++kind) {
        if (type && std::string_view(type) == kKeyGeneratorTypes[kind].substr(1)) return kind;
    }
    return 0;
}

// A store's next generated key, kept here before a clear or a delete takes the rows that set it,
// so that, as in a browser, no key is given twice. The table is one of the database's own, named
// so that no page's store is likely to be.
constexpr std::string_view kKeptKeysTable = "\"#key generators\"";

double IndexedDBDatabase::storeNextKey(std::string_view store) {
    double kept = 0;
    SqliteStatement statement =
        writer().prepare("SELECT next FROM " + std::string(kKeptKeysTable) + " WHERE store = ?1");
    if (statement) {
        statement.bindText(1, store);
        if (statement.step() == SQLITE_ROW) kept = sqlite3_column_double(statement.get(), 0);
        statement.finish();
    }
    const double fromRows = nextKeyOfRows(store);
    return std::isfinite(kept) && kept > fromRows ? std::min(kept, 9007199254740992.0) : fromRows;
}

void IndexedDBDatabase::keepNextKey(std::string_view store) {
    if (storeKeyGenerator(store) == 0) return;
    const double next = storeNextKey(store);
    if (!writer().execute("CREATE TABLE IF NOT EXISTS " + std::string(kKeptKeysTable) +
                          " (store TEXT PRIMARY KEY, next REAL)"))
        return;
    SqliteStatement statement =
        writer().prepare("INSERT OR REPLACE INTO " + std::string(kKeptKeysTable) + " (store, next) VALUES (?1, ?2)");
    if (!statement) return;
    statement.bindText(1, store);
    statement.bindDouble(2, next);
    statement.run();
}

void IndexedDBDatabase::forgetNextKey(std::string_view store) {
    SqliteStatement statement = writer().prepare("DELETE FROM " + std::string(kKeptKeysTable) + " WHERE store = ?1");
    if (!statement) return;
    statement.bindText(1, store);
    statement.run();
}

double IndexedDBDatabase::nextKeyOfRows(std::string_view store) {
    const std::string keyPath = storeGetKeyPath(store);
    const std::string key = quoteSqlIdentifier(keyPath);
    SqliteStatement statement = writer().prepare("SELECT MAX(" + key + ") FROM " + quoteSqlIdentifier(store) +
                                                 " WHERE typeof(" + key + ") IN ('integer', 'real')");
    if (!statement || statement.step() != SQLITE_ROW || sqlite3_column_type(statement.get(), 0) == SQLITE_NULL)
        return 1;
    const double largest = sqlite3_column_double(statement.get(), 0);
    // Past 2^53 no number above the largest is exact; the browser's generator stops there too.
    if (!std::isfinite(largest) || largest >= 9007199254740992.0) return 9007199254740992.0;
    return largest < 1 ? 1 : std::floor(largest) + 1;
}

int IndexedDBDatabase::insertRow(std::string_view store, std::span<const DbProperty> value) {
    std::vector<const DbProperty*> stored;
    std::vector<std::string_view> keyNames{store};
    for (const DbProperty& property : value) {
        if (!isStorable(property.value)) continue;
        stored.push_back(&property);
        keyNames.push_back(property.name);
    }
    if (stored.empty() || !writer().valid()) return SQLITE_MISUSE;

    const std::string table = quoteSqlIdentifier(store);
    addMissingColumns(store, std::span<const std::string_view>(keyNames).subspan(1));
    SqliteStatement statement = writer().prepareKeyed(kInsertStatement, keyNames, [&] {
        std::string names;
        std::string parameters;
        for (size_t i = 0; i < stored.size(); ++i) {
            names += (i ? "," : "") + quoteSqlIdentifier(stored[i]->name);
            parameters += (i ? ",?" : "?") + std::to_string(i + 1);
        }
        return "INSERT INTO " + table + " (" + names + ") VALUES (" + parameters + ");";
    });
    if (!statement) return SQLITE_ERROR;
    for (size_t i = 0; i < stored.size(); ++i) {
        bindDbValue(statement, static_cast<int>(i + 1), stored[i]->value);
    }
    return statement.finish();
}

void IndexedDBDatabase::addMissingColumns(std::string_view store, std::span<const std::string_view> names) {
    const std::unordered_set<std::string> columns = tableColumns(writer(), store);
    for (std::string_view name : names) {
        if (!columns.contains(std::string(name)))
            writer().execute("ALTER TABLE " + quoteSqlIdentifier(store) + " ADD " + quoteSqlIdentifier(name));
    }
}

void IndexedDBDatabase::storeAdd(std::string_view store, IndexedDBListenerPtr listener,
                                 std::span<const DbProperty> value) {
    if (store.empty() || value.empty()) return;
    postWritten(std::move(listener), insertRow(store, value));
}

void IndexedDBDatabase::storePut(std::string_view store, IndexedDBListenerPtr listener,
                                 std::string_view keyPath, std::span<const DbProperty> value) {
    if (store.empty()) return;
    const DbProperty* key = nullptr;
    for (const DbProperty& property : value) {
        if (property.name == keyPath && isStorable(property.value)) key = &property;
    }
    bool exists = false;
    if (key) {
        SqliteStatement lookup = writer().prepareKeyed(kLookupStatement, {store, keyPath}, [&] {
            return "SELECT 1 FROM " + quoteSqlIdentifier(store) + " WHERE " + quoteSqlIdentifier(keyPath) + " = ?1";
        });
        if (lookup) {
            bindDbValue(lookup, 1, key->value);
            exists = lookup.step() == SQLITE_ROW;
        }
    }
    if (!exists) {
        storeAdd(store, std::move(listener), value);
        return;
    }
    postWritten(std::move(listener), replaceRow(store, keyPath, *key, value));
}

// As a browser's put over a stored record: the new value replaces it whole, so members it lacks
// are cleared and columns it brings are added.
int IndexedDBDatabase::replaceRow(std::string_view store, std::string_view keyPath, const DbProperty& key,
                                  std::span<const DbProperty> value) {
    std::vector<std::string_view> names;
    for (const DbProperty& property : value) {
        if (property.name != keyPath && isStorable(property.value)) names.push_back(property.name);
    }
    addMissingColumns(store, names);
    std::vector<const DbValue*> bound;
    std::string assignments;
    for (const std::string& column : tableColumns(writer(), store)) {
        if (column == keyPath) continue;
        const DbProperty* member = nullptr;
        for (const DbProperty& property : value) {
            if (property.name == column && isStorable(property.value)) member = &property;
        }
        assignments += (assignments.empty() ? "" : ",") + quoteSqlIdentifier(column) + "=";
        if (member) {
            bound.push_back(&member->value);
            assignments += "?" + std::to_string(bound.size());
        } else {
            assignments += "NULL";
        }
    }
    if (assignments.empty()) return SQLITE_DONE;
    SqliteStatement update = writer().prepare("UPDATE " + quoteSqlIdentifier(store) + " SET " + assignments +
                                              " WHERE " + quoteSqlIdentifier(keyPath) + " = ?" +
                                              std::to_string(bound.size() + 1));
    if (!update) return SQLITE_ERROR;
    for (size_t i = 0; i < bound.size(); ++i) bindDbValue(update, static_cast<int>(i + 1), *bound[i]);
    bindDbValue(update, static_cast<int>(bound.size() + 1), key.value);
    return update.finish();
}

void IndexedDBDatabase::storeClear(std::string_view store, IndexedDBListenerPtr listener) {
    if (store.empty()) return;
    // Its rows go; the store, its columns, its indexes and its generator's count stay.
    keepNextKey(store);
    const bool ok = writer().execute("DELETE FROM " + quoteSqlIdentifier(store));
    postText(std::move(listener), ok, "");
}

void IndexedDBDatabase::storeCount(std::string_view store, IndexedDBListenerPtr listener,
                                   const DbValue& key) {
    if (store.empty() || !listener) return;
    bool ok = false;
    double count = 0;
    {
        const auto* text = std::get_if<std::string>(&key);
        const bool all = !isStorable(key) || (text && text->empty());
        const std::string keyPath = all ? std::string() : storeGetKeyPath(store);
        SqliteStatement statement =
            reader().prepareKeyed(all ? kCountStatement : kCountKeyStatement, {store, keyPath}, [&] {
                std::string sql = "SELECT COUNT(*) FROM " + quoteSqlIdentifier(store);
                if (!all) sql += " WHERE " + quoteSqlIdentifier(keyPath) + " = ?1";
                return sql;
            });
        if (statement) {
            if (!all) bindDbValue(statement, 1, key);
            if (statement.step() == SQLITE_ROW) {
                ok = true;
                count = static_cast<double>(sqlite3_column_int64(statement.get(), 0));
            }
        }
    }
    postCount(std::move(listener), ok, count);
}

bool IndexedDBDatabase::selectRows(SqliteStatement statement, const DbValue* key,
                                   std::string_view separator, std::string& out) {
    if (!statement) return false;
    if (key) bindDbValue(statement, 1, *key);
    int result;
    bool first = true;
    while ((result = statement.step()) == SQLITE_ROW) {
        if (!first) out += separator;
        first = false;
        appendRowText(statement.get(), out);
    }
    return result == SQLITE_DONE;
}

void IndexedDBDatabase::storeGet(std::string_view store, IndexedDBListenerPtr listener,
                                 std::string_view keyPath, const DbValue& key) {
    if (store.empty()) return;
    std::string rows;
    // A key that is no string, number or boolean never names a row of the store.
    bool ok = false;
    if (isStorable(key)) {
        SqliteStatement statement = reader().prepareKeyed(kGetStatement, {store, keyPath}, [&] {
            return "SELECT * FROM " + quoteSqlIdentifier(store) + " WHERE " + quoteSqlIdentifier(keyPath) + " = ?1";
        });
        ok = selectRows(std::move(statement), &key, "", rows);
    }
    postText(std::move(listener), ok, std::move(rows));
}

void IndexedDBDatabase::storeDelete(std::string_view store, IndexedDBListenerPtr listener,
                                    const DbValue& key) {
    if (store.empty()) return;
    bool ok = false;
    if (isStorable(key)) {
        keepNextKey(store);
        const std::string keyPath = storeGetKeyPath(store);
        SqliteStatement statement = writer().prepareKeyed(kDeleteStatement, {store, keyPath}, [&] {
            return "DELETE FROM " + quoteSqlIdentifier(store) + " WHERE " + quoteSqlIdentifier(keyPath) + " = ?1";
        });
        if (statement) {
            bindDbValue(statement, 1, key);
            ok = statement.run();
        }
    }
    postText(std::move(listener), ok, "");
}

void IndexedDBDatabase::answerRowsInKeyOrder(char operation, std::string_view store, std::string_view columns,
                                             std::string_view keyPath, IndexedDBListenerPtr listener) {
    if (store.empty()) return;
    const std::string storeKey = storeGetKeyPath(store);
    if (keyPath.empty()) keyPath = storeKey;
    std::string rows = "[";
    const bool ok = selectRows(reader().prepareKeyed(operation, {store, keyPath, storeKey}, [&] {
        const std::string key = quoteSqlIdentifier(keyPath);
        return "SELECT " + std::string(columns) + " FROM " + quoteSqlIdentifier(store) + " WHERE " + key +
               " IS NOT NULL ORDER BY " + key + ", " + quoteSqlIdentifier(storeKey);
    }), nullptr, ",", rows);
    rows += "]";
    postText(std::move(listener), ok, std::move(rows));
}

void IndexedDBDatabase::storeOpenKeyCursor(std::string_view store, IndexedDBListenerPtr listener,
                                           std::string_view keyPath) {
    // The record's key in the store comes too: an index's key cursor answers it as the primary key.
    const std::string storeKey = storeGetKeyPath(store);
    const std::string_view key = keyPath.empty() ? std::string_view(storeKey) : keyPath;
    std::string columns = quoteSqlIdentifier(key);
    if (key != storeKey) columns += ", " + quoteSqlIdentifier(storeKey);
    answerRowsInKeyOrder(kKeyCursorStatement, store, columns, keyPath, std::move(listener));
}

void IndexedDBDatabase::storeOpenCursor(std::string_view store, IndexedDBListenerPtr listener,
                                        std::string_view keyPath) {
    answerRowsInKeyOrder(kCursorStatement, store, "*", keyPath, std::move(listener));
}

void IndexedDBDatabase::storeCreateIndex(std::string_view store, std::string_view indexName,
                                         std::string_view keyPath, bool unique) {
    if (store.empty()) return;
    // With no column of that name, the index would fail (or hold only the name's text).
    const std::string_view column[] = {keyPath};
    addMissingColumns(store, column);
    fillIndexColumn(store, keyPath);
    writer().execute(std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " +
                     quoteSqlIdentifier(sqliteIndexName(store, indexName)) + " ON " + quoteSqlIdentifier(store) +
                     " (" + quoteSqlIdentifier(keyPath) + ")");
}

// As a browser's index takes in the records already stored: a value kept whole gives the key at
// the index's key path (a number or a text) to its column, where that is still empty.
void IndexedDBDatabase::fillIndexColumn(std::string_view store, std::string_view keyPath) {
    const std::string path = jsonPathOf(keyPath);
    // The store's own key column holds the record's key, not a member of its value.
    if (path.empty() || keyPath == storeGetKeyPath(store)) return;
    const std::unordered_set<std::string> columns = tableColumns(writer(), store);
    std::string texts;
    for (std::string_view column : kWholeValueColumns) {
        if (columns.contains(std::string(column))) texts += (texts.empty() ? "" : ", ") + quoteSqlIdentifier(column);
    }
    if (texts.empty()) return;
    const std::string key = quoteSqlIdentifier(keyPath);
    const std::string whole = texts.find(',') == std::string::npos ? texts : "COALESCE(" + texts + ")";
    // CASE runs only the branch it takes: a text that is no JSON is left alone. Numbers are kept
    // REAL, as the script's numbers are bound.
    const std::string keyOfValue =
        "(SELECT CASE WHEN json_valid(j) THEN (CASE json_type(j, ?1) WHEN 'integer' THEN "
        "CAST(json_extract(j, ?1) AS REAL) WHEN 'real' THEN json_extract(j, ?1) WHEN 'text' THEN "
        "json_extract(j, ?1) END) END FROM (SELECT CASE WHEN substr(w, 1, ?2) = ?3 THEN substr(w, ?2 + 1) "
        "ELSE w END AS j FROM (SELECT " + whole + " AS w)))";
    const auto bind = [&](SqliteStatement& statement) {
        statement.bindText(1, path);
        statement.bindInt(2, static_cast<int>(kCloneMark.size()));
        statement.bindText(3, kCloneMark);
    };
    // A file written before unique indexes saw these values can hold a duplicate: that one row is
    // left out of the index (its record stays), and every other row still gets its key.
    SqliteStatement fill = writer().prepare("UPDATE OR IGNORE " + quoteSqlIdentifier(store) + " SET " + key + " = " +
                                            keyOfValue + " WHERE " + key + " IS NULL");
    if (!fill) return;
    bind(fill);
    if (!fill.run()) return;
    SqliteStatement left = writer().prepare("SELECT COUNT(*) FROM " + quoteSqlIdentifier(store) + " WHERE " + key +
                                            " IS NULL AND " + keyOfValue + " IS NOT NULL");
    if (!left) return;
    bind(left);
    if (left.step() == SQLITE_ROW && sqlite3_column_int64(left.get(), 0) > 0) {
        LARCH_LOGE("IndexedDB: %lld record(s) of store %s left out of the unique index on %s: their key is already "
                   "indexed", static_cast<long long>(sqlite3_column_int64(left.get(), 0)), std::string(store).c_str(),
                   std::string(keyPath).c_str());
    }
}

void IndexedDBDatabase::fillIndexColumns() {
    std::vector<std::pair<std::string, std::string>> indexed;
    {
        // Each index createIndex made (SQLite's own have no SQL text), by its store and key path.
        SqliteStatement statement = writer().prepare(
            "SELECT list.tbl_name, info.name FROM sqlite_master AS list, pragma_index_info(list.name) AS info "
            "WHERE list.type = 'index' AND list.sql IS NOT NULL");
        if (!statement) return;
        while (statement.step() == SQLITE_ROW) {
            const auto* store = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
            const auto* keyPath = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 1));
            if (store && keyPath) indexed.emplace_back(store, keyPath);
        }
    }
    for (const auto& [store, keyPath] : indexed) fillIndexColumn(store, keyPath);
}

void IndexedDBDatabase::storeDeleteIndex(std::string_view store, std::string_view indexName) {
    if (store.empty()) return;
    std::string found;
    {
        SqliteStatement statement =
            writer().prepare("SELECT name FROM pragma_index_list(?1) WHERE origin = 'c' ORDER BY name");
        if (!statement) return;
        statement.bindText(1, store);
        while (found.empty() && statement.step() == SQLITE_ROW) {
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
            const std::string_view sqliteName(name ? name : "",
                                              static_cast<size_t>(sqlite3_column_bytes(statement.get(), 0)));
            if (name && indexNameOf(store, sqliteName) == indexName) found = sqliteName;
        }
    }
    if (!found.empty()) writer().execute("DROP INDEX " + quoteSqlIdentifier(found));
}

std::string IndexedDBDatabase::storeIndexes(std::string_view store) {
    std::string out;
    RowTextStream stream{out};
    rapidjson::Writer<RowTextStream> writer(stream);
    writer.StartArray();
    // The indexes made by createIndex ("c"), each on one column: the key path.
    SqliteStatement statement =
        reader().prepare("SELECT list.name, list.\"unique\", info.name FROM pragma_index_list(?1) AS list, "
                         "pragma_index_info(list.name) AS info WHERE list.origin = 'c' ORDER BY list.name");
    if (statement) {
        statement.bindText(1, store);
        while (statement.step() == SQLITE_ROW) {
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
            const auto* keyPath = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 2));
            if (!name || !keyPath) continue;
            const std::string_view indexName =
                indexNameOf(store, {name, static_cast<size_t>(sqlite3_column_bytes(statement.get(), 0))});
            writer.StartObject();
            writer.Key("name");
            writer.String(indexName.data(), static_cast<rapidjson::SizeType>(indexName.size()));
            writer.Key("keyPath");
            writer.String(keyPath, static_cast<rapidjson::SizeType>(sqlite3_column_bytes(statement.get(), 2)));
            writer.Key("unique");
            writer.Bool(sqlite3_column_int64(statement.get(), 1) != 0);
            writer.EndObject();
        }
    }
    writer.EndArray();
    return out;
}

std::string IndexedDBDatabase::storeNames() {
    std::string out;
    RowTextStream stream{out};
    rapidjson::Writer<RowTextStream> writer(stream);
    writer.StartArray();
    // Every table but SQLite's own and the kept key generators is a store.
    SqliteStatement statement = reader().prepare(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
        "AND name != ?1");
    if (statement) {
        statement.bindText(1, kKeptKeysTable.substr(1, kKeptKeysTable.size() - 2));
        while (statement.step() == SQLITE_ROW) {
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
            if (name) writer.String(name, static_cast<rapidjson::SizeType>(sqlite3_column_bytes(statement.get(), 0)));
        }
    }
    writer.EndArray();
    return out;
}

}  // namespace larch
