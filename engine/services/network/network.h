// The engine's HTTP front as the engine core uses it: request descriptions, listeners, and the
// per-context Network that runs them. Everything here is called on the main thread.
#pragma once

#include "engine/core/data_buffer.h"
#include "engine/core/url.h"  // isHttpUrl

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

struct RequestInfo {
    // 0 a GET that may be answered from a local copy (body cached to a file), 1 download to a file,
    // 2 plain GET, 3 HEAD, 4 POST, 5 upload, 6 PUT, anything else a GET into memory.
    enum Kind : int {
        kCachedGet = 0,
        kDownload = 1,
        kGet = 2,
        kHead = 3,
        kPost = 4,
        kUpload = 5,
        kPut = 6,
        kOther = 7
    };

    std::string url;
    int kind = kCachedGet;
    // Each "Name: value".
    std::vector<std::string> headers;
    DataBuffer body;  // sent with POST and PUT
    bool binary = false;
    // Milliseconds; 0 takes the option "defaultTimeout".
    uint32_t timeout = 0;
    // Local file receiving the response; empty lets the cache choose.
    std::string targetPath;
    std::string uploadName;

    // Appends "name: value" for each string member of a JSON object, in document order. Text that
    // is empty, does not parse or is not an object adds nothing; members that would break the
    // header block (CR or LF anywhere, ':' or blanks in the name, an empty name) are skipped.
    void addHeadersFromJson(std::string_view json);
};

// Listener of one request. Exactly one of onSuccess, onData, onError, onTimeout or onAbort ends
// the request, after which the network destroys the listener. Called on the main thread.
class IUrlTaskCallback {
public:
    virtual ~IUrlTaskCallback() = default;
    // A file response (kinds 0 and 1) is complete: url after redirects, path the local file.
    virtual void onSuccess(std::string_view url, std::string_view path) = 0;
    // A memory response is complete.
    virtual void onData(std::string_view url, std::span<const uint8_t> body, bool binary) = 0;
    // json is makeDownloadResultJson of the request.
    virtual void onError(std::string_view json) = 0;
    virtual void onTimeout(std::string_view json) = 0;
    // The response headers as one JSON object text, before the final call (asynchronous only).
    virtual void onHeader(std::string_view headersJson, long code) {
        (void)headersJson, (void)code;
    }
    virtual void onProgress(int64_t loaded, int64_t total) { (void)loaded, (void)total; }
    virtual void onAbort() = 0;
};

class Network {
public:
    // Reads the options "defaultTimeout" and "network.caFile" (a CA bundle used instead of the
    // system's, for tests with their own authority).
    explicit Network(NativeContext* context);
    // Deletes every task without listener calls, then the queue.
    ~Network();
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;

    // Reads the option "preloadPath" and starts the request queue.
    void init();
    void pause();
    void resume();
    // Cancels every request without listener calls and resets the resource locator.
    void stop();
    void update();

    // Starts a request and takes both objects. Returns the task id of a queued transfer, or -1 when
    // the answer comes without a transfer; the listener is called at a later completion pump.
    int request(std::unique_ptr<RequestInfo> info, std::unique_ptr<IUrlTaskCallback> listener);
    // As request, but the listener has had its final call when this returns; -1. Redirects are
    // followed inside the wait.
    int requestSync(std::unique_ptr<RequestInfo> info, std::unique_ptr<IUrlTaskCallback> listener);
    // Aborts a running transfer (its listener gets onAbort); unknown ids are ignored.
    void abortTask(int id);

    // The single place where a finished request reaches its listener; the task is deleted after.
    void onTaskComplete(int result, HttpTask& task);

    // From the transfer side (any thread): run a call on the task's listener, or the task's
    // completion, at the next main-thread completion pump while the task still exists.
    void postToListener(int taskId, std::function<void(IUrlTaskCallback&)> call);
    void postTaskComplete(int taskId, int result);
    // Ends a synchronous wait for the task.
    void wakeSyncWaiter(HttpTask& task);

    ResourceLocator* resourceLocator() const { return locator_.get(); }
    NativeContext* context() const { return context_; }
    uint32_t defaultTimeout() const { return defaultTimeout_; }
    // Requests not yet answered (tests and the shutdown check).
    size_t pendingCount() const { return tasks_.size(); }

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
    std::map<int, std::unique_ptr<HttpTask>> tasks_;
    // Posted jobs hold it weakly, so a job that outlives the network does nothing.
    std::shared_ptr<Network*> alive_;
};

// {"url":"...","path":"...","code":N}; quotes, backslashes and control characters are escaped.
std::string makeDownloadResultJson(std::string_view url, std::string_view path, long code);

}  // namespace larch
