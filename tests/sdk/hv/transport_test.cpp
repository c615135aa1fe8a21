// The two request tools against the fake account server on loopback: what goes out, which block a
// reply reaches, and the faults.
#include "sdk/hv/core/transport.h"

#include "sdk/hv/core/endpoints.h"
#include "tests/sdk/hv/hv_test_kit.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_authority.h"

#include <gtest/gtest.h>

namespace hv {
namespace {

using fake::Fault;
using testing::ServerFixture;

// Drives a Transport against a fake account server and checks what the server received and which
// of the two callbacks answered. The helpers postScrambled and formRequest make the asynchronous
// calls read like plain ones: the callbacks fill a shared outcome, the fixture's loop is pumped
// until one of them has run, and a copy goes back to the test. The table tests that send set the
// reply or fault first, then post, then compare the outcome with the row. The TLS test does
// without the fixture and pairs one server with two sessions, and the setter test sends nothing.
struct ScrambledOutcome {
    bool succeeded = false, failed = false;
    std::optional<nlohmann::json> reply;
    std::optional<TransportError> error;
    bool done() const { return succeeded || failed; }
};

ScrambledOutcome postScrambled(ServerFixture& f, std::string_view path, const Params& params) {
    // Shared with both callbacks by value, so one that runs after the pump has given up still
    // writes to live memory and not to this function's finished stack frame.
    auto outcome = std::make_shared<ScrambledOutcome>();
    f.transport->postScrambledPath(
        path, params,
        [outcome](std::optional<nlohmann::json> reply) {
            outcome->succeeded = true;
            outcome->reply = std::move(reply);
        },
        [outcome](std::optional<TransportError> error) {
            // A flag of its own, because a failure may carry no error: an empty body ends here
            // with nullopt.
            outcome->failed = true;
            outcome->error = std::move(error);
        });
    // An ASSERT_ macro returns without a value and would not compile in a function that returns an
    // outcome. After a timeout the caller gets an outcome with both flags false.
    EXPECT_TRUE(f.pumpUntil([&] { return outcome->done(); }));
    return *outcome;
}

TEST(TransportTest, ScrambledPostSendsTheBodyAndDecodesTheReply) {
    ServerFixture f;
    f.fake.setReply(std::string(path::kLogout), {{"z", 1}, {"b", "再见"}});
    Params params;
    // The second value is a marker: distinctive enough that finding it in a log line can only mean
    // the body was logged.
    params.setOPField("z", "player").setOPField("b", "secret-password-value");
    const ScrambledOutcome outcome = postScrambled(f, path::kLogout, params);
    ASSERT_TRUE(outcome.succeeded);
    // The extra parentheses keep the commas inside the braces from being read as further macro
    // arguments.
    EXPECT_EQ(outcome.reply, (nlohmann::json{{"z", 1}, {"b", "再见"}}));
    const auto request = f.fake.lastRequest(std::string(path::kLogout));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->contentType, "text/html");
    EXPECT_EQ(request->params, params.json());
    // Paths and codes in the log, never the body.
    bool pathLogged = false;
    for (const std::string& line : f.logLines) {
        EXPECT_EQ(line.find("secret-password-value"), std::string::npos) << line;
        pathLogged = pathLogged || line.find("login/logout") != std::string::npos;
    }
    // Without this the loop above would also pass on an empty log.
    EXPECT_TRUE(pathLogged);
}

TEST(TransportTest, ScrambledRepliesReachTheirBlockWhateverTheStatus) {
    struct Case {
        const char* name;
        std::optional<Fault> fault;
        // Which callback runs, whether it gets a decoded value, and whether it gets an error are
        // separate answers. Plain JSON counts as a success with no value; an empty body counts as
        // a failure with no error.
        bool succeeds;
        bool decodes;
        bool hasError;
    };
    const Case cases[] = {
        {"normal", std::nullopt, true, true, false},
        {"500 with a scrambled body", Fault::ServerErrorWithBody, true, true, false},
        {"plain JSON", Fault::PlainJson, true, false, false},
        {"empty body", Fault::EmptyBody, false, false, false},
        {"dropped connection", Fault::DropConnection, false, false, true},
        {"slow reply", Fault::SlowReply, true, true, false},
    };
    ServerFixture f;
    f.fake.setSlowReplyMillis(300);
    // The local has the namespace's name. A name before :: is looked up only among namespaces,
    // types and templates, so path::kPlayTime still resolves here.
    const std::string path(path::kPlayTime);
    f.fake.setReply(path, {{"z", -2}, {"b", "时间到"}});
    for (const Case& c : cases) {
        // Names the row in a failure raised inside postScrambled as well, which a message on the
        // checks here would not do.
        SCOPED_TRACE(c.name);
        if (c.fault)
            f.fake.setFault(path, *c.fault);
        else
            f.fake.clearFault(path);
        const ScrambledOutcome outcome = postScrambled(f, path, Params());
        EXPECT_EQ(outcome.succeeded, c.succeeds);
        EXPECT_EQ(outcome.reply.has_value(), c.decodes);
        if (c.decodes) {
            EXPECT_EQ((*outcome.reply)["b"], "时间到");
        }
        EXPECT_EQ(outcome.error.has_value(), c.hasError);
        if (c.hasError) {
            EXPECT_EQ(outcome.error->transfer, platform::UrlTaskError::ConnectionLost);
        }
    }
}

TEST(TransportTest, RefusedConnectionAndExactCasePaths) {
    ServerFixture f;
    // Another case is another path: the server does not know it and sends no scrambled body.
    const ScrambledOutcome wrongCase = postScrambled(f, "Login/dologin", Params());
    EXPECT_TRUE(wrongCase.failed);
    EXPECT_TRUE(f.fake.transcript().empty());
    // Stopped only after the first request, which needed an answering server. The transport keeps
    // its base address, so the next request goes to a port where nothing listens any more.
    f.http.stop();
    const ScrambledOutcome refused = postScrambled(f, path::kPasswordLogin, Params());
    ASSERT_TRUE(refused.failed);
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->transfer, platform::UrlTaskError::CannotConnect);
}

