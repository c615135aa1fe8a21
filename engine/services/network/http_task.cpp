// Tasks and transfers: a response streamed into "#temp" or memory, then the cache steps of a
// completed response (redirect target, file moves, stored times, sidecar).
#include "engine/services/network/http_task.h"

#include "engine/core/async_task_system.h"
#include "engine/core/logger.h"
#include "engine/core/object_id_table.h"
#include "engine/services/network/resource_locator.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace larch {
namespace {

ObjectIdTable& taskIds() {
    static ObjectIdTable table;
    return table;
}

bool isRedirect(long status) { return status == 301 || status == 302 || status == 303; }

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i]))) {
            return false;
        }
    }
    return true;
}

// Forwards one attempt's callbacks, so that a late callback of an earlier attempt is recognised.
class AttemptDelegate : public platform::UrlTaskDelegate {
public:
    AttemptDelegate(std::shared_ptr<HttpTransfer> transfer, unsigned attempt)
        : transfer_(std::move(transfer)), attempt_(attempt) {}
    bool onResponse(long status, std::span<const std::pair<std::string, std::string>> headers,
                    int64_t contentLength) override {
        return transfer_->onResponse(attempt_, status, headers, contentLength);
    }
    bool onData(std::span<const uint8_t> bytes) override { return transfer_->onData(attempt_, bytes); }
    void onComplete(platform::UrlTaskError error, std::string_view) override { transfer_->onComplete(attempt_, error); }

private:
    std::shared_ptr<HttpTransfer> transfer_;
    unsigned attempt_;
};

}  // namespace

std::string encodeUrlForTransfer(std::string_view url) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || std::strchr("!$&'()*+,-./:;=?@_~", c) != nullptr) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

// --- relay ---

TaskEventRelay::TaskEventRelay(bool async, Network& network, ResourceLocator* locator,
                               std::unique_ptr<IUrlTaskCallback> listener)
    : async_(async), network_(network), locator_(locator), listener_(std::move(listener)) {}

TaskEventRelay::~TaskEventRelay() = default;

void TaskEventRelay::onHeaderEvent(const HttpTask& task, std::string headersJson, long code) {
    if (!async_) return;
    network_.postToListener(task.id(), [json = std::move(headersJson), code](IUrlTaskCallback& listener) {
        listener.onHeader(json, code);
    });
}

void TaskEventRelay::saveHeaders(const std::string& path, const HttpResponseHeader& headers, long code) {
    if (locator_) locator_->saveHeaders(path, headers, code);
}

void TaskEventRelay::onProgressEvent(const HttpTask& task, int64_t loaded, int64_t total) {
    if (!async_) return;
    network_.postToListener(task.id(), [loaded, total](IUrlTaskCallback& listener) { listener.onProgress(loaded, total); });
}

void TaskEventRelay::onFinalEvent(HttpTask& task, int result) {
    if (async_) {
        network_.postTaskComplete(task.id(), result);
    } else {
        network_.wakeSyncWaiter(task);
    }
}

// --- transfer ---

HttpTransfer::HttpTransfer(platform::UrlSession& session) : session_(session) {}

HttpTransfer::~HttpTransfer() {
    if (dataTask_ != 0) session_.cancel(dataTask_);
}

void HttpTransfer::start(HttpTask& task) {
    const RequestInfo& info = task.request();
    std::lock_guard lock(mutex_);
    task_ = &task;
    code_ = 0;
    request_ = {};
    request_.url = encodeUrlForTransfer(info.url);
    const double seconds = info.timeout * 0.001;
    request_.timeoutSeconds = seconds > 0 ? seconds : 86400;
    switch (info.kind) {
        case RequestInfo::kHead: request_.method = "HEAD"; break;
        case RequestInfo::kPost: request_.method = "POST"; break;
        case RequestInfo::kPut: request_.method = "PUT"; break;
        default: request_.method = "GET"; break;
    }
    if (request_.method == "POST" || request_.method == "PUT") {
        request_.body.assign(info.body.bytes().begin(), info.body.bytes().end());
    }
    for (const std::string& line : info.headers) {
        HttpResponseHeader parsed;
        parsed.addLine(line);
        if (parsed.empty()) continue;
        const auto& [name, value] = parsed.pairs().front();
        auto& headers = request_.headers;
        const auto same = std::find_if(headers.begin(), headers.end(), [&](const auto& pair) {
            return pair.first.size() == name.size() && startsWithNoCase(pair.first, name);
        });
        if (same != headers.end()) {
            same->second = value;
        } else {
            headers.emplace_back(name, value);
        }
    }
    startAttempt();
}

