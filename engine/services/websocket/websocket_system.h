// The context's web-socket system: the serial queue (one Asio thread) that every connection of the
// context runs on, the TLS settings for wss, and the caps on message sizes. Created by the
// context's init and deleted by its stop, before the network: deleting it stops the thread, and
// work still queued on it is dropped without running.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace larch {

class NativeContext;
class WebSocketClient;
class WebSocketImpl;

struct WebSocketSettings {
    // Largest message accepted from a server; a larger one fails the connection.
    size_t maxMessageBytes = 32u << 20;
    // Largest total of messages waiting to be sent; more fails the connection.
    size_t maxQueuedBytes = 32u << 20;
    // Extra certificate authority (PEM file) trusted for wss besides the system's.
    std::string caFile;

    // From the options "webSocketMaxMessageBytes", "webSocketMaxQueuedBytes" and
    // "webSocketCaFile"; unset or non-positive sizes keep the defaults.
    static WebSocketSettings fromOptions();
};

class WebSocketSystem {
public:
    // Runs a job on the main thread; by default the engine's main-thread completion queue.
    using MainPoster = std::function<void(std::function<void()>)>;

    explicit WebSocketSystem(NativeContext* context);
    WebSocketSystem(NativeContext* context, WebSocketSettings settings, MainPoster poster);
    ~WebSocketSystem();
    WebSocketSystem(const WebSocketSystem&) = delete;
    WebSocketSystem& operator=(const WebSocketSystem&) = delete;

    NativeContext* context() const { return context_; }
    const WebSocketSettings& settings() const { return settings_; }
    void postToMain(std::function<void()> job) const;

    // Starts connecting to a normalised URL on the queue, offering the protocols (names joined by
    // ","; none when empty); the bridge hears every event there. An unusable URL gives
    // onError("invalid url") and onClose. The client lives as long as it has work on the queue:
    // hold it weakly.
    std::shared_ptr<WebSocketClient> connect(const std::string& url, const std::string& protocols,
                                             std::shared_ptr<WebSocketImpl> bridge);

private:
    struct Queue;
    NativeContext* context_;
    WebSocketSettings settings_;
    MainPoster poster_;
    std::unique_ptr<Queue> queue_;
};

}  // namespace larch
