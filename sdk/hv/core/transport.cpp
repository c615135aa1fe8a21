// The scrambled post and the form request on the platform URL fetcher.
#include "sdk/hv/core/transport.h"

#include "sdk/hv/core/reply_json.h"
#include "sdk/hv/core/scrambler.h"

#include "platform/foundation/percent_encoding.h"
#include "platform/foundation/value_text.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace hv {
namespace {

// Builds and sends the SDK's HTTP requests and turns each fetch result into a call of the success
// or the failure block. Params gathers one JSON object; the scrambled path encodes that object as
// the whole body and decodes whatever bytes come back, while the form path flattens it to form
// fields and takes a reply only after the transfer, status, content type and JSON parse have
// passed in that order. The path variants merely put the base address in front and hand over to
// the full-address ones. Both paths write one log line per finished request, with the address cut
// at its query.
constexpr std::array<std::string_view, 4> kFormTypes = {"application/json", "text/json", "text/javascript",
                                                        "text/html"};

// Parameters after ";" and white space are dropped and the case is lowered before an exact match,
// so "Text/JSON; charset=utf-8" becomes "text/json" and passes. A reply without the header is
// refused.
bool acceptedFormType(const std::string* header) {
    if (!header) return false;
    std::string type = header->substr(0, header->find(';'));
    std::erase_if(type, [](unsigned char c) { return std::isspace(c); });
    std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::tolower(c); });
    return std::find(kFormTypes.begin(), kFormTypes.end(), type) != kFormTypes.end();
}

// Null becomes an empty value, so a nil given to setFKField is sent as empty text in a form, while
// the scrambled path hands the encoder a JSON null.
platform::FormFields formFields(const nlohmann::json& values) {
    platform::FormFields fields;
    // The JSON object iterates in key order, so fields leave sorted by key and not in the order
    // the setters ran.
    for (const auto& [key, value] : values.items())
        fields.emplace_back(key, value.is_null() ? std::string() : platform::textOfValue(&value));
    return fields;
}

std::string describe(const TransportError& error) {
    switch (error.kind) {
    case TransportError::Kind::Status: return "status " + std::to_string(error.status);
    case TransportError::Kind::ContentType: return "unacceptable content type";
    case TransportError::Kind::NotJson: return "reply is not JSON: " + error.message;
    // Leaves the switch for the shared return below, which also covers a value outside the
    // enumeration.
    case TransportError::Kind::Transfer: break;
    }
    return "transfer failed: " + error.message;
}

}  // namespace

Params& Params::setField(std::string_view key, const OptionalText& value) {
    values_[std::string(key)] = value ? *value : std::string();
    return *this;
}

Params& Params::setFKField(std::string_view key, const OptionalText& value) {
    // Both branches are wrapped as JSON because a string and a null pointer have no common type
    // for the conditional.
    values_[std::string(key)] = value ? nlohmann::json(*value) : nlohmann::json(nullptr);
    return *this;
}

Params& Params::setTMField(std::string_view key, const OptionalText& value) {
    values_[std::string(key)] = value ? nlohmann::json(*value) : nlohmann::json(0);
    return *this;
}

Params& Params::setOPField(std::string_view key, const OptionalText& value) {
    if (value)
        values_[std::string(key)] = *value;
    else
        values_.erase(std::string(key));
    return *this;
}

Params& Params::setValue(std::string_view key, nlohmann::json value) {
    // A key set twice keeps the later value, whichever setter stored the first.
    values_[std::string(key)] = std::move(value);
    return *this;
}

// "page?a=1" gives "page"; without a "?" the search yields npos and the whole address is kept.
std::string addressForLog(std::string_view address) { return std::string(address.substr(0, address.find('?'))); }

Transport::Transport(platform::UrlSession& session, platform::RunLoop& mainLoop, Settings settings, LogHook log)
    : settings_(std::move(settings)), log_(std::move(log)), fetcher_(session, mainLoop) {}

void Transport::log(const std::string& line) const {
    // Calling an empty std::function throws, so the hook is tested before use here and in the
    // completions.
    if (log_) log_(line);
}

void Transport::postScrambledPath(std::string_view path, const Params& params, ScrambledSuccess success,
                                  ScrambledFailure failure) {
    postScrambled(addressFor(path), params, std::move(success), std::move(failure));
}

