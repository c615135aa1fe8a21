// Request queue: starting, pausing, resuming and cancelling the transfers of one network.
#include "engine/services/network/request_queue.h"

#include "engine/services/network/http_task.h"

namespace larch {

// Turns tasks into running transfers on one session and tracks them by raw pointer, without owning
// them. add refuses a task until start has run, and again after cancelAll. A paused task stays in
// active_ too, so cancelAll reaches it by walking active_ alone.
RequestQueue::RequestQueue(platform::UrlSession::Options options) : options_(std::move(options)) {}

RequestQueue::~RequestQueue() = default;

void RequestQueue::start(std::string cookieFile) {
    // A start after cancelAll reuses the existing session, and a different cookieFile given then
    // has no effect.
    if (!session_) {
        options_.cookieFile = std::move(cookieFile);
        session_ = std::make_unique<platform::UrlSession>(options_);
    }
    running_ = true;
}

bool RequestQueue::add(HttpTask& task) {
    if (!running_ || !session_) return false;
    auto transfer = std::make_shared<HttpTransfer>(*session_);
    task.prepare(transfer);
    // A task queued again after a redirect may still be listed as paused from its earlier
    // transfer.
    paused_.erase(&task);
    active_.insert(&task);
    transfer->start(task);
    if (task.deadline) deadlines_.add(*task.deadline, transfer);
    return true;
}

void RequestQueue::remove(HttpTask& task) {
    active_.erase(&task);
    paused_.erase(&task);
}

void RequestQueue::pauseAll() {
    for (HttpTask* task : active_) {
        if (HttpTransfer* transfer = task->transfer()) transfer->pause();
        paused_.insert(task);
    }
}

void RequestQueue::resumeAll() {
    for (HttpTask* task : paused_) {
        if (HttpTransfer* transfer = task->transfer()) transfer->resume();
    }
    paused_.clear();
}

void RequestQueue::cancelAll() {
    running_ = false;
    for (HttpTask* task : active_) {
        if (HttpTransfer* transfer = task->transfer()) transfer->detach();
    }
    active_.clear();
    paused_.clear();
}

}  // namespace larch
