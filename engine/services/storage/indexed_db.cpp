// Opening, deleting and closing IndexedDB databases, and a context's connection set.
#include "engine/services/storage/indexed_db.h"

#include "engine/core/native_context.h"
#include "engine/core/platform_files.h"
#include "engine/services/storage/indexed_db_turn.h"

#include <algorithm>
#include <vector>

namespace larch {
namespace {

// '%' counts too, so that an escaped name can never equal an ordinary one.
bool nameNeedsEscaping(std::string_view name) {
    return name.empty() || name == "." || name == ".." ||
           name.find_first_of(std::string_view("/\\\0%", 4)) != std::string_view::npos;
}

std::string databasesFolder(const std::string& root) { return root + "databases/"; }

uint32_t readUserVersion(SqliteConnection& connection) {
    SqliteStatement statement = connection.prepare("PRAGMA user_version;");
    if (statement.step() != SQLITE_ROW) return 0;
    return static_cast<uint32_t>(sqlite3_column_int64(statement.get(), 0));
}

}  // namespace

IndexedDB::IndexedDB() : turn_(std::make_shared<IndexedDBTurn>()) {}

IndexedDB::~IndexedDB() { closeAll(); }

IndexedDB* IndexedDB::of(NativeContext* context) {
    if (!context) return nullptr;
    if (!context->indexedDB) context->indexedDB = makeSystem<IndexedDB>();
    return context->indexedDB.get();
}

std::string IndexedDB::fileNameForDatabase(std::string_view name) {
    if (!nameNeedsEscaping(name)) return std::string(name);
    if (name.empty()) return "%";  // escapes are "%XX"; ordinary names hold no '%'
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == '\0' || c == '%' || c == '.') {
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0xF];
        } else {
            escaped += c;
        }
    }
    return escaped;
}

void IndexedDB::open(const std::string& root, std::string_view name, uint32_t version,
                     IndexedDBListenerPtr listener) {
    if (!listener) return;
    turn_->endReads();
    const std::string folder = databasesFolder(root);
    if (!IOSPlatform::isDirectory(folder)) IOSPlatform::makeDirectories(folder);
    auto connection = std::make_shared<SqliteConnection>(folder + fileNameForDatabase(name));
    if (!connection->valid()) {
        turn_->post({IndexedDBAnswer::Kind::error, std::move(listener)});
        return;
    }
    const uint32_t stored = readUserVersion(*connection);
    // As a browser: no version opens at the stored one, and a lower one is refused, so that a
    // page's "next version" migration reads the version it builds on.
    const uint32_t wanted = version > 0 ? version : std::max<uint32_t>(stored, 1);
    if (wanted < stored) {
        connection->close();
        turn_->post({IndexedDBAnswer::Kind::error, std::move(listener), {}, "VersionError"});
        return;
    }
    // A database's close leaves its connection here, closed, until the next open.
    std::erase_if(connections_, [](const std::shared_ptr<SqliteConnection>& open) { return !open->valid(); });
    connections_.push_back(connection);

    const bool raised = stored < wanted;
    auto database = std::make_shared<IndexedDBDatabase>(std::move(connection), turn_, raised ? wanted : 0);
    database->fillIndexColumns();
    // Both answers join the same delivery, so the upgrade comes first in the same pump.
    if (raised) {
        IndexedDBAnswer upgrade{IndexedDBAnswer::Kind::upgradeNeeded, listener, database};
        upgrade.oldVersion = stored;
        upgrade.newVersion = wanted;
        turn_->post(std::move(upgrade));
    }
    IndexedDBAnswer opened{IndexedDBAnswer::Kind::opened, std::move(listener), std::move(database)};
    opened.newVersion = wanted;
    turn_->post(std::move(opened));
}

void IndexedDB::deleteDatabase(const std::string& root, std::string_view name) {
    turn_->endReads();
    const std::string path = databasesFolder(root) + fileNameForDatabase(name);
    if (IOSPlatform::isRegularFile(path)) IOSPlatform::removeFile(path);
}

int IndexedDB::cmp(std::string_view a, std::string_view b) {
    const int order = a.compare(b);  // char_traits<char> compares as unsigned char
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

void IndexedDB::closeAll() {
    turn_->endReads();
    std::vector<std::shared_ptr<SqliteConnection>> connections;
    connections.swap(connections_);
    for (const auto& connection : connections) connection->close();
}

size_t IndexedDB::openConnectionCount() const {
    return static_cast<size_t>(std::count_if(connections_.begin(), connections_.end(),
                                             [](const std::shared_ptr<SqliteConnection>& open) { return open->valid(); }));
}

IndexedDBDatabase::IndexedDBDatabase(std::shared_ptr<SqliteConnection> connection, std::weak_ptr<IndexedDBTurn> turn,
                                     uint32_t raisedVersion)
    : connection_(std::move(connection)), turn_(std::move(turn)), raisedVersion_(raisedVersion) {}

bool IndexedDBDatabase::isOpen() const { return connection_->valid(); }

bool IndexedDBDatabase::transBegin() {
    if (std::shared_ptr<IndexedDBTurn> turn = turn_.lock()) turn->endReads();
    if (!connection_->valid() || !sqlite3_get_autocommit(connection_->handle()) || !connection_->execute("BEGIN"))
        return false;
    // The version goes in with the upgrade's own writes, so that an aborted upgrade leaves the
    // version its stores and records belong to. The pragma takes a signed 32-bit text (a larger
    // one is stored as 0): the same bits, read back unsigned.
    if (raisedVersion_ > 0) {
        connection_->execute("PRAGMA user_version = " + std::to_string(static_cast<int32_t>(raisedVersion_)));
        raisedVersion_ = 0;
    }
    return true;
}

bool IndexedDBDatabase::transCommit() {
    if (!connection_->valid() || sqlite3_get_autocommit(connection_->handle())) return false;
    if (connection_->execute("COMMIT")) return true;
    connection_->execute("ROLLBACK");
    return false;
}

void IndexedDBDatabase::transRollback() {
    if (connection_->valid() && !sqlite3_get_autocommit(connection_->handle())) connection_->execute("ROLLBACK");
}

void IndexedDBDatabase::close() {
    if (std::shared_ptr<IndexedDBTurn> turn = turn_.lock()) turn->endReads();
    connection_->close();
}

}  // namespace larch
