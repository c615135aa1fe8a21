// The IndexedDB work of one script turn for one connection set: the answers on their way to the
// listeners, kept in call order and delivered together by one main-thread completion, and the read
// transaction per connection that the turn's reads share so that a run of gets takes the file lock
// once. The reads end before any other operation and before the turn's answers are delivered.
// Main thread only.
#pragma once

#include "engine/services/storage/indexed_db.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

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
    // The versions an upgrade goes from and to; an open's answer carries the version it opened at.
    uint32_t oldVersion = 0;
    uint32_t newVersion = 0;
};

// Owned by its connection set; the delivery and the databases hold it weakly, so that what a set
// leaves queued goes with it.
class IndexedDBTurn : public std::enable_shared_from_this<IndexedDBTurn> {
public:
    IndexedDBTurn() = default;
    IndexedDBTurn(const IndexedDBTurn&) = delete;
    IndexedDBTurn& operator=(const IndexedDBTurn&) = delete;
    // Ends the held reads; queued answers are dropped unrun.
    ~IndexedDBTurn();

    // Queues the answer after every earlier one and posts the delivery. An answer without a
    // listener is dropped. When the completion queue drops the delivery (no task pool), the
    // answers waiting for it are dropped too.
    void post(IndexedDBAnswer answer);
    // Posts the delivery unless it is posted already, whether or not an answer waits.
    void postDelivery();

    // Opens the connection's read transaction unless it has one; a connection already in a
    // transaction of its own, or a BEGIN that fails, reads in autocommit.
    void joinReads(const std::shared_ptr<SqliteConnection>& connection);
    // Ends every read transaction opened by joinReads.
    void endReads();

    // Answers queued and not yet delivered, and connections holding a read transaction (tests).
    size_t pendingAnswerCount() const { return answers_.size(); }
    size_t heldReadCount() const { return heldReads_.size(); }

private:
    friend class IndexedDBDelivery;
    // The delivery's work: the reads end, then the answers taken so far run; answers queued by
    // their callbacks wait for the next delivery.
    void deliver();
    // A delivery destroyed unrun: its answers go with it.
    void drop();

    std::vector<IndexedDBAnswer> answers_;
    bool deliveryPosted_ = false;
    std::vector<std::shared_ptr<SqliteConnection>> heldReads_;
};

}  // namespace larch
