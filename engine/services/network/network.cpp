// The network: requests answered from local copies or queued as transfers, results dispatched to
// listeners on the main thread, and the synchronous wait.
#include "engine/services/network/network.h"

#include "engine/core/async_task_system.h"
#include "engine/core/logger.h"
#include "engine/core/native_context.h"
#include "engine/core/options.h"
#include "engine/services/fs/file_system.h"
#include "engine/services/network/http_task.h"
#include "engine/services/network/request_queue.h"
#include "engine/services/network/resource_locator.h"

namespace larch {
namespace {

platform::UrlSession::Options sessionOptions() {
    platform::UrlSession::Options options;
    if (const char* caFile = Options::getString("network.caFile")) options.caFile = caFile;
    return options;
}

}  // namespace

Network::Network(NativeContext* context)
    : context_(context),
      locator_(std::make_unique<ResourceLocator>(Options::getInt("runtime.mode", 0))),
      queue_(std::make_unique<RequestQueue>(sessionOptions())),
      defaultTimeout_(static_cast<uint32_t>(Options::getInt("defaultTimeout", 0))),
      alive_(std::make_shared<Network*>(this)) {
    LARCH_LOGD("Network defaultTimeout: %u", defaultTimeout_);
    if (context_) context_->urlRequester = this;
}

Network::~Network() {
    if (context_ && context_->urlRequester == this) context_->urlRequester = nullptr;
    // Tasks first: deleting one detaches its transfer and waits out a callback in progress.
    tasks_.clear();
    alive_.reset();
}

void Network::init() {
    locator_->setPreloadPath(Options::getString("preloadPath"));
    // Before this network writes response files of its own.
    removeStaleTempFiles(FileSystem::getRoot());
    // Cookies a server gave a lifetime outlast the run, as the platform's shared store keeps them.
    queue_->start(FileSystem::getRoot().empty() ? std::string() : FileSystem::getRoot() + "#cookies");
}

void Network::pause() { queue_->pauseAll(); }

void Network::resume() { queue_->resumeAll(); }

void Network::stop() {
    queue_->cancelAll();
    tasks_.clear();
    locator_->reset();
}

void Network::update() {}

std::string Network::localPathOf(std::string_view url) const {
    if (!locator_) return {};
    ResourceLocation where;
    locator_->resolve(url, where);
    return where.status == ResourceLocation::kDownload ? std::string() : where.path;
}

int Network::request(std::unique_ptr<RequestInfo> info, std::unique_ptr<IUrlTaskCallback> listener) {
    return start(std::move(info), std::move(listener), true);
}

int Network::requestSync(std::unique_ptr<RequestInfo> info, std::unique_ptr<IUrlTaskCallback> listener) {
    return start(std::move(info), std::move(listener), false);
}

int Network::start(std::unique_ptr<RequestInfo> info, std::unique_ptr<IUrlTaskCallback> listener, bool async) {
    if (!info || !listener) return -1;
    // A time limit the caller gives counts from now, as XMLHttpRequest's does, redirects included;
    // the host's default only bounds the wait for more data.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    if (info->timeout != 0) deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(info->timeout);
    if (info->timeout == 0) info->timeout = defaultTimeout_;
    auto relay = std::make_unique<TaskEventRelay>(async, *this, locator_.get(), std::move(listener));
    auto owned = std::make_unique<HttpTask>(std::move(info), std::move(relay), inFlight_);
    HttpTask& task = *owned;
    task.deadline = deadline;
    const int id = task.id();
    if (id == 0) return -1;
    tasks_.emplace(id, std::move(owned));

    RequestInfo& request = task.request();
    request.url = ResourceLocator::resolveUrl(locator_->pageUrl(), request.url);
    task.requestedUrl = request.url;
    if (request.targetPath.empty() && task.isFileKind()) {
        ResourceLocation location;
        std::string redirectTarget;
        if (request.dataRequest) {
            locator_->lookupForData(request.url, location, &redirectTarget);
        } else {
            locator_->lookup(request.url, location, &redirectTarget);
        }
        task.addConditionalHeaders(location.path);
        if (location.status != ResourceLocation::kDownload) {
            if (async) {
                const std::string url = request.url;
                // A copy is an answer of 200 kept, with its reason phrase.
                postToListener(id, [json = locator_->getCachedHeadersJson(url),
                                    text = locator_->getCachedStatusText(url)](IUrlTaskCallback& callback) {
                    callback.onStatusText(text);
                    callback.onHeader(json, 200);
                });
                postTaskComplete(id, kResultDone);
            } else {
                if (IUrlTaskCallback* waiting = task.relay().listener()) {
                    waiting->onStatusText(locator_->getCachedStatusText(request.url));
                    waiting->onHeader(locator_->getCachedHeadersJson(request.url), 200);
                }
                onTaskComplete(kResultDone, task);
            }
            return -1;
        }
    }
    if (!queue(task)) {
        LARCH_LOGE("network stopped: %s", request.url.c_str());
        if (async) {
            postTaskComplete(id, kResultFailed);
            return -1;
        }
        onTaskComplete(kResultFailed, task);
        return -1;
    }
    if (async) return id;
    waitFor(task);
    return -1;
}

bool Network::queue(HttpTask& task) {
    if (!task.relay().async()) {
        std::lock_guard lock(mutex_);
        task.waiting = true;
    } else {
        // Held before the transfer starts, which may answer at once on the network thread.
        task.transferHold = AsyncTaskSystem::holdCompletion();
    }
    if (queue_->add(task)) return true;
    task.transferHold.release();
    std::lock_guard lock(mutex_);
    task.waiting = false;
    return false;
}

bool Network::queueAgain(HttpTask& task) {
    ResourceLocation location;
    locator_->lookup(task.request().url, location);
    task.addConditionalHeaders(location.path);
    return queue(task);
}

void Network::waitFor(HttpTask& task) {
    int result = kResultFailed;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&task] { return !task.waiting; });
        }
        result = task.result();
        if (result != kResultRedirect && result != 5) break;
        if (!queueAgain(task)) {
            result = kResultFailed;
            break;
        }
    }
    onTaskComplete(result, task);
}