void HttpTransfer::startAttempt() {
    ++attempt_;
    dataTask_ = session_.start(request_, std::make_shared<AttemptDelegate>(shared_from_this(), attempt_));
    if (dataTask_ != 0 || !task_) return;
    // The session cannot run transfers: the request still gets its final call.
    HttpTask* task = task_;
    task_ = nullptr;
    task->onComplete(kResultFailed, 0);
}

void HttpTransfer::pause() { cancel(); }

void HttpTransfer::resume() {
    std::lock_guard lock(mutex_);
    if (!task_ || dataTask_ != 0) return;
    if (loadedLength_ != 0) {
        auto& headers = request_.headers;
        std::erase_if(headers, [](const auto& pair) { return startsWithNoCase(pair.first, "range") && pair.first.size() == 5; });
        headers.emplace_back("Range", "bytes=" + std::to_string(loadedLength_) + "-");
    }
    startAttempt();
}

void HttpTransfer::cancel() {
    std::lock_guard lock(mutex_);
    if (task_ && dataTask_ != 0) {
        session_.cancel(dataTask_);
        dataTask_ = 0;
    }
}

void HttpTransfer::abort() {
    std::lock_guard lock(mutex_);
    isAbort_ = true;
    if (!task_) return;
    if (dataTask_ != 0) {
        session_.cancel(dataTask_);
        dataTask_ = 0;
        return;
    }
    // Paused: no attempt is running whose cancellation could end the task, so end it here.
    HttpTask* task = task_;
    task_ = nullptr;
    task->onComplete(kResultAborted, totalLength_);
}

void HttpTransfer::detach() {
    std::lock_guard lock(mutex_);
    task_ = nullptr;
    if (dataTask_ != 0) session_.cancel(dataTask_);
    dataTask_ = 0;
}

bool HttpTransfer::onResponse(unsigned attempt, long status,
                              std::span<const std::pair<std::string, std::string>> headers, int64_t contentLength) {
    std::lock_guard lock(mutex_);
    if (attempt != attempt_ || !task_) return false;
    code_ = status;
    contentLength_ = contentLength;
    if (status != 206) loadedLength_ = 0;
    totalLength_ = contentLength_ + loadedLength_;
    const int64_t cap = task_->isFileKind() ? HttpTask::kMaxFileBody : HttpTask::kMaxMemoryBody;
    if (contentLength > cap) {
        LARCH_LOGE("response too large: %lld bytes", static_cast<long long>(contentLength));
        return false;
    }
    if (!task_->onStatus(status)) return false;
    if (loadedLength_ == 0) {
        for (const auto& [name, value] : headers) task_->addResponseHeader(name, value);
    }
    return true;
}

bool HttpTransfer::onData(unsigned attempt, std::span<const uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    if (attempt != attempt_ || !task_) return false;
    loadedLength_ += static_cast<int64_t>(bytes.size());
    return task_->onData(bytes, totalLength_);
}

void HttpTransfer::onComplete(unsigned attempt, platform::UrlTaskError error) {
    std::lock_guard lock(mutex_);
    if (attempt != attempt_ || !task_) return;
    int outcome = kResultDone;
    switch (error) {
        case platform::UrlTaskError::None: outcome = kResultDone; break;
        case platform::UrlTaskError::Cancelled:
            // A pause or a cancel: the task stays, so that resume can continue it.
            if (!isAbort_) return;
            outcome = kResultAborted;
            break;
        case platform::UrlTaskError::TimedOut: outcome = kResultTimedOut; break;
        case platform::UrlTaskError::Failed: outcome = kResultFailed; break;
    }
    dataTask_ = 0;
    HttpTask* task = task_;
    task_ = nullptr;
    task->onComplete(outcome, totalLength_);
}

// --- task ---

HttpTask::HttpTask(std::unique_ptr<RequestInfo> request, std::unique_ptr<TaskEventRelay> relay)
    : request_(std::move(request)), relay_(std::move(relay)) {
    id_ = taskIds().add(this);
    if (!request_->targetPath.empty()) localPath_ = request_->targetPath;
}

HttpTask::~HttpTask() {
    if (transfer_) transfer_->detach();
    taskIds().remove(id_);
}

void HttpTask::addConditionalHeaders(const std::string& bodyPath) {
    if (!request_->targetPath.empty()) return;
    localPath_ = bodyPath;
    const CacheValidators validators = ResourceLocator::readValidators(bodyPath);
    if (!validators.lastModified.empty()) request_->headers.push_back("If-Modified-Since: " + validators.lastModified);
    if (!validators.etag.empty()) request_->headers.push_back("If-None-Match: " + validators.etag);
}

