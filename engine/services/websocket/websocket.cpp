// WebSocket ready states and event delivery, and the bridge that carries client events to the
// main thread and drops them once the WebSocket has let go.
#include "engine/services/websocket/websocket.h"

#include "engine/services/websocket/websocket_client.h"
#include "engine/services/websocket/websocket_system.h"

namespace larch {

WebSocketImpl::WebSocketImpl(WebSocket* socket, MainPoster poster)
    : poster_(std::move(poster)), socket_(socket) {}

void WebSocketImpl::open(WebSocketSystem& system, const std::string& url) {
    if (opened_) return;
    opened_ = true;
    client_ = system.connect(url, shared_from_this());
}

void WebSocketImpl::close() {
    if (auto client = client_.lock()) client->close();
}

void WebSocketImpl::sendString(std::string text) {
    if (auto client = client_.lock()) client->sendText(std::move(text));
}

void WebSocketImpl::sendData(std::string bytes) {
    if (auto client = client_.lock()) client->sendBinary(std::move(bytes));
}

void WebSocketImpl::detach() {
    std::lock_guard guard(mutex_);
    socket_ = nullptr;
}

WebSocket* WebSocketImpl::attached() {
    std::lock_guard guard(mutex_);
    return socket_;
}

template <class Deliver>
void WebSocketImpl::post(Deliver deliver) {
    if (!attached()) return;
    // The job holds the bridge; the WebSocket is looked up again when it runs, because it may
    // have been destroyed in between. Posting happens outside the lock: a poster that drops the
    // job destroys it at once.
    poster_([self = shared_from_this(), deliver = std::move(deliver)]() mutable {
        if (WebSocket* socket = self->attached()) deliver(*socket);
    });
}

void WebSocketImpl::onOpen() {
    post([](WebSocket& socket) { socket.onOpen(); });
}

void WebSocketImpl::onMessage(std::string text) {
    post([text = std::move(text)](WebSocket& socket) { socket.onMessage(text); });
}

void WebSocketImpl::onBinaryMessage(std::string bytes) {
    post([bytes = std::move(bytes)](WebSocket& socket) {
        socket.onBinaryMessage(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    });
}

void WebSocketImpl::onError(std::string description) {
    post([description = std::move(description)](WebSocket& socket) { socket.onError(description); });
}

void WebSocketImpl::onClose(int, std::string) {
    // The code and reason are not passed on.
    post([self = shared_from_this()](WebSocket& socket) {
        socket.onClose();
        self->detach();
    });
}

WebSocket::~WebSocket() {
    if (bridge_) {
        bridge_->detach();
        bridge_->close();
        bridge_.reset();
    }
    delegate_.reset();
}

std::string WebSocket::normalizeUrl(std::string_view url) {
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos) return std::string(url);
    size_t rest = colon + 1;
    while (rest < url.size() && (url[rest] == '/' || url[rest] == '\\')) ++rest;
    std::string normalized(url.substr(0, colon));
    normalized += "://";
    normalized += url.substr(rest);
    return normalized;
}

void WebSocket::open(WebSocketSystem* system, std::string_view url, std::string_view,
                     std::shared_ptr<WebSocketDelegate> delegate) {
    delegate_ = std::move(delegate);
    if (bridge_ || !system) return;
    bridge_ = std::make_shared<WebSocketImpl>(this, [system](std::function<void()> job) {
        system->postToMain(std::move(job));
    });
    bridge_->open(*system, normalizeUrl(url));
}

void WebSocket::sendText(std::string_view text) {
    if (bridge_) bridge_->sendString(std::string(text));
}

void WebSocket::sendBinary(std::span<const uint8_t> bytes) {
    if (bridge_) bridge_->sendData(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void WebSocket::close() {
    if (state_ == kClosing || state_ == kClosed) return;
    state_ = kClosing;
    if (bridge_) bridge_->close();
}

// A delegate call may replace the delegate or close the socket: each call holds its own reference.
void WebSocket::onOpen() {
    if (state_ != kConnecting) return;
    state_ = kOpen;
    if (auto delegate = delegate_) delegate->onOpen();
}

void WebSocket::onMessage(std::string_view text) {
    if (state_ != kOpen && state_ != kClosing) return;
    if (auto delegate = delegate_) delegate->onMessage(text);
}

void WebSocket::onBinaryMessage(std::span<const uint8_t> bytes) {
    if (state_ != kOpen && state_ != kClosing) return;
    if (auto delegate = delegate_) delegate->onBinaryMessage(bytes);
}

void WebSocket::onError(std::string_view description) {
    if (state_ == kClosed) return;
    if (auto delegate = delegate_) delegate->onError(description);
}

void WebSocket::onClose() {
    if (state_ == kClosed) return;
    state_ = kClosed;
    if (bridge_) {
        bridge_->detach();
        bridge_.reset();
    }
    std::shared_ptr<WebSocketDelegate> delegate = std::move(delegate_);
    if (delegate) delegate->onClose();
}

}  // namespace larch
