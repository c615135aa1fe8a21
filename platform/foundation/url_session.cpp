// The URL session: a curl multi handle driven by one network thread. Starts and cancels are
// handed over under a mutex and picked up when the thread wakes; delegates are called unlocked.
#include "platform/foundation/url_session.h"

#include "platform/foundation/url_session_cache.h"

#include "platform/foundation/cookie_file.h"
#include "platform/foundation/cookie_header.h"
#include "platform/foundation/cookie_store.h"
#include "platform/foundation/cookie_use.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <iterator>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

namespace platform {
namespace url_session_internal {

using SteadyClock = std::chrono::steady_clock;

// Transfers running at once to one host; a peer that takes few connections at a time loses the
// ones beyond its queue without a word, and those then wait for minutes.
constexpr size_t kTransfersPerHost = 6;

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct MimeDeleter {
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct UrlPartsDeleter {
    void operator()(CURLU* parts) const { curl_url_cleanup(parts); }
};
struct CurlTextDeleter {
    void operator()(char* text) const { curl_free(text); }
};

// The scheme, host and port a transfer connects to, which the per-host limit counts; empty for an
// address that does not parse, which fails as it starts and so waits for nothing.
std::string hostKeyOf(const std::string& url) {
    std::unique_ptr<CURLU, UrlPartsDeleter> parts(curl_url());
    if (!parts || curl_url_set(parts.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return {};
    std::string key;
    for (const CURLUPart part : {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT}) {
        char* raw = nullptr;
        if (curl_url_get(parts.get(), part, &raw, CURLU_DEFAULT_PORT) != CURLUE_OK || !raw) return {};
        const std::unique_ptr<char, CurlTextDeleter> text(raw);
        key += text.get();
        key += ' ';
    }
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return key;
}

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return text;
}

struct Transfer {
    UrlSession::TaskId id = 0;
    // A fresh cached response that answers the task without the network.
    std::optional<CachedResponse> cached;
    UrlRequest request;
    std::shared_ptr<UrlTaskDelegate> delegate;
    // Before the handle, so that it outlives it: curl reads the form until the handle goes.
    std::unique_ptr<curl_mime, MimeDeleter> mime;
    std::unique_ptr<CURL, EasyDeleter> easy;
    std::unique_ptr<curl_slist, ListDeleter> headerList;
    const UrlSession::Options* options = nullptr;
    long status = 0;
    std::string statusText;
    std::vector<std::pair<std::string, std::string>> headers;
    size_t headerBytes = 0;
    bool responded = false;
    curl_off_t sent = 0;
    std::string failure;  // set when the delegate or a limit ended the transfer
    SteadyClock::time_point lastActivity;
    SteadyClock::duration timeout{};
    SteadyClock::time_point started;
    // Counted in the options' sharedActive.
    bool shared = false;
    // What the per-host limit counts it under (hostKeyOf).
    std::string hostKey;
    // Takes the cookies the answer sets, once its headers are whole.
    std::function<void(const Transfer&)> takeCookies;
    // Times the request went out; curl sends it again when a reused connection dies unanswered.
    int sends = 0;
    // A second sending was stopped: the request may have reached the server once already.
    bool resendStopped = false;
};

bool isEncoded(const std::vector<std::pair<std::string, std::string>>& headers) {
    return std::any_of(headers.begin(), headers.end(), [](const auto& pair) {
        return pair.first.size() == 16 && curl_strnequal(pair.first.c_str(), "Content-Encoding", 16) &&
               !trimmed(pair.second).empty() && !curl_strequal(std::string(trimmed(pair.second)).c_str(), "identity");
    });
}

const std::string* headerNamed(const Transfer& transfer, std::string_view name) {
    for (const auto& [key, value] : transfer.headers) {
        if (key.size() == name.size() && curl_strnequal(key.c_str(), name.data(), name.size())) return &value;
    }
    return nullptr;
}

// An answer read without a body (a 204 or 304, or to a HEAD) whose headers announce one.
bool announcesUnreadBody(const Transfer& transfer) {
    if (transfer.status != 204 && transfer.status != 304 && transfer.request.method != "HEAD") return false;
    if (headerNamed(transfer, "Transfer-Encoding")) return true;
    const std::string* length = headerNamed(transfer, "Content-Length");
    return length && trimmed(*length) != "0";
}

size_t onHeaderLine(char* buffer, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const size_t length = size * count;
    transfer.lastActivity = SteadyClock::now();
    transfer.headerBytes += length;
    if (transfer.headerBytes > transfer.options->maxHeaderBytes) {
        transfer.failure = "response headers too large";
        return 0;
    }
    const std::string_view line(buffer, length);
    if (line.starts_with("HTTP/")) {
        // A new response block (after 1xx, or the only one): its status line resets the headers.
        const size_t space = line.find(' ');
        transfer.status = 0;
        size_t i = space == std::string_view::npos ? line.size() : space + 1;
        for (; i < line.size() && line[i] >= '0' && line[i] <= '9' && transfer.status < 1000; ++i) {
            transfer.status = transfer.status * 10 + (line[i] - '0');
        }
        // The reason phrase follows the code after one space, up to the line's end.
        std::string_view reason = i < line.size() && line[i] == ' ' ? line.substr(i + 1) : std::string_view();
        while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n')) reason.remove_suffix(1);
        transfer.statusText.assign(reason);
        transfer.headers.clear();
        transfer.headerBytes = length;
        return length;
    }
    if (trimmed(line).empty()) {
        if (transfer.status < 200 || transfer.responded) return length;
        transfer.responded = true;
        // Bytes a server sends after an answer that has none would be read as the next answer on
        // the connection: one that announced a body gives up its connection.
        if (announcesUnreadBody(transfer)) curl_easy_setopt(transfer.easy.get(), CURLOPT_FORBID_REUSE, 1L);
        if (transfer.takeCookies) transfer.takeCookies(transfer);
        curl_off_t contentLength = -1;
        // A compressed body's length says nothing of the decoded bytes the delegate gets.
        if (!isEncoded(transfer.headers))
            curl_easy_getinfo(transfer.easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &contentLength);
        transfer.delegate->onStatusText(transfer.statusText);
        if (!transfer.delegate->onResponse(transfer.status, transfer.headers, contentLength)) {
            transfer.failure = "response refused";
            return 0;
        }
        return length;
    }
    if ((line.front() == ' ' || line.front() == '\t') && !transfer.headers.empty()) {
        transfer.headers.back().second += ' ';
        transfer.headers.back().second += trimmed(line);
        return length;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return length;
    if (transfer.headers.size() >= transfer.options->maxHeaderCount) {
        transfer.failure = "too many response headers";
        return 0;
    }
    transfer.headers.emplace_back(trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1)));
    return length;
}

size_t onBody(char* buffer, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const size_t length = size * count;
    transfer.lastActivity = SteadyClock::now();
    if (!transfer.responded) {
        transfer.failure = "body without a response";
        return 0;
    }
    if (!transfer.delegate->onData({reinterpret_cast<const uint8_t*>(buffer), length})) {
        transfer.failure = "body refused";
        return 0;
    }
    return length;
}

int onTransferProgress(void* user, curl_off_t, curl_off_t, curl_off_t sendTotal, curl_off_t sentNow) {
    auto& transfer = *static_cast<Transfer*>(user);
    if (sentNow == transfer.sent) return 0;
    // Sending is activity too: a slow upload is not a stalled transfer.
    transfer.sent = sentNow;
    transfer.lastActivity = SteadyClock::now();
    if (sendTotal > 0) transfer.delegate->onSendProgress(sentNow, sendTotal);
    return 0;
}

// libcurl's callbacks with the delegate calls inside them: what a delegate throws fails its own
// transfer rather than cross libcurl's frames or end the network thread.
void noteThrown(void* user) noexcept { static_cast<Transfer*>(user)->failure = "delegate threw"; }

template <size_t (*Callback)(char*, size_t, size_t, void*)>
size_t guarded(char* buffer, size_t size, size_t count, void* user) noexcept {
    try {
        return Callback(buffer, size, count, user);
    } catch (...) {
        noteThrown(user);
        return 0;
    }
}

int guardedProgress(void* user, curl_off_t receiveTotal, curl_off_t received, curl_off_t sendTotal,
                    curl_off_t sentNow) noexcept {
    try {
        return onTransferProgress(user, receiveTotal, received, sendTotal, sentNow);
    } catch (...) {
        noteThrown(user);
        return 1;
    }
}

// The delegate hears the bytes of a body sent as they go out.
void watchSending(Transfer& transfer) {
    CURL* easy = transfer.easy.get();
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, guardedProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
}

// Idempotent and carrying nothing: sending it twice does what sending it once does.
bool mayGoOutAgain(const UrlRequest& request) {
    constexpr std::string_view kIdempotent[] = {"GET", "HEAD", "OPTIONS", "TRACE", "PUT", "DELETE"};
    return request.body.empty() && request.form.empty() &&
           std::find(std::begin(kIdempotent), std::end(kIdempotent), request.method) != std::end(kIdempotent);
}

// Called each time the request is about to go out. A claim, draw or order whose answer was lost
// may have been taken by the server, so it is never sent a second time.
int onRequestSending(void* user, char*, char*, int, int) noexcept {
    auto& transfer = *static_cast<Transfer*>(user);
    if (transfer.sends++ == 0 || mayGoOutAgain(transfer.request)) return CURL_PREREQFUNC_OK;
    transfer.resendStopped = true;
    return CURL_PREREQFUNC_ABORT;
}

bool attachForm(Transfer& transfer) {
    CURL* easy = transfer.easy.get();
    transfer.mime.reset(curl_mime_init(easy));
    if (!transfer.mime) return false;
    for (const FormPart& part : transfer.request.form) {
        curl_mimepart* mimePart = curl_mime_addpart(transfer.mime.get());
        if (!mimePart || curl_mime_name(mimePart, part.name.c_str()) != CURLE_OK) return false;
        const CURLcode set = part.isFile ? curl_mime_filedata(mimePart, part.value.c_str())
                                         : curl_mime_data(mimePart, part.value.data(), part.value.size());
        if (set != CURLE_OK) return false;
    }
    curl_easy_setopt(easy, CURLOPT_MIMEPOST, transfer.mime.get());
    watchSending(transfer);
    return true;
}

}  // namespace url_session_internal

using namespace url_session_internal;

UrlTaskError urlTaskErrorFor(int curlCode, long osErrno) {
    switch (static_cast<CURLcode>(curlCode)) {
        case CURLE_OK: return UrlTaskError::None;
        case CURLE_OPERATION_TIMEDOUT: return UrlTaskError::TimedOut;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT: return UrlTaskError::UnsupportedUrl;
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST: return UrlTaskError::CannotResolveHost;
        case CURLE_COULDNT_CONNECT:
            return osErrno == ENETUNREACH || osErrno == ENETDOWN ? UrlTaskError::NotConnected : UrlTaskError::CannotConnect;
        case CURLE_PARTIAL_FILE:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_HTTP2_STREAM: return UrlTaskError::ConnectionLost;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS: return UrlTaskError::SecureConnection;
        default: return UrlTaskError::Failed;
    }
}

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Passes everything on and keeps a whole response that ended well in the cache.
class CacheStoringDelegate final : public UrlTaskDelegate {
public:
    CacheStoringDelegate(std::shared_ptr<UrlTaskDelegate> inner, std::shared_ptr<UrlSessionCache> cache, std::string url)
        : inner_(std::move(inner)), cache_(std::move(cache)), url_(std::move(url)),
          limit_(std::max(cache_->memoryCapacity(), cache_->diskCapacity()) / 20) {}
    bool onResponse(long status, std::span<const std::pair<std::string, std::string>> headers,
                    int64_t contentLength) override {
        status_ = status;
        headers_.assign(headers.begin(), headers.end());
        keep_ = status == 200 && UrlSessionCache::freshUntil(headers, wallSeconds()).has_value();
        return inner_->onResponse(status, headers, contentLength);
    }
    void onStatusText(std::string_view text) override { inner_->onStatusText(text); }
    bool onData(std::span<const uint8_t> bytes) override {
        if (keep_ && body_.size() + bytes.size() <= limit_) {
            body_.insert(body_.end(), bytes.begin(), bytes.end());
        } else {
            keep_ = false;
            body_.clear();
        }
        return inner_->onData(bytes);
    }
    void onSendProgress(int64_t sent, int64_t total) override { inner_->onSendProgress(sent, total); }
    void onTransportResult(int curlCode) override { inner_->onTransportResult(curlCode); }
    void onComplete(UrlTaskError error, std::string_view message) override {
        if (error == UrlTaskError::None && keep_) cache_->store(url_, status_, headers_, std::move(body_), wallSeconds());
        inner_->onComplete(error, message);
    }

private:
    std::shared_ptr<UrlTaskDelegate> inner_;
    std::shared_ptr<UrlSessionCache> cache_;
    std::string url_;
    std::size_t limit_;
    long status_ = 0;
    std::vector<std::pair<std::string, std::string>> headers_;
    std::vector<uint8_t> body_;
    bool keep_ = false;
};

struct UrlSession::Impl {
    Options options;
    // The session's cookies, kept as servers set them and sent back with its later requests. Only
    // the network thread uses it, so it needs no lock; it outlives every transfer.
    CookieStore cookies;
    // The cookie lines last written to options.cookieFile.
    std::vector<std::string> savedCookies;
    // When each cookie was last used, which decides the ones kept.
    CookieUse cookieUse;
    std::unique_ptr<CURLM, MultiDeleter> multi;
    mutable std::mutex mutex;
    std::vector<std::unique_ptr<Transfer>> starts;
    std::vector<TaskId> cancels;
    bool stopping = false;
    TaskId nextId = 1;
    std::atomic<size_t> active{0};
    // This session's tasks counted in options.sharedActive.
    std::atomic<size_t> sharedHeld{0};
    std::unordered_map<TaskId, std::unique_ptr<Transfer>> running;
    // Transfers started by the caller that wait for room under their host's limit, oldest first.
    std::deque<std::unique_ptr<Transfer>> waiting;
    // Running transfers by host key.
    std::unordered_map<std::string, size_t> perHost;
    std::thread thread;

