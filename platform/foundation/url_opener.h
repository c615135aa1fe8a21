// Opens addresses: the app's own schemes go to handlers registered for them, other addresses to
// the system opener only when their scheme is one the caller allows. Every request is recorded.
#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// What a caller allows for addresses that came from a server.
inline constexpr std::array<std::string_view, 2> kWebSchemes{"http", "https"};

class UrlOpener {
public:
    // Hands an address to the system opener (e.g. ProcessLauncher::launch); false when it failed.
    using Launcher = std::function<bool(std::string_view address)>;
    using Handler = std::function<void(std::string_view address)>;

    enum class Result { Opened, Handled, Refused, Failed };
    struct Request {
        std::string address;
        Result result;
    };
    static constexpr std::size_t kMaxRecorded = 256;

    explicit UrlOpener(Launcher launcher);

    // The scheme (compared without case) belongs to the app: its addresses go to `handler` on
    // the calling thread, whatever the caller allows. A later registration replaces an earlier one.
    void registerHandler(std::string_view scheme, Handler handler);

    // Handled when a handler takes the scheme; otherwise Opened or Failed by the launcher when
    // the scheme is among `allowedSchemes`; Refused for any other scheme, an address without a
    // scheme, or one holding control characters.
    Result open(std::string_view address, std::span<const std::string_view> allowedSchemes);
    bool canOpen(std::string_view address, std::span<const std::string_view> allowedSchemes) const;

    // The latest requests, oldest first, at most kMaxRecorded.
    const std::deque<Request>& requests() const { return requests_; }

    // The lower-cased scheme of an address ("letter *(letter / digit / + - .)" before ':').
    static std::optional<std::string> schemeOf(std::string_view address);

private:
    enum class Route { Handler, Launcher, Refused };
    Route routeFor(std::string_view address, std::span<const std::string_view> allowedSchemes) const;
    void record(std::string_view address, Result result);

    Launcher launcher_;
    std::map<std::string, Handler, std::less<>> handlers_;
    std::deque<Request> requests_;
};

}  // namespace platform
