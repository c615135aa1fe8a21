// Request time limits: a sorted list of transfers held weakly, and the thread that ends them.
#include "engine/services/network/transfer_deadlines.h"

#include "engine/core/logger.h"
#include "engine/services/network/http_task.h"

#include <iterator>
#include <system_error>
#include <vector>

namespace larch {
namespace {

// Finished transfers are dropped from the list at this size, so it cannot grow with requests
// that end long before their limit.
constexpr size_t kPruneAt = 64;

}  // namespace

TransferDeadlines::~TransferDeadlines() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void TransferDeadlines::add(Clock::time_point deadline, std::weak_ptr<HttpTransfer> transfer) {
    {
        std::lock_guard lock(mutex_);
        if (entries_.size() >= kPruneAt) {
            std::erase_if(entries_, [](const auto& entry) { return entry.second.expired(); });
        }
        entries_.emplace(deadline, std::move(transfer));
        if (!thread_.joinable()) {
            try {
                thread_ = std::thread([this] { run(); });
            } catch (const std::system_error&) {
                // Without the thread a limit goes unwatched: the session still ends a transfer
                // that waits that long for more data.
                LARCH_LOGE("Network: no thread for request time limits");
            }
        }
    }
    wake_.notify_all();
}

void TransferDeadlines::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (entries_.empty()) {
            wake_.wait(lock);
            continue;
        }
        const Clock::time_point next = entries_.begin()->first;
        if (Clock::now() < next) {
            wake_.wait_until(lock, next);
            continue;
        }
        std::vector<std::shared_ptr<HttpTransfer>> due;
        const auto end = entries_.upper_bound(Clock::now());
        for (auto it = entries_.begin(); it != end; ++it) {
            if (std::shared_ptr<HttpTransfer> transfer = it->second.lock()) due.push_back(std::move(transfer));
        }
        entries_.erase(entries_.begin(), end);
        // Ended unlocked: a transfer's end may start nothing here, but takes its own lock.
        lock.unlock();
        for (const auto& transfer : due) {
            try {
                transfer->timeOut();
            } catch (...) {
                // That transfer's end is lost; the others' limits are still watched.
                LARCH_LOGE("Network: a request's time-out could not be delivered");
            }
        }
        lock.lock();
    }
}

}  // namespace larch