    bool configure(Transfer& transfer);
    void loadCookies();
    void saveCookies(const Transfer& transfer);
    void takeCookies(const Transfer& transfer);
    void complete(std::unique_ptr<Transfer> transfer, UrlTaskError error, std::string_view message);
    void finish(TaskId id, UrlTaskError error, std::string_view message);
    void replayCached(std::unique_ptr<Transfer> transfer);
    // Starts the waiting transfers whose hosts have room, oldest first.
    void startWaiting();
    // Takes a task counted in options.sharedActive (`shared`) out of the count.
    void leaveShared(bool& shared);
    void loop();
};

bool isHttpMethodToken(std::string_view method) {
    constexpr std::string_view kTokenMarks = "!#$%&'*+-.^_`|~";
    return !method.empty() && std::all_of(method.begin(), method.end(), [&](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || kTokenMarks.find(c) != std::string_view::npos;
    });
}

// The headers that frame the message and run the connection are the session's own (it sets the
// host, the body's length and encoding, and what the connection does): a request's values for them
// would make the peer read the body or the next request wrongly, so they are never sent.
bool isConnectionHeader(std::string_view name) {
    const auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    const auto startsWith = [&](std::string_view prefix) {
        return name.size() >= prefix.size() &&
               std::equal(prefix.begin(), prefix.end(), name.begin(), [&](char a, char b) { return a == lower(b); });
    };
    for (const std::string_view own :
         {"host", "content-length", "transfer-encoding", "connection", "keep-alive", "te", "trailer", "upgrade", "expect"}) {
        if (name.size() == own.size() && startsWith(own)) return true;
    }
    return startsWith("proxy-");
}

namespace {

bool namesHeader(const UrlRequest& request, const char* name) {
    return std::any_of(request.headers.begin(), request.headers.end(),
                       [name](const auto& pair) { return curl_strequal(pair.first.c_str(), name); });
}

bool appendHeader(Transfer& transfer, const std::string& line) {
    curl_slist* list = curl_slist_append(transfer.headerList.get(), line.c_str());
    if (!list) return false;
    transfer.headerList.release();
    transfer.headerList.reset(list);
    return true;
}

}  // namespace

bool UrlSession::Impl::configure(Transfer& transfer) {
    transfer.easy.reset(curl_easy_init());
    CURL* easy = transfer.easy.get();
    if (!easy) return false;
    const UrlRequest& request = transfer.request;
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // Script-given URLs must not reach local files or other protocols.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    if (!options.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, options.caFile.c_str());
    // A body a server sent compressed reaches the delegate decoded. No encoding is offered unless
    // the request names one itself (the header line below), so servers answer as they did.
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    // The cookies go out and come in through the session's own reading, not the library's, which
    // takes at most 50 from an answer and sends at most 150 in at most 8 KiB.
    transfer.takeCookies = [this](const Transfer& answered) { takeCookies(answered); };
    const double seconds = std::clamp(request.timeoutSeconds, 0.001, 86400.0 * 365);
    transfer.timeout = std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(seconds));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(seconds * 1000));
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, guarded<onHeaderLine>);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, guarded<onBody>);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, onRequestSending);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, &transfer);
    if (!isHttpMethodToken(request.method)) return false;
    const bool plain = request.method == "GET" || request.method == "HEAD" || request.method == "POST";
    if (request.method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (request.method == "POST" && !request.form.empty()) {
        if (!attachForm(transfer)) return false;
    } else if (request.method == "POST" || request.method == "PUT" || (!plain && !request.body.empty())) {
        // curl would label the body a form; a browser sends no type its page did not name.
        if (!namesHeader(request, "Content-Type") && !appendHeader(transfer, "Content-Type:")) return false;
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        watchSending(transfer);
    }
    if (!plain) curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    for (const auto& [name, value] : request.headers) {
        if (isConnectionHeader(name)) continue;
        // "Name;" is how curl sends a header with an empty value.
        if (!appendHeader(transfer, value.empty() ? name + ";" : name + ": " + value)) return false;
    }
    if (!namesHeader(request, "Accept-Encoding") && !appendHeader(transfer, "Accept-Encoding:")) return false;
    if (!namesHeader(request, "Cookie")) {
        const std::string header = cookieHeaderFor(cookies.lines(), request.url, static_cast<int64_t>(wallSeconds()));
        if (!header.empty() && !appendHeader(transfer, "Cookie: " + header)) return false;
    }
    if (transfer.headerList) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headerList.get());
    transfer.lastActivity = SteadyClock::now();
    return true;
}

