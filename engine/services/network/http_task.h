// One request's transfer state: the task that owns the request, its response and the file it is
// written to; the relay that carries its events to the listener; the transfer over the URL session.
#pragma once

#include "engine/core/platform_files.h"
#include "engine/services/fs/byte_budget.h"
#include "engine/services/network/http_response_header.h"
#include "engine/services/network/network.h"

#include "platform/foundation/url_session.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace larch {

class HttpTask;
class ResourceLocator;

// Result types handed from a finished task to the network.
enum TaskResult : int { kResultDone = 0, kResultRedirect = 1, kResultTimedOut = 2, kResultFailed = 3, kResultAborted = 4 };

// Where a task's events go. Header and progress events reach asynchronous listeners only; the
// final event wakes a synchronous waiter or posts the result to the main thread.
class TaskEventRelay {
public:
    TaskEventRelay(bool async, Network& network, ResourceLocator* locator, std::unique_ptr<IUrlTaskCallback> listener);
    virtual ~TaskEventRelay();

    virtual void onHeaderEvent(const HttpTask& task, std::string headersJson, long code);
    virtual void saveHeaders(const std::string& path, const HttpResponseHeader& headers, long code);
    virtual void onProgressEvent(const HttpTask& task, int64_t loaded, int64_t total);
    virtual void onFinalEvent(HttpTask& task, int result);

    bool async() const { return async_; }
    IUrlTaskCallback* listener() const { return listener_.get(); }
    std::unique_ptr<IUrlTaskCallback> takeListener() { return std::move(listener_); }
    ResourceLocator* locator() const { return locator_; }

private:
    bool async_;
    Network& network_;
    ResourceLocator* locator_;
    std::unique_ptr<IUrlTaskCallback> listener_;
};

// A transfer of one task over the URL session: one data task per attempt (a resume or a
// redirect starts another). The task pointer is cleared under the mutex when the task ends or
// is detached, so no callback touches a deleted task.
class HttpTransfer : public std::enable_shared_from_this<HttpTransfer> {
public:
    explicit HttpTransfer(platform::UrlSession& session);
    ~HttpTransfer();

    void start(HttpTask& task);
    // Pause cancels the data task but keeps the task; resume asks for the rest with "Range".
    void pause();
    void resume();
    void cancel();
    void abort();
    // The request's time limit has passed: it ends as timed out (any thread).
    void timeOut();
    // The task will be deleted: no callback may reach it any more.
    void detach();

    // Network-thread callbacks of the attempt numbered `attempt`.
    bool onResponse(unsigned attempt, long status, std::span<const std::pair<std::string, std::string>> headers,
                    int64_t contentLength);
    void onStatusText(unsigned attempt, std::string_view text);
    bool onData(unsigned attempt, std::span<const uint8_t> bytes);
    void onSendProgress(unsigned attempt, int64_t sent, int64_t total);
    void onComplete(unsigned attempt, platform::UrlTaskError error);

    // The expected total of the current response, counting bytes held from before a pause.
    int64_t getTotalLength() const { return totalLength_; }

private:
    void startAttempt();
    // Ends the task with `outcome`: the running attempt is cancelled, a paused task ends here.
    void end(int outcome);

    platform::UrlSession& session_;
    platform::UrlRequest request_;
    platform::UrlSession::TaskId dataTask_ = 0;
    unsigned attempt_ = 0;
    HttpTask* task_ = nullptr;
    int64_t totalLength_ = 0;
    int64_t loadedLength_ = 0;
    int64_t contentLength_ = -1;
    long code_ = 0;
    // The reason phrase of the response whose headers come next.
    std::string statusText_;
    // The outcome a cancel of the running attempt ends the task with; none for a pause.
    int endOutcome_ = -1;
    mutable std::mutex mutex_;
};

class HttpTask {
public:
    // Longest body kept in memory and longest body written to a file.
    static constexpr int64_t kMaxMemoryBody = 64 * 1024 * 1024;
    static constexpr int64_t kMaxFileBody = int64_t{1} << 31;
    static constexpr int kMaxRedirects = 20;

    // The task's body bytes, in memory or in its file, are taken from `inFlight` as they arrive.
    HttpTask(std::unique_ptr<RequestInfo> request, std::unique_ptr<TaskEventRelay> relay, ByteBudget& inFlight);
    ~HttpTask();
    HttpTask(const HttpTask&) = delete;
    HttpTask& operator=(const HttpTask&) = delete;

    // With no target path: the body path becomes the local path and its stored validators become
    // conditional request headers.
    void addConditionalHeaders(const std::string& bodyPath);
    // Before each transfer: opens the temporary file of a file response.
    void prepare(std::shared_ptr<HttpTransfer> transfer);

