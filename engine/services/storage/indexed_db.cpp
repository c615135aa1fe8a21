// Opening, deleting and closing IndexedDB databases, and the process-wide connection set.
#include "engine/services/storage/indexed_db.h"

#include "engine/services/storage/indexed_db_answers.h"
#include "engine/services/storage/indexed_db_reads.h"
#include "engine/core/platform_files.h"

#include <algorithm>
#include <vector>

namespace larch {
namespace {

// Every connection opened and not yet closed; main thread only.
std::vector<std::shared_ptr<SqliteConnection>>& openConnections() {
    static std::vector<std::shared_ptr<SqliteConnection>> connections;
    return connections;
}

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
    endIndexedDBReads();
    const std::string folder = databasesFolder(root);
    if (!IOSPlatform::isDirectory(folder)) IOSPlatform::makeDirectories(folder);
    auto connection = std::make_shared<SqliteConnection>(folder + fileNameForDatabase(name));
    if (!connection->valid()) {
        postIndexedDBAnswer({IndexedDBAnswer::Kind::error, std::move(listener)});
        return;
    }
    openConnections().push_back(connection);

    bool raised = false;
    if (readUserVersion(*connection) < version && version > 0) {
        // The pragma takes a signed 32-bit text (a larger one is stored as 0): the same bits, read
        // back unsigned.
        connection->execute("PRAGMA user_version = " + std::to_string(static_cast<int32_t>(version)));
        raised = true;
    }
    auto database = std::make_shared<IndexedDBDatabase>(std::move(connection));
    // Both answers join the same delivery, so the upgrade comes first in the same pump.
    if (raised) {
        postIndexedDBAnswer({IndexedDBAnswer::Kind::upgradeNeeded, listener, database});
    }
    postIndexedDBAnswer({IndexedDBAnswer::Kind::opened, std::move(listener), std::move(database)});
}

void IndexedDB::deleteDatabase(const std::string& root, std::string_view name) {
    endIndexedDBReads();
    const std::string path = databasesFolder(root) + fileNameForDatabase(name);
    if (IOSPlatform::isRegularFile(path)) IOSPlatform::removeFile(path);
}

int IndexedDB::cmp(std::string_view a, std::string_view b) {
    const int order = a.compare(b);  // char_traits<char> compares as unsigned char
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

void IndexedDB::closeAll() {
    endIndexedDBReads();
    std::vector<std::shared_ptr<SqliteConnection>> connections;
    connections.swap(openConnections());
    for (const auto& connection : connections) connection->close();
}

size_t IndexedDB::openConnectionCount() { return openConnections().size(); }

IndexedDBDatabase::IndexedDBDatabase(std::shared_ptr<SqliteConnection> connection)
    : connection_(std::move(connection)) {}

bool IndexedDBDatabase::isOpen() const { return connection_->valid(); }

void IndexedDBDatabase::close() {
    endIndexedDBReads();
    auto& connections = openConnections();
    connections.erase(std::remove(connections.begin(), connections.end(), connection_),
                      connections.end());
    connection_->close();
}

}  // namespace larch
