// The per-context Network that runs the engine's requests (their description and listener are
// declared in the core, engine/core/url_request.h). Everything here is called on the main thread.
#pragma once

#include "engine/core/async_task_system.h"
#include "engine/core/data_buffer.h"
#include "engine/core/url.h"  // isHttpUrl
#include "engine/core/url_request.h"
#include "engine/services/fs/byte_budget.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace larch {

class HttpTask;
class NativeContext;
class RequestQueue;
class ResourceLocator;

class Network final : public UrlRequester {
public:
    // Reads the options "defaultTimeout" and "network.caFile" (a CA bundle used instead of the
    // system's, for tests with their own authority). Becomes the context's requester.
    explicit Network(NativeContext* context);
    // Deletes every task without listener calls, then the queue; the context's requester is
    // cleared when it is this network.
    ~Network() override;
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;

    // Reads the option "preloadPath", removes the response files that downloads of an earlier run
    // left unfinished and starts the request queue.
    void init();
    void pause();
    void resume();
    // Cancels every request without listener calls and resets the resource locator.
    void stop();
    void update();

    // Starts a request and takes both objects. Returns the task id of a queued transfer, or -1 when
    // the answer comes without a transfer; the listener is called at a later completion pump.
    int request(std::unique_ptr<RequestInfo> info, std::unique_ptr<IUrlTaskCallback> listener) override;
    // As request, but the listener has had its final call when this returns; -1. Redirects are
    // followed inside the wait.
    int requestSync(std::unique_ptr<RequestInfo> info, std::unique_ptr<IUrlTaskCallback> listener);
    // Aborts a running transfer (its listener gets onAbort); unknown ids are ignored.
    void abortTask(int id) override;

    // The single place where a finished request reaches its listener; the task is deleted after.
    void onTaskComplete(int result, HttpTask& task);

    // From the transfer side (any thread): run a call on the task's listener, or the task's
    // completion, at the next main-thread completion pump while the task still exists.
    void postToListener(int taskId, std::function<void(IUrlTaskCallback&)> call);
    // A time-out is posted as decided by real time: a host's frame that waits for downloads runs.
    void postTaskComplete(int taskId, int result, AsyncTaskSystem::CompletionHold transferHold = {});
    // Ends a synchronous wait for the task.
    void wakeSyncWaiter(HttpTask& task);

    ResourceLocator* resourceLocator() const override { return locator_.get(); }
    std::string localPathOf(std::string_view url) const override;
    NativeContext* context() const { return context_; }
    uint32_t defaultTimeout() const { return defaultTimeout_; }
    // Requests not yet answered (tests and the shutdown check).
    size_t pendingCount() const { return tasks_.size(); }
    // Body bytes that every request in flight holds together, in memory or in its file; a request
    // whose next bytes would pass kInFlightLimit fails (one request alone may pass it, up to its
    // own cap).
    static constexpr uint64_t kInFlightLimit = 256 * 1024 * 1024;
    uint64_t inFlightBytes() const { return inFlight_.held(); }

private:
    int start(std::unique_ptr<RequestInfo> info, std::unique_ptr<IUrlTaskCallback> listener, bool async);
    // Looks the task's current URL up again and queues it; false when the queue is stopped.
    bool queueAgain(HttpTask& task);
    bool queue(HttpTask& task);
    void waitFor(HttpTask& task);
    HttpTask* findTask(int id) const;
    void sendFpsLog(const std::string& text) const;

    NativeContext* context_;
    std::unique_ptr<ResourceLocator> locator_;
    std::unique_ptr<RequestQueue> queue_;
    std::mutex mutex_;
    std::condition_variable wake_;
    uint32_t defaultTimeout_;
    // Before the tasks, which hold shares of it.
    ByteBudget inFlight_{kInFlightLimit};
    std::map<int, std::unique_ptr<HttpTask>> tasks_;
    // Posted jobs hold it weakly, so a job that outlives the network does nothing.
    std::shared_ptr<Network*> alive_;
};

}  // namespace larch
