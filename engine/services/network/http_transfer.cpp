// Transfers of tasks over the URL session: one data task per attempt, late callbacks of earlier
// attempts ignored, the session's end mapped to the task's outcome.
#include "engine/services/network/http_task.h"

#include "engine/core/logger.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace larch {
namespace {

// Forwards one attempt's callbacks, so that a late callback of an earlier attempt is recognised.
class AttemptDelegate : public platform::UrlTaskDelegate {
public:
    AttemptDelegate(std::shared_ptr<HttpTransfer> transfer, unsigned attempt)
        : transfer_(std::move(transfer)), attempt_(attempt) {}
    bool onResponse(long status, std::span<const std::pair<std::string, std::string>> headers,
                    int64_t contentLength) override {
        return transfer_->onResponse(attempt_, status, headers, contentLength);
    }
    void onStatusText(std::string_view text) override { transfer_->onStatusText(attempt_, text); }
    bool onData(std::span<const uint8_t> bytes) override { return transfer_->onData(attempt_, bytes); }
    void onSendProgress(int64_t sent, int64_t total) override { transfer_->onSendProgress(attempt_, sent, total); }
    // The session's message is dropped here; only the error code decides the outcome.
    void onComplete(platform::UrlTaskError error, std::string_view) override { transfer_->onComplete(attempt_, error); }

private:
    // Shared, so the transfer outlives its task for as long as the session holds this delegate; a
    // late callback then finds a live object with no task in it.
    std::shared_ptr<HttpTransfer> transfer_;
    unsigned attempt_;
};

// An upload's form: each member of the body's JSON object a field (a text as it is, another
// value as its JSON text), then the file under the upload's name.
std::vector<platform::FormPart> uploadForm(const RequestInfo& info) {
    std::vector<platform::FormPart> form;
    const std::span<const uint8_t> body = info.body.bytes();
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(reinterpret_cast<const char*>(body.data()), body.size());
    // An empty body, one that does not parse and one that is no object add no fields; the file
    // part is still sent.
    if (!body.empty() && !document.HasParseError() && document.IsObject()) {
        for (const auto& member : document.GetObject()) {
            platform::FormPart field;
            field.name.assign(member.name.GetString(), member.name.GetStringLength());
            if (member.value.IsString()) {
                field.value.assign(member.value.GetString(), member.value.GetStringLength());
            } else {
                // The number 5 becomes the text "5", and a nested object its own JSON.
                rapidjson::StringBuffer text;
                rapidjson::Writer<rapidjson::StringBuffer> writer(text);
                member.value.Accept(writer);
                field.value.assign(text.GetString(), text.GetSize());
            }
            form.push_back(std::move(field));
        }
    }
    // For an upload targetPath is the file to send, not a place to save to; the answer is no file
    // kind and is kept in memory.
    form.push_back({info.uploadName, info.targetPath, true});
    return form;
}

}  // namespace

// Works byte by byte and may be applied twice: each '%' in the result starts an escape, so a
// second pass changes nothing.
std::string encodeUrlForTransfer(std::string_view url) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // The fragment names a place in the document and is never sent.
    url = url.substr(0, url.find('#'));
    // The brackets of an IPv6 host ("[::1]") are its syntax; elsewhere they are escaped.
    const size_t slashes = url.find("://");
    const size_t authority = slashes == std::string_view::npos ? url.size() : slashes + 3;
    const size_t authorityEnd = std::min(url.find_first_of("/?", authority), url.size());
    std::string out;
    for (size_t i = 0; i < url.size(); ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        // Both digits must lie inside the URL: "%2" at the very end is no escape and becomes
        // "%252".
        const bool escape = c == '%' && i + 2 < url.size() && std::isxdigit(static_cast<unsigned char>(url[i + 1])) &&
                            std::isxdigit(static_cast<unsigned char>(url[i + 2]));
        const bool hostBracket = (c == '[' || c == ']') && i >= authority && i < authorityEnd;
        // strchr also matches the terminating zero of its list, so a zero byte is ruled out first
        // and goes out as %00.
        if (escape || hostBracket || std::isalnum(c) ||
            (c != 0 && std::strchr("!$&'()*+,-./:;=?@_~", c) != nullptr)) {
            out += url[i];
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}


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
    // The limit is given in milliseconds: 2500 gives 2.5 seconds. Zero or less means a whole day.
    const double seconds = info.timeout * 0.001;
    request_.timeoutSeconds = seconds > 0 ? seconds : 86400;
    switch (info.kind) {
        case RequestInfo::kHead: request_.method = "HEAD"; break;
        case RequestInfo::kPost: request_.method = "POST"; break;
        case RequestInfo::kPut: request_.method = "PUT"; break;
        case RequestInfo::kUpload:
            request_.method = "POST";
            request_.form = uploadForm(info);
            break;
        case RequestInfo::kOther:
            // A method the caller named; one that is no token fails in the session, unsent.
            request_.method = info.method.empty() ? "GET" : info.method;
            break;
        default: request_.method = "GET"; break;
    }
    // Decided by the method's text rather than the kind, so a kOther request that names GET loses
    // its body too.
    if (request_.method != "GET" && request_.method != "HEAD") {
        request_.body.assign(info.body.bytes().begin(), info.body.bytes().end());
    }
    for (const std::string& line : info.headers) {
        HttpResponseHeader parsed;
        parsed.addLine(line);
        if (parsed.empty()) continue;
        // Named members, not a structured binding: the lambda below captures the name.
        const std::string& name = parsed.pairs().front().first;
        const std::string& value = parsed.pairs().front().second;
        auto& headers = request_.headers;
        // A later line replaces the value of an earlier one with the same name: "Accept: a" then
        // "accept: b" sends "Accept: b". The validators that addConditionalHeaders appends thus
        // win over lines already there.
        const auto same = std::find_if(headers.begin(), headers.end(),
                                       [&](const auto& pair) { return equalsIgnoringCase(pair.first, name); });
        if (same != headers.end()) {
            same->second = value;
        } else {
            headers.emplace_back(name, value);
        }
    }
    startAttempt();
}

