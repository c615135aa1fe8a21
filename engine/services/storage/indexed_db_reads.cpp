// The shared read transactions of IndexedDB gets: opened at a turn's first get, ended at the turn's
// delivery or at the next operation that is not a get.
#include "engine/services/storage/indexed_db_reads.h"

#include "engine/services/storage/indexed_db_answers.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace larch {
namespace {

// Main thread only, like every IndexedDB call.
std::vector<std::shared_ptr<SqliteConnection>>& heldReads() {
    static std::vector<std::shared_ptr<SqliteConnection>> held;
    return held;
}

}  // namespace

void joinIndexedDBReads(const std::shared_ptr<SqliteConnection>& connection) {
    auto& held = heldReads();
    if (!connection->valid() || std::find(held.begin(), held.end(), connection) != held.end()) return;
    if (!sqlite3_get_autocommit(connection->handle()) || !connection->prepare("BEGIN").run()) return;
    held.push_back(connection);
    // The delivery ends the transaction even when no answer is waiting (a get without callbacks).
    postIndexedDBDelivery();
}

void endIndexedDBReads() {
    auto& held = heldReads();
    if (held.empty()) return;
    std::vector<std::shared_ptr<SqliteConnection>> ending;
    ending.swap(held);
    for (const auto& connection : ending) {
        // A read transaction has nothing to keep; a COMMIT that fails still must let the lock go.
        if (connection->valid() && !sqlite3_get_autocommit(connection->handle()) &&
            !connection->prepare("COMMIT").run())
            connection->prepare("ROLLBACK").run();
    }
}

size_t heldIndexedDBReadCount() { return heldReads().size(); }

}  // namespace larch
