/*
 * Drives NetworkManager against the loopback fake and checks what it sends, how it reads replies
 * and how it reports failures. A test starts requests with callbacks that fill an Outcome, pumps
 * the loop until it is done, then compares the Outcome with the fake's request log and the
 * messages shown. POST failures and a POST reply with the numeric code 400 show a message, while a
 * GET shows none. The last three tests check the address, error and encoding rules directly,
 * without a server.
 */
#include "tests/sdk/gx/mall_fixture.h"

#include "sdk/gx/core/data_format.h"

#include "platform/foundation/device_facts.h"
#include "platform/foundation/percent_encoding.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using gx::testing::MallFixture;
using nlohmann::json;

// What one request ended in.
struct Outcome {
    // Set by either callback, while succeeded is set by the success callback alone. A request can
    // succeed with reply empty, when the body was not a usable JSON object.
    bool done = false;
    bool succeeded = false;
    std::optional<json> reply;
    std::string failure;
};

struct NetworkManagerTest : ::testing::Test, MallFixture {
    // The callback holds the Outcome by reference, so the Outcome must outlive the request. The
    // tests wait for each one before it leaves scope.
    gx::NetworkManager::Success succeed(Outcome& outcome) {
        return [&outcome](const std::optional<json>& reply) {
            outcome.done = outcome.succeeded = true;
            outcome.reply = reply;
        };
    }
    gx::NetworkManager::Failure fail(Outcome& outcome) {
        return [&outcome](const std::string& message) {
            outcome.done = true;
            outcome.failure = message;
        };
    }
    void wait(const Outcome& outcome) {
        // A fatal assertion leaves this helper but not the calling test, which goes on to its own
        // checks.
        ASSERT_TRUE(pumpUntil([&] { return outcome.done; }));
        // Lets work that is already due on the loop finish, so that messages and the HUD are
        // settled before the test reads them.
        loop.runUntilIdle();
    }
};

// deviceName is the machine's model name from the model table, not the device name a user set.
TEST_F(NetworkManagerTest, EveryRequestCarriesTheSixHeaders) {
    Outcome get;
    Outcome post;
    net.get(base() + "/boot/redlist", gx::NetworkManager::Params{{"a", "1"}}, succeed(get), fail(get));
    net.post(base() + "/login/enter", {{"b", "2"}}, succeed(post), fail(post));
    wait(get);
    wait(post);
    const auto requests = fake.requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const json& request : requests) {
        EXPECT_EQ(request["headers_ok"], true) << request.dump();
        // The headers are compared as one object. The game id and package name are those the
        // fixture gave the manager, and deviceName is computed because it depends on the machine
        // running the test.
        EXPECT_EQ(request["headers"], (json{{"gameId", "g-100"},
                                            {"platformId", "256"},
                                            {"packageName", "com.example.larch"},
                                            {"osType", "2"},
                                            {"deviceName", gx::deviceModelName(platform::readDeviceFacts().machine)},
                                            {"sdkVersion", "1.5.0"}}));
    }
    EXPECT_TRUE(get.reply && post.reply);
}