struct FormOutcome {
    bool succeeded = false, failed = false;
    // Stays JSON null unless the success callback runs, so read it only when succeeded is set.
    nlohmann::json reply;
    std::optional<TransportError> error;
};

FormOutcome formRequest(ServerFixture& f, std::string_view path, const Params& params, int method) {
    auto outcome = std::make_shared<FormOutcome>();
    f.transport->formRequest(
        f.transport->addressFor(path), params, method,
        [outcome](nlohmann::json reply) {
            outcome->succeeded = true;
            outcome->reply = std::move(reply);
        },
        [outcome](TransportError error) {
            outcome->failed = true;
            outcome->error = std::move(error);
        });
    // Other methods call neither block, and waiting for one would run the pump to its limit and
    // fail the test. They return at once with both flags false.
    if (method == 0 || method == 1) {
        EXPECT_TRUE(f.pumpUntil([&] { return outcome->succeeded || outcome->failed; }));
    }
    return *outcome;
}

TEST(TransportTest, FormRepliesAreParsedByStatusAndContentType) {
    struct Case {
        const char* body;
        const char* type;
        int status;
        // Empty means the success block is expected; otherwise the kind of the error.
        std::optional<TransportError::Kind> failure;
    };
    // Status and type can each refuse a body that is valid JSON, as the 500 and text/plain rows
    // show. With both accepted the parse decides: text/html passes with an object in it and fails
    // as NotJson with a page in it.
    const Case cases[] = {
        {"{\"a\":1}", "application/json", 200, std::nullopt},
        {"{\"a\":1}", "text/html", 200, std::nullopt},
        {"[1,2]", "text/json; charset=utf-8", 200, std::nullopt},
        {"{\"a\":1}", "text/javascript", 200, std::nullopt},
        {"<html><body>oops</body></html>", "text/html", 200, TransportError::Kind::NotJson},
        {"{\"a\":1}", "text/plain", 200, TransportError::Kind::ContentType},
        {"{\"a\":1}", "application/json", 500, TransportError::Kind::Status},
        {"", "application/json", 200, TransportError::Kind::NotJson},
    };
    ServerFixture f;
    const std::string path(path::kMessages);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.body);
        f.fake.setRawFormReply(path, c.body, c.type, c.status);
        const FormOutcome outcome = formRequest(f, path, Params(), 0);
        EXPECT_EQ(outcome.succeeded, !c.failure);
        if (!c.failure) {
            // Parsed only for rows that succeed, because parse throws on the HTML and the empty
            // body.
            EXPECT_EQ(outcome.reply, nlohmann::json::parse(c.body));
        }
        if (c.failure) {
            ASSERT_TRUE(outcome.error);
            EXPECT_EQ(outcome.error->kind, *c.failure);
        }
    }
}

