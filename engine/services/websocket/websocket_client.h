// The WebSocket client that a bridge drives: ws and wss on Boost.Beast. Every callback reaches the
// bridge on the system's queue, and none follows the close or failure callback.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace larch {

// A normalised ws or wss URL taken apart; the target is percent-escaped where a URL may not hold
// the character as it is.
struct WebSocketUrl {
    bool secure = false;
    std::string host;  // without brackets for an IPv6 literal
    std::string port;
    std::string hostHeader;
    std::string target;
};
std::optional<WebSocketUrl> parseWebSocketUrl(std::string_view url);

// How the failure of an open connection that ended without the server's close frame begins: a
// page's socket hears it as a close, not as an error, as a browser's does.
inline constexpr std::string_view kConnectionLostError = "connection lost: ";

class WebSocketClient {
public:
    virtual ~WebSocketClient() = default;
    // Called on any thread; the work runs on the queue. Data sent before the connection is open
    // waits for it.
    virtual void sendText(std::string text) = 0;
    virtual void sendBinary(std::string bytes) = 0;
    // Without a code the close frame has no body; the reason is sent only with a code.
    virtual void close(std::optional<uint16_t> code, std::string reason) = 0;
};

}  // namespace larch
