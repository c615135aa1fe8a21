// The script-visible WebSocket's native side: ready state, delegate and the bridge to its client.
// Script calls and delegate calls run on the main thread; client events cross through the bridge.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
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
    virtual void onOpen() = 0;
    virtual void onMessage(std::string_view text) = 0;
    virtual void onBinaryMessage(std::span<const uint8_t> bytes) = 0;
    virtual void onError(std::string_view description) = 0;
    virtual void onClose() = 0;
};

// Connects a WebSocket to its client. Owned jointly by the WebSocket (until its close event or
// destruction) and by the client side (until its last event has been delivered).
class WebSocketImpl : public std::enable_shared_from_this<WebSocketImpl> {
public:
    using MainPoster = std::function<void(std::function<void()>)>;
    WebSocketImpl(WebSocket* socket, MainPoster poster);

    // Main thread. Connects once; later calls do nothing.
    void open(WebSocketSystem& system, const std::string& url);
    void close();
    void sendString(std::string text);
    void sendData(std::string bytes);
    // The WebSocket lets go: later events are dropped here.
    void detach();

    // Client side, on the system's queue: each posts the event to the main thread while a
    // WebSocket is attached.
    void onOpen();
    void onMessage(std::string text);
    void onBinaryMessage(std::string bytes);
    void onError(std::string description);
    void onClose(int code, std::string reason);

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
    void close();
    int readyState() const { return state_; }

    // Main-thread event handlers.
    void onOpen();
    void onMessage(std::string_view text);
    void onBinaryMessage(std::span<const uint8_t> bytes);
    void onError(std::string_view description);
    void onClose();

    // The first ":" and the run of '/' and '\' after it become "://".
    static std::string normalizeUrl(std::string_view url);

private:
    std::shared_ptr<WebSocketDelegate> delegate_;
    std::shared_ptr<WebSocketImpl> bridge_;
    int state_ = kConnecting;
};

}  // namespace larch