void UrlSession::Impl::leaveShared(bool& shared) {
    if (!shared) return;
    shared = false;
    sharedHeld.fetch_sub(1);
    options.sharedActive->fetch_sub(1);
}

namespace {

// `line` with an expiry long past: given to the store, it removes the cookie. Empty for a line
// that is not a cookie.
std::string expiredLine(std::string_view line) {
    std::array<std::string_view, 7> fields;
    if (!splitCookieLine(line, fields)) return {};
    const size_t at = static_cast<size_t>(fields[4].data() - line.data());
    return std::string(line.substr(0, at)) + "1" + std::string(line.substr(at + fields[4].size()));
}

}  // namespace

// Every cookie the answer sets, as a browser reads them; the caps are applied when it ends.
void UrlSession::Impl::takeCookies(const Transfer& transfer) {
    const int64_t now = static_cast<int64_t>(wallSeconds());
    std::vector<std::string> lines;
    for (const auto& [name, value] : transfer.headers) {
        if (!curl_strequal(name.c_str(), "Set-Cookie")) continue;
        if (std::string line = cookieLineOf(value, transfer.request.url, now); !line.empty()) lines.push_back(std::move(line));
    }
    if (!lines.empty()) cookies.put(lines, now);
}

void UrlSession::Impl::loadCookies() {
    if (options.cookieFile.empty()) return;
    const int64_t now = static_cast<int64_t>(wallSeconds());
    savedCookies = readCookieFile(options.cookieFile, now);
    cookies.put(savedCookies, now);
    cookieUse.load(savedCookies);
}

