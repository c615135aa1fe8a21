// The script-visible WebSocket's native side: ready state, delegate and the bridge to its client.
// Script calls and delegate calls run on the main thread; client events cross through the bridge.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace larch {

class WebSocket;
class WebSocketClient;
class WebSocketSystem;

// The script object whose methods receive the events.
class WebSocketDelegate {
public:
    virtual ~WebSocketDelegate() = default;
    // The protocol the server chose; empty when none was offered.
    virtual void onOpen(std::string_view protocol) = 0;
    virtual void onMessage(std::string_view text) = 0;
    virtual void onBinaryMessage(std::span<const uint8_t> bytes) = 0;
    virtual void onError(std::string_view description) = 0;
    // The code and reason of the server's close frame (1005 when it had none), or 1006 when the
    // connection ended without one; clean when close frames were exchanged.
    virtual void onClose(int code, std::string_view reason, bool clean) = 0;
};

// Connects a WebSocket to its client. Owned jointly by the WebSocket (until its close event or
// destruction) and by the client side (until its last event has been delivered).
class WebSocketImpl : public std::enable_shared_from_this<WebSocketImpl> {
public:
    using MainPoster = std::function<void(std::function<void()>)>;
    WebSocketImpl(WebSocket* socket, MainPoster poster);

    // Main thread. Connects once; later calls do nothing.
    void open(WebSocketSystem& system, const std::string& url, const std::string& protocols);
    void close(std::optional<uint16_t> code, std::string reason);
    void sendString(std::string text);
    void sendData(std::string bytes);
    // The WebSocket lets go: later events are dropped here.
    void detach();

    // Client side, on the system's queue: each posts the event to the main thread while a
    // WebSocket is attached.
    void onOpen(std::string protocol);
    void onMessage(std::string text);
    void onBinaryMessage(std::string bytes);
    void onError(std::string description);
    void onClose(int code, std::string reason, bool clean);

private:
    WebSocket* attached();
    template <class Deliver>
    void post(Deliver deliver);

    const MainPoster poster_;
    std::mutex mutex_;
    WebSocket* socket_;
    std::weak_ptr<WebSocketClient> client_;
    bool opened_ = false;
};

class WebSocket {
public:
    enum ReadyState : int { kConnecting = 0, kOpen = 1, kClosing = 2, kClosed = 3 };

    WebSocket() = default;
    ~WebSocket();
    WebSocket(const WebSocket&) = delete;
    WebSocket& operator=(const WebSocket&) = delete;

    // The delegate is replaced; the first open (and the first after a close event) connects on the
    // current context's system. Without one (no current engine context) no connection is made.
    void open(WebSocketSystem* system, std::string_view url, std::string_view protocols,
              std::shared_ptr<WebSocketDelegate> delegate);
    void sendText(std::string_view text);
    void sendBinary(std::span<const uint8_t> bytes);
    // A code is sent only when it is 1000 or from 3000 to 4999 (the codes a script may send), and
    // the reason only with a code, cut to the 123 bytes a close frame holds.
    void close(std::optional<int> code = std::nullopt, std::string_view reason = {});
    int readyState() const { return state_; }

    // Main-thread event handlers.
    void onOpen(std::string_view protocol);
    void onMessage(std::string_view text);
    void onBinaryMessage(std::span<const uint8_t> bytes);
    void onError(std::string_view description);
    void onClose(int code, std::string_view reason, bool clean);

    // The first ":" and the run of '/' and '\' after it become "://".
    static std::string normalizeUrl(std::string_view url);

private:
    std::shared_ptr<WebSocketDelegate> delegate_;
    std::shared_ptr<WebSocketImpl> bridge_;
    int state_ = kConnecting;
};

}  // namespace larch
