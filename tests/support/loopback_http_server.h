// HTTP peers on 127.0.0.1 with a port of 0 for transfer tests: a cpp-httplib server, over TLS or
// not, a raw socket server whose handler gets each connection's descriptor (stalls, dropped
// connections), and a small server that takes few connections at a time.
#pragma once

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class LoopbackHttpServer {
public:
    LoopbackHttpServer() : server_(std::make_unique<httplib::Server>()) {}
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
    // Over TLS with the certificate and key of these PEM files; server().is_valid() says whether
    // they could be read.
    LoopbackHttpServer(const std::string& certificateFile, const std::string& keyFile)
        : server_(std::make_unique<httplib::SSLServer>(certificateFile.c_str(), keyFile.c_str())), scheme_("https") {}
#endif
    // Register handlers on server() first, then start; on "::1" for the IPv6 loopback (port() is 0
    // where the machine has none).
    httplib::Server& server() { return *server_; }
    void start(const std::string& host = "127.0.0.1") {
        // One request per connection, so that stop() need not wait for idle connections.
        server_->set_keep_alive_max_count(1);
        host_ = host.find(':') == std::string::npos ? host : "[" + host + "]";
        port_ = server_->bind_to_any_port(host);
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        // stop() is only heard by a running server.
        while (port_ > 0 && !server_->is_running()) std::this_thread::yield();
    }
    ~LoopbackHttpServer() { stop(); }
    // Afterwards the port refuses connections.
    void stop() {
        if (!thread_.joinable()) return;
        server_->stop();
        thread_.join();
    }
    int port() const { return port_; }
    std::string url(const std::string& path) const {
        return scheme_ + "://" + host_ + ":" + std::to_string(port_) + path;
    }

private:
    std::unique_ptr<httplib::Server> server_;
    std::string scheme_ = "http";
    std::string host_ = "127.0.0.1";
    int port_ = 0;
    std::thread thread_;
};

// A body sent one byte every `interval`, `bytes` bytes in all: a server slow enough to pass any
// time limit, yet never silent long enough for a wait-for-data limit. It stops when the client goes.
inline void dripBody(httplib::Response& response, int bytes, std::chrono::milliseconds interval) {
    response.set_chunked_content_provider("text/plain", [bytes, interval, sent = 0](size_t, httplib::DataSink& sink) mutable {
        if (sent >= bytes) {
            sink.done();
            return true;
        }
        std::this_thread::sleep_for(interval);
        ++sent;
        return sink.write("x", 1);
    });
}

// A body of `total` bytes sent as fast as the client takes them, in pieces of 64 KiB; with a total
// larger than anything a client keeps it stands for an endless body. It stops when the client goes.
inline void bulkBody(httplib::Response& response, uint64_t total) {
    response.set_content_provider(total, "application/octet-stream",
                                  [](size_t offset, size_t length, httplib::DataSink& sink) {
                                      static const std::string piece(64 * 1024, 'e');
                                      (void)offset;
                                      return sink.write(piece.data(), std::min(length, piece.size()));
                                  });
}

class RawLoopbackServer {
public:
    // Each accepted connection goes to the handler on the server thread, which closes it after.
    explicit RawLoopbackServer(std::function<void(int fd)> handler) : handler_(std::move(handler)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener_, 8) != 0) return;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            for (;;) {
                const int fd = ::accept(listener_, nullptr, nullptr);
                if (fd < 0 || stopping_) {
                    if (fd >= 0) ::close(fd);
                    return;
                }
                handler_(fd);
                ::close(fd);
            }
        });
    }
    ~RawLoopbackServer() {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        ::close(listener_);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    // Reads until the end of the request head.
    static void readRequestHead(int fd) {
        std::string head;
        char c = 0;
        while (head.find("\r\n\r\n") == std::string::npos && ::recv(fd, &c, 1, 0) == 1) head += c;
    }
    static void send(int fd, const std::string& text) { ::send(fd, text.data(), text.size(), MSG_NOSIGNAL); }
    // Waits until the client closes its side (or the server is shutting down).
    static void waitForClose(int fd) {
        char c = 0;
        while (::recv(fd, &c, 1, 0) > 0) {
        }
    }

private:
    std::function<void(int)> handler_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// A small server as many are: a listen queue of `backlog` and `workers` threads that each take a
// connection, answer its one request with `body` after `pause` and close it. The system drops the
// connections a client opens beyond what the queue holds, without a word to either side.
class CappedLoopbackServer {
public:
    CappedLoopbackServer(std::string contentType, std::string body, int workers, int backlog,
                         std::chrono::milliseconds pause)
        : answer_("HTTP/1.1 200 OK\r\nContent-Type: " + contentType + "\r\nContent-Length: " +
                  std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener_, backlog) != 0)
            return;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        for (int i = 0; i < workers; ++i) {
            workers_.emplace_back([this, pause] {
                for (;;) {
                    const int fd = ::accept(listener_, nullptr, nullptr);
                    if (fd < 0 || stopping_) {
                        if (fd >= 0) ::close(fd);
                        return;
                    }
                    RawLoopbackServer::readRequestHead(fd);
                    std::this_thread::sleep_for(pause);
                    RawLoopbackServer::send(fd, answer_);
                    ::close(fd);
                }
            });
        }
    }
    ~CappedLoopbackServer() {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        for (std::thread& worker : workers_) worker.join();
        ::close(listener_);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    std::string answer_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::vector<std::thread> workers_;
};
