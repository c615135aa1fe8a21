// The answers of IndexedDB operations on their way to the listeners: kept in call order and
// delivered together by one main-thread completion per pump instead of one completion each.
#pragma once

#include "engine/services/storage/indexed_db.h"

#include <memory>
#include <string>
#include <utility>

namespace larch {

struct IndexedDBAnswer {
    enum class Kind { upgradeNeeded, opened, text, count, error };
    IndexedDBAnswer(Kind kind, IndexedDBListenerPtr listener, std::shared_ptr<IndexedDBDatabase> database = {},
                    std::string text = {}, double count = 0)
        : kind(kind), listener(std::move(listener)), database(std::move(database)), text(std::move(text)),
          count(count) {}

    Kind kind;
    IndexedDBListenerPtr listener;
    // Kept alive until the answer has run (and the database handed to open's callbacks).
    std::shared_ptr<IndexedDBDatabase> database;
    std::string text;
    double count = 0;
};

// Queues the answer after every earlier one; the first answer since the last delivery posts the
// delivery to the main-thread completion queue. An answer without a listener is dropped. When the
// completion queue drops the delivery (no task pool), the answers waiting for it are dropped too.
void postIndexedDBAnswer(IndexedDBAnswer answer);

// Posts the delivery unless it is posted already, whether or not an answer waits. Every delivery
// first ends the shared read transactions (indexed_db_reads.h).
void postIndexedDBDelivery();

// Answers queued and not yet delivered (tests).
size_t pendingIndexedDBAnswerCount();

}  // namespace larch
