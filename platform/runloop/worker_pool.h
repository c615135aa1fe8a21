// A small pool of worker threads for work that belongs to no particular thread ("global queues").
#pragma once

#include <functional>
#include <memory>
#include <mutex>

namespace platform {

class WorkerPool {
public:
    explicit WorkerPool(unsigned threads);
    // Joins: queued work still runs first.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Any thread. Runs the task on some worker; false (task dropped) once the pool is joined.
    bool post(std::function<void()> task);
    // Waits until the queued work is done and the threads have ended. Later posts are refused.
    void join();

private:
    struct Impl;
    std::mutex lock_;
    std::unique_ptr<Impl> impl_;
    bool joined_ = false;
};

}  // namespace platform
