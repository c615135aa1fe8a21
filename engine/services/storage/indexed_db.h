// The IndexedDB emulation: one SQLite file per database below the engine root's "databases/", one
// table per object store. Main thread only; results reach the listener through the main-thread
// completion queue, in call order, at the next pump. Each engine context has its own connection set.
#pragma once

#include "engine/services/storage/sqlite_connection.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace larch {

class IndexedDBDatabase;
class IndexedDBTurn;
class NativeContext;

// A script value as a store sees it: a string, a number or a boolean; anything else (object,
// array, null, undefined) is `std::monostate` and is left out of rows.
using DbValue = std::variant<std::monostate, std::string, double, bool>;

// One own enumerable property of a stored value, in the script engine's order.
struct DbProperty {
    std::string name;
    DbValue value;
};

// The callbacks object of one operation. Held until its answer has run.
class IndexedDBListener {
public:
    virtual ~IndexedDBListener() = default;
    virtual void onUpgradeNeeded(const std::shared_ptr<IndexedDBDatabase>& database, uint32_t oldVersion,
                                 uint32_t newVersion) = 0;
    // onSuccess with the database (open) and the version it is open at.
    virtual void onOpened(const std::shared_ptr<IndexedDBDatabase>& database, uint32_t version) = 0;
    // onSuccess with a text: "" for add, put, clear and delete; row or array texts otherwise.
    virtual void onSuccessText(std::string_view text) = 0;
    // onSuccess with the count of store_count.
    virtual void onSuccessCount(double count) = 0;
    // onError(false), with the error's name after it when one is known ("ConstraintError": a key or
    // a unique index value already stored).
    virtual void onError(std::string_view name) = 0;
};

using IndexedDBListenerPtr = std::shared_ptr<IndexedDBListener>;

// The connections a context opened, and the state of their current script turn (indexed_db_turn.h).
class IndexedDB {
public:
    IndexedDB();
    // Closes every connection it opened; answers still queued are dropped unrun.
    ~IndexedDB();
    IndexedDB(const IndexedDB&) = delete;
    IndexedDB& operator=(const IndexedDB&) = delete;

    // The context's set, made at its first use; null without a context.
    static IndexedDB* of(NativeContext* context);

    // Opens or creates root + "databases/" + the name's file. Without a listener nothing happens.
    // When the stored version is below `version`, onUpgradeNeeded comes before onOpened, in the same
    // pump, and the database's first transaction (the upgrade's) writes the new version: rolled
    // back, it leaves the stored one. Version 0 asks for none: the stored one, or 1 for a new
    // database. A version below the stored one gives onError("VersionError"); a failed open gives
    // onError without a name.
    void open(const std::string& root, std::string_view name, uint32_t version, IndexedDBListenerPtr listener);
    // Removes the database's file when it is a regular file; open connections stay open.
    void deleteDatabase(const std::string& root, std::string_view name);
    // Byte order: -1, 0 or 1, a proper prefix first.
    static int cmp(std::string_view a, std::string_view b);
    // Closes every open database connection of the set and forgets them. Called by the context's stop.
    void closeAll();

    // The file for a name: the name itself, unless it could name something outside the folder
    // ("", ".", "..", or holding '/', '\', NUL or '%'); such names are percent-escaped.
    static std::string fileNameForDatabase(std::string_view name);
    // Connections opened and not yet closed (tests).
    size_t openConnectionCount() const;
    // The current turn's answers and reads (tests).
    const IndexedDBTurn& turn() const { return *turn_; }

private:
    std::vector<std::shared_ptr<SqliteConnection>> connections_;
    std::shared_ptr<IndexedDBTurn> turn_;
};

// The native object behind a database handle given to script. Destroying it does not close its
// connection; closeAll or close does. Its answers join its set's turn; once the set is gone it
// answers nothing.
class IndexedDBDatabase : public std::enable_shared_from_this<IndexedDBDatabase> {
public:
    // `raisedVersion`, when above 0, is written by the first transaction begun (transBegin).
    IndexedDBDatabase(std::shared_ptr<SqliteConnection> connection, std::weak_ptr<IndexedDBTurn> turn,
                      uint32_t raisedVersion = 0);
    IndexedDBDatabase(const IndexedDBDatabase&) = delete;
    IndexedDBDatabase& operator=(const IndexedDBDatabase&) = delete;

    // How a store makes the keys of values put without one: none, into the value's key-path
    // member, or beside a value kept whole (a store made without a key path).
    enum class KeyGenerator { none = 0, inLine = 1, outOfLine = 2 };

    // No callback; failures are ignored. The key path is the caller's ("id" by default); the key
    // generator is kept in the key column's declared type, so that later connections know it.
    void createObjectStore(std::string_view name, std::string_view keyPath,
                           KeyGenerator generator = KeyGenerator::none);
    void deleteObjectStore(std::string_view name);
    void close();
    bool isOpen() const;