// The store is held to its caps after every transfer, with or without a file to keep it in.
void UrlSession::Impl::saveCookies(const Transfer& transfer) {
    if (!transfer.easy) return;
    const int64_t now = static_cast<int64_t>(wallSeconds());
    CookieUse::Kept kept = cookieUse.update(cookies.lines(), transfer.request.url, now);
    // The store forgets an evicted cookie as it forgets one that expired.
    std::vector<std::string> gone;
    for (const std::string& line : kept.dropped) {
        if (std::string expired = expiredLine(line); !expired.empty()) gone.push_back(std::move(expired));
    }
    if (!gone.empty()) cookies.put(gone, now);
    if (options.cookieFile.empty()) return;
    std::vector<std::string> lasting = lastingCookies(kept.lines, now);
    if (lasting == savedCookies) return;
    if (writeCookieFile(options.cookieFile, lasting, now)) savedCookies = std::move(lasting);
}

void UrlSession::Impl::complete(std::unique_ptr<Transfer> transfer, UrlTaskError error, std::string_view message) {
    if (transfer->easy) curl_multi_remove_handle(multi.get(), transfer->easy.get());
    saveCookies(*transfer);
    const std::shared_ptr<UrlTaskDelegate> delegate = std::move(transfer->delegate);
    bool shared = std::exchange(transfer->shared, false);
    transfer.reset();
    try {
        delegate->onComplete(error, message);
    } catch (...) {
        // The delegate loses its own end; the thread and the other transfers go on.
    }
    active.fetch_sub(1);
    leaveShared(shared);
}