TEST(TransportTest, FormMethodsPostAGetAndNothingElse) {
    ServerFixture f;
    const std::string path(path::kComments);
    Params params;
    // A space, an ampersand and non-ASCII letters must be escaped on the way out. A bare & would
    // end the value early and start another field.
    params.setField("pagecode", "1").setField("name", "王 五&x");
    // Method 2 sends nothing and calls neither block; the requests after it are the barrier.
    const FormOutcome none = formRequest(f, path, params, 2);
    const FormOutcome post = formRequest(f, path, params, 0);
    const FormOutcome get = formRequest(f, path, params, 1);
    EXPECT_FALSE(none.succeeded || none.failed);
    EXPECT_TRUE(post.succeeded);
    EXPECT_TRUE(get.succeeded);
    const auto transcript = f.fake.transcript();
    // Three calls but two entries, in the order of sending, show that method 2 never reached the
    // server.
    ASSERT_EQ(transcript.size(), 2u);
    EXPECT_EQ(transcript[0].method, "POST");
    EXPECT_EQ(transcript[0].contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(transcript[1].method, "GET");
    for (const auto& request : transcript) EXPECT_EQ(request.params, params.json()) << request.method;
}

TEST(TransportTest, TypedSettersFollowTheirNilRules) {
    struct Case {
        const char* name;
        // A pointer to member lets one loop drive all four setters, which share this signature.
        Params& (Params::*set)(std::string_view, const OptionalText&);
        // The outer nullopt means the key must be absent. That differs from a JSON null, which the
        // FK row expects to be stored under the key.
        std::optional<nlohmann::json> nilStores;
    };
    const Case cases[] = {
        {"field", &Params::setField, nlohmann::json("")},
        {"FK field", &Params::setFKField, nlohmann::json(nullptr)},
        {"TM field", &Params::setTMField, nlohmann::json(0)},
        {"OP field", &Params::setOPField, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Params params;
        (params.*c.set)("k", "v");
        EXPECT_EQ(params.json()["k"], "v");
        (params.*c.set)("k", std::nullopt);
        // The key held "v" a moment ago, so the OP row shows that nil removes an existing entry
        // and does not just leave the old value standing.
        EXPECT_EQ(params.contains("k"), c.nilStores.has_value());
        if (c.nilStores) {
            EXPECT_EQ(params.json()["k"], *c.nilStores);
        }
    }
}

TEST(TransportTest, HttpsBaseAddressesAreVerified) {
    larch::testing::TempFolder folder("hv-tls");
    larch::testing::TestAuthority authority(folder.file("ca.pem"));
    // Issued for the loopback address and used by both passes, which leaves the session's CA file
    // as the one thing that differs between them.
    authority.issueServer("IP:127.0.0.1", folder.file("server.pem"), folder.file("server.key"));
    fake::FakeAccountServer fake(testing::testKeyTable());
    LoopbackHttpServer server(folder.file("server.pem"), folder.file("server.key"));
    ASSERT_TRUE(server.server().is_valid());
    fake.setReply(std::string(path::kLogout), {{"z", 1}});
    fake.install(server.server());
    server.start();
    const std::string base = server.url("/");

    platform::RunLoop loop(platform::RunLoop::Clock::Manual);
    // The trusted pass comes first and shows that the server answers over TLS, so the failure in
    // the second pass can be put down to trust.
    for (const bool trusted : {true, false}) {
        SCOPED_TRACE(trusted);
        platform::UrlSession::Options options;
        // Left unset, the options name no authority that vouches for the test certificate, and the
        // handshake must fail.
        if (trusted) options.caFile = authority.caFile();
        platform::UrlSession session(options);
        Transport transport(session, loop, testing::testSettings(base));
        std::optional<nlohmann::json> reply;
        std::optional<TransportError> error;
        // Needed beside reply and error, because a finished request may leave both empty.
        bool done = false;
        transport.postScrambledPath(
            path::kLogout, Params(), [&](auto r) { reply = std::move(r), done = true; },
            [&](auto e) { error = std::move(e), done = true; });
        ASSERT_TRUE(larch::testing::pumpUntil(loop, [&] { return done; }));
        if (trusted) {
            EXPECT_EQ(reply, (nlohmann::json{{"z", 1}}));
        } else {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->transfer, platform::UrlTaskError::SecureConnection);
        }
    }
    server.stop();
    loop.shutdown();
}

}  // namespace
}  // namespace hv