void HttpTask::prepare(std::shared_ptr<HttpTransfer> transfer) {
    if (transfer_) transfer_->detach();
    transfer_ = std::move(transfer);
    statusCode_ = 0;
    file_.reset();
    if (isFileKind() && !localPath_.empty()) {
        tempPath_ = localPath_ + "#temp";
        if (IOSPlatform::makeParentDirectories(tempPath_)) file_ = openFile(tempPath_.c_str(), "wb");
        if (!file_) LARCH_LOGE("Could not create file: %s", tempPath_.c_str());
    } else {
        tempPath_.clear();
    }
    bytesWritten_ = 0;
}

bool HttpTask::onStatus(long code) {
    if (code == 206) {
        if (statusCode_ == 0) statusCode_ = 206;
        return true;
    }
    statusCode_ = code;
    responseHeaders_.clear();
    body_.clear();
    if (bytesWritten_ > 0 && file_) {
        file_ = openFile(tempPath_.c_str(), "wb");
        bytesWritten_ = 0;
        if (!file_) return false;
    }
    return true;
}

void HttpTask::addResponseHeader(std::string_view name, std::string_view value) {
    // The engine's own cache headers are never taken from a server.
    if (startsWithNoCase(name, "Larch-")) return;
    responseHeaders_.addLine(std::string(name) + ": " + std::string(value));
}

bool HttpTask::onData(std::span<const uint8_t> bytes, int64_t expectedTotal) {
    if (!headerDelivered_ && !isRedirect(statusCode_)) {
        headerDelivered_ = true;
        relay_->onHeaderEvent(*this, responseHeaders_.toJson(), statusCode_);
        expectedTotal_ = expectedTotal;
    }
    if (file_) {
        if (bytesWritten_ + static_cast<int64_t>(bytes.size()) > kMaxFileBody) return false;
        const size_t written = std::fwrite(bytes.data(), 1, bytes.size(), file_.get());
        bytesWritten_ += static_cast<int64_t>(written);
        if (expectedTotal_ > 0) relay_->onProgressEvent(*this, bytesWritten_, expectedTotal_);
        return written == bytes.size();
    }
    if (static_cast<int64_t>(body_.size() + bytes.size()) > kMaxMemoryBody) return false;
    body_.insert(body_.end(), bytes.begin(), bytes.end());
    return true;
}

bool HttpTask::redirectTarget() {
    if (redirects_ >= kMaxRedirects) {
        LARCH_LOGE("too many redirects: %s", request_->url.c_str());
        return false;
    }
    const std::string location = responseHeaders_.get("Location");
    const std::string target = location.empty() ? std::string() : ResourceLocator::resolveUrl(request_->url, location);
    if (target.empty()) {
        LARCH_LOGE("redirect without a usable Location: %s", request_->url.c_str());
        return false;
    }
    request_->url = target;
    ++redirects_;
    return true;
}

void HttpTask::finishFile(long status) {
    if (tempPath_.empty() || !IOSPlatform::isRegularFile(tempPath_)) return;
    if (isRedirect(status) || status == 304) {
        IOSPlatform::removeFile(tempPath_);
    } else if (status >= 400 && request_->targetPath.empty()) {
        // An error page must not replace a good cached body: the listener gets it on its own.
        const std::string errorPath = localPath_ + "#error";
        IOSPlatform::removeFile(errorPath);
        IOSPlatform::renameFile(tempPath_, errorPath);
        localPath_ = errorPath;
    } else {
        IOSPlatform::removeFile(localPath_);
        IOSPlatform::renameFile(tempPath_, localPath_);
    }
}

void HttpTask::onComplete(int outcome, int64_t expectedTotal) {
    if (!headerDelivered_ && statusCode_ != 0 && !isRedirect(statusCode_)) {
        headerDelivered_ = true;
        relay_->onHeaderEvent(*this, responseHeaders_.toJson(), statusCode_ == 304 ? 200 : statusCode_);
        expectedTotal_ = expectedTotal;
    }
    file_.reset();
    int result = outcome;
    if (outcome == kResultDone) {
        const long status = statusCode_;
        const std::string cachePath = localPath_;
        if (isRedirect(status)) {
            result = redirectTarget() ? kResultRedirect : kResultFailed;
            if (status == 301) responseHeaders_.set("Larch-Response-Code", "301");
        }
        if (isFileKind()) finishFile(status);
        const std::string now = std::to_string(relay_->locator() ? relay_->locator()->now() : 0);
        responseHeaders_.set("Larch-Response-Time", now);
        responseHeaders_.set("Larch-Save-Time", now);
        if (request_->targetPath.empty()) relay_->saveHeaders(cachePath, responseHeaders_, status);
    } else if (isFileKind() && !tempPath_.empty()) {
        IOSPlatform::removeFile(tempPath_);
    }
    result_ = result;
    relay_->onFinalEvent(*this, result);
}

}  // namespace larch