// Runs with mutex_ held by start or resume, so the session must not call the delegate from within
// its own start on this thread. The number is raised first: callbacks of the attempt before no
// longer match.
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
    // With 4096 bytes held the request asks for "bytes=4096-"; with none it is simply repeated.
    // The Range of an earlier resume is removed first, so that only the newest offset is sent.
    if (loadedLength_ != 0) {
        auto& headers = request_.headers;
        std::erase_if(headers, [](const auto& pair) { return equalsIgnoringCase(pair.first, "Range"); });
        headers.emplace_back("Range", "bytes=" + std::to_string(loadedLength_) + "-");
    }
    startAttempt();
}

// A task without a data task is the paused state that resume and end look for. The attempt number
// stays, so bytes still arriving are stored and counted, and the next Range starts after them.
void HttpTransfer::cancel() {
    std::lock_guard lock(mutex_);
    if (task_ && dataTask_ != 0) {
        session_.cancel(dataTask_);
        dataTask_ = 0;
    }
}

void HttpTransfer::abort() { end(kResultAborted); }

void HttpTransfer::timeOut() { end(kResultTimedOut); }

void HttpTransfer::end(int outcome) {
    std::lock_guard lock(mutex_);
    // The first outcome stands: an abort after a time-out changes nothing.
    if (!task_ || endOutcome_ >= 0) return;
    endOutcome_ = outcome;
    if (dataTask_ != 0) {
        // task_ stays set, because the Cancelled completion still has to bring endOutcome_ to the
        // task.
        session_.cancel(dataTask_);
        dataTask_ = 0;
        return;
    }
    // Paused: no attempt is running whose cancellation could end the task, so end it here.
    HttpTask* task = task_;
    task_ = nullptr;
    task->onComplete(outcome, totalLength_);
}

void HttpTransfer::detach() {
    // Waits for a callback that is inside the task to finish. The task's destructor relies on this
    // before it closes and removes its file.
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
    // Only a 206 continues the held bytes: 1000 held and 500 to come make a total of 1500. Any
    // other status starts the body over, as HttpTask::onStatus does with its file and memory.
    if (status != 206) loadedLength_ = 0;
    totalLength_ = contentLength_ + loadedLength_;
    const int64_t cap = task_->isFileKind() ? HttpTask::kMaxFileBody : HttpTask::kMaxMemoryBody;
    // Refuses by the announced length before a byte is stored; HttpTask::onData applies the same
    // limits to what really arrives.
    if (contentLength > cap) {
        LARCH_LOGE("response too large: %lld bytes", static_cast<long long>(contentLength));
        return false;
    }
    if (!task_->onStatus(status)) return false;
    // The rest of a paused response keeps the headers and reason phrase of its first part. This
    // follows onStatus, which clears the old headers when a new response begins.
    if (loadedLength_ == 0) {
        task_->setStatusText(statusText_);
        for (const auto& [name, value] : headers) task_->addResponseHeader(name, value);
    }
    return true;
}

void HttpTransfer::onStatusText(unsigned attempt, std::string_view text) {
    std::lock_guard lock(mutex_);
    if (attempt == attempt_) statusText_.assign(text);
}

void HttpTransfer::onSendProgress(unsigned attempt, int64_t sent, int64_t total) {
    std::lock_guard lock(mutex_);
    if (attempt != attempt_ || !task_) return;
    // Bodies kept in memory report no receive progress, so the listener of a POST hears only the
    // bytes sent.
    task_->relay().onProgressEvent(*task_, sent, total);
}

bool HttpTransfer::onData(unsigned attempt, std::span<const uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    if (attempt != attempt_ || !task_) return false;
    loadedLength_ += static_cast<int64_t>(bytes.size());
    return task_->onData(bytes, totalLength_);
}

void HttpTransfer::onComplete(unsigned attempt, platform::UrlTaskError error) {
    std::lock_guard lock(mutex_);
    // The Cancelled of a paused attempt may arrive after resume; its old number keeps it from
    // ending the new attempt.
    if (attempt != attempt_ || !task_) return;
    int outcome = kResultDone;
    switch (error) {
        case platform::UrlTaskError::None: outcome = kResultDone; break;
        case platform::UrlTaskError::Cancelled:
            // A pause or a cancel: the task stays, so that resume can continue it.
            if (endOutcome_ < 0) return;
            outcome = endOutcome_;
            break;
        case platform::UrlTaskError::TimedOut: outcome = kResultTimedOut; break;
        case platform::UrlTaskError::Failed:
        case platform::UrlTaskError::CannotResolveHost:
        case platform::UrlTaskError::CannotConnect:
        case platform::UrlTaskError::ConnectionLost:
        case platform::UrlTaskError::NotConnected:
        case platform::UrlTaskError::SecureConnection:
        case platform::UrlTaskError::UnsupportedUrl: outcome = kResultFailed; break;
    }
    dataTask_ = 0;
    HttpTask* task = task_;
    // Cleared first, so nothing reaches the task after its final event. The mutex stays held
    // through the call: a thread woken by that event may delete the task, but its destructor waits
    // in detach until this returns.
    task_ = nullptr;
    task->onComplete(outcome, totalLength_);
}

}  // namespace larch
