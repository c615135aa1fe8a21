// Script requests over the context's network (loadResource, loadResourceSync, httpRequest,
// abortNetworkTask) with their listener, and readResource's local read.
#include "engine/core/async_task_system.h"
#include "engine/core/ios/larch_native.h"
#include "engine/core/native_context.h"
#include "engine/core/script/predefined_names.h"
#include "engine/core/script/script_callback_hold.h"
#include "engine/core/script/script_convert.h"
#include "engine/core/script/script_object.h"
#include "engine/core/url.h"
#include "engine/core/url_request.h"
#include "engine/services/fs/bindings/fs_script_listener.h"
#include "engine/services/fs/file_system.h"
#include "engine/services/network/network.h"
#include "engine/services/network/resource_locator.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <memory>
#include <string>
#include <utility>

namespace larch {
namespace {

// The network's listener of one script request: it holds the script listener object until the
// network deletes it after the final call (the hold is let go on the main thread), and calls the
// listener's methods by name when the script defined them. Its calls come on the main thread.
class ScriptRequestListener final : public IUrlTaskCallback {
public:
    ScriptRequestListener(ScriptObject* listener, std::string url) : listener_(listener), url_(std::move(url)) {}

    // "onSuccess" gets the URL as the script gave it, the local path (or the body) and the URL the
    // answer came from, after any redirects.
    void onSuccess(std::string_view finalUrl, std::string_view path) override {
        ScriptObject* listener = listener_.get();
        if (!listener || !listener->context()) return;
        succeed(listener, jsc::makeJSString(listener->context(), path), finalUrl);
    }
    void onData(std::string_view finalUrl, std::span<const uint8_t> body, bool binary) override {
        ScriptObject* listener = listener_.get();
        if (!listener || !listener->context()) return;
        if (!binary) {
            succeed(listener, jsc::makeJSString(listener->context(), {reinterpret_cast<const char*>(body.data()), body.size()}),
                    finalUrl);
            return;
        }
        // A body the array-buffer budget cannot hold fails the request, as a lost answer does.
        JSValueRef exception = nullptr;
        JSObjectRef buffer = jsc::makeTypedArrayCopy(listener->context(), kJSTypedArrayTypeArrayBuffer, body, &exception);
        if (!buffer || exception) {
            onError(makeDownloadResultJson(url_, "", 0));
            return;
        }
        succeed(listener, buffer, finalUrl);
    }
    void onError(std::string_view json) override {
        ScriptObject::invokeAtomWithString(listener_.get(), jsc::kNameOnError, json);
    }
    void onTimeout(std::string_view json) override {
        ScriptObject::invokeWithString(listener_.get(), "onTimeout", json);
    }
    // "onHeader" gets the headers' JSON text, the status and its reason phrase.
    void onHeader(std::string_view headers, long code) override {
        ScriptObject* listener = listener_.get();
        if (!listener || !listener->context()) return;
        const ScriptValue args[] = {ScriptValue::fromRaw(jsc::makeJSString(listener->context(), headers)),
                                    ScriptValue::fromNumber(static_cast<double>(code)),
                                    ScriptValue::fromRaw(jsc::makeJSString(listener->context(), statusText_))};
        ScriptObject::invoke(listener, kValueUndefined, "onHeader", args);
    }
    void onStatusText(std::string_view text) override { statusText_.assign(text); }
    // Bytes sent of a body, then bytes received of the answer, as a page's progress bar reads them.
    void onProgress(int64_t loaded, int64_t total) override {
        ScriptObject::invokeWithInts(listener_.get(), "onProgress", loaded, total);
    }
    void onAbort() override { ScriptObject::invoke(listener_.get(), kValueUndefined, "onAbort"); }

private:
    void succeed(ScriptObject* listener, JSValueRef answer, std::string_view finalUrl) {
        const ScriptValue args[] = {ScriptValue::fromRaw(jsc::makeJSString(listener->context(), url_)),
                                    ScriptValue::fromRaw(answer),
                                    ScriptValue::fromRaw(jsc::makeJSString(listener->context(), finalUrl))};
        ScriptObject::invokeAtom(listener, kValueUndefined, jsc::kNameOnSuccess, args);
    }

