// WebSocket connections over Boost.Beast's TCP and TLS streams, one session per connection, run on
// the system's queue thread: every handler below runs there, so the session needs no lock of its
// own. The handshake goes through Beast's HTTP; the frames are our own, so that the server's
// messages are read until its close frame, also after the client has sent its own.
#include "engine/services/websocket/beast_websocket_client.h"

#include "engine/services/websocket/websocket.h"
#include "engine/services/websocket/websocket_frames.h"
#include "engine/services/websocket/websocket_handshake.h"
#include "platform/foundation/secure_random.h"
#include "platform/foundation/url_host.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <deque>
#include <string>
#include <type_traits>

namespace larch {
namespace {

namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
using tcp = boost::asio::ip::tcp;

// Connecting: the TCP connection, TLS and the upgrade together.
constexpr auto kConnectTimeout = std::chrono::seconds(30);
// How long a closing handshake may take once the connection is open: from the first close frame
// either side sent, the other's close frame and the end of the TCP connection by the server. After
// that the client ends the connection itself.
constexpr auto kCloseTimeout = std::chrono::seconds(2);
// Each queued message counts this much beyond its bytes, so empty messages are capped too.
constexpr size_t kQueuedMessageOverhead = 64;
// Bytes asked of the connection per read; the buffer holds at most this and a header's part.
constexpr size_t kReadChunk = 64 * 1024;
constexpr size_t kMaxUpgradeAnswerBytes = 16 * 1024;

template <class Stream>
class BeastWebSocketSession : public WebSocketClient,
                              public std::enable_shared_from_this<BeastWebSocketSession<Stream>> {
    static constexpr bool kSecure = !std::is_same_v<Stream, beast::tcp_stream>;

public:
    BeastWebSocketSession(net::io_context& io, ssl::context& tls, WebSocketUrl url, std::string protocols,
                          std::shared_ptr<WebSocketImpl> bridge, const WebSocketSettings& settings)
        : io_(io), resolver_(io), closeTimer_(io), stream_(makeStream(io, tls)), url_(std::move(url)),
          protocols_(std::move(protocols)), bridge_(std::move(bridge)), settings_(settings),
          reader_(settings.maxMessageBytes) {}

    void start() {
        net::post(io_, [self = this->shared_from_this()] { self->resolve(); });
    }

    void sendText(std::string text) override { post(WebSocketOpcode::kText, std::move(text)); }
    void sendBinary(std::string bytes) override { post(WebSocketOpcode::kBinary, std::move(bytes)); }
    void close(std::optional<uint16_t> code, std::string reason) override {
        net::post(io_, [self = this->shared_from_this(), code, reason = std::move(reason)]() mutable {
            self->requestClose(code, reason);
        });
    }

private:
    struct Outgoing {
        WebSocketOpcode opcode;
        std::string payload;
    };

    static Stream makeStream(net::io_context& io, ssl::context& tls) {
        if constexpr (kSecure) {
            return Stream(io, tls);
        } else {
            (void)tls;
            return Stream(io);
        }
    }
    auto& socket() { return beast::get_lowest_layer(stream_); }

    void post(WebSocketOpcode opcode, std::string data) {
        net::post(io_, [self = this->shared_from_this(), opcode, data = std::move(data)]() mutable {
            self->enqueue(opcode, std::move(data));
        });
    }

    void resolve() {
        if (finished_) return;
        resolver_.async_resolve(url_.host, url_.port,
                                [self = this->shared_from_this()](beast::error_code ec, tcp::resolver::results_type results) {
                                    if (self->finished_) return;
                                    if (ec) return self->fail(ec.message());
                                    self->connect(results);
                                });
    }

    void connect(const tcp::resolver::results_type& results) {
        socket().expires_after(kConnectTimeout);
        socket().async_connect(results, [self = this->shared_from_this()](beast::error_code ec, const tcp::endpoint&) {
            if (self->finished_) return;
            if (ec) return self->fail(ec.message());
            self->secure();
        });
    }

    void secure() {
        if constexpr (kSecure) {
            if (!SSL_set_tlsext_host_name(stream_.native_handle(), url_.host.c_str())) {
                return fail("TLS server name not set");
            }
            stream_.set_verify_mode(ssl::verify_peer);
            stream_.set_verify_callback(ssl::host_name_verification(url_.host));
            stream_.async_handshake(ssl::stream_base::client, [self = this->shared_from_this()](beast::error_code ec) {
                if (self->finished_) return;
                if (ec) return self->fail(ec.message());
                self->upgrade();
            });
        } else {
            upgrade();
        }
    }

    void upgrade() {
        key_ = makeWebSocketKey();
        if (key_.empty()) return fail("no random key for the handshake");
        request_ = upgradeRequest(url_, key_, protocols_);
        http::async_write(stream_, request_, [self = this->shared_from_this()](beast::error_code ec, size_t) {
            if (self->finished_) return;
            if (ec) return self->fail(ec.message());
            self->answer_.header_limit(kMaxUpgradeAnswerBytes);
            // A refusal's body is never read: the header decides.
            http::async_read_header(self->stream_, self->input_, self->answer_,
                                    [self](beast::error_code ec, size_t) { self->onAnswer(ec); });
        });
    }

    void onAnswer(beast::error_code ec) {
        if (finished_) return;
        if (ec) return fail(ec.message());
        const http::response_header<>& answer = answer_.get().base();
        if (std::string refusal = refuseUpgradeAnswer(answer, key_, protocols_); !refusal.empty()) {
            return fail(refusal);
        }
        socket().expires_never();
        open_ = true;
        bridge_->onOpen(std::string(answer[http::field::sec_websocket_protocol]));
        // Frames the server sent with its answer are in the buffer already.
        if (!readEvents() || finished_) return;
        read();
        flush();
    }

    void read() {
        stream_.async_read_some(input_.prepare(kReadChunk),
                                [self = this->shared_from_this()](beast::error_code ec, size_t bytes) {
                                    if (self->finished_) return;
                                    self->input_.commit(bytes);
                                    if (ec) return self->onConnectionEnd(ec);
                                    if (self->readEvents() && !self->finished_) self->read();
                                });
    }

    // Hands on every whole event in the buffer; false when the connection failed.
    bool readEvents() {
        for (;;) {
            // After the server's close frame its bytes mean nothing; only the connection's end counts.
            if (reader_.closed()) {
                input_.consume(input_.size());
                return true;
            }
            const auto data = input_.data();
            size_t used = 0;
            std::optional<WebSocketEvent> event = reader_.read(
                std::span<const uint8_t>(static_cast<const uint8_t*>(data.data()), data.size()), used);
            input_.consume(used);
            if (!reader_.fault().empty()) {
                fail(reader_.fault());
                return false;
            }
            if (!event) return true;
            onEvent(std::move(*event));
            if (finished_) return false;
        }
    }

    void onEvent(WebSocketEvent event) {
        switch (event.kind) {
        case WebSocketEvent::Kind::kText:
            return bridge_->onMessage(std::move(event.data));
        case WebSocketEvent::Kind::kBinary:
            return bridge_->onBinaryMessage(std::move(event.data));
        case WebSocketEvent::Kind::kPing:
            if (!closeQueued_) queueControl(WebSocketOpcode::kPong, std::move(event.data));
            return;
        case WebSocketEvent::Kind::kPong:
            return;
        case WebSocketEvent::Kind::kClose:
            closeReceived_ = true;
            closeCode_ = event.closeCode;
            closeReason_ = std::move(event.data);
            startCloseTimer();
            // Answered with its code; the server then ends the connection, or the timer does.
            if (!closeQueued_) {
                queueClose(closeCode_ == 1005 ? std::string() : closePayload(static_cast<uint16_t>(closeCode_), {}),
                           false);
            }
            return;
        }
    }

    // The connection ended (or a read or write failed): after the server's close frame that is the
    // end of the closing handshake; before it, a failure.
    void onConnectionEnd(beast::error_code ec) {
        if (closeReceived_) return finish();
        if (closeTimedOut_) return fail("the server did not answer the close");
        fail(std::string(kConnectionLostError) + ec.message());
    }

    void enqueue(WebSocketOpcode opcode, std::string data) {
        if (finished_ || closeQueued_) return;
        const size_t cost = data.size() + kQueuedMessageOverhead;
        if (cost > settings_.maxQueuedBytes - std::min(queuedBytes_, settings_.maxQueuedBytes)) {
            return fail("send queue full");
        }
        queuedBytes_ += cost;
        outgoing_.push_back({opcode, std::move(data)});
        flush();
    }

    // A control frame goes before the messages waiting, after the one being written.
    void queueControl(WebSocketOpcode opcode, std::string payload) {
        const size_t at = writing_ && !outgoing_.empty() ? 1 : 0;
        outgoing_.insert(outgoing_.begin() + static_cast<std::ptrdiff_t>(at), Outgoing{opcode, std::move(payload)});
        flush();
    }

    // The close frame goes after the messages the script sent before it, as a browser sends them;
    // nothing is sent after it. Answering the server's close, the messages not yet begun are
    // dropped instead. A message being written stays until its write ends: the write reads its
    // bytes and its handler takes it off.
    void queueClose(std::string payload, bool afterQueued) {
        closeQueued_ = true;
        if (!afterQueued) {
            const size_t keep = writing_ && !outgoing_.empty() ? 1 : 0;
            outgoing_.erase(outgoing_.begin() + static_cast<std::ptrdiff_t>(keep), outgoing_.end());
            queuedBytes_ = 0;
            for (const Outgoing& kept : outgoing_) queuedBytes_ += kept.payload.size() + kQueuedMessageOverhead;
        }
        outgoing_.push_back({WebSocketOpcode::kClose, std::move(payload)});
        flush();
    }

    void flush() {
        if (!open_ || writing_ || finished_ || outgoing_.empty()) return;
        std::array<uint8_t, 4> mask{};
        if (!platform::secureRandomBytes(mask)) return fail("no random mask for a frame");
        Outgoing& next = outgoing_.front();
        writing_ = true;
        writeHeader_ = clientFrameHeader(next.opcode, next.payload.size(), mask);
        maskPayload(next.payload, mask);
        const std::array<net::const_buffer, 2> frame{net::buffer(writeHeader_), net::buffer(next.payload)};
        net::async_write(stream_, frame, [self = this->shared_from_this()](beast::error_code ec, size_t) {
            self->writing_ = false;
            if (self->finished_) return;
            if (ec) return self->onConnectionEnd(ec);
            self->onWritten();
        });
    }

    void onWritten() {
        const Outgoing& written = outgoing_.front();
        if (written.opcode == WebSocketOpcode::kClose) {
            // Nothing more is sent; the server's messages are still read until its close frame.
            outgoing_.clear();
            queuedBytes_ = 0;
            startCloseTimer();
            return;
        }
        if (written.opcode == WebSocketOpcode::kText || written.opcode == WebSocketOpcode::kBinary) {
            queuedBytes_ -= std::min(queuedBytes_, written.payload.size() + kQueuedMessageOverhead);
        }
        outgoing_.pop_front();
        flush();
    }

    void requestClose(std::optional<uint16_t> code, const std::string& reason) {
        if (finished_ || closeQueued_) return;
        if (!open_) {
            // Still connecting: end here; the pending step fails and finds the session finished.
            finish();
            resolver_.cancel();
            return;
        }
        queueClose(closePayload(code, reason), true);
    }

    void startCloseTimer() {
        if (closeTimerStarted_) return;
        closeTimerStarted_ = true;
        closeTimer_.expires_after(kCloseTimeout);
        closeTimer_.async_wait([weak = this->weak_from_this()](beast::error_code ec) {
            auto self = weak.lock();
            if (ec || !self || self->finished_) return;
            self->closeTimedOut_ = true;
            // The read under way ends with an error and finishes the session.
            beast::error_code ignored;
            self->socket().socket().close(ignored);
        });
    }

    // The last callbacks: the bridge hears nothing after them.
    void finish() {
        finished_ = true;
        closeTimer_.cancel();
        socket().close();
        std::shared_ptr<WebSocketImpl> bridge = std::move(bridge_);
        if (!closeReceived_) return bridge->onClose(1006, "", false);
        bridge->onClose(closeCode_, std::move(closeReason_), true);
    }

    void fail(const std::string& description) {
        finished_ = true;
        closeTimer_.cancel();
        std::shared_ptr<WebSocketImpl> bridge = std::move(bridge_);
        bridge->onError(description);
        bridge->onClose(1006, "", false);
        socket().close();
    }

    net::io_context& io_;
    tcp::resolver resolver_;
    net::steady_timer closeTimer_;
    Stream stream_;
    WebSocketUrl url_;
    const std::string protocols_;
    std::shared_ptr<WebSocketImpl> bridge_;
    const WebSocketSettings settings_;
    std::string key_;
    http::request<http::empty_body> request_;
    http::response_parser<http::empty_body> answer_;
    beast::flat_buffer input_;
    WebSocketFrameReader reader_;
    std::string writeHeader_;
    std::deque<Outgoing> outgoing_;
    size_t queuedBytes_ = 0;
    int closeCode_ = 1005;
    std::string closeReason_;
    bool open_ = false;
    bool writing_ = false;
    bool closeQueued_ = false;
    bool closeReceived_ = false;
    bool closeTimerStarted_ = false;
    bool closeTimedOut_ = false;
    bool finished_ = false;
};

template <class Stream>
std::shared_ptr<WebSocketClient> startSession(net::io_context& io, ssl::context& tls, const WebSocketUrl& url,
                                              const std::string& protocols, std::shared_ptr<WebSocketImpl> bridge,
                                              const WebSocketSettings& settings) {
    auto session =
        std::make_shared<BeastWebSocketSession<Stream>>(io, tls, url, protocols, std::move(bridge), settings);
    session->start();
    return session;
}

bool isUrlSafe(unsigned char c) {
    if (c <= 0x20 || c >= 0x7f) return false;
    return std::string_view("\"<>\\^`{|}").find(static_cast<char>(c)) == std::string_view::npos;
}

}  // namespace

std::shared_ptr<WebSocketClient> startBeastWebSocketClient(net::io_context& io, ssl::context& tls,
                                                           const WebSocketUrl& url, const std::string& protocols,
                                                           std::shared_ptr<WebSocketImpl> bridge,
                                                           const WebSocketSettings& settings) {
    if (url.secure) {
        return startSession<beast::ssl_stream<beast::tcp_stream>>(io, tls, url, protocols, std::move(bridge),
                                                                  settings);
    }
    return startSession<beast::tcp_stream>(io, tls, url, protocols, std::move(bridge), settings);
}

std::optional<WebSocketUrl> parseWebSocketUrl(std::string_view url) {
    const size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos) return std::nullopt;
    std::string scheme(url.substr(0, schemeEnd));
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    WebSocketUrl parsed;
    if (scheme == "wss") {
        parsed.secure = true;
    } else if (scheme != "ws") {
        return std::nullopt;
    }
    std::string_view rest = url.substr(schemeEnd + 3);
    const size_t authorityEnd = std::min(rest.find_first_of("/?#"), rest.size());
    std::string_view authority = rest.substr(0, authorityEnd);
    std::string_view target = rest.substr(authorityEnd);
    target = target.substr(0, std::min(target.find('#'), target.size()));
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);

    std::string_view written = authority;
    std::string_view port;
    if (authority.starts_with('[')) {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        written = authority.substr(0, close + 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return std::nullopt;
            port = after.substr(1);
        }
    } else if (const size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
        written = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    // The host a browser would connect to ("127.0.0.1." and "%31%32%37.0.0.1" are "127.0.0.1"),
    // which the resolver takes as an address.
    const std::optional<std::string> canonical = platform::canonicalUrlHost(written);
    if (!canonical || canonical->empty()) return std::nullopt;
    const bool bracketed = canonical->starts_with('[');
    const std::string host = bracketed ? canonical->substr(1, canonical->size() - 2) : *canonical;
    if (host.empty()) return std::nullopt;
    const bool explicitPort = !port.empty();
    if (explicitPort) {
        if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
        const int number = std::stoi(std::string(port));
        if (number < 1 || number > 65535) return std::nullopt;
    }
    parsed.host = host;
    parsed.port = explicitPort ? std::string(port) : (parsed.secure ? "443" : "80");
    parsed.hostHeader = *canonical;
    if (explicitPort) parsed.hostHeader += ":" + parsed.port;

    static constexpr char kHex[] = "0123456789ABCDEF";
    if (target.empty() || target.front() == '?') parsed.target = "/";
    for (const char c : target) {
        const auto byte = static_cast<unsigned char>(c);
        if (isUrlSafe(byte)) {
            parsed.target += c;
        } else {
            parsed.target += '%';
            parsed.target += kHex[byte >> 4];
            parsed.target += kHex[byte & 0xF];
        }
    }
    return parsed;
}

}  // namespace larch
