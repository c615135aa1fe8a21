// HTTP data tasks on one network thread (libcurl's multi interface). Delegate callbacks run on
// that thread, one transfer's in order; callers move results to their own thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class UrlSessionCache;

// One part of a multipart/form-data body: a text field, or a file read when the transfer runs.
struct FormPart {
    std::string name;
    std::string value;  // the field's text, or the path of the file
    bool isFile = false;
};

struct UrlRequest {
    std::string url;
    // "GET", "HEAD", "POST", "PUT" or another method token (sent with the body when there is
    // one); a method that is not a token fails the transfer before anything is sent.
    std::string method = "GET";
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<uint8_t> body;
    // When not empty, a POST sends these parts as multipart/form-data instead of the body; a file
    // that cannot be read fails the transfer.
    std::vector<FormPart> form;
    // Longest wait for the connection or for more data.
    double timeoutSeconds = 86400;
};

// How a task ended. The transport kinds let callers tell the user why (no such server, no
// network, a certificate not trusted); Failed is everything else, limits and refusals included.
// An HTTP method token: one or more of the characters a token allows, nothing that could end
// the request line or split it.
bool isHttpMethodToken(std::string_view method);

enum class UrlTaskError {
    None,
    Cancelled,
    TimedOut,
    Failed,
    CannotResolveHost,  // the name has no address
    CannotConnect,      // nothing accepted the connection
    ConnectionLost,     // the peer closed or reset it before the response was whole
    NotConnected,       // no network route to the peer
    SecureConnection,   // the TLS handshake or the peer's certificate failed
    UnsupportedUrl,     // not an http or https address, or not an address at all
};

// The kind for libcurl's result code and the system's errno of the failed connect (0 for none).
UrlTaskError urlTaskErrorFor(int curlCode, long osErrno);

class UrlTaskDelegate {
public:
    virtual ~UrlTaskDelegate() = default;
    // The final response's status and headers in arrival order; contentLength is -1 when unknown.
    // False ends the transfer as Failed.
    virtual bool onResponse(long status, std::span<const std::pair<std::string, std::string>> headers,
                            int64_t contentLength) = 0;
    // The final response's reason phrase as its status line gave it ("OK", "Not Found", a server's
    // own text; empty when the line has none, as over HTTP/2), just before onResponse.
    virtual void onStatusText(std::string_view text) { (void)text; }
    // False ends the transfer as Failed.
    virtual bool onData(std::span<const uint8_t> bytes) = 0;
    // Bytes of a form body sent so far and its total size, when the sent count has grown.
    virtual void onSendProgress(int64_t sent, int64_t total) { (void)sent, (void)total; }
    // libcurl's result code, when libcurl ended the transfer; called just before onComplete, and
    // not for a cancel or a stall.
    virtual void onTransportResult(int curlCode) { (void)curlCode; }
    // Called once per task, last; message says why for an error.
    virtual void onComplete(UrlTaskError error, std::string_view message) = 0;
};

class UrlSession {
public:
    using TaskId = uint64_t;

    struct Options {
        // A CA bundle used instead of the system's (tests with their own authority).
        std::string caFile;
        // Longest header block of one response.
        size_t maxHeaderBytes = 64 * 1024;
        size_t maxHeaderCount = 256;
        // When set, GETs are answered from it while fresh and their cacheable responses kept in it.
        std::shared_ptr<UrlSessionCache> cache;
        // When set, the session's tasks also count in it while they run (as activeCount does): a
        // host that steps a virtual clock shares one among its sessions and holds the clock while
        // any of them waits for a server.
        std::shared_ptr<std::atomic<size_t>> sharedActive;
        // A task leaves sharedActive once it has run this long, though it runs on: a server that
        // never finishes holds such a clock for this long at most.
        std::chrono::steady_clock::duration sharedActiveFor = std::chrono::steady_clock::duration::max();
        // When set, the cookies servers gave a lifetime are read from this file when the session
        // starts and written back to it whenever they changed, before the task that changed them ends.
        std::string cookieFile;
    };

    UrlSession();
    explicit UrlSession(Options options);
    // Cancels every task without callbacks and joins the network thread; they leave the shared count.
    ~UrlSession();
    UrlSession(const UrlSession&) = delete;
    UrlSession& operator=(const UrlSession&) = delete;

    // Any thread. Redirects are not followed: a 3xx reaches the delegate as a response. Peers and
    // host names are verified. At most six transfers run at once to one scheme, host and port, as
    // the platform's session allows; a later one waits, in the order started, for one of them to
    // end (a cancel ends it there too), and its wait for data counts from its own start. Returns 0
    // when the session could not start its thread.
    TaskId start(UrlRequest request, std::shared_ptr<UrlTaskDelegate> delegate);
    // Any thread. A running task completes with Cancelled on the network thread; a finished or
    // unknown id is ignored.
    void cancel(TaskId id);
    // Tasks started and not yet completed.
    size_t activeCount() const;
    // Any thread. The cache that tasks started from now on use (Options::cache); null: none.
    void setCache(std::shared_ptr<UrlSessionCache> cache);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