TEST_F(NetworkManagerTest, ValuesSurviveStandardDecodingOnBothMethods) {
    // Each value would change if it were sent raw: & would start a new field, + would decode to a
    // space, and "100%25" would come back as "100%". The list also has a = inside a key and an
    // empty value.
    const gx::NetworkManager::Params params{
        {"space", "x y"},     {"amp", "x&targetGameId=9"}, {"plus", "1+1"}, {"percent", "100%25"},
        {"chinese", "张三丰"}, {"key with=sign", "v"},      {"empty", ""},
    };
    Outcome get;
    Outcome post;
    net.get(base() + "/serv/game/getList", params, succeed(get), fail(get));
    net.post(base() + "/serv/superRole/getList", params, succeed(post), fail(post));
    wait(get);
    wait(post);
    const auto requests = fake.requests();
    ASSERT_EQ(requests.size(), 2u);
    json expected = json::object();
    for (const auto& [name, value] : params) expected[name] = value;
    // Both requests are under way at once and may be logged in either order, so they are told
    // apart by method.
    const json& getRequest = requests[0]["method"] == "GET" ? requests[0] : requests[1];
    const json& postRequest = requests[0]["method"] == "POST" ? requests[0] : requests[1];
    // The server's standard decoding gives every field back as it was; nothing splits or changes.
    EXPECT_EQ(getRequest["query"].size(), params.size()) << getRequest.dump();
    for (const auto& [name, value] : params) EXPECT_EQ(getRequest["query"][name], value) << name;
    EXPECT_EQ(postRequest["form"], expected) << postRequest.dump();
    const std::string body = postRequest["body"];
    EXPECT_EQ(postRequest["content_length"], std::to_string(body.size()));
    // The & after the value shows that another field follows, so the fields go out in the order
    // given; sorted by name, space would come last.
    EXPECT_NE(body.find("space=x+y&"), std::string::npos) << body;
    // Each of the three characters is 3 bytes in UTF-8, and each byte becomes three characters
    // such as %E5.
    EXPECT_NE(body.find("chinese=%E5%BC%A0%E4%B8%89%E4%B8%B0"), std::string::npos) << "9 bytes a character";
}

TEST_F(NetworkManagerTest, ContentLengthCountsTheEncodedBytes) {
    Outcome post;
    net.post(base() + "/login/enter", {{"a", "中"}}, succeed(post), fail(post));
    wait(post);
    const auto requests = fake.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["body"], "a=%E4%B8%AD");
    // "a=" is 2 bytes and the encoded character 9, which makes 11. Counting the text before
    // encoding would give 5.
    EXPECT_EQ(requests[0]["content_length"], "11");
}

TEST_F(NetworkManagerTest, AGetWithAnEmptyListEndsInAQuestionMarkAndWithoutOneKeepsTheAddress) {
    Outcome empty;
    Outcome none;
    // A list that is present but empty still adds the question mark; nullopt below adds nothing. A
    // space in the path becomes %20, not the + used in form text.
    net.get(base() + "/boot/redlist", gx::NetworkManager::Params{}, succeed(empty), fail(empty));
    // Waiting before the second request fixes the order of the log, which is read by position
    // below.
    wait(empty);
    net.get(base() + "/a path/ok", std::nullopt, succeed(none), fail(none));
    wait(none);
    const auto requests = fake.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0]["target"], "/boot/redlist?");
    EXPECT_EQ(requests[1]["target"], "/a%20path/ok");
}

