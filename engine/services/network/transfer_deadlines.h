// The time limits of requests, counted from each request's start as XMLHttpRequest and the
// mini-game requests define them (the URL session measures only the wait for more data, which a
// server sending a byte now and then resets). One thread per network, asleep until the earliest
// limit, started by the first request that has one.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace larch {

class HttpTransfer;

class TransferDeadlines {
public:
    using Clock = std::chrono::steady_clock;

    TransferDeadlines() = default;
    // Joins the thread; limits not reached end nothing.
    ~TransferDeadlines();
    TransferDeadlines(const TransferDeadlines&) = delete;
    TransferDeadlines& operator=(const TransferDeadlines&) = delete;

    // At `deadline` the transfer, when it still runs, ends as timed out.
    void add(Clock::time_point deadline, std::weak_ptr<HttpTransfer> transfer);

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::multimap<Clock::time_point, std::weak_ptr<HttpTransfer>> entries_;
    std::thread thread_;
};

}  // namespace larch