    ScriptCallbackHold listener_;
    std::string url_;
    std::string statusText_;
};

// Whether a script request loads one of the game's resources (by URL alone) or is a page's data
// request, which asks the server again unless the cached answer is still fresh.
enum class ScriptRequestUse { kResource, kData };

std::unique_ptr<RequestInfo> scriptRequestDescription(ScriptRequest& request, bool plainGet, ScriptRequestUse use) {
    auto info = std::make_unique<RequestInfo>();
    info->dataRequest = use == ScriptRequestUse::kData;
    info->url = request.url;
    info->kind = LarchNative::methodCode(request.method, plainGet);
    if (info->kind == RequestInfo::kOther) info->method = LarchNative::methodName(request.method);
    info->addHeadersFromJson(request.headers);
    info->body = std::move(request.body);
    info->binary = request.binary;
    info->timeout = static_cast<uint32_t>(
        std::clamp<int64_t>(request.timeoutMs, 0, std::numeric_limits<uint32_t>::max()));
    return info;
}

Network* scriptRequestNetwork() {
    NativeContext* ctx = NativeContext::current();
    return ctx ? ctx->network.get() : nullptr;
}

// Where a game URL's bytes are on this device, and the charset a cached copy was stored with;
// the path is empty without a locator.
struct LocalResource {
    std::string path;
    std::string charset;
};

// The error answer of a download, which the network keeps beside the cached copy (so as not to
// replace it) and hands to the listener by its path: "<cache path>#error" below the engine's root.
bool isDownloadErrorBody(std::string_view path) {
    const std::string& root = FileSystem::getRoot();
    return !root.empty() && path.starts_with(root) && path.ends_with("#error") &&
           path.find("/../") == std::string_view::npos;
}

LocalResource locateResource(const NativeContext* context, std::string_view url) {
    LocalResource found;
    ResourceLocator* locator = context ? context->getResourceLocator() : nullptr;
    if (!locator) return found;
    ResourceLocation location;
    locator->resolve(url, location);
    found.path = std::move(location.path);
    found.charset = locator->getCachedCharset(url);
    return found;
}

int sendScriptRequest(ScriptRequest request, bool plainGet, bool sync, ScriptRequestUse use) {
    Network* network = scriptRequestNetwork();
    if (!request.listener || !network) return -1;
    auto listener = std::make_unique<ScriptRequestListener>(request.listener, request.url);
    std::unique_ptr<RequestInfo> info = scriptRequestDescription(request, plainGet, use);
    return sync ? network->requestSync(std::move(info), std::move(listener))
                : network->request(std::move(info), std::move(listener));
}

// One readResource call: read on a worker (or at once), delivered on the main thread.
struct ReadResourceTask {
    bool ok = false;
    bool overCap = false;
    DataBuffer data;
    std::string path;
    int mode = 0;
    std::string charset;
    size_t maxBytes = 0;
};

void readResourceRead(ReadResourceTask& task) {
    task.ok = FileSystem::isFile(task.path);
    // Refused by its size, before a byte is read.
    task.overCap = task.ok && FileSystem::fileSize(task.path) > task.maxBytes;
    if (task.ok && !task.overCap)
        task.data = FileSystem::readFile(task.path, task.mode == 1, task.charset.empty() ? nullptr : task.charset.c_str());
}

void readResourceDeliver(ReadResourceTask& task, FsScriptListener& listener) {
    if (!task.ok) {
        listener.onErrorString("");
    } else if (task.overCap) {
        listener.onErrorString(kFsOutOfMemoryText);
    } else if (task.mode == 1) {
        listener.onSuccessBytes(task.data.bytes());
    } else if (!task.data.data()) {
        listener.onSuccessNull();
    } else {
        const char* text = reinterpret_cast<const char*>(task.data.data());
        // All of it: a NUL is a character of the text, as in a browser's responseText.
        listener.onSuccessString({text, task.data.size()});
    }
}

}  // namespace

namespace {

Url urlAgainstGame(std::string_view url) {
    NativeContext* context = NativeContext::current();
    ResourceLocator* locator = context ? context->getResourceLocator() : nullptr;
    return Url::fromRelative(locator ? std::string_view(locator->pageUrl()) : std::string_view(), url);
}

}  // namespace

bool LarchNative::urlParses(std::string_view url) { return !urlAgainstGame(url).hostRefused(); }

std::optional<std::string> LarchNative::urlHost(std::string_view url) {
    const Url parsed = urlAgainstGame(url);
    if (!parsed.valid()) return std::nullopt;
    return parsed.writtenHost();
}

int LarchNative::methodCode(std::string_view method, bool plainGet) {
    std::string lower(method);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == "get") return plainGet ? RequestInfo::kGet : RequestInfo::kCachedGet;
    if (lower == "head") return RequestInfo::kHead;
    if (lower == "post") return RequestInfo::kPost;
    if (lower == "put") return RequestInfo::kPut;
    return RequestInfo::kOther;
}

