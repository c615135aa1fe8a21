// The entry page's request and parse, the loader of the page's external scripts over the context's
// network, and the document's row.
#include "engine/core/ios/entry_page.h"

#include "engine/core/dom/dom_parser.h"
#include "engine/core/dom/dom_parser_delegate.h"
#include "engine/core/external_interface.h"
#include "engine/core/ios/ios_native_context.h"
#include "engine/core/logger.h"
#include "engine/core/native_context.h"
#include "engine/core/url_request.h"
#include "engine/services/fs/file_system.h"
#include "engine/services/network/resource_locator.h"
#include "engine/services/storage/web_storage.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <utility>

namespace larch {
namespace {

DomParser* contextDocument(const NativeContext& context) {
    return context.domParser ? context.domParser->as<DomParser>() : nullptr;
}

// A GET that a local copy may answer, within timeoutMs (0: the network's default).
std::unique_ptr<RequestInfo> entryPageGet(std::string_view url, int64_t timeoutMs) {
    auto info = std::make_unique<RequestInfo>();
    info->url = url;
    info->kind = RequestInfo::kCachedGet;
    info->timeout = static_cast<uint32_t>(std::clamp<int64_t>(timeoutMs, 0, std::numeric_limits<uint32_t>::max()));
    return info;
}

// A request whose answer counts only with status 200: any other status becomes an error with the
// text {"url","path","code"}.
class StatusCheckedListener : public IUrlTaskCallback {
public:
    void onHeader(std::string_view, long code) override { code_ = code; }
    void onSuccess(std::string_view url, std::string_view path) override {
        if (code_ == 200) loaded(url, path);
        else failed(makeDownloadResultJson(url, path, code_));
    }
    // Not asked for: a cached GET answers with a file.
    void onData(std::string_view url, std::span<const uint8_t>, bool) override {
        failed(makeDownloadResultJson(url, "", code_));
    }
    void onError(std::string_view json) override { failed(json); }
    void onAbort() override {}

protected:
    virtual void loaded(std::string_view url, std::string_view path) = 0;
    virtual void failed(std::string_view json) = 0;

private:
    long code_ = 0;
};

// The url and code of a {"url","path","code"} text; empty and 0 where it has none.
std::pair<std::string, int> entryPageFailure(std::string_view json) {
    rapidjson::Document report;
    report.Parse(json.data(), json.size());
    std::pair<std::string, int> failure{"", 0};
    if (report.HasParseError() || !report.IsObject()) return failure;
    if (const auto url = report.FindMember("url"); url != report.MemberEnd() && url->value.IsString())
        failure.first.assign(url->value.GetString(), url->value.GetStringLength());
    if (const auto code = report.FindMember("code"); code != report.MemberEnd() && code->value.IsInt())
        failure.second = code->value.GetInt();
    return failure;
}

// The byte size of a local copy, for the ones whose size can be known before reading: files on
// disk and package entries. Bundle files ship with the application.
std::optional<uint64_t> entryPageSize(const std::string& path) {
    if (!path.empty() && path.front() == '/') {
        std::error_code error;
        const uintmax_t size = std::filesystem::file_size(path, error);
        if (error) return std::nullopt;
        return size;
    }
    if (const std::optional<ZipEntryStat> entry = FileSystem::getReadableEntryInfo(path)) return entry->size;
    return std::nullopt;
}

// A page the document cannot take fails the start as a failed download does.
void refuseEntryPage(NativeContext& context, const std::string& url, const std::string& path, uint64_t size) {
    LARCH_LOGE("DomParser: page %s is too large (%llu bytes)", url.c_str(), static_cast<unsigned long long>(size));
    context.setState(NativeContext::kStateLoadError, makeDownloadResultJson(url, path, 200).c_str());
}

void parseEntryPage(NativeContext& context, const std::string& url, const std::string& path) {
    DomParser* document = contextDocument(context);
    if (!document) return;
    if (!FileSystem::isFile(path)) {
        LARCH_LOGE("Downloading %s FAILED. errorCode: %d", url.c_str(), 200);
        context.setState(NativeContext::kStateLoadError, makeDownloadResultJson(url, path, 200).c_str());
        return;
    }
    if (const std::optional<uint64_t> size = entryPageSize(path); size && *size > DomLimits::kMaxTextBytes) {
        refuseEntryPage(context, url, path, *size);
        return;
    }
    ResourceLocator* locator = context.getResourceLocator();
    const std::string charset = locator ? locator->getCachedCharset(url) : std::string();
    const DataBuffer text = FileSystem::readFile(path, false, charset.empty() ? nullptr : charset.c_str());
    // Decoding from another charset can grow the text past the cap.
    if (text.size() > DomLimits::kMaxTextBytes) {
        refuseEntryPage(context, url, path, text.size());
        return;
    }
    document->parseText(url, {reinterpret_cast<const char*>(text.data()), text.size()});
}

// The fragment of url ("#..."), or "".
std::string_view urlFragment(std::string_view url) {
    const size_t hash = url.find('#');
    return hash == std::string_view::npos ? std::string_view() : url.substr(hash);
}

class EntryPageListener final : public StatusCheckedListener {
public:
    // requested: the entry address as given; its fragment, which the request never sends, stays
    // the page's.
    EntryPageListener(NativeContext& context, std::string_view requested)
        : context_(context), fragment_(urlFragment(requested)) {}