void Network::wakeSyncWaiter(HttpTask& task) {
    std::lock_guard lock(mutex_);
    task.waiting = false;
    wake_.notify_all();
}

HttpTask* Network::findTask(int id) const {
    const auto found = tasks_.find(id);
    return found == tasks_.end() ? nullptr : found->second.get();
}

void Network::postToListener(int taskId, std::function<void(IUrlTaskCallback&)> call) {
    AsyncTaskSystem::postToMainThread([weak = std::weak_ptr<Network*>(alive_), taskId, call = std::move(call)] {
        const std::shared_ptr<Network*> network = weak.lock();
        if (!network) return;
        HttpTask* task = (*network)->findTask(taskId);
        if (task && task->relay().listener()) call(*task->relay().listener());
    });
}

void Network::postTaskComplete(int taskId, int result, AsyncTaskSystem::CompletionHold transferHold) {
    AsyncTaskSystem::postToMainThread(
        [weak = std::weak_ptr<Network*>(alive_), taskId, result] {
            const std::shared_ptr<Network*> network = weak.lock();
            if (!network) return;
            if (HttpTask* task = (*network)->findTask(taskId)) (*network)->onTaskComplete(result, *task);
        },
        std::move(transferHold), result == kResultTimedOut);
}

void Network::abortTask(int id) {
    HttpTask* task = findTask(id);
    if (task && task->transfer()) task->transfer()->abort();
}

void Network::sendFpsLog(const std::string& text) const {
    if (context_) context_->sendFpsLog(text, 2);
}

void Network::onTaskComplete(int result, HttpTask& task) {
    if (result == kResultRedirect || result == 5) {
        if (queueAgain(task)) return;
        result = kResultFailed;
    }
    // The task leaves the network before any listener call, so a listener that starts, aborts
    // or stops requests cannot reach it.
    const auto found = tasks_.find(task.id());
    if (found == tasks_.end()) return;
    std::unique_ptr<HttpTask> owned = std::move(found->second);
    tasks_.erase(found);
    queue_->remove(task);
    const std::unique_ptr<IUrlTaskCallback> listener = task.relay().takeListener();
    if (!listener) return;

    const RequestInfo& request = task.request();
    const long code = task.statusCode();
    // A synchronous listener had no header call while the main thread waited: it gets it now, so
    // that it knows the status as an asynchronous one does.
    if (!task.relay().async() && code != 0 && result == kResultDone) {
        listener->onStatusText(task.statusText());
        listener->onHeader(task.headersJson(), task.headerCode());
    }
    const std::string errorLine = "Network Error: " + request.url + " Response Code: " + std::to_string(code);
    switch (result) {
        case kResultDone:
            if (code >= 400) sendFpsLog(errorLine);
            if (task.isFileKind()) {
                // An error page is not a cached copy of the URL.
                if (task.givesCopy() && task.relocated() && request.targetPath.empty())
                    locator_->noteStoredAt(request.url, task.localPath());
                if (task.givesCopy()) locator_->markCached(request.url);
                // Readers of the URL that was asked for find the bytes where its redirects led.
                if (request.targetPath.empty()) locator_->noteFetchedAt(task.requestedUrl, request.url);
                listener->onSuccess(request.url, task.localPath());
            } else {
                listener->onData(request.url, task.body(), request.binary);
            }
            break;
        case kResultTimedOut:
            sendFpsLog("Network Timeout: " + request.url);
            listener->onTimeout(makeDownloadResultJson(request.url, task.isFileKind() ? task.localPath() : "", code));
            break;
        case kResultFailed:
            sendFpsLog(errorLine);
            listener->onError(makeDownloadResultJson(request.url, task.isFileKind() ? task.localPath() : "", code));
            break;
        case kResultAborted:
            listener->onAbort();
            break;
        default:
            break;
    }
}

}  // namespace larch