void UrlSession::Impl::replayCached(std::unique_ptr<Transfer> transfer) {
    const CachedResponse& response = *transfer->cached;
    UrlTaskDelegate& delegate = *transfer->delegate;
    bool taken = false;
    try {
        // Only answers of 200 are kept.
        delegate.onStatusText("OK");
        taken = delegate.onResponse(response.status, response.headers, static_cast<int64_t>(response.body.size())) &&
                (response.body.empty() || delegate.onData(response.body));
    } catch (...) {
        taken = false;
    }
    complete(std::move(transfer), taken ? UrlTaskError::None : UrlTaskError::Failed, taken ? "" : "refused by the delegate");
}

void UrlSession::Impl::finish(TaskId id, UrlTaskError error, std::string_view message) {
    std::unique_ptr<Transfer> transfer;
    if (const auto found = running.find(id); found != running.end()) {
        transfer = std::move(found->second);
        running.erase(found);
        if (const auto count = perHost.find(transfer->hostKey); count != perHost.end() && --count->second == 0) {
            perHost.erase(count);
        }
    } else {
        const auto queued = std::find_if(waiting.begin(), waiting.end(), [id](const auto& held) { return held->id == id; });
        if (queued == waiting.end()) return;
        transfer = std::move(*queued);
        waiting.erase(queued);
    }
    complete(std::move(transfer), error, message);
}