    // The host hears of a time-out through its error state; the log keeps to fetches that failed.
    void onTimeout(std::string_view json) override {
        context_.setState(NativeContext::kStateLoadError, std::string(json).c_str());
    }

private:
    void loaded(std::string_view url, std::string_view path) override {
        const std::string gameUrl(url);
        // The page's location is the address with its fragment, as a browser keeps it; the base
        // of its resources and its storage stay those of the address fetched.
        const std::string pageUrl = urlFragment(url).empty() ? gameUrl + fragment_ : gameUrl;
        if (context_.hostObject) ScriptObject::invokeWithString(context_.hostObject.get(), "launch", pageUrl);
        if (context_.debug) LARCH_LOGI("game url: %s", gameUrl.c_str());
        if (ResourceLocator* locator = context_.getResourceLocator()) locator->setGameUrl(gameUrl.c_str());
        openWebStorage(gameUrl);
        parseEntryPage(context_, gameUrl, std::string(path));
    }
    void failed(std::string_view json) override {
        const auto [url, code] = entryPageFailure(json);
        LARCH_LOGE("Downloading %s FAILED. errorCode: %d", url.c_str(), code);
        context_.setState(NativeContext::kStateLoadError, std::string(json).c_str());
    }

    NativeContext& context_;
    std::string fragment_;
};

// One external script of the page: answers its continuation once, reporting failures to the host.
class PageScriptListener final : public StatusCheckedListener {
public:
    explicit PageScriptListener(std::unique_ptr<ScriptLoadContinuation> continuation)
        : continuation_(std::move(continuation)) {}

    void onTimeout(std::string_view json) override {
        const std::string text(json);
        LARCH_LOGE("DomParser: script load timed out: %s", text.c_str());
        ExternalInterface::reportLoadError(text.c_str());
        continuation_->timedOut(text);
    }

private:
    void loaded(std::string_view url, std::string_view) override { continuation_->loaded(std::string(url)); }
    void failed(std::string_view json) override {
        const std::string text(json);
        LARCH_LOGE("DomParser: script load failed: %s", text.c_str());
        ExternalInterface::reportLoadError(text.c_str());
        continuation_->failed(text);
    }

    std::unique_ptr<ScriptLoadContinuation> continuation_;
};

void fetchPageScript(NativeContext& context, const std::string& url,
                     std::unique_ptr<ScriptLoadContinuation> continuation) {
    UrlRequester* network = context.urlRequester;
    if (!network) {
        continuation->failed(makeDownloadResultJson(url, "", 0));
        return;
    }
    network->request(entryPageGet(url, 0), std::make_unique<PageScriptListener>(std::move(continuation)));
}

class EntryPageRow final : public PlayerSystem {
public:
    void init(iOSNativeContext& context) override {
        NativeContext* owner = &context;
        auto delegate = std::make_unique<DomParserDelegate>(
            context, [owner](const std::string& url, std::unique_ptr<ScriptLoadContinuation> continuation) {
                fetchPageScript(*owner, url, std::move(continuation));
            });
        const NativeRef<DomParser> document = makeScriptObject<DomParser>(std::move(delegate));
        context.domParser.reset(document.get());
    }
    void stop(iOSNativeContext& context) override {
        if (DomParser* document = contextDocument(context)) document->close();
        context.domParser.reset();
    }
};

}  // namespace

std::unique_ptr<PlayerSystem> makeEntryPageRow() { return std::make_unique<EntryPageRow>(); }

void requestEntryPage(NativeContext& context, std::string_view url, int64_t timeoutMs) {
    UrlRequester* network = context.urlRequester;
    if (!network) {
        LARCH_LOGE("Downloading %.*s FAILED. errorCode: %d", static_cast<int>(url.size()), url.data(), 0);
        context.setState(NativeContext::kStateLoadError, makeDownloadResultJson(url, "", 0).c_str());
        return;
    }
    network->request(entryPageGet(url, timeoutMs), std::make_unique<EntryPageListener>(context, url));
}

void startEntryParser(NativeContext& context) {
    if (DomParser* document = contextDocument(context)) document->start();
}

}  // namespace larch
