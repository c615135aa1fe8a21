// WebSocket connections on Boost.Beast, one session per connection, run on the system's queue
// thread: every handler below runs there, so the session needs no lock of its own.
#include "engine/services/websocket/beast_websocket_client.h"

#include "engine/services/websocket/websocket.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <deque>
#include <string>
#include <type_traits>

namespace larch {
namespace {

namespace beast = boost::beast;
namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;

constexpr auto kConnectTimeout = std::chrono::seconds(30);
// How long a closing handshake may take once the connection is open: the close frame answered and
// the TCP connection ended by the server. After that the client ends the connection itself.
constexpr auto kCloseTimeout = std::chrono::seconds(2);
// Each queued message counts this much beyond its bytes, so empty messages are capped too.
constexpr size_t kQueuedMessageOverhead = 64;

template <class NextLayer>
class BeastWebSocketSession : public WebSocketClient,
                              public std::enable_shared_from_this<BeastWebSocketSession<NextLayer>> {
    static constexpr bool kSecure = !std::is_same_v<NextLayer, beast::tcp_stream>;

public:
    BeastWebSocketSession(net::io_context& io, ssl::context& tls, WebSocketUrl url, std::string protocols,
                          std::shared_ptr<WebSocketImpl> bridge, const WebSocketSettings& settings)
        : io_(io), resolver_(io), closeTimer_(io), ws_(makeStream(io, tls)), url_(std::move(url)), protocols_(std::move(protocols)),
          bridge_(std::move(bridge)), settings_(settings) {}

    void start() {
        net::post(io_, [self = this->shared_from_this()] { self->resolve(); });
    }

    void sendText(std::string text) override { post(true, std::move(text)); }
    void sendBinary(std::string bytes) override { post(false, std::move(bytes)); }
    void close(std::optional<uint16_t> code, std::string reason) override {
        net::post(io_, [self = this->shared_from_this(), code, reason = std::move(reason)]() mutable {
            self->requestClose(code, std::move(reason));
        });
    }

private:
    struct Outgoing {
        bool text;
        std::string data;
    };

    static websocket::stream<NextLayer> makeStream(net::io_context& io, ssl::context& tls) {
        if constexpr (kSecure) {
            return websocket::stream<NextLayer>(io, tls);
        } else {
            (void)tls;
            return websocket::stream<NextLayer>(io);
        }
    }

    void post(bool text, std::string data) {
        net::post(io_, [self = this->shared_from_this(), text, data = std::move(data)]() mutable {
            self->enqueue(text, std::move(data));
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
        beast::get_lowest_layer(ws_).expires_after(kConnectTimeout);
        beast::get_lowest_layer(ws_).async_connect(
            results, [self = this->shared_from_this()](beast::error_code ec, const tcp::endpoint&) {
                if (self->finished_) return;
                if (ec) return self->fail(ec.message());
                self->secure();
            });
    }

    void secure() {
        if constexpr (kSecure) {
            auto& tlsStream = ws_.next_layer();
            if (!SSL_set_tlsext_host_name(tlsStream.native_handle(), url_.host.c_str())) {
                return fail("TLS server name not set");
            }
            tlsStream.set_verify_mode(ssl::verify_peer);
            tlsStream.set_verify_callback(ssl::host_name_verification(url_.host));
            tlsStream.async_handshake(ssl::stream_base::client,
                                      [self = this->shared_from_this()](beast::error_code ec) {
                                          if (self->finished_) return;
                                          if (ec) return self->fail(ec.message());
                                          self->handshake();
                                      });
        } else {
            handshake();
        }
    }

    void handshake() {
        beast::get_lowest_layer(ws_).expires_never();
        ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
        ws_.read_message_max(settings_.maxMessageBytes);
        if (!protocols_.empty()) {
            ws_.set_option(websocket::stream_base::decorator([protocols = protocols_](websocket::request_type& request) {
                request.set(beast::http::field::sec_websocket_protocol, protocols);
            }));
        }
        // A server's close frame is answered by the read under way, which then waits for the server
        // to end the connection with no time limit of its own: a timer of ours bounds it.
        ws_.control_callback([this](websocket::frame_type kind, beast::string_view) {
            if (kind != websocket::frame_type::close) return;
            closeReceived_ = true;
            closeTimer_.expires_after(kCloseTimeout);
            closeTimer_.async_wait([weak = this->weak_from_this()](beast::error_code ec) {
                auto self = weak.lock();
                if (ec || !self || self->finished_) return;
                beast::error_code ignored;
                beast::get_lowest_layer(self->ws_).socket().close(ignored);
            });
        });
        ws_.async_handshake(response_, url_.hostHeader, url_.target,
                            [self = this->shared_from_this()](beast::error_code ec) {
                                if (self->finished_) return;
                                if (ec) return self->fail(ec.message());
                                std::string chosen(self->response_[beast::http::field::sec_websocket_protocol]);
                                if (!self->offered(chosen)) {
                                    return self->fail(chosen.empty() ? "the server chose no protocol"
                                                                     : "the server chose a protocol not offered");
                                }
                                self->open_ = true;
                                websocket::stream_base::timeout timeout{};
                                timeout.handshake_timeout = kCloseTimeout;
                                timeout.idle_timeout = websocket::stream_base::none();
                                timeout.keep_alive_pings = false;
                                self->ws_.set_option(timeout);
                                self->bridge_->onOpen(std::move(chosen));
                                self->read();
                                self->flush();
                            });
    }

    // With protocols offered the server must choose one of them; without, none.
    bool offered(std::string_view chosen) const {
        if (protocols_.empty()) return chosen.empty();
        std::string_view list = protocols_;
        while (!list.empty()) {
            const size_t comma = std::min(list.find(','), list.size());
            std::string_view name = list.substr(0, comma);
            while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
            while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
            if (!name.empty() && name == chosen) return true;
            list.remove_prefix(std::min(comma + 1, list.size()));
        }
        return false;
    }

    void read() {
        ws_.async_read(buffer_, [self = this->shared_from_this()](beast::error_code ec, size_t) {
            self->onRead(ec);
        });
    }

    void onRead(beast::error_code ec) {
        if (finished_) return;
        if (ec == websocket::error::closed) return finish();
        // The server's close frame was answered; the connection then ended, if not by the server,
        // by the close timeout.
        if (ec && closeReceived_) return finish();
        // A read cut short by our own close is answered by the close.
        if (ec == net::error::operation_aborted && closeRequested_) return;
        if (ec) return fail(ec.message());
        std::string data = beast::buffers_to_string(buffer_.data());
        buffer_.consume(buffer_.size());
        if (ws_.got_text()) {
            bridge_->onMessage(std::move(data));
        } else {
            bridge_->onBinaryMessage(std::move(data));
        }
        read();
    }

    void enqueue(bool text, std::string data) {
        if (finished_ || closeRequested_) return;
        const size_t cost = data.size() + kQueuedMessageOverhead;
        if (cost > settings_.maxQueuedBytes - std::min(queuedBytes_, settings_.maxQueuedBytes)) {
            return fail("send queue full");
        }
        queuedBytes_ += cost;
        outgoing_.push_back({text, std::move(data)});
        flush();
    }

    void flush() {
        if (!open_ || writing_ || finished_ || outgoing_.empty()) return;
        writing_ = true;
        ws_.text(outgoing_.front().text);
        ws_.async_write(net::buffer(outgoing_.front().data),
                        [self = this->shared_from_this()](beast::error_code ec, size_t) {
                            self->writing_ = false;
                            if (self->finished_) return;
                            if (ec) return self->fail(ec.message());
                            self->queuedBytes_ -= self->outgoing_.front().data.size() + kQueuedMessageOverhead;
                            self->outgoing_.pop_front();
                            if (self->closeRequested_) return self->startClose();
                            self->flush();
                        });
    }

    void requestClose(std::optional<uint16_t> code, std::string reason) {
        if (finished_ || closeRequested_) return;
        closeRequested_ = true;
        if (code) {
            // The (pointer, count) assign of Beast's fixed string leaves it empty; a view fills it.
            const size_t length = std::min(reason.size(), closeReason_.reason.max_size());
            closeReason_ = websocket::close_reason(static_cast<websocket::close_code>(*code),
                                                   beast::string_view(reason.data(), length));
        }
        // A message being written stays until its write ends: the write reads its bytes and its
        // handler takes it off the queue.
        const size_t keep = writing_ && !outgoing_.empty() ? 1 : 0;
        outgoing_.erase(outgoing_.begin() + static_cast<std::ptrdiff_t>(keep), outgoing_.end());
        queuedBytes_ = keep ? outgoing_.front().data.size() + kQueuedMessageOverhead : 0;
        if (!open_) {
            // Still connecting: end here; the pending step fails and finds the session finished.
            finish();
            resolver_.cancel();
            beast::get_lowest_layer(ws_).close();
            return;
        }
        if (!writing_) startClose();
    }

    void startClose() {
        ws_.async_close(closeReason_, [self = this->shared_from_this()](beast::error_code ec) {
            if (self->finished_) return;
            if (!ec) self->closeReceived_ = true;
            if (ec && !self->closeReceived_) return self->fail(ec.message());
            self->finish();
        });
    }

    // The last callbacks: the bridge hears nothing after them.
    void finish() {
        finished_ = true;
        const websocket::close_reason& reason = ws_.reason();
        std::shared_ptr<WebSocketImpl> bridge = std::move(bridge_);
        if (!closeReceived_) return bridge->onClose(1006, "", false);
        const int code = reason.code == websocket::close_code::none ? 1005 : reason.code;
        bridge->onClose(code, std::string(reason.reason.data(), reason.reason.size()), true);
    }

    void fail(const std::string& description) {
        finished_ = true;
        std::shared_ptr<WebSocketImpl> bridge = std::move(bridge_);
        bridge->onError(description);
        bridge->onClose(1006, "", false);
        beast::get_lowest_layer(ws_).close();
    }

    net::io_context& io_;
    tcp::resolver resolver_;
    net::steady_timer closeTimer_;
    websocket::stream<NextLayer> ws_;
    WebSocketUrl url_;
    const std::string protocols_;
    websocket::response_type response_;
    websocket::close_reason closeReason_;
    std::shared_ptr<WebSocketImpl> bridge_;
    const WebSocketSettings settings_;
    beast::flat_buffer buffer_;
    std::deque<Outgoing> outgoing_;
    size_t queuedBytes_ = 0;
    bool open_ = false;
    bool writing_ = false;
    bool closeRequested_ = false;
    bool closeReceived_ = false;
    bool finished_ = false;
};

template <class NextLayer>
std::shared_ptr<WebSocketClient> startSession(net::io_context& io, ssl::context& tls, const WebSocketUrl& url,
                                              const std::string& protocols, std::shared_ptr<WebSocketImpl> bridge,
                                              const WebSocketSettings& settings) {
    auto session =
        std::make_shared<BeastWebSocketSession<NextLayer>>(io, tls, url, protocols, std::move(bridge), settings);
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

    std::string_view host = authority;
    std::string_view port;
    if (authority.starts_with('[')) {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(1, close - 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return std::nullopt;
            port = after.substr(1);
        }
    } else if (const size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    if (host.empty()) return std::nullopt;
    const bool explicitPort = !port.empty();
    if (explicitPort) {
        if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
        const int number = std::stoi(std::string(port));
        if (number < 1 || number > 65535) return std::nullopt;
    }
    parsed.host = std::string(host);
    parsed.port = explicitPort ? std::string(port) : (parsed.secure ? "443" : "80");
    parsed.hostHeader = authority.starts_with('[') ? "[" + parsed.host + "]" : parsed.host;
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
