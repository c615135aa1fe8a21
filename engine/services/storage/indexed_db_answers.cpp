// One queue of IndexedDB answers, main thread only, delivered in order by a single completion.
#include "engine/services/storage/indexed_db_answers.h"

#include "engine/core/async_task_system.h"
#include "engine/services/storage/indexed_db_reads.h"

#include <utility>
#include <vector>

namespace larch {
namespace {

struct IndexedDBAnswerQueue {
    std::vector<IndexedDBAnswer> answers;
    bool deliveryPosted = false;
};

// Main thread only, like every IndexedDB call.
IndexedDBAnswerQueue& indexedDBAnswerQueue() {
    static IndexedDBAnswerQueue queue;
    return queue;
}

void runIndexedDBAnswer(const IndexedDBAnswer& answer) {
    IndexedDBListener& listener = *answer.listener;
    switch (answer.kind) {
    case IndexedDBAnswer::Kind::upgradeNeeded:
        listener.onUpgradeNeeded(answer.database);
        break;
    case IndexedDBAnswer::Kind::opened:
        listener.onOpened(answer.database);
        break;
    case IndexedDBAnswer::Kind::text:
        listener.onSuccessText(answer.text);
        break;
    case IndexedDBAnswer::Kind::count:
        listener.onSuccessCount(answer.count);
        break;
    case IndexedDBAnswer::Kind::error:
        listener.onError();
        break;
    }
}

// Owned by the posted completion. Delivering takes the queued answers first, so that answers
// queued by the callbacks wait for the next delivery; a delivery destroyed unrun (the completion
// queue dropped it) lets its answers go with it.
class IndexedDBAnswerDelivery {
public:
    ~IndexedDBAnswerDelivery() {
        if (ran_) return;
        endIndexedDBReads();
        IndexedDBAnswerQueue& queue = indexedDBAnswerQueue();
        std::vector<IndexedDBAnswer> dropped;
        dropped.swap(queue.answers);
        queue.deliveryPosted = false;
    }

    void run() {
        ran_ = true;
        // The callbacks see what is stored, and their own operations start afresh.
        endIndexedDBReads();
        IndexedDBAnswerQueue& queue = indexedDBAnswerQueue();
        std::vector<IndexedDBAnswer> answers;
        answers.swap(queue.answers);
        queue.deliveryPosted = false;
        for (const IndexedDBAnswer& answer : answers) runIndexedDBAnswer(answer);
    }

private:
    bool ran_ = false;
};

}  // namespace

void postIndexedDBAnswer(IndexedDBAnswer answer) {
    if (!answer.listener) return;
    IndexedDBAnswerQueue& queue = indexedDBAnswerQueue();
    queue.answers.push_back(std::move(answer));
    postIndexedDBDelivery();
}

void postIndexedDBDelivery() {
    IndexedDBAnswerQueue& queue = indexedDBAnswerQueue();
    if (queue.deliveryPosted) return;
    queue.deliveryPosted = true;
    auto delivery = std::make_shared<IndexedDBAnswerDelivery>();
    AsyncTaskSystem::postToMainThread([delivery] { delivery->run(); });
}

size_t pendingIndexedDBAnswerCount() { return indexedDBAnswerQueue().answers.size(); }

}  // namespace larch