TEST_F(NetworkManagerTest, ANumericCode400ShowsItsMessageOnceAndStillSucceeds) {
    // The code is the number 400 here. The reply still reaches the success callback whole, and its
    // message is shown besides.
    fake.setCode("/neworder/index", 400, "库存不足");
    Outcome post;
    net.post(base() + "/neworder/index", {{"a", "1"}}, succeed(post), fail(post));
    wait(post);
    ASSERT_TRUE(post.succeeded);
    ASSERT_TRUE(post.reply);
    EXPECT_EQ((*post.reply)["code"], 400);
    EXPECT_EQ(shown, std::vector<std::string>{"库存不足"});
    EXPECT_EQ(hud.text(), "库存不足");

    // A GET shows nothing, whatever the code.
    fake.setCode("/boot/redlist", "400", "不显示");
    Outcome get;
    net.get(base() + "/boot/redlist", std::nullopt, succeed(get), fail(get));
    wait(get);
    EXPECT_TRUE(get.succeeded);
    // The one message is still that of the POST above.
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(NetworkManagerTest, ABodyThatIsNotAJsonObjectSucceedsWithoutAValueOnBothMethods) {
    // Some bodies are valid JSON of another type, others are empty or cut short. The cut one
    // contains code 400, yet shows no message because it never becomes a value.
    const char* bodies[] = {"not json", "[1,2]", "42", "\"text\"", "", "{\"code\":400", "null"};
    for (const char* body : bodies) {
        fake.setRawBody("/login/enter", body);
        fake.setRawBody("/boot/redlist", body);
        Outcome get;
        Outcome post;
        net.get(base() + "/boot/redlist", std::nullopt, succeed(get), fail(get));
        net.post(base() + "/login/enter", {}, succeed(post), fail(post));
        wait(get);
        wait(post);
        EXPECT_TRUE(get.succeeded && post.succeeded) << body;
        EXPECT_FALSE(get.reply || post.reply) << body;
    }
    EXPECT_TRUE(shown.empty());
}

TEST_F(NetworkManagerTest, AReplyNestedTooDeeplySucceedsWithoutAValue) {
    // Deep enough to exhaust the stack of any recursive walk or copy of the value.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // The bare array would give no value because of its type alone. Wrapped in an object, the same
    // nesting shows that depth is enough to reject a reply.
    const std::string wrapped = "{\"code\":200,\"data\":" + deep + "}";
    for (const std::string& body : {deep, wrapped}) {
        fake.setRawBody("/login/enter", body);
        Outcome post;
        net.post(base() + "/login/enter", {}, succeed(post), fail(post));
        wait(post);
        EXPECT_TRUE(post.succeeded);
        EXPECT_FALSE(post.reply);
    }
}

TEST_F(NetworkManagerTest, ARedirectIsABodyLikeAnyOtherResponse) {
    // A server of the test's own answers 302 with a body. Nothing is registered under /elsewhere,
    // so the message "here" can come just from the redirect response itself.
    LoopbackHttpServer other;
    other.server().Get("/moved", [](const httplib::Request&, httplib::Response& response) {
        response.status = 302;
        response.set_header("Location", "/elsewhere");
        response.set_content(R"({"code":"200","msg":"here"})", "application/json");
    });
    other.start();
    Outcome get;
    net.get(other.url("/moved"), std::nullopt, succeed(get), fail(get));
    wait(get);
    ASSERT_TRUE(get.reply);
    EXPECT_EQ((*get.reply)["msg"], "here");
}

TEST_F(NetworkManagerTest, ARefusedConnectionFailsWithItsMessageShownOnlyForAPost) {
    LoopbackHttpServer closed;
    closed.start();
    const std::string address = closed.url("/login/enter");
    // Starting and then stopping the server yields an address where nothing listens any more.
    closed.stop();
    Outcome get;
    Outcome post;
    net.get(address, std::nullopt, succeed(get), fail(get));
    net.post(address, {{"a", "1"}}, succeed(post), fail(post));
    wait(get);
    wait(post);
    EXPECT_FALSE(get.succeeded || post.succeeded);
    EXPECT_EQ(get.failure, "服务器连接失败！");
    EXPECT_EQ(post.failure, "服务器连接失败！");
    // Two requests failed with the same text but it was shown once, for the POST.
    EXPECT_EQ(shown, std::vector<std::string>{"服务器连接失败！"});
}

TEST_F(NetworkManagerTest, AStalledReplyTimesOut) {
    // The delay must stay longer than the manager's timeout, or the reply would arrive and the
    // request would succeed.
    fake.setDelay("/login/enter", 4);
    Outcome post;
    net.post(base() + "/login/enter", {{"a", "1"}}, succeed(post), fail(post));
    wait(post);
    EXPECT_FALSE(post.succeeded);
    EXPECT_EQ(post.failure, "网络请求超时，请稍后重试！");
    EXPECT_EQ(shown, std::vector<std::string>{"网络请求超时，请稍后重试！"});
}

TEST_F(NetworkManagerTest, ADroppedReplyFailsAsALostConnection) {
    fake.setDrop("/login/enter");
    Outcome post;
    net.post(base() + "/login/enter", {{"a", "1"}}, succeed(post), fail(post));
    wait(post);
    EXPECT_FALSE(post.succeeded);
    EXPECT_FALSE(post.failure.empty());
    // The exact text is left open; what counts is that the callback and the user get the same one.
    EXPECT_EQ(shown, std::vector<std::string>{post.failure});
}

TEST_F(NetworkManagerTest, PlainHttpToAnotherHostIsRefusedBeforeAnythingIsSent) {
    Outcome post;
    net.post("http://10.0.0.1:1/serv/superRole/getList", {{"a", "1"}}, succeed(post), fail(post));
    wait(post);
    // The refusal still arrives through the failure callback, with the text for an unsupported
    // address and not the one for a failed connection.
    EXPECT_EQ(post.failure, "不支持的URL！");
    EXPECT_TRUE(fake.requests().empty());
}

TEST(NetworkManagerRules, AddressesAllowedForPlainHttp) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://mall.example.cn/x", true}, {"http://127.0.0.1:8080/x", true}, {"http://localhost/x", true},
        {"http://[::1]:9/x", true},          {"http://mall.example.cn/x", false}, {"http://127.0.0.1.evil.cn/x", false},
        {"http://127.0.0.1./x", false},      {"http://127.1/x", false},
        {"http://evil.cn@127.0.0.1/x", true}, {"http://127.0.0.1@evil.cn/x", false}, {"ftp://127.0.0.1/x", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(gx::NetworkManager::isAllowedAddress(c.url), c.allowed) << c.url;
}

TEST(NetworkManagerRules, ErrorKindsMapToTheirMessages) {
    using platform::UrlTaskError;
    struct Case {
        UrlTaskError error;
        long code;
        const char* message;
    };
    // Each kind is checked in two steps, from error to code and from code to text. The last two
    // kinds share -1 and the general message.
    const Case cases[] = {
        {UrlTaskError::TimedOut, -1001, "网络请求超时，请稍后重试！"},
        {UrlTaskError::UnsupportedUrl, -1002, "不支持的URL！"},
        {UrlTaskError::CannotResolveHost, -1003, "未能找到指定的服务器！"},
        {UrlTaskError::CannotConnect, -1004, "服务器连接失败！"},
        {UrlTaskError::ConnectionLost, -1005, "连接丢失，请稍后重试！"},
        {UrlTaskError::NotConnected, -1009, "互联网连接似乎是离线！"},
        {UrlTaskError::SecureConnection, -1, "网络请求发生未知错误，请稍后再试！"},
        {UrlTaskError::Failed, -1, "网络请求发生未知错误，请稍后再试！"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gx::NetworkManager::errorCodeFor(c.error), c.code);
        EXPECT_EQ(gx::NetworkManager::showErrorInfoWithStatusCode(c.code), c.message);
    }
    // These codes come from no kind in the table. 401 has no text of its own and gives an empty
    // one.
    EXPECT_EQ(gx::NetworkManager::showErrorInfoWithStatusCode(401), "");
    EXPECT_EQ(gx::NetworkManager::showErrorInfoWithStatusCode(500), "服务器异常！");
    EXPECT_EQ(gx::NetworkManager::showErrorInfoWithStatusCode(-1012), "操作无法完成！");
}

TEST(NetworkManagerRules, FormTextEncodesEveryKeyAndValueOnce) {
    EXPECT_EQ(gx::NetworkManager::dealWithParam({}), "");
    // The value "%25" becomes "%2525" because its percent sign is encoded like any other
    // character, so one decoding gives "%25" back. Keys are encoded too: "b&" becomes "b%26".
    EXPECT_EQ(gx::NetworkManager::dealWithParam({{"a", "x y"}, {"b&", "%25"}}), "a=x+y&b%26=%2525");
}

}  // namespace
