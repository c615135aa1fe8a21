// The URL session over TLS: peers are verified against the system's authorities or the one an
// option names, and the certificate must name the host.
#include "platform/foundation/url_session.h"

#include "tests/support/loopback_http_server.h"
#include "tests/support/test_authority.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace platform {
namespace {

using larch::testing::Cert;
using larch::testing::Key;
using larch::testing::makeCertificate;
using larch::testing::writePem;

// Collects one transfer's callbacks so that a test can block until it ends. Only finished and
// error are written under the mutex. The other fields are set without it, so reading them after
// wait() relies on their callbacks having run before onComplete.
class Completion : public UrlTaskDelegate {
public:
    bool onResponse(long code, std::span<const std::pair<std::string, std::string>>, int64_t) override {
        status = code;
        return true;
    }
    bool onData(std::span<const uint8_t> bytes) override {
        body.append(bytes.begin(), bytes.end());
        return true;
    }
    void onTransportResult(int code) override { curlCode = code; }
    // Sets error before finished and under the same lock, so a waiter that sees finished also sees
    // the final error.
    void onComplete(UrlTaskError e, std::string_view) override {
        std::lock_guard lock(mutex);
        error = e;
        finished = true;
        done.notify_all();
    }
    // The predicate covers a completion that arrives before the wait begins: finished is already
    // true and the call returns at once. There is no deadline here, so without onComplete it
    // blocks forever.
    void wait() {
        std::unique_lock lock(mutex);
        done.wait(lock, [this] { return finished; });
    }
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    long status = 0;
    // Starts at -1, which is no curl result, so a transfer that never reported one can't pass for
    // success, which is 0.
    int curlCode = -1;
    std::string body;
    UrlTaskError error = UrlTaskError::None;
};

class UrlSessionTlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(!folder.valid());
        caKey.reset(EVP_EC_gen("P-256"));
        // No issuer certificate or key is passed, since this certificate is itself the issuer
        // startServer() signs with.
        ca = makeCertificate(caKey.get(), "Loopback Test Authority", nullptr, nullptr, nullptr);
        writePem(caFile(), ca.get(), nullptr);
    }
    std::string caFile() const { return folder.file("ca.pem"); }

    // An HTTPS server on loopback whose certificate names `altNames`.
    void startServer(const char* altNames) {
        serverKey.reset(EVP_EC_gen("P-256"));
        Cert cert = makeCertificate(serverKey.get(), "server", ca.get(), caKey.get(), altNames);
        writePem(folder.file("server.pem"), cert.get(), nullptr);
        writePem(folder.file("server.key"), nullptr, serverKey.get());
        server = std::make_unique<LoopbackHttpServer>(folder.file("server.pem"), folder.file("server.key"));
        ASSERT_TRUE(server->server().is_valid());
        // The route is added before start(), so it exists when the first request arrives.
        server->server().Get("/secret", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("over tls", "text/plain");
        });
        server->start();
    }
    std::shared_ptr<Completion> fetch(UrlSession& session) {
        auto completion = std::make_shared<Completion>();
        UrlRequest request;
        request.url = server->url("/secret");
        request.timeoutSeconds = 10;
        session.start(request, completion);
        completion->wait();
        return completion;
    }

    // Declared first and so destroyed last: the folder holding the PEM files outlives the server
    // that was given their paths.
    larch::testing::TempFolder folder{"network"};
    Key caKey;
    Cert ca;
    Key serverKey;
    std::unique_ptr<LoopbackHttpServer> server;
};

TEST_F(UrlSessionTlsTest, TrustedAuthorityAndMatchingNameAreAccepted) {
    startServer("IP:127.0.0.1,DNS:localhost");
    UrlSession::Options options;
    options.caFile = caFile();
    UrlSession session(options);
    const auto result = fetch(session);
    EXPECT_EQ(result->error, UrlTaskError::None);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->body, "over tls");
}

TEST_F(UrlSessionTlsTest, UnknownAuthorityIsRefused) {
    // The certificate names the loopback address, which leaves the unknown issuer as the intended
    // cause of failure.
    startServer("IP:127.0.0.1");
    UrlSession session;  // the system's authorities only
    const auto result = fetch(session);
    EXPECT_EQ(result->error, UrlTaskError::SecureConnection);
    EXPECT_EQ(result->curlCode, 60) << "the peer's certificate did not verify";
    // Still the initial 0, as onResponse never ran: the handshake failed before any HTTP status or
    // body could arrive.
    EXPECT_EQ(result->status, 0);
    EXPECT_EQ(result->body, "");
}

TEST_F(UrlSessionTlsTest, CertificateForAnotherHostIsRefused) {
    startServer("DNS:other.test");
    UrlSession::Options options;
    // The issuer is trusted here, so the refusal must come from the name: the certificate lists
    // other.test alone, not the loopback host.
    options.caFile = caFile();
    UrlSession session(options);
    const auto result = fetch(session);
    EXPECT_EQ(result->error, UrlTaskError::SecureConnection);
    EXPECT_EQ(result->status, 0);
}

}  // namespace
}  // namespace platform
