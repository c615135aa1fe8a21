// Tasks and their relays: a response streamed into "#temp<task id>" or memory, then the cache steps of a
// completed response (redirect target, file moves, stored times, sidecar).
#include "engine/services/network/http_task.h"

#include "engine/core/async_task_system.h"
#include "engine/core/logger.h"
#include "engine/core/object_id_table.h"
#include "engine/services/network/resource_locator.h"

namespace larch {
namespace {

ObjectIdTable& taskIds() {
    static ObjectIdTable table;
    return table;
}

bool isRedirectStatus(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The headers that describe a request's body, which go with it when a redirect drops it.
bool describesBody(std::string_view line) {
    const std::string_view name = line.substr(0, line.find(':'));
    for (const std::string_view header : {"Content-Type", "Content-Encoding", "Content-Language", "Content-Location"}) {
        if (equalsIgnoringCase(name, header)) return true;
    }
    return false;
}

}  // namespace

TaskEventRelay::TaskEventRelay(bool async, Network& network, ResourceLocator* locator,
                               std::unique_ptr<IUrlTaskCallback> listener)
    : async_(async), network_(network), locator_(locator), listener_(std::move(listener)) {}

TaskEventRelay::~TaskEventRelay() = default;

void TaskEventRelay::onHeaderEvent(const HttpTask& task, std::string headersJson, long code) {
    if (!async_) return;
    network_.postToListener(task.id(), [json = std::move(headersJson), code, text = task.statusText()](IUrlTaskCallback& listener) {
        listener.onStatusText(text);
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
        network_.postTaskComplete(task.id(), result, std::move(task.transferHold));
    } else {
        network_.wakeSyncWaiter(task);
    }
}

HttpTask::HttpTask(std::unique_ptr<RequestInfo> request, std::unique_ptr<TaskEventRelay> relay, ByteBudget& inFlight)
    : request_(std::move(request)), relay_(std::move(relay)), inFlightHold_(inFlight.share()) {
    id_ = taskIds().add(this);
    if (!request_->targetPath.empty()) localPath_ = request_->targetPath;
}

HttpTask::~HttpTask() {
    if (transfer_) transfer_->detach();
    // A response cut off by a stop or a shutdown leaves no body file behind; once detached, no
    // callback writes to it any more.
    if (file_) {
        file_.reset();
        IOSPlatform::removeFile(tempPath_);
    }
    taskIds().remove(id_);
}

// As in a browser, a redirect status without a Location is an answer like any other.
bool HttpTask::isRedirect(long status) const {
    return isRedirectStatus(status) && !responseHeaders_.get("Location").empty();
}

bool HttpTask::isLive(int id) { return taskIds().lookup(id) != nullptr; }

void HttpTask::addConditionalHeaders(const std::string& bodyPath) {
    if (!request_->targetPath.empty()) return;
    localPath_ = bodyPath;
    const CacheValidators validators = ResourceLocator::readValidators(bodyPath);
    if (!validators.lastModified.empty()) request_->headers.push_back("If-Modified-Since: " + validators.lastModified);
    if (!validators.etag.empty()) request_->headers.push_back("If-None-Match: " + validators.etag);
    copyValidated_ = !validators.lastModified.empty() || !validators.etag.empty();
}

void HttpTask::prepare(std::shared_ptr<HttpTransfer> transfer) {
    if (transfer_) transfer_->detach();
    transfer_ = std::move(transfer);
    statusCode_ = 0;
    file_.reset();
    fileFailed_ = false;
    relocated_ = false;
    if (isFileKind() && !localPath_.empty()) {
        // One file per task: another download of the URL at the same time writes its own.
        tempPath_ = tempPathFor(localPath_, id_);
        if (IOSPlatform::makeParentDirectories(tempPath_)) file_ = openFile(tempPath_.c_str(), "wb");
        if (!file_ && request_->targetPath.empty()) openRelocatedTemp();
        IOSPlatform::holdWhileOpen(file_.get());
        if (!file_) {
            LARCH_LOGE("Could not create file: %s", tempPath_.c_str());
            fileFailed_ = true;
        }
    } else {
        tempPath_.clear();
    }
    bytesWritten_ = 0;
    body_.clear();
    inFlightHold_.giveBack();
}

bool HttpTask::openRelocatedTemp() {
    if (relocated_) return false;
    const std::string relocated = ResourceLocator::relocatedPathFor(localPath_);
    const std::string temp = tempPathFor(relocated, id_);
    if (!IOSPlatform::makeParentDirectories(temp)) return false;
    file_ = openFile(temp.c_str(), "wb");
    if (!file_) return false;
    localPath_ = relocated;
    tempPath_ = temp;
    relocated_ = true;
    return true;
}

bool HttpTask::onStatus(long code) {
    // A file response with nowhere to go fails rather than land in memory.
    if (fileFailed_) return false;
    if (code == 206) {
        if (statusCode_ == 0) statusCode_ = 206;
        return true;
    }
    statusCode_ = code;
    responseHeaders_.clear();
    body_.clear();
    inFlightHold_.giveBack();
    if (bytesWritten_ > 0 && file_) {
        file_ = openFile(tempPath_.c_str(), "wb");
        IOSPlatform::holdWhileOpen(file_.get());
        bytesWritten_ = 0;
        if (!file_) return false;
    }
    return true;
}

void HttpTask::addResponseHeader(std::string_view name, std::string_view value) {
    // The engine's own cache headers are never taken from a server.
    if (startsWithIgnoringCase(name, "Larch-")) return;
    responseHeaders_.append(name, headerValueText(value));
}

bool HttpTask::takeBudget(size_t bytes) {
    if (inFlightHold_.tryGrow(bytes)) return true;
    LARCH_LOGE("Network: the requests in flight hold %llu bytes, more than they may; failed: %s",
               static_cast<unsigned long long>(inFlightHold_.bytes()), request_->url.c_str());
    return false;
}

bool HttpTask::onData(std::span<const uint8_t> bytes, int64_t expectedTotal) {
    if (!headerDelivered_ && !isRedirect(statusCode_)) {
        headerDelivered_ = true;
        relay_->onHeaderEvent(*this, responseHeaders_.toJson(), statusCode_);
        expectedTotal_ = expectedTotal;
    }
    if (fileFailed_) return false;
    if (file_) {
        if (bytesWritten_ + static_cast<int64_t>(bytes.size()) > kMaxFileBody || !takeBudget(bytes.size())) return false;
        const size_t written = std::fwrite(bytes.data(), 1, bytes.size(), file_.get());
        bytesWritten_ += static_cast<int64_t>(written);
        if (expectedTotal_ > 0) relay_->onProgressEvent(*this, bytesWritten_, expectedTotal_);
        if (written == bytes.size()) return true;
        LARCH_LOGE("Could not write file: %s", tempPath_.c_str());
        fileFailed_ = true;
        return false;
    }
    if (static_cast<int64_t>(body_.size() + bytes.size()) > kMaxMemoryBody || !takeBudget(bytes.size())) return false;
    body_.insert(body_.end(), bytes.begin(), bytes.end());
    return true;
}

void HttpTask::exposeStoredHeaders() {
    if (!isFileKind() || !request_->targetPath.empty() || localPath_.empty()) return;
    HttpResponseHeader stored = ResourceLocator::readStoredHeaders(localPath_);
    if (stored.empty()) return;
    stored.merge(responseHeaders_);
    responseHeaders_ = std::move(stored);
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
    followWithMethodOf(statusCode_);
    return true;
}

void HttpTask::followWithMethodOf(long status) {
    const int kind = request_->kind;
    const bool post = kind == RequestInfo::kPost || kind == RequestInfo::kUpload;
    const bool read = kind == RequestInfo::kCachedGet || kind == RequestInfo::kDownload || kind == RequestInfo::kGet ||
                      kind == RequestInfo::kHead;
    if (!(post && (status == 301 || status == 302)) && !(status == 303 && !read)) return;
    request_->kind = RequestInfo::kGet;
    request_->method.clear();
    request_->body.clear();
    std::erase_if(request_->headers, describesBody);
}

bool HttpTask::finishFile(long status) {
    if (fileFailed_) {
        // Part of a body is not the body: the file it was to replace stays as it was.
        if (!tempPath_.empty()) IOSPlatform::removeFile(tempPath_);
        return false;
    }
    const bool cached = request_->targetPath.empty();
    // The error answer kept beside the cached copy is stale once the server confirms the copy or
    // sends a good one.
    if (cached && !localPath_.empty() && !isRedirect(status) && status < 400)
        IOSPlatform::removeFile(localPath_ + "#error");
    if (tempPath_.empty() || !IOSPlatform::isRegularFile(tempPath_)) return true;
    if (isRedirect(status) || confirmsCopy()) {
        IOSPlatform::removeFile(tempPath_);
        return true;
    }
    const std::string bodyPath = localPath_;
    std::string target = localPath_;
    const bool aside = !givesCopy();
    if (aside && cached) {
        // An error page, or a 304 that confirms no copy, must not replace a good cached body: the
        // listener gets it on its own.
        target = localPath_ + "#error";
        localPath_ = target;
    }
    IOSPlatform::removeFile(target);
    if (IOSPlatform::renameFile(tempPath_, target)) return true;
    if (cached && !relocated_) {
        // A folder stands where the body belongs: it goes to its relocated path instead.
        const std::string relocated = ResourceLocator::relocatedPathFor(bodyPath);
        const std::string moved = aside ? relocated + "#error" : relocated;
        IOSPlatform::removeFile(moved);
        if (IOSPlatform::makeParentDirectories(moved) && IOSPlatform::renameFile(tempPath_, moved)) {
            localPath_ = moved;
            relocated_ = true;
            return true;
        }
    }
    LARCH_LOGE("Could not move the body to %s", target.c_str());
    IOSPlatform::removeFile(tempPath_);
    return false;
}

void HttpTask::onComplete(int outcome, int64_t expectedTotal) {
    if (outcome == kResultDone && confirmsCopy()) exposeStoredHeaders();
    if (!headerDelivered_ && statusCode_ != 0 && !isRedirect(statusCode_)) {
        headerDelivered_ = true;
        relay_->onHeaderEvent(*this, responseHeaders_.toJson(), headerCode());
        expectedTotal_ = expectedTotal;
    }
    // Buffered bytes reach the file only here: a full disk may refuse them now.
    if (file_ && (std::fflush(file_.get()) != 0 || std::ferror(file_.get()) != 0)) {
        LARCH_LOGE("Could not write file: %s", tempPath_.c_str());
        fileFailed_ = true;
    }
    file_.reset();
    int result = outcome;
    if (outcome == kResultDone) {
        const long status = statusCode_;
        std::string cachePath = localPath_;
        if (isRedirect(status)) {
            result = redirectTarget() ? kResultRedirect : kResultFailed;
            if (status == 301) responseHeaders_.set("Larch-Response-Code", "301");
        }
        // A body that did not reach its file is a failed request, never a success without it.
        const bool relocatedBefore = relocated_;
        if (isFileKind() && !finishFile(status)) {
            result = kResultFailed;
        } else {
            // Moved only now: its headers go beside the body where it went.
            if (relocated_ && !relocatedBefore) cachePath = ResourceLocator::relocatedPathFor(cachePath);
            const std::string now = std::to_string(relay_->locator() ? relay_->locator()->now() : 0);
            responseHeaders_.set("Larch-Response-Time", now);
            responseHeaders_.set("Larch-Save-Time", now);
            if (status == 200) responseHeaders_.setStatusText(statusText_);
            if (request_->targetPath.empty() && givesCopy()) relay_->saveHeaders(cachePath, responseHeaders_, status);
        }
    } else if (isFileKind() && !tempPath_.empty()) {
        IOSPlatform::removeFile(tempPath_);
    }
    // The bytes are in their file, or gone, or a body never handed on: no longer in flight, even
    // while the listener hears the end (and starts other requests).
    if (isFileKind() || result != kResultDone) {
        std::vector<uint8_t>().swap(body_);
        inFlightHold_.giveBack();
    }
    result_ = result;
    relay_->onFinalEvent(*this, result);
}

}  // namespace larch