void Transport::postScrambled(const std::string& address, const Params& params, ScrambledSuccess success,
                              ScrambledFailure failure) {
    platform::UrlRequest request;
    request.url = address;
    request.method = "POST";
    request.timeoutSeconds = kScrambledTimeoutSeconds;
    request.headers.emplace_back("Content-Type", "text/html");
    // A value that does not serialise leaves the body empty, as the server then sees it.
    if (auto body = encodeBody(params.json(), settings_.keyTable, log_)) request.body = std::move(*body);
    const std::string shown = addressForLog(address);
    // The completion runs after this method has returned, so it gets its own copies of the keys
    // and the hook and does not reach back into the transport.
    const KeyTable keys = settings_.keyTable;
    const LogHook log = log_;
    fetcher_.fetch(std::move(request), {},
                   [shown, keys, log, success = std::move(success),
                    failure = std::move(failure)](platform::UrlFetchResult result) {
                       // The body is looked at before the error: a reply of status 500 with bytes
                       // still goes to the success block. That block must handle an empty
                       // optional, which is what it gets when the bytes do not decode.
                       if (!result.body.empty()) {
                           std::optional<nlohmann::json> reply = decodeBody(result.body, keys, log);
                           if (log)
                               log("POST " + shown + " -> " + std::to_string(result.status) +
                                   (reply ? "" : ", reply did not decode"));
                           if (success) success(std::move(reply));
                           return;
                       }
                       // Stays empty when the transfer ended normally with no bytes, for example a
                       // 204 reply; the failure block then receives none, which tells this case
                       // from a failed transfer.
                       std::optional<TransportError> error;
                       if (result.error != platform::UrlTaskError::None)
                           error = TransportError{TransportError::Kind::Transfer, result.error, result.status,
                                                  result.message};
                       if (log)
                           log("POST " + shown + " failed: " + (error ? describe(*error) : std::string("no body")));
                       if (failure) failure(std::move(error));
                   });
}

void Transport::formRequest(const std::string& address, const Params& params, int method, FormSuccess success,
                            FormFailure failure) {
    if (method != static_cast<int>(FormMethod::Post) && method != static_cast<int>(FormMethod::Get)) return;
    const bool isPost = method == static_cast<int>(FormMethod::Post);
    // Encoded once for both methods: the same text becomes the POST body or the GET query.
    const std::string encoded = platform::formEncode(formFields(params.json()));
    platform::UrlRequest request;
    request.timeoutSeconds = kFormTimeoutSeconds;
    if (isPost) {
        request.url = address;
        request.method = "POST";
        request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
        request.body.assign(encoded.begin(), encoded.end());
    } else {
        // A query already in the address is extended: "page?a=1" with b=2 gives "page?a=1&b=2",
        // and "page" gives "page?b=2". Without parameters the address stays as it was, with no
        // trailing "?".
        request.url = encoded.empty() ? address : address + (address.find('?') == std::string::npos ? "?" : "&") + encoded;
    }
    request.headers.emplace_back("Accept", "application/json");
    // Taken from the caller's address and not from the request's, so the parameters of a GET do
    // not reach the log.
    const std::string shown = (isPost ? "POST " : "GET ") + addressForLog(address);
    const LogHook log = log_;
    fetcher_.fetch(std::move(request), {},
                   [shown, isPost, log, success = std::move(success),
                    failure = std::move(failure)](platform::UrlFetchResult result) {
                       std::optional<TransportError> error;
                       std::optional<nlohmann::json> reply;
                       // The first check that fails decides the kind of error; the status is
                       // tested only once the transfer is known to have worked, and the body is
                       // parsed only for an accepted type.
                       if (result.error != platform::UrlTaskError::None) {
                           error = TransportError{TransportError::Kind::Transfer, result.error, result.status,
                                                  result.message};
                       } else if (result.status < 200 || result.status > 299) {
                           error = TransportError{TransportError::Kind::Status, result.error, result.status, {}};
                       } else if (!acceptedFormType(result.header("Content-Type"))) {
                           error = TransportError{TransportError::Kind::ContentType, result.error, result.status, {}};
                       } else {
                           std::string why;
                           // The parser's line is caught in `why` instead of being logged at once,
                           // so it appears in the error's message and in the single log line
                           // below.
                           reply = parseReplyJson(
                               std::string_view(reinterpret_cast<const char*>(result.body.data()), result.body.size()),
                               [&](std::string_view line) { why = line; });
                           if (!reply) error = TransportError{TransportError::Kind::NotJson, result.error, result.status, why};
                       }
                       // After the checks either the error or the reply is set: a missing reply
                       // always comes with an error, so the reply can be dereferenced further down
                       // without another test.
                       if (error) {
                           if (log) log(shown + (isPost ? " error = " : " ") + describe(*error));
                           if (failure) failure(std::move(*error));
                           return;
                       }
                       if (log) log(shown + " -> " + std::to_string(result.status));
                       if (success) success(std::move(*reply));
                   });
}

void Transport::postForm(std::string_view path, const Params& params, FormSuccess success, FormFailure failure) {
    formRequest(addressFor(path), params, static_cast<int>(FormMethod::Post), std::move(success), std::move(failure));
}

}  // namespace hv
