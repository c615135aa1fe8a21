// The props-mall network manager over the URL fetcher's main-loop completions.
#include "sdk/gx/core/network_manager.h"

#include "sdk/gx/core/channel_bridge.h"
#include "sdk/gx/core/data_format.h"

#include "platform/foundation/url_fetcher.h"
#include "platform/foundation/value_text.h"
#include "platform/ui/hud.h"

#include <utility>

namespace gx {

// Turns GET and POST calls into fetcher requests and turns the outcome into one of two callbacks.
// Both calls build a request and pass it to send, which adds the common headers, checks the
// address and starts the transfer. Failures become a numeric code and then a message; only POST
// also puts that message on screen. The callable returned here keeps a reference to the HUD, so
// the HUD must outlive the manager and any request still under way.
ShowError hudErrors(platform::ui::StatusHud& hud) {
    return [&hud](std::string message) { hud.showError(std::move(message)); };
}

NetworkManager::NetworkManager(platform::UrlFetcher& fetcher, ShowError showError, RequestIdentity identity)
    : fetcher_(fetcher), showError_(std::move(showError)), identity_(std::move(identity)),
      deviceModel_(currentDeviceModel()) {}

std::string NetworkManager::dealWithParam(const Params& params) { return platform::formEncode(params); }

std::string NetworkManager::showErrorInfoWithStatusCode(long code) {
    switch (code) {
    case 401: return {};
    case 500: return "服务器异常！";
    case -1001: return "网络请求超时，请稍后重试！";
    case -1002: return "不支持的URL！";
    case -1003: return "未能找到指定的服务器！";
    case -1004: return "服务器连接失败！";
    case -1005: return "连接丢失，请稍后重试！";
    case -1009: return "互联网连接似乎是离线！";
    case -1012: return "操作无法完成！";
    default: return "网络请求发生未知错误，请稍后再试！";
    }
}

// Translates the fetcher's error into the code that showErrorInfoWithStatusCode understands.
// Errors not listed become -1, which has no case there and so gives the general message.
long NetworkManager::errorCodeFor(platform::UrlTaskError error) {
    using platform::UrlTaskError;
    switch (error) {
    case UrlTaskError::TimedOut: return -1001;
    case UrlTaskError::UnsupportedUrl: return -1002;
    case UrlTaskError::CannotResolveHost: return -1003;
    case UrlTaskError::CannotConnect: return -1004;
    case UrlTaskError::ConnectionLost: return -1005;
    case UrlTaskError::NotConnected: return -1009;
    default: return -1;
    }
}

bool NetworkManager::isAllowedAddress(std::string_view url) {
    if (url.starts_with("https://")) return true;
    if (!url.starts_with("http://")) return false;
    std::string_view host = url.substr(7);
    host = host.substr(0, host.find_first_of("/?#"));
    // Drops user information, so that "localhost@other" is judged by "other", the host really
    // contacted. The path was cut off first, because an "@" in it would otherwise move the start
    // of the host.
    if (const auto at = host.rfind('@'); at != std::string_view::npos) host.remove_prefix(at + 1);
    // A bracketed IPv6 host contains colons, so it has to be decided before the port is cut off at
    // the first colon.
    if (host.starts_with("[")) return host.starts_with("[::1]");
    host = host.substr(0, host.find(':'));
    if (host == "localhost") return true;
    // 127.x.y.z written out in four decimal parts; a name that merely begins so is not loopback.
    int parts = 0;
    for (std::string_view rest = host; parts < 5;) {
        const std::string_view part = rest.substr(0, rest.find('.'));
        if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string_view::npos)
            return false;
        ++parts;
        if (part.size() == rest.size()) break;
        rest.remove_prefix(part.size() + 1);
    }
    return parts == 4 && host.starts_with("127.");
}

void NetworkManager::get(std::string_view url, const std::optional<Params>& params, Success success, Failure failure) {
    platform::UrlRequest request;
    // Only the base address is escaped; the query is already encoded pair by pair.
    request.url = platform::percentEncode(url, platform::PercentSet::UrlQueryAllowed);
    if (params) request.url += "?" + dealWithParam(*params);
    send(std::move(request), false, std::move(success), std::move(failure));
}

void NetworkManager::post(std::string_view url, const Params& params, Success success, Failure failure) {
    platform::UrlRequest request;
    request.url = std::string(url);
    request.method = "POST";
    const std::string body = dealWithParam(params);
    request.body.assign(body.begin(), body.end());
    request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    request.headers.emplace_back("Content-Length", std::to_string(body.size()));
    send(std::move(request), true, std::move(success), std::move(failure));
}

void NetworkManager::send(platform::UrlRequest request, bool isPost, Success success, Failure failure) {
    request.headers.emplace_back("gameId", identity_.gameId);
    request.headers.emplace_back("platformId", kPlatformId);
    request.headers.emplace_back("packageName", identity_.packageName);
    request.headers.emplace_back("osType", "2");
    request.headers.emplace_back("deviceName", deviceModel_);
    request.headers.emplace_back("sdkVersion", kSdkVersion);
    request.timeoutSeconds = kRequestTimeoutSeconds;

    // Captures copies and never the manager itself, because the completion may run long after this
    // call returns. The completion takes its own copy of fail, which leaves this one usable for
    // the check after fetch.
    auto fail = [isPost, showError = showError_, failure](long code) {
        const std::string message = showErrorInfoWithStatusCode(code);
        if (isPost && showError) showError(message);
        if (failure) failure(message);
    };
    if (!isAllowedAddress(request.url)) {
        // Refused before anything is sent: no plain-text requests leave the machine.
        fail(errorCodeFor(platform::UrlTaskError::UnsupportedUrl));
        return;
    }
    platform::UrlFetcher::Options options;
    options.queue = platform::UrlFetcher::Queue::Main;
    options.maxBodyBytes = kMaxReplyBytes;
    const auto id = fetcher_.fetch(
        std::move(request), options,
        [isPost, showError = showError_, success = std::move(success), fail](platform::UrlFetchResult result) {
            // Only the transfer error is examined here. Whether the server accepted the request is
            // read from the code inside the JSON by the callers.
            if (result.error != platform::UrlTaskError::None) {
                fail(errorCodeFor(result.error));
                return;
            }
            std::optional<nlohmann::json> reply = jsonWithString(
                std::string_view(reinterpret_cast<const char*>(result.body.data()), result.body.size()));
            // A body such as [1] is valid JSON but not an object, so it is handed on as no reply.
            if (reply && !reply->is_object()) reply.reset();
            // Showing the message does not end the handling: success still receives the same reply
            // and decides for itself.
            if (isPost && reply && platform::textOfMember(*reply, "code") == "400" && showError)
                showError(platform::textOfMember(*reply, "msg"));
            if (success) success(reply);
        });
    // An id of 0 is treated as a request that did not start, so the caller gets the general
    // message before this call returns.
    if (id == 0) fail(-1);
}

}  // namespace gx
