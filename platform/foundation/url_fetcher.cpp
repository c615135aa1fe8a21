// Whole-body fetches: a delegate collects the response on the network thread and hands the result
// to the main run loop or the background queue, unless the task was cancelled or the fetcher went.
#include "platform/foundation/url_fetcher.h"

#include "platform/runloop/run_loop.h"
#include "platform/runloop/worker_pool.h"

#include <strings.h>

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace platform {

const std::string* UrlFetchResult::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (key.size() == name.size() && ::strncasecmp(key.data(), name.data(), name.size()) == 0) return &value;
    return nullptr;
}

using CancelFlag = std::shared_ptr<std::atomic<bool>>;

struct UrlFetcher::Shared {
    explicit Shared(RunLoop& loop) : mainLoop(loop) {}
    std::mutex mutex;
    bool alive = true;
    RunLoop& mainLoop;
    // Made on first use; one thread, so completions run in order. Joined by the fetcher.
    std::unique_ptr<WorkerPool> background;
    std::unordered_map<UrlSession::TaskId, CancelFlag> running;
};

class UrlFetcher::Delegate : public UrlTaskDelegate {
public:
    Delegate(std::weak_ptr<Shared> shared, Options options, Completion completion)
        : shared_(std::move(shared)), options_(options), completion_(std::move(completion)) {}

    bool onResponse(long status, std::span<const std::pair<std::string, std::string>> headers, int64_t) override {
        result_.status = status;
        result_.headers.assign(headers.begin(), headers.end());
        return true;
    }
    bool onData(std::span<const uint8_t> bytes) override {
        if (bytes.size() > options_.maxBodyBytes - result_.body.size()) {
            result_.tooLarge = true;
            return false;
        }
        result_.body.insert(result_.body.end(), bytes.begin(), bytes.end());
        return true;
    }
    void onTransportResult(int curlCode) override { result_.curlCode = curlCode; }
    void onComplete(UrlTaskError error, std::string_view message) override {
        result_.error = error;
        result_.message = result_.tooLarge ? "response too large" : std::string(message);
        if (error != UrlTaskError::None) result_.body.clear();
        const std::shared_ptr<Shared> shared = shared_.lock();
        if (!shared) return;
        std::lock_guard lock(shared->mutex);
        if (!shared->alive || cancelled->load()) {
            shared->running.erase(id);
            return;
        }
        // The task holds the fetcher's state weakly: a fetcher gone by then drops the result. The
        // task stays cancellable until its completion runs.
        auto task = [weak = shared_, flag = cancelled, taskId = id, completion = std::move(completion_),
                     result = std::move(result_)]() mutable {
            const std::shared_ptr<Shared> alive = weak.lock();
            if (!alive) return;
            {
                std::lock_guard check(alive->mutex);
                alive->running.erase(taskId);
                if (!alive->alive || flag->load()) return;
            }
            completion(std::move(result));
        };
        bool posted = false;
        if (options_.queue == Queue::Main) {
            posted = shared->mainLoop.post(std::move(task));
        } else {
            if (!shared->background) shared->background = std::make_unique<WorkerPool>(1);
            posted = shared->background->post(std::move(task));
        }
        if (!posted) shared->running.erase(id);
    }

    // Set under the shared mutex before the transfer can complete.
    UrlSession::TaskId id = 0;
    CancelFlag cancelled = std::make_shared<std::atomic<bool>>(false);

private:
    std::weak_ptr<Shared> shared_;
    Options options_;
    Completion completion_;
    UrlFetchResult result_;
};

UrlFetcher::UrlFetcher(UrlSession& session, RunLoop& mainLoop)
    : session_(session), shared_(std::make_shared<Shared>(mainLoop)) {}

UrlFetcher::~UrlFetcher() {
    std::unordered_map<UrlSession::TaskId, CancelFlag> running;
    std::unique_ptr<WorkerPool> background;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->alive = false;
        running.swap(shared_->running);
        background = std::move(shared_->background);
    }
    for (auto& [id, flag] : running) {
        flag->store(true);
        session_.cancel(id);
    }
    // A completion running now finishes; queued ones see the fetcher gone and return.
    if (background) background->join();
}

UrlSession::TaskId UrlFetcher::fetch(UrlRequest request, Options options, Completion completion) {
    if (!completion) return 0;
    auto delegate = std::make_shared<Delegate>(shared_, options, std::move(completion));
    std::lock_guard lock(shared_->mutex);
    if (!shared_->alive) return 0;
    const UrlSession::TaskId id = session_.start(std::move(request), delegate);
    if (id == 0) return 0;
    delegate->id = id;
    shared_->running.emplace(id, delegate->cancelled);
    return id;
}

void UrlFetcher::cancel(UrlSession::TaskId id) {
    CancelFlag flag;
    {
        std::lock_guard lock(shared_->mutex);
        const auto found = shared_->running.find(id);
        if (found == shared_->running.end()) return;
        flag = found->second;
        shared_->running.erase(found);
    }
    flag->store(true);
    session_.cancel(id);
}

}  // namespace platform
