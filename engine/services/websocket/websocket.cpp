// WebSocket ready states and event delivery, and the bridge that carries client events to the
// main thread and drops them once the WebSocket has let go.
#include "engine/services/websocket/websocket.h"

#include "engine/services/websocket/websocket_client.h"
#include "engine/services/websocket/websocket_system.h"

namespace larch {

// The socket pointer is borrowed, not owned: whoever destroys the WebSocket must call detach
// first.
WebSocketImpl::WebSocketImpl(WebSocket* socket, MainPoster poster)
    : poster_(std::move(poster)), socket_(socket) {}

// Separate from the constructor because shared_from_this works only once a shared_ptr owns the
// bridge. The client is kept as a weak_ptr, so the bridge never prolongs its life.
void WebSocketImpl::open(WebSocketSystem& system, const std::string& url, const std::string& protocols) {
    if (opened_) return;
    opened_ = true;
    client_ = system.connect(url, protocols, shared_from_this());
}

void WebSocketImpl::close(std::optional<uint16_t> code, std::string reason) {
    if (auto client = client_.lock()) client->close(code, std::move(reason));
}

// Text sent before open, or after the client is gone, finds no client to lock and is dropped
// without an error.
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

// The lock covers only the read. Using the result is sound on the main thread, where detach also
// runs; on the client's queue it serves as a null test only.
WebSocket* WebSocketImpl::attached() {
    std::lock_guard guard(mutex_);
    return socket_;
}

template <class Deliver>
void WebSocketImpl::post(Deliver deliver) {
    // An early filter that spares a useless job; the lookup inside the job is the one that
    // decides.
    if (!attached()) return;
    // The job holds the bridge; the WebSocket is looked up again when it runs, because it may
    // have been destroyed in between. Posting happens outside the lock: a poster that drops the
    // job destroys it at once.
    poster_([self = shared_from_this(), deliver = std::move(deliver)]() mutable {
        if (WebSocket* socket = self->attached()) deliver(*socket);
    });
}

void WebSocketImpl::onOpen(std::string protocol) {
    post([protocol = std::move(protocol)](WebSocket& socket) { socket.onOpen(protocol); });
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

void WebSocketImpl::onClose(int code, std::string reason, bool clean) {
    post([self = shared_from_this(), code, reason = std::move(reason), clean](WebSocket& socket) {
        socket.onClose(code, reason, clean);
        // The delegate may have destroyed the socket by now, so only the bridge is touched. This
        // also detaches when the socket was already closed and its handler returned early.
        self->detach();
    });
}

WebSocket::~WebSocket() {
    if (bridge_) {
        // Detaching comes before closing, so events the close sets off find no socket and never
        // reach the half-destroyed object.
        bridge_->detach();
        bridge_->close(std::nullopt, {});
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

void WebSocket::open(WebSocketSystem* system, std::string_view url, std::string_view protocols,
                     std::shared_ptr<WebSocketDelegate> delegate) {
    // Replaced even when no connection follows, so calling open on a connected socket only
    // redirects its events.
    delegate_ = std::move(delegate);
    if (bridge_ || !system) return;
    // The poster keeps a plain pointer to the system, which must therefore outlive any posting
    // through this bridge.
    bridge_ = std::make_shared<WebSocketImpl>(this, [system](std::function<void()> job) {
        system->postToMain(std::move(job));
    });
    bridge_->open(*system, normalizeUrl(url), std::string(protocols));
}

void WebSocket::sendText(std::string_view text) {
    if (bridge_) bridge_->sendString(std::string(text));
}

void WebSocket::sendBinary(std::span<const uint8_t> bytes) {
    if (bridge_) bridge_->sendData(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void WebSocket::close(std::optional<int> code, std::string_view reason) {
    // The first close wins: a later call cannot change its code or reason.
    if (state_ == kClosing || state_ == kClosed) return;
    state_ = kClosing;
    if (!bridge_) return;
    // A code such as 1001 or 2999 is dropped together with its reason, and the connection is still
    // closed, without a code.
    if (!code || !(*code == 1000 || (*code >= 3000 && *code <= 4999))) return bridge_->close(std::nullopt, {});
    constexpr size_t kMaxReasonBytes = 123;
    if (reason.size() > kMaxReasonBytes) {
        // If a three-byte character fills bytes 122 to 124, byte 123 is a continuation, so end
        // steps back to 122 and the whole character is left out.
        size_t end = kMaxReasonBytes;
        // Cut before a UTF-8 continuation byte's lead, so the reason stays whole characters.
        while (end > 0 && (static_cast<unsigned char>(reason[end]) & 0xC0) == 0x80) --end;
        reason = reason.substr(0, end);
    }
    bridge_->close(static_cast<uint16_t>(*code), std::string(reason));
}

// A delegate call may replace the delegate or close the socket: each call holds its own reference.
void WebSocket::onOpen(std::string_view protocol) {
    // A close called during the handshake has already moved the state to kClosing, so a late open
    // event neither reopens the socket nor reaches the delegate.
    if (state_ != kConnecting) return;
    state_ = kOpen;
    if (auto delegate = delegate_) delegate->onOpen(protocol);
}

void WebSocket::onMessage(std::string_view text) {
    // Messages still arrive while closing, until the close event.
    if (state_ != kOpen && state_ != kClosing) return;
    if (auto delegate = delegate_) delegate->onMessage(text);
}

void WebSocket::onBinaryMessage(std::span<const uint8_t> bytes) {
    if (state_ != kOpen && state_ != kClosing) return;
    if (auto delegate = delegate_) delegate->onBinaryMessage(bytes);
}

// Leaves the state alone; only the close event ends the socket.
void WebSocket::onError(std::string_view description) {
    if (state_ == kClosed) return;
    if (auto delegate = delegate_) delegate->onError(description);
}

void WebSocket::onClose(int code, std::string_view reason, bool clean) {
    if (state_ == kClosed) return;
    state_ = kClosed;
    if (bridge_) {
        bridge_->detach();
        bridge_.reset();
    }
    // Moved out before the call, since the delegate may destroy this socket or call open again; a
    // delegate set by that open stays in place.
    std::shared_ptr<WebSocketDelegate> delegate = std::move(delegate_);
    if (delegate) delegate->onClose(code, reason, clean);
}

}  // namespace larch
