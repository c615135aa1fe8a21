// The props-mall SDK's HTTP requests: a GET with a query or a POST with a form, the SDK's identifying
// headers, a 3 s limit, and the reply handed over as a JSON object or a user-facing message. Every
// completion runs on the main loop, in completion order.
#pragma once

#include "platform/foundation/percent_encoding.h"
#include "platform/foundation/url_session.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class UrlFetcher;
namespace ui {
class StatusHud;
}
}  // namespace platform

namespace gx {

inline constexpr const char* kSdkVersion = "1.5.0";
inline constexpr double kRequestTimeoutSeconds = 3.0;
// Replies are small JSON objects; a bigger body is a fault of the peer.
inline constexpr std::size_t kMaxReplyBytes = 4 * 1024 * 1024;

// What the headers say about this app; deviceName is the machine's model name (currentDeviceModel).
struct RequestIdentity {
    std::string gameId;
    std::string packageName;
};

// Where error messages go: the status HUD's error style.
using ShowError = std::function<void(std::string message)>;
ShowError hudErrors(platform::ui::StatusHud& hud);

class NetworkManager {
public:
    using Params = platform::FormFields;
    // The parsed reply when the body is a JSON object; none for any other body.
    using Success = std::function<void(const std::optional<nlohmann::json>& reply)>;
    using Failure = std::function<void(const std::string& message)>;

    // `fetcher` outlives the manager and delivers on the main loop.
    NetworkManager(platform::UrlFetcher& fetcher, ShowError showError, RequestIdentity identity);

    // The address's query is the encoded parameters ("?" alone for an empty list); none leaves the
    // address as it is. Nothing is shown on screen.
    void get(std::string_view url, const std::optional<Params>& params, Success success, Failure failure);
    // The parameters as an application/x-www-form-urlencoded body. A reply whose code reads "400"
    // shows its msg; a failed transfer shows its message.
    void post(std::string_view url, const Params& params, Success success, Failure failure);

    // The form text: every key and value encoded once, joined by "=" and "&".
    static std::string dealWithParam(const Params& params);
    // The message for an HTTP status or a URL-loading error code; "" for 401.
    static std::string showErrorInfoWithStatusCode(long code);
    // The URL-loading error code of a failed transfer.
    static long errorCodeFor(platform::UrlTaskError error);
    // https anywhere; plain http only to a loopback host. Another address fails at once, inside the
    // call, with the unsupported-address message, and nothing is sent.
    static bool isAllowedAddress(std::string_view url);

    const RequestIdentity& identity() const { return identity_; }

private:
    void send(platform::UrlRequest request, bool isPost, Success success, Failure failure);

    platform::UrlFetcher& fetcher_;
    ShowError showError_;
    RequestIdentity identity_;
    std::string deviceModel_;
};

}  // namespace gx
