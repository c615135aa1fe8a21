// What the engine asks of its network, declared here so that layers below the network (the file
// system's transfers, the script engine) can start requests: the request description, its
// listener, and the network's face towards them. engine/services/network implements it.
#pragma once

#include "engine/core/data_buffer.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace larch {

class ResourceLocator;

struct RequestInfo {
    // 0 a GET that may be answered from a local copy (body cached to a file), 1 download to a file,
    // 2 plain GET, 3 HEAD, 4 POST, 5 upload, 6 PUT, 7 any other method into memory.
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
    // Kind 7: the method sent (with the body when there is one); empty sends a GET.
    std::string method;
    // Each "Name: value".
    std::vector<std::string> headers;
    // Sent with POST, PUT and kind 7; for an upload, a JSON object text of the form fields.
    DataBuffer body;
    bool binary = false;
    // Milliseconds; 0 takes the option "defaultTimeout".
    uint32_t timeout = 0;
    // Local file receiving the response, or the file an upload sends; empty lets the cache choose.
    std::string targetPath;
    // The form field an upload sends its file under.
    std::string uploadName;
    // A page's data request (XMLHttpRequest and the like), not a resource load: a copy fetched
    // earlier answers it only while the cache holds that copy fresh, so a polled URL reaches the
    // server again.
    bool dataRequest = false;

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
    // The response headers as one JSON object text, before the final call (for a synchronous
    // request just before it, once the wait has ended).
    virtual void onHeader(std::string_view headersJson, long code) {
        (void)headersJson, (void)code;
    }
    // The answer's reason phrase ("OK", "Not Found", a server's own text), just before onHeader.
    virtual void onStatusText(std::string_view text) { (void)text; }
    // Bytes received of a download, or sent of an upload, and the expected total.
    virtual void onProgress(int64_t loaded, int64_t total) { (void)loaded, (void)total; }
    virtual void onAbort() = 0;
};

// The context's network as the layers below it see it. Main thread.
class UrlRequester {
public:
    virtual ~UrlRequester() = default;
    // Starts a request and takes both objects: the task id of a queued transfer, or -1 when the
    // answer comes without one (the listener is still called, at a later completion pump).
    virtual int request(std::unique_ptr<RequestInfo> info, std::unique_ptr<IUrlTaskCallback> listener) = 0;
    // Aborts a running transfer (its listener gets onAbort); unknown ids are ignored.
    virtual void abortTask(int id) = 0;
    virtual ResourceLocator* resourceLocator() const = 0;
    // Where the resource locator finds a game URL's local copy (a disk path, a mounted package's
    // entry name or a bundle path); "" when there is none yet.
    virtual std::string localPathOf(std::string_view url) const = 0;
};

// {"url":"...","path":"...","code":N}; quotes, backslashes and control characters are escaped.
std::string makeDownloadResultJson(std::string_view url, std::string_view path, long code);

}  // namespace larch
