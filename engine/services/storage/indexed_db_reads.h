// Store reads made in one script turn share one read transaction per connection, so that a run of
// gets takes the file lock once instead of once per get. The transaction ends before any other
// IndexedDB operation and before the turn's answers are delivered.
#pragma once

#include "engine/services/storage/sqlite_connection.h"

#include <memory>

namespace larch {

// Main thread. Opens the connection's read transaction unless it has one; a connection already in
// a transaction of its own, or a BEGIN that fails, reads in autocommit as before.
void joinIndexedDBReads(const std::shared_ptr<SqliteConnection>& connection);

// Main thread. Ends every read transaction opened by joinIndexedDBReads.
void endIndexedDBReads();

// Connections holding a read transaction (tests).
size_t heldIndexedDBReadCount();

}  // namespace larch
