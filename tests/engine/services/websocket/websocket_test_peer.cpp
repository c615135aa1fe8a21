// Test peers for WebSocket: echo server, certificate, main queue.
#include "websocket_test_peer.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdint>
#include <cstdio>
#include <sys/socket.h>
#include <stdexcept>

namespace larch::testing {

namespace beast = boost::beast;
namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;

// Jobs may come from other threads. The lock covers only the push. Every waiter is woken because
// waiters test different conditions: runUntil needs one job, waitForQueued a given number, so a
// single wake-up could go to a thread that cannot use it.
void MainQueue::post(std::function<void()> job) {
    {
        std::lock_guard guard(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_all();
}

size_t MainQueue::size() {
    std::lock_guard guard(mutex_);
    return jobs_.size();
}

// Runs jobs on the calling thread and tests `done` only before each one, so the change it looks
// for has to be visible by the time a job returns. The bound limits waiting on an empty queue: it
// does not interrupt a running job, and jobs already queued still run after the deadline.
bool MainQueue::runUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        std::function<void()> job;
        {
            std::unique_lock guard(mutex_);
            if (!wake_.wait_until(guard, deadline, [this] { return !jobs_.empty(); })) return false;
            // The job is taken out under the lock but run after it is released, since a job that
            // calls post() would otherwise lock the same mutex twice.
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
    return true;
}

bool MainQueue::waitForQueued(size_t count, std::chrono::milliseconds bound) {
    std::unique_lock guard(mutex_);
    return wake_.wait_for(guard, bound, [&] { return jobs_.size() >= count; });
}

// Jobs posted by a running job are run too, so this returns only once it finds the queue empty.
void MainQueue::runAll() {
    for (;;) {
        std::function<void()> job;
        {
            std::lock_guard guard(mutex_);
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

void MainQueue::dropAll() {
    // Declared before the guard, so it is destroyed after the mutex is released: destructors of
    // captured objects then run unlocked and may use the queue themselves.
    std::deque<std::function<void()>> dropped;
    std::lock_guard guard(mutex_);
    dropped.swap(jobs_);
}

TestCertificate makeSelfSignedCertificate(const std::string& folder) {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
    if (!key || !cert) throw std::runtime_error("no key or certificate");
    // X.509 versions count from zero, so 2 means v3, the version that allows the extensions added
    // below.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    // Valid from an hour ago until a day from now, so a small clock difference does not make it
    // "not yet valid".
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600L * 24);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert.get(), cert.get(), nullptr, nullptr, 0);
    for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                                     std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        // X509_add_ext stores its own copy, which is why the extension is freed here as well.
        X509_add_ext(cert.get(), extension, -1);
        X509_EXTENSION_free(extension);
    }
    // The signature covers the fields set above, so signing has to come after the last of them.
    if (!X509_sign(cert.get(), key.get(), EVP_sha256())) throw std::runtime_error("not signed");

    TestCertificate files{folder + "/cert.pem", folder + "/key.pem"};
    std::unique_ptr<FILE, decltype(&std::fclose)> certOut(std::fopen(files.certificateFile.c_str(), "w"), std::fclose);
    std::unique_ptr<FILE, decltype(&std::fclose)> keyOut(std::fopen(files.keyFile.c_str(), "w"), std::fclose);
    // The key is written without a cipher, so the server can load it with no password. Both files
    // are flushed and closed when the handles go out of scope on return. The folder must already
    // exist.
    if (!certOut || !keyOut || !PEM_write_X509(certOut.get(), cert.get()) ||
        !PEM_write_PrivateKey(keyOut.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr)) {
        throw std::runtime_error("certificate not written");
    }
    return files;
}

struct EchoServer::Impl {
    net::io_context io;
    tcp::acceptor acceptor{io};
    std::unique_ptr<ssl::context> tls;
    std::thread acceptThread;
    // Guards connections, offeredProtocols and clientCloses; endedLock serves only the wait for
    // ended_.
    std::mutex lock;
    std::vector<std::thread> connections;
    std::condition_variable endedWake;
    std::mutex endedLock;
    std::vector<std::string> offeredProtocols;
    std::vector<std::string> clientCloses;
    EchoTiming timing = EchoTiming::kAtOnce;
};

namespace {

// A close frame of 4001 "bye" as a server sends it (unmasked).
constexpr unsigned char kCloseFrame4001[] = {0x88, 0x05, 0x0F, 0xA1, 'b', 'y', 'e'};

// A data frame as a server sends it (unmasked, final).
std::string serverFrame(bool text, const std::string& payload) {
    std::string frame(1, static_cast<char>(text ? 0x81 : 0x82));
    const uint64_t size = payload.size();
    // Sizes below 126 fit the length byte itself. 126 announces a 16-bit big-endian length and 127
    // a 64-bit one: 300 bytes give 126, 0x01, 0x2C.
    if (size < 126) {
        frame += static_cast<char>(size);
    } else if (size <= 0xFFFF) {
        frame += static_cast<char>(126);
        for (int shift = 8; shift >= 0; shift -= 8) frame += static_cast<char>((size >> shift) & 0xFF);
    } else {
        frame += static_cast<char>(127);
        for (int shift = 56; shift >= 0; shift -= 8) frame += static_cast<char>((size >> shift) & 0xFF);
    }
    return frame + payload;
}

template <class Stream>
void echo(websocket::stream<Stream>& ws, EchoServer::Impl& impl) {
    // Messages above 64 MiB fail the read and so end the connection.
    ws.read_message_max(64u << 20);
    beast::flat_buffer buffer;
    beast::http::request<beast::http::string_body> request;
    // The upgrade request is read by hand so that the offered protocols are known before accept()
    // answers it.
    beast::http::read(ws.next_layer(), buffer, request);
    const std::string offered(request[beast::http::field::sec_websocket_protocol]);
    {
        std::lock_guard guard(impl.lock);
        impl.offeredProtocols.push_back(offered);
    }
    // "a, b" gives "a"; without a comma find returns npos and the whole text is kept. Nothing
    // offered leaves it empty, and no header is set.
    const std::string chosen = offered.substr(0, offered.find(','));
    ws.set_option(websocket::stream_base::decorator([chosen](websocket::response_type& response) {
        if (!chosen.empty()) response.set(beast::http::field::sec_websocket_protocol, chosen);
    }));
    ws.accept(request);
    // Held echoes go out when the client's close frame is read, before the close frame that
    // answers it: messages that reach the client after it has sent its close.
    std::vector<std::string> held;
    if (impl.timing == EchoTiming::kAfterClientClose) {
        // Runs inside ws.read below, on this same thread, so `held` needs no lock. The held
        // entries are complete frames and therefore go to the layer under the WebSocket stream.
        ws.control_callback([&ws, &held](websocket::frame_type kind, beast::string_view) {
            if (kind != websocket::frame_type::close) return;
            for (const std::string& frame : held) net::write(ws.next_layer(), net::buffer(frame));
            held.clear();
        });
    }
    for (;;) {
        beast::error_code ec;
        ws.read(buffer, ec);
        if (ec == websocket::error::closed) {
            const websocket::close_reason& reason = ws.reason();
            std::lock_guard guard(impl.lock);
            // A close without a reason text is kept with its trailing space, as "1000 ".
            impl.clientCloses.push_back(std::to_string(reason.code) + " " +
                                        std::string(reason.reason.data(), reason.reason.size()));
        }
        // A normal close also leaves the loop this way; the connection thread catches it.
        if (ec) throw beast::system_error(ec);
        std::string data = beast::buffers_to_string(buffer.data());
        // ws.read appends to the buffer, so without this the next message would start with the old
        // one.
        buffer.consume(buffer.size());
        const bool text = ws.got_text();
        if (text && data == "close-me") {
            ws.close(websocket::close_code::normal);
            continue;  // read on until the client's close reply ends the loop
        }
        if (text && data == "close-4001") {
            ws.close(websocket::close_reason(static_cast<websocket::close_code>(4001), "bye"));
            continue;
        }
        if (text && data == "drop") return beast::get_lowest_layer(ws).close();
        if (text && data == "frame-only") {
            // The close frame without ending the connection: read on until the client ends it.
            auto& socket = beast::get_lowest_layer(ws);
            net::write(socket, net::buffer(kCloseFrame4001));
            // Whatever the client still sends is discarded, so its close reply is not added to
            // clientCloses.
            char ignored[256];
            while (!ec) socket.read_some(net::buffer(ignored), ec);
            return;
        }
        if (text && data == "burst") data = "m1";
        if (impl.timing == EchoTiming::kAfterClientClose) {
            held.push_back(serverFrame(text, data));
            continue;
        }
        // Sets the kind of the next write, so binary stays binary.
        ws.text(text);
        ws.write(net::buffer(data));
    }
}

}  // namespace

// Certificate, bind or listen errors throw before the thread starts. Once this returns, the port
// is known and clients can connect.
EchoServer::EchoServer(const TestCertificate* certificate, EchoTiming timing) : impl_(std::make_unique<Impl>()) {
    impl_->timing = timing;
    if (certificate) {
        impl_->tls = std::make_unique<ssl::context>(ssl::context::tls_server);
        impl_->tls->use_certificate_chain_file(certificate->certificateFile);
        impl_->tls->use_private_key_file(certificate->keyFile, ssl::context::pem);
    }
    const tcp::endpoint endpoint(net::ip::make_address("127.0.0.1"), 0);
    impl_->acceptor.open(endpoint.protocol());
    impl_->acceptor.bind(endpoint);
    impl_->acceptor.listen();
    // Bound to port 0, so the system's choice can be read only after bind.
    port_ = impl_->acceptor.local_endpoint().port();
    impl_->acceptThread = std::thread([this] {
        for (;;) {
            tcp::socket socket(impl_->io);
            beast::error_code ec;
            impl_->acceptor.accept(socket, ec);
            if (ec) return;
            std::lock_guard guard(impl_->lock);
            impl_->connections.emplace_back([this, socket = std::move(socket)]() mutable {
                try {
                    if (impl_->tls) {
                        websocket::stream<beast::ssl_stream<tcp::socket>> ws(std::move(socket), *impl_->tls);
                        ws.next_layer().handshake(ssl::stream_base::server);
                        echo(ws, *impl_);
                    } else {
                        websocket::stream<tcp::socket> ws(std::move(socket));
                        echo(ws, *impl_);
                    }
                } catch (const std::exception&) {
                    // The connection ended: closed, refused or cut by the client.
                }
                {
                    // ended_ is atomic, yet it is raised under the lock so that a waiter between
                    // its check and its sleep cannot miss the wake-up. Failed handshakes count
                    // too.
                    std::lock_guard endedGuard(impl_->endedLock);
                    ++ended_;
                }
                impl_->endedWake.notify_all();
            });
        }
    });
}

EchoServer::~EchoServer() {
    // Only the socket call wakes the blocked accept; the acceptor object itself is left to the
    // accepting thread until it has ended.
    ::shutdown(impl_->acceptor.native_handle(), SHUT_RDWR);
    impl_->acceptThread.join();
    // With the accepting thread joined, the list no longer changes and needs no lock. Each join
    // waits for that connection to end, so clients must be closed before the server is destroyed.
    for (auto& connection : impl_->connections) connection.join();
}

std::vector<std::string> EchoServer::offeredProtocols() {
    std::lock_guard guard(impl_->lock);
    return impl_->offeredProtocols;
}

std::vector<std::string> EchoServer::clientCloses() {
    std::lock_guard guard(impl_->lock);
    return impl_->clientCloses;
}

// Counts from the server's start, not from this call.
bool EchoServer::waitForEnded(int count, std::chrono::milliseconds bound) {
    std::unique_lock guard(impl_->endedLock);
    return impl_->endedWake.wait_for(guard, bound, [&] { return ended_.load() >= count; });
}

}  // namespace larch::testing