void UrlSession::Impl::startWaiting() {
    for (auto next = waiting.begin(); next != waiting.end();) {
        const std::string& key = (*next)->hostKey;
        const auto count = perHost.find(key);
        if (!key.empty() && count != perHost.end() && count->second >= kTransfersPerHost) {
            ++next;
            continue;
        }
        std::unique_ptr<Transfer> transfer = std::move(*next);
        next = waiting.erase(next);
        if (!configure(*transfer) || curl_multi_add_handle(multi.get(), transfer->easy.get()) != CURLM_OK) {
            transfer->easy.reset();
            complete(std::move(transfer), UrlTaskError::Failed, "transfer could not start");
            continue;
        }
        if (!transfer->hostKey.empty()) ++perHost[transfer->hostKey];
        const TaskId id = transfer->id;
        running.emplace(id, std::move(transfer));
    }
}

void UrlSession::Impl::loop() {
    for (;;) {
        std::vector<std::unique_ptr<Transfer>> newTransfers;
        std::vector<TaskId> newCancels;
        {
            std::lock_guard lock(mutex);
            if (stopping) break;
            newTransfers.swap(starts);
            newCancels.swap(cancels);
        }
        for (auto& transfer : newTransfers) {
            if (transfer->cached) {
                replayCached(std::move(transfer));
                continue;
            }
            transfer->hostKey = hostKeyOf(transfer->request.url);
            waiting.push_back(std::move(transfer));
        }
        for (TaskId id : newCancels) finish(id, UrlTaskError::Cancelled, "cancelled");
        startWaiting();

        int stillRunning = 0;
        curl_multi_perform(multi.get(), &stillRunning);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            Transfer* transfer = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
            if (!transfer) continue;
            const CURLcode code = message->data.result;
            long osErrno = 0;
            curl_easy_getinfo(message->easy_handle, CURLINFO_OS_ERRNO, &osErrno);
            try {
                transfer->delegate->onTransportResult(code);
            } catch (...) {
                noteThrown(transfer);
            }
            if (!transfer->failure.empty()) {
                const std::string why = transfer->failure;
                finish(transfer->id, UrlTaskError::Failed, why);
            } else if (transfer->resendStopped) {
                finish(transfer->id, UrlTaskError::ConnectionLost, "connection lost before the answer");
            } else {
                finish(transfer->id, urlTaskErrorFor(code, osErrno), code == CURLE_OK ? "" : curl_easy_strerror(code));
            }
        }

        // The timeout is the longest wait for more data, which curl does not measure itself.
        const auto now = SteadyClock::now();
        auto wait = std::chrono::milliseconds(20);
        std::vector<TaskId> stalled;
        for (const auto& [id, transfer] : running) {
            if (now - transfer->started >= options.sharedActiveFor) leaveShared(transfer->shared);
            const auto idle = now - transfer->lastActivity;
            if (idle >= transfer->timeout) {
                stalled.push_back(id);
            } else {
                wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(transfer->timeout - idle));
            }
        }
        for (TaskId id : stalled) finish(id, UrlTaskError::TimedOut, "timed out");
        // A waiting transfer's time on the shared clock counts as a running one's does.
        for (const auto& transfer : waiting) {
            if (now - transfer->started >= options.sharedActiveFor) leaveShared(transfer->shared);
        }
        // The ones that ended made room; a handle added now runs at once (the poll does not wait).
        startWaiting();
        curl_multi_poll(multi.get(), nullptr, 0, static_cast<int>(std::max<int64_t>(1, wait.count())), nullptr);
    }
    for (auto& [id, transfer] : running) curl_multi_remove_handle(multi.get(), transfer->easy.get());
    running.clear();
    waiting.clear();
}