    // Network thread.
    bool onStatus(long code);
    void addResponseHeader(std::string_view name, std::string_view value);
    void setStatusText(std::string_view text) { statusText_ = headerValueText(text); }
    bool onData(std::span<const uint8_t> bytes, int64_t expectedTotal);
    void onComplete(int outcome, int64_t expectedTotal);

    // Whether a task of this process has the id (main thread).
    static bool isLive(int id);

    RequestInfo& request() { return *request_; }
    const RequestInfo& request() const { return *request_; }
    const std::string& localPath() const { return localPath_; }
    // The body went to ResourceLocator::relocatedPathFor of its cache path, which could not hold it.
    bool relocated() const { return relocated_; }
    long statusCode() const { return statusCode_; }
    std::span<const uint8_t> body() const { return body_; }
    int result() const { return result_; }
    int id() const { return id_; }
    TaskEventRelay& relay() { return *relay_; }
    HttpTransfer* transfer() const { return transfer_.get(); }
    bool isFileKind() const { return request_->kind == RequestInfo::kCachedGet || request_->kind == RequestInfo::kDownload; }

    // Guarded by the network's mutex: raised while a synchronous request waits for this task.
    bool waiting = false;
    // The URL the request was made for, before any redirect.
    std::string requestedUrl;
    // When the request's own time limit runs out, counted from its start; none without one.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    // The status and headers of the final response, for a synchronous listener's header call.
    long headerCode() const { return confirmsCopy() ? 200 : statusCode_; }
    // The reason phrase that goes with headerCode(): a confirmed copy's is the one it was stored with.
    std::string statusText() const { return confirmsCopy() ? responseHeaders_.getStatusText() : statusText_; }
    // The answer is the URL's copy, or a 304 that confirms the copy the request asked about; an
    // error page, or a 304 to a request that named no copy of ours, is not.
    bool givesCopy() const { return statusCode_ < 400 && (statusCode_ != 304 || confirmsCopy()); }
    std::string headersJson() const { return responseHeaders_.toJson(); }
    // An asynchronous transfer in flight: taken when it is queued, handed over with its final
    // event (guarded by the transfer's mutex until then).
    AsyncTaskSystem::CompletionHold transferHold;

private:
    bool isRedirect(long status) const;
    // A 304 to the validators of the stored copy: the copy stands.
    bool confirmsCopy() const { return statusCode_ == 304 && copyValidated_; }
    // The request follows its answer's Location; false when it has none or too many came before.
    bool redirectTarget();
    // As a browser follows a redirect: a POST answered 301 or 302, and any method but GET and HEAD
    // answered 303, goes on as a GET without its body and the headers that described it; 307 and
    // 308 keep the method and the body.
    void followWithMethodOf(long status);
    // A 304 confirms the stored answer: its listener hears the stored headers, brought up to date
    // by the 304's own, as a browser shows them.
    void exposeStoredHeaders();
    // False when the body could not be put where it belongs.
    bool finishFile(long status);
    // A cached copy's body goes to its relocated path: true when the temporary file opened there.
    bool openRelocatedTemp();
    bool takeBudget(size_t bytes);

    std::unique_ptr<RequestInfo> request_;
    std::unique_ptr<TaskEventRelay> relay_;
    std::shared_ptr<HttpTransfer> transfer_;
    std::string localPath_;
    std::string tempPath_;
    FilePtr file_;
    long statusCode_ = 0;
    std::string statusText_;
    std::vector<uint8_t> body_;
    int64_t bytesWritten_ = 0;
    int64_t expectedTotal_ = 0;
    int result_ = kResultDone;
    int id_ = 0;
    int redirects_ = 0;
    bool headerDelivered_ = false;
    // The file of a file response could not be created or written.
    bool fileFailed_ = false;
    bool relocated_ = false;
    // The stored copy's validators went with the request.
    bool copyValidated_ = false;
    HttpResponseHeader responseHeaders_;
    ByteBudget::Hold inFlightHold_;
};

// Where task `id` writes a response before it replaces the file at `localPath`.
std::string tempPathFor(std::string_view localPath, int id);
// Removes below `root` the response files that no task of this process writes: those that
// downloads running when an earlier run ended left behind. Main thread.
void removeStaleTempFiles(const std::string& root);

// The URL as it is sent: without its fragment, every byte outside letters, digits and
// ! $ & ' ( ) * + , - . / : ; = ? @ _ ~ percent-encoded, except a '%' that already starts an
// escape ("%20" stays; a '%' that starts none becomes "%25").
std::string encodeUrlForTransfer(std::string_view url);

}  // namespace larch
