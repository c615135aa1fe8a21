#include "sdk/gx/core/network_manager.h"
#include "tools/fake-mall-server/fake_mall_server.h"

#include "platform/foundation/url_fetcher.h"
#include "platform/foundation/url_session.h"
#include "platform/runloop/run_loop.h"

#include "tests/support/pump.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_authority.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// The game server over TLS on loopback, with a certificate of the test's own authority.
struct TlsMall {
    larch::testing::TempFolder folder{"gx-tls"};
    larch::testing::TestAuthority authority{folder.file("ca.pem")};
    fakemall::FakeMallServer fake{{fakemall::makeKey(), fakemall::makeKey()}};
    std::unique_ptr<httplib::SSLServer> server;
    int port = 0;
    std::thread thread;

    TlsMall() {
        authority.issueServer("IP:127.0.0.1", folder.file("server.pem"), folder.file("server.key"));
        server = std::make_unique<httplib::SSLServer>(folder.file("server.pem").c_str(), folder.file("server.key").c_str());
        fake.install(*server);
        // One request per connection: stopping then need not wait out idle keep-alive connections.
        server->set_keep_alive_max_count(1);
        port = server->bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server->listen_after_bind(); });
        while (port > 0 && !server->is_running()) std::this_thread::yield();
    }
    ~TlsMall() {
        server->stop();
        if (thread.joinable()) thread.join();
    }
    std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port) + path; }
};

// One POST through a manager over a session with the given options; the failure text or "ok".
std::string postOnce(const TlsMall& mall, platform::UrlSession::Options options) {
    platform::RunLoop loop;
    platform::UrlSession session(std::move(options));
    platform::UrlFetcher fetcher(session, loop);
    gx::NetworkManager net(fetcher, nullptr, {"g", "p", "d"});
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
    ASSERT_TRUE(mall.server->is_valid());
    platform::UrlSession::Options trusted;
    trusted.caFile = mall.authority.caFile();
    EXPECT_EQ(postOnce(mall, trusted), "ok");
    EXPECT_EQ(postOnce(mall, {}), "网络请求发生未知错误，请稍后再试！") << "an unknown authority is refused";
    EXPECT_EQ(mall.fake.requests().size(), 1u);
}

}  // namespace
