// One turn of IndexedDB work: the answer queue with its single delivery, and the shared reads.
#include "engine/services/storage/indexed_db_turn.h"

#include "engine/core/async_task_system.h"

#include <algorithm>
#include <utility>

namespace larch {
namespace {

void runIndexedDBAnswer(const IndexedDBAnswer& answer) {
    IndexedDBListener& listener = *answer.listener;
    switch (answer.kind) {
    case IndexedDBAnswer::Kind::upgradeNeeded:
        listener.onUpgradeNeeded(answer.database, answer.oldVersion, answer.newVersion);
        break;
    case IndexedDBAnswer::Kind::opened:
        listener.onOpened(answer.database, answer.newVersion);
        break;
    case IndexedDBAnswer::Kind::text:
        listener.onSuccessText(answer.text);
        break;
    case IndexedDBAnswer::Kind::count:
        listener.onSuccessCount(answer.count);
        break;
    case IndexedDBAnswer::Kind::error:
        listener.onError(answer.text);
        break;
    }
}

}  // namespace

// Owned by the posted completion; a turn gone before it runs leaves it nothing to do.
class IndexedDBDelivery {
public:
    explicit IndexedDBDelivery(std::weak_ptr<IndexedDBTurn> turn) : turn_(std::move(turn)) {}
    IndexedDBDelivery(const IndexedDBDelivery&) = delete;
    IndexedDBDelivery& operator=(const IndexedDBDelivery&) = delete;
    ~IndexedDBDelivery() {
        if (ran_) return;
        if (std::shared_ptr<IndexedDBTurn> turn = turn_.lock()) turn->drop();
    }

    void run() {
        ran_ = true;
        if (std::shared_ptr<IndexedDBTurn> turn = turn_.lock()) turn->deliver();
    }

private:
    std::weak_ptr<IndexedDBTurn> turn_;
    bool ran_ = false;
};

IndexedDBTurn::~IndexedDBTurn() { endReads(); }

void IndexedDBTurn::post(IndexedDBAnswer answer) {
    if (!answer.listener) return;
    answers_.push_back(std::move(answer));
    postDelivery();
}

void IndexedDBTurn::postDelivery() {
    if (deliveryPosted_) return;
    deliveryPosted_ = true;
    auto delivery = std::make_shared<IndexedDBDelivery>(weak_from_this());
    AsyncTaskSystem::postToMainThread([delivery] { delivery->run(); });
}

void IndexedDBTurn::deliver() {
    // The callbacks see what is stored, and their own operations start afresh.
    endReads();
    std::vector<IndexedDBAnswer> answers;
    answers.swap(answers_);
    deliveryPosted_ = false;
    // A callback may end the turn's set; the answers taken here still run.
    for (const IndexedDBAnswer& answer : answers) runIndexedDBAnswer(answer);
}

void IndexedDBTurn::drop() {
    endReads();
    std::vector<IndexedDBAnswer> dropped;
    dropped.swap(answers_);
    deliveryPosted_ = false;
}

void IndexedDBTurn::joinReads(const std::shared_ptr<SqliteConnection>& connection) {
    if (!connection->valid() || std::find(heldReads_.begin(), heldReads_.end(), connection) != heldReads_.end()) return;
    if (!sqlite3_get_autocommit(connection->handle()) || !connection->prepare("BEGIN").run()) return;
    heldReads_.push_back(connection);
    // The delivery ends the transaction even when no answer is waiting (a get without callbacks).
    postDelivery();
}

void IndexedDBTurn::endReads() {
    if (heldReads_.empty()) return;
    std::vector<std::shared_ptr<SqliteConnection>> ending;
    ending.swap(heldReads_);
    for (const auto& connection : ending) {
        // A read transaction has nothing to keep; a COMMIT that fails still must let the lock go.
        if (connection->valid() && !sqlite3_get_autocommit(connection->handle()) &&
            !connection->prepare("COMMIT").run())
            connection->prepare("ROLLBACK").run();
    }
}

}  // namespace larch
