// Scheme routing for opened addresses.
#include "platform/foundation/url_opener.h"

#include <algorithm>
#include <cctype>

namespace platform {

namespace {

// Registration, parsing and the allowed list all lower through here, so "HTTP" and "http" compare
// equal. The cast to unsigned char matters because tolower is undefined for negative values.
std::string lowerScheme(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

UrlOpener::UrlOpener(Launcher launcher) : launcher_(std::move(launcher)) {}

void UrlOpener::registerHandler(std::string_view scheme, Handler handler) {
    // An empty handler still claims its scheme, since routing looks only at the key.
    handlers_[lowerScheme(scheme)] = std::move(handler);
}

// Only the text before the first colon is judged: "Mailto:x" gives "mailto" and "localhost:80"
// gives "localhost", while "a/b:c" gives none because of the slash.
std::optional<std::string> UrlOpener::schemeOf(std::string_view address) {
    const size_t colon = address.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    const std::string_view scheme = address.substr(0, colon);
    if (!std::isalpha(static_cast<unsigned char>(scheme[0]))) return std::nullopt;
    for (const char c : scheme) {
        const auto byte = static_cast<unsigned char>(c);
        if (!std::isalnum(byte) && c != '+' && c != '-' && c != '.') return std::nullopt;
    }
    return lowerScheme(scheme);
}

UrlOpener::Route UrlOpener::routeFor(std::string_view address, std::span<const std::string_view> allowedSchemes) const {
    // A real address never holds raw control characters; one that does is not passed anywhere.
    const bool control = std::any_of(address.begin(), address.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
    const auto scheme = schemeOf(address);
    if (control || !scheme) return Route::Refused;
    // Handlers are tried before the allowed list, so a registered "http" never reaches the
    // launcher.
    if (handlers_.contains(*scheme)) return Route::Handler;
    const bool allowed = std::any_of(allowedSchemes.begin(), allowedSchemes.end(),
                                     [&](std::string_view permitted) { return lowerScheme(permitted) == *scheme; });
    // Without a launcher an allowed scheme is refused here, as calling an empty std::function
    // would throw.
    return allowed && launcher_ ? Route::Launcher : Route::Refused;
}

bool UrlOpener::canOpen(std::string_view address, std::span<const std::string_view> allowedSchemes) const {
    return routeFor(address, allowedSchemes) != Route::Refused;
}

UrlOpener::Result UrlOpener::open(std::string_view address, std::span<const std::string_view> allowedSchemes) {
    Result result = Result::Refused;
    switch (routeFor(address, allowedSchemes)) {
        case Route::Handler: {
            // A copy, because the handler may register another one for its scheme.
            const Handler handler = handlers_.find(*schemeOf(address))->second;
            // Recorded before the call, so any address the handler opens in turn is listed after
            // this one.
            record(address, Result::Handled);
            if (handler) handler(address);
            return Result::Handled;
        }
        case Route::Launcher:
            // The launcher's answer decides the result, so this route is recorded only after the
            // call.
            result = launcher_(address) ? Result::Opened : Result::Failed;
            break;
        case Route::Refused:
            break;
    }
    record(address, result);
    return result;
}

void UrlOpener::record(std::string_view address, Result result) {
    // Dropping first keeps the cap: with 256 held, the oldest goes and the new one makes 256
    // again.
    if (requests_.size() >= kMaxRecorded) requests_.pop_front();
    requests_.push_back(Request{std::string(address), result});
}

}  // namespace platform
