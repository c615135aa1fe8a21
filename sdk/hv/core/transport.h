// The two request tools of the account SDK over the platform URL session: the scrambled post
// (body of the scrambler, reply decoded the same way, HTTP status not looked at) and the form
// request (form body or query, JSON reply). Completions run on the main run loop. Requests are
// sent at once, never queued or retried.
#pragma once

#include "sdk/hv/core/log_hook.h"
#include "sdk/hv/core/settings.h"

#include "platform/foundation/url_fetcher.h"
#include "platform/foundation/url_session.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class RunLoop;
}

namespace hv {

using OptionalText = std::optional<std::string>;

// A request's parameters with the typed setters; a non-nil value is stored as it is.
class Params {
public:
    // Nil stores "".
    Params& setField(std::string_view key, const OptionalText& value);
    // Nil stores JSON null.
    Params& setFKField(std::string_view key, const OptionalText& value);
    // Nil stores the number 0.
    Params& setTMField(std::string_view key, const OptionalText& value);
    // Nil leaves the key out (and removes one set before).
    Params& setOPField(std::string_view key, const OptionalText& value);
    // Any JSON value as it is (a number stays a number in a scrambled body).
    Params& setValue(std::string_view key, nlohmann::json value);

    const nlohmann::json& json() const { return values_; }
    bool contains(std::string_view key) const { return values_.contains(key); }

private:
    nlohmann::json values_ = nlohmann::json::object();
};

struct TransportError {
    enum class Kind {
        Transfer,     // the transfer itself failed (see `transfer`)
        Status,       // a form reply with a status outside 200 to 299
        ContentType,  // a form reply of a type that is not JSON or HTML
        NotJson,      // a form reply that does not parse
    };
    Kind kind = Kind::Transfer;
    platform::UrlTaskError transfer = platform::UrlTaskError::None;
    long status = 0;
    std::string message;
};

// The decoded reply; none when it did not decode.
using ScrambledSuccess = std::function<void(std::optional<nlohmann::json> reply)>;
// None when the transfer ended without a body and without an error.
using ScrambledFailure = std::function<void(std::optional<TransportError> error)>;
using FormSuccess = std::function<void(nlohmann::json reply)>;
using FormFailure = std::function<void(TransportError error)>;

enum class FormMethod : int { Post = 0, Get = 1 };

class Transport {
public:
    static constexpr double kScrambledTimeoutSeconds = 10;
    static constexpr double kFormTimeoutSeconds = 60;

    // The session and the loop outlive the transport; settings are checked by the caller.
    Transport(platform::UrlSession& session, platform::RunLoop& mainLoop, Settings settings, LogHook log = {});

    const Settings& settings() const { return settings_; }
    // The base address followed by the path.
    std::string addressFor(std::string_view path) const { return settings_.baseAddress + std::string(path); }

    // A scrambled post to base address + path.
    void postScrambledPath(std::string_view path, const Params& params, ScrambledSuccess success,
                           ScrambledFailure failure);
    // A scrambled post to a full address.
    void postScrambled(const std::string& address, const Params& params, ScrambledSuccess success,
                       ScrambledFailure failure);

    // A form request to a full address; a method other than 0 (POST) or 1 (GET) sends nothing and
    // calls neither block.
    void formRequest(const std::string& address, const Params& params, int method, FormSuccess success,
                     FormFailure failure);
    // A form post to base address + path.
    void postForm(std::string_view path, const Params& params, FormSuccess success, FormFailure failure);

private:
    void log(const std::string& line) const;

    Settings settings_;
    LogHook log_;
    platform::UrlFetcher fetcher_;
};

// The address without its query, for log lines.
std::string addressForLog(std::string_view address);

}  // namespace hv
