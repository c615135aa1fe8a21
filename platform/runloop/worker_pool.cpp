// The worker pool is an Asio thread pool; the lock orders posts against join.
#include "platform/runloop/worker_pool.h"

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include <algorithm>

namespace platform {

struct WorkerPool::Impl {
    explicit Impl(unsigned threads) : pool(std::max(threads, 1u)) {}
    boost::asio::thread_pool pool;
};

WorkerPool::WorkerPool(unsigned threads) : impl_(std::make_unique<Impl>(threads)) {}

WorkerPool::~WorkerPool() { join(); }

bool WorkerPool::post(std::function<void()> task) {
    std::lock_guard<std::mutex> guard(lock_);
    if (joined_ || !task) return false;
    boost::asio::post(impl_->pool, std::move(task));
    return true;
}

void WorkerPool::join() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (joined_) return;
        joined_ = true;
    }
    impl_->pool.join();
}

}  // namespace platform