    bool transObjectStore(std::string_view name);
    // The writes of one script transaction as one SQLite transaction: begun before its first
    // request, committed when it completes, rolled back when it aborts. transBegin is false when
    // the connection is closed or already in a transaction; transCommit is false when nothing was
    // begun or the commit failed (its writes are then rolled back).
    bool transBegin();
    bool transCommit();
    void transRollback();
    // The primary-key column, "id" when there is none or no table.
    std::string storeGetKeyPath(std::string_view store);
    // The store's key generator as createObjectStore made it (0 none, 1 in-line, 2 out-of-line).
    int32_t storeKeyGenerator(std::string_view store);
    // The next generated key: one above the largest number among the store's keys, 1 for none,
    // and never below one already given, though its row was deleted or the store cleared.
    double storeNextKey(std::string_view store);

    // Store operations: with an empty store name nothing happens and nothing is called. Without
    // a listener the statement still runs (store_count then does nothing).
    void storeAdd(std::string_view store, IndexedDBListenerPtr listener,
                  std::span<const DbProperty> value);
    void storePut(std::string_view store, IndexedDBListenerPtr listener, std::string_view keyPath,
                  std::span<const DbProperty> value);
    void storeClear(std::string_view store, IndexedDBListenerPtr listener);
    // Rows whose key (the store's key path) is `key`; none (monostate) or "" counts all rows.
    void storeCount(std::string_view store, IndexedDBListenerPtr listener, const DbValue& key);
    void storeGet(std::string_view store, IndexedDBListenerPtr listener, std::string_view keyPath,
                  const DbValue& key);
    void storeDelete(std::string_view store, IndexedDBListenerPtr listener, const DbValue& key);
    // The cursors' rows in the order of `keyPath` (an index's, or the store's key when empty),
    // ties in store-key order; rows without that key are left out.
    void storeOpenKeyCursor(std::string_view store, IndexedDBListenerPtr listener,
                            std::string_view keyPath);
    void storeOpenCursor(std::string_view store, IndexedDBListenerPtr listener, std::string_view keyPath);
    // No callback; nothing for an empty store name. The key path's column is added first when
    // the store has none yet, so that the index holds on the key and not on its name, and takes
    // the keys of the values already kept whole. Index names are the store's own: two stores may
    // have indexes of one name.
    void storeCreateIndex(std::string_view store, std::string_view indexName,
                          std::string_view keyPath, bool unique);
    void storeDeleteIndex(std::string_view store, std::string_view indexName);
    // Gives every index the keys of the values kept whole that its column lacks, as files written
    // before indexes took them in have them. Failures are ignored.
    void fillIndexColumns();
    // The store's indexes by name: a JSON array of {name, keyPath, unique}; "[]" for none.
    std::string storeIndexes(std::string_view store);
    // The names of the database's stores, as a JSON array; "[]" for none or a closed database.
    std::string storeNames();

private:
    // One above the largest number among the store's keys, 1 for none.
    double nextKeyOfRows(std::string_view store);
    // Keeps (or forgets) the store's next generated key apart from its rows.
    void keepNextKey(std::string_view store);
    void forgetNextKey(std::string_view store);
    // Reads join the turn's shared read transaction; every other statement runs once it has ended.
    SqliteConnection& reader();
    SqliteConnection& writer();
    // SQLITE_DONE, or the code of the failure.
    int insertRow(std::string_view store, std::span<const DbProperty> value);
    int replaceRow(std::string_view store, std::string_view keyPath, const DbProperty& key,
                   std::span<const DbProperty> value);
    // Gives the index column of a new index the keys of the values kept whole before it was made.
    void fillIndexColumn(std::string_view store, std::string_view keyPath);
    // Adds the named columns the store's table lacks; a failed ALTER (no table, a name differing
    // only in case) leaves the statement after it to decide.
    void addMissingColumns(std::string_view store, std::span<const std::string_view> names);
    // The rows' text of `columns` ("*" or one quoted name) in keyPath order (see the cursors).
    void answerRowsInKeyOrder(char operation, std::string_view store, std::string_view columns,
                              std::string_view keyPath, IndexedDBListenerPtr listener);
    // Runs the select and appends each row's text, `separator` between rows; false on failure.
    bool selectRows(SqliteStatement statement, const DbValue* key, std::string_view separator,
                    std::string& out);
    void postText(IndexedDBListenerPtr listener, bool ok, std::string text);
    void postCount(IndexedDBListenerPtr listener, bool ok, double count);
    // The answer of a write that ended with this SQLite code.
    void postWritten(IndexedDBListenerPtr listener, int code);

    std::shared_ptr<SqliteConnection> connection_;
    std::weak_ptr<IndexedDBTurn> turn_;
    uint32_t raisedVersion_ = 0;
};

}  // namespace larch