UrlSession::UrlSession() : UrlSession(Options()) {}

UrlSession::UrlSession(Options options) : impl_(std::make_unique<Impl>()) {
    initCurlOnce();
    impl_->options = std::move(options);
    impl_->multi.reset(curl_multi_init());
    if (!impl_->multi) return;
    impl_->loadCookies();
    try {
        impl_->thread = std::thread([impl = impl_.get()] { impl->loop(); });
    } catch (const std::system_error&) {
        impl_->multi.reset();
    }
}

UrlSession::~UrlSession() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    if (impl_->multi) curl_multi_wakeup(impl_->multi.get());
    if (impl_->thread.joinable()) impl_->thread.join();
    if (impl_->options.sharedActive) impl_->options.sharedActive->fetch_sub(impl_->sharedHeld.load());
}

UrlSession::TaskId UrlSession::start(UrlRequest request, std::shared_ptr<UrlTaskDelegate> delegate) {
    if (!impl_->thread.joinable() || !delegate) return 0;
    auto transfer = std::make_unique<Transfer>();
    std::shared_ptr<UrlSessionCache> cache;
    {
        std::lock_guard lock(impl_->mutex);
        cache = impl_->options.cache;
    }
    if (cache && request.method == "GET" && request.body.empty() && request.form.empty()) {
        transfer->cached = cache->lookup(request.url, wallSeconds());
        if (!transfer->cached) delegate = std::make_shared<CacheStoringDelegate>(std::move(delegate), cache, request.url);
    }
    transfer->request = std::move(request);
    transfer->delegate = std::move(delegate);
    transfer->options = &impl_->options;
    transfer->started = SteadyClock::now();
    TaskId id = 0;
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->stopping) return 0;
        id = impl_->nextId++;
        transfer->id = id;
        if (impl_->options.sharedActive) {
            transfer->shared = true;
            impl_->sharedHeld.fetch_add(1);
            impl_->options.sharedActive->fetch_add(1);
        }
        impl_->starts.push_back(std::move(transfer));
        impl_->active.fetch_add(1);
    }
    curl_multi_wakeup(impl_->multi.get());
    return id;
}

void UrlSession::cancel(TaskId id) {
    if (!impl_->multi || id == 0) return;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->cancels.push_back(id);
    }
    curl_multi_wakeup(impl_->multi.get());
}

size_t UrlSession::activeCount() const { return impl_->active.load(); }

void UrlSession::setCache(std::shared_ptr<UrlSessionCache> cache) {
    std::lock_guard lock(impl_->mutex);
    impl_->options.cache = std::move(cache);
}

}  // namespace platform
