/*
 * Posts to the fake game server over TLS and checks that the certificate decides whether the
 * request gets through. TlsMall issues a certificate and serves the fake with it; postOnce sends
 * one request over fresh client objects and turns the result into text. The test posts twice to
 * one server, first with the authority's CA file and then with default options.
 */
#include "sdk/gx/core/network_manager.h"
#include "tools/fake-mall-server/fake_mall_server.h"

#include "platform/foundation/url_fetcher.h"
#include "platform/foundation/url_session.h"
#include "platform/runloop/run_loop.h"

#include "tests/support/loopback_http_server.h"
#include "tests/support/pump.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_authority.h"

#include <gtest/gtest.h>

namespace {

// The game server over TLS on loopback, with a certificate of the test's own authority.
struct TlsMall {
    // Members are built in this order because the authority writes into the folder. The server
    // comes last, so it is destroyed first, while the fake it serves still exists.
    larch::testing::TempFolder folder{"gx-tls"};
    larch::testing::TestAuthority authority{folder.file("ca.pem")};
    fakemall::FakeMallServer fake{{fakemall::makeKey(), fakemall::makeKey()}};
    std::unique_ptr<LoopbackHttpServer> server;

    TlsMall() {
        authority.issueServer("IP:127.0.0.1", folder.file("server.pem"), folder.file("server.key"));
        // The server is built here and not in its declaration because it needs the two files
        // issued just above.
        server = std::make_unique<LoopbackHttpServer>(folder.file("server.pem"), folder.file("server.key"));
        fake.install(server->server());
        server->start();
    }
    std::string url(const std::string& path) const { return server->url(path); }
};

// One POST through a manager over a session with the given options; the failure text or "ok".
std::string postOnce(const TlsMall& mall, platform::UrlSession::Options options) {
    platform::RunLoop loop;
    platform::UrlSession session(std::move(options));
    platform::UrlFetcher fetcher(session, loop);
    gx::NetworkManager net(fetcher, nullptr, {"g", "p"});
    // Stays empty until a callback runs, so "no answer" means that the wait ended without one.
    std::optional<std::string> result;
    net.post(mall.url("/login/enter"), {{"a", "1"}}, [&](const std::optional<nlohmann::json>& reply) {
        result = reply ? "ok" : "no value";
    }, [&](const std::string& message) { result = message; });
    larch::testing::pumpUntil(loop, [&] { return result.has_value(); });
    loop.shutdown();
    return result.value_or("no answer");
}

TEST(HttpsRequests, TheTestAuthorityIsTrustedAndCertificatesAreStillChecked) {
    TlsMall mall;
    ASSERT_TRUE(mall.server->server().is_valid());
    platform::UrlSession::Options trusted;
    trusted.caFile = mall.authority.caFile();
    EXPECT_EQ(postOnce(mall, trusted), "ok");
    EXPECT_EQ(postOnce(mall, {}), "网络请求发生未知错误，请稍后再试！") << "an unknown authority is refused";
    // The refused connection never became a request, so the log holds just the first post.
    EXPECT_EQ(mall.fake.requests().size(), 1u);
}

}  // namespace