std::string LarchNative::methodName(std::string_view method) {
    // The standard names go out in upper case whatever case the script used; others as given.
    for (const char* standard : {"DELETE", "GET", "HEAD", "OPTIONS", "POST", "PUT"}) {
        const std::string_view name(standard);
        if (method.size() == name.size() &&
            std::equal(method.begin(), method.end(), name.begin(),
                       [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; }))
            return std::string(name);
    }
    return std::string(method);
}

void LarchNative::loadResource(std::string url, ScriptObject* listener) {
    ScriptRequest request;
    request.url = std::move(url);
    request.method = "get";
    request.listener = listener;
    sendScriptRequest(std::move(request), false, false, ScriptRequestUse::kResource);
}

// The full forms are the pages' data requests (XMLHttpRequest, wx.request).
int LarchNative::loadResource(ScriptRequest request) {
    return sendScriptRequest(std::move(request), false, false, ScriptRequestUse::kData);
}

void LarchNative::loadResourceSync(ScriptRequest request) {
    sendScriptRequest(std::move(request), false, true, ScriptRequestUse::kData);
}

int LarchNative::httpRequest(ScriptRequest request) {
    return sendScriptRequest(std::move(request), true, false, ScriptRequestUse::kData);
}

void LarchNative::abortNetworkTask(int64_t id) {
    Network* network = scriptRequestNetwork();
    if (network && id >= 0 && id <= std::numeric_limits<int>::max()) network->abortTask(static_cast<int>(id));
}

void LarchNative::readResource(std::string_view path, ScriptObject* listener, int mode, bool async) {
    if (!listener) return;
    auto callbacks = std::make_shared<FsScriptListener>(listener);
    auto task = std::make_shared<ReadResourceTask>();
    task->mode = mode;
    task->maxBytes = callbacks->maxReadBytes();
    if (isDownloadErrorBody(path)) {
        task->path = path;
    } else {
        LocalResource local = locateResource(NativeContext::current(), path);
        task->path = std::move(local.path);
        task->charset = std::move(local.charset);
    }
    if (!async) {
        readResourceRead(*task);
        readResourceDeliver(*task, *callbacks);
        return;
    }
    // The worker touches only the task; the listener stays with the completion, on the main thread.
    AsyncTaskSystem::addTask([task, callbacks](int64_t) { readResourceDeliver(*task, *callbacks); }, 0,
                             [task] { readResourceRead(*task); });
}

void LarchNative::installScriptLoading(NativeContext& context) {
    NativeContext* owner = &context;
    // A URL without a local copy resolves to "", which is no file: require reads nothing else.
    context.resolveScriptUrl = [owner](std::string_view url) { return locateResource(owner, url).path; };
    context.scriptFileExists = [](const std::string& localPath) { return FileSystem::isFile(localPath); };
    context.readScriptFile = [owner](const std::string& localPath, std::string_view url) {
        const std::string charset = locateResource(owner, url).charset;
        return FileSystem::readFile(localPath, false, charset.empty() ? nullptr : charset.c_str());
    };
}

}  // namespace larch
