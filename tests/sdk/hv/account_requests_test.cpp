// The account requests against the fake account server: the keys as the server decodes them, the
// result rules, and what each request keeps in the shared state.
#include "sdk/hv/core/account_requests.h"

#include "sdk/hv/core/endpoints.h"
#include "tests/sdk/hv/hv_test_kit.h"
#include "tests/support/file_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace hv {
namespace {

using fake::Fault;
using nlohmann::json;
using testing::Outcome;
using testing::SdkFixture;

// A request under test beside the path it must reach and the whole parameter set expected there.
// The set is compared as one object, so an extra key fails as surely as a missing one.
struct RequestRow {
    const char* name;
    std::string_view path;
    // Sends the request with blocks that fill the outcome.
    std::function<void(AccountRequests&, Outcome&)> send;
    // The parameters the server receives, with "$device" for the device id.
    json params;
};

// The block keeps a reference, so the outcome must outlive the transfer. It counts calls instead
// of setting a flag, so a block called twice shows up as 2.
AccountRequests::LoginSuccess loginSuccess(Outcome& o) {
    return [&o](const LoginResult& r) { ++o.successes, o.message = r.mesage, o.code = r.code; };
}
AccountRequests::LoginFailure twoArgFailure(Outcome& o) {
    return [&o](const Field& message, const Field& code) { ++o.failures, o.message = message, o.code = code; };
}
// Leaves the code alone, which is why requests that take this block expect no code on a failure.
AccountRequests::MessageFailure oneArgFailure(Outcome& o) {
    return [&o](const Field& message) { ++o.failures, o.message = message; };
}

// Built on the first call and shared from then on. A value may travel under a different key per
// path: the stored user name "player" arrives as "z" in the no-password login, "i" in the real
// name check and "n" in the heartbeat.
const std::vector<RequestRow>& requestRows() {
    static const std::vector<RequestRow> rows = {
        {"phone-code login", path::kPhoneCodeLogin,
         [](AccountRequests& a, Outcome& o) { a.doPhoneYzmLogin("13800000000", "4321", loginSuccess(o), twoArgFailure(o)); },
         {{"z", "13800000000"}, {"c", "3"}, {"d", "g-42"}, {"e", "$device"}, {"f", "agent-1"}, {"x", "app-7"},
          {"h", "13.0"}, {"i", "4321"}}},
        {"no-password login", path::kNoPasswordLogin,
         [](AccountRequests& a, Outcome& o) { a.doNoPwdLogin(loginSuccess(o), twoArgFailure(o)); },
         {{"z", "player"}, {"b", ""}, {"c", "3"}, {"d", "g-42"}, {"e", "$device"}, {"f", "agent-1"}, {"x", "app-7"},
          {"tk", "tk-0"}}},
        {"password login", path::kPasswordLogin,
         [](AccountRequests& a, Outcome& o) { a.loginWithUsername("player", "pw 1", loginSuccess(o), twoArgFailure(o)); },
         {{"z", "player"}, {"b", "pw 1"}, {"c", "3"}, {"d", "g-42"}, {"e", "$device"}, {"f", "agent-1"}, {"x", "app-7"}}},
        {"register", path::kRegister,
         [](AccountRequests& a, Outcome& o) {
             a.registerNew("newbie", "pw2", [&o](const RegisterResult& r) { ++o.successes, o.code = r.code; },
                           oneArgFailure(o));
         },
         {{"z", "newbie"}, {"b", "pw2"}, {"c", "3"}, {"d", "g-42"}, {"e", "$device"}, {"f", "agent-1"}, {"x", "app-7"},
          {"h", "13.0"}}},
        {"real name", path::kRealNameCheck,
         [](AccountRequests& a, Outcome& o) {
             a.postRealName("张三", "110101199001011234", [&o](const RzResult& r) { ++o.successes, o.code = r.code; },
                            oneArgFailure(o));
         },
         {{"id", "110101199001011234"}, {"r", "张三"}, {"i", "player"}, {"g", "g-42"}}},
        {"notice", path::kLoginNotice,
         [](AccountRequests& a, Outcome& o) {
             // The call takes nothing but blocks, so the three expected values come from state the
             // fixture holds.
             a.getNotice([&o](const GetNotice& r) { ++o.successes, o.code = r.code; }, twoArgFailure(o));
         },
         {{"z", "player"}, {"b", "agent-1"}, {"c", "g-42"}}},
        {"role report", path::kSetRole,
         [](AccountRequests& a, Outcome& o) {
             // Six of the ten expected keys come from this object: roleId goes to "c", roleName to
             // "d", roleLevel to "e", zoneId to "f", zoneName to "x" and ext to "h". The other
             // four, "z", "b", "i" and "xh", are filled from the shared state.
             a.setRoleInfo({{"roleId", "r1"}, {"roleName", "英雄"}, {"roleLevel", "9"}, {"zoneId", "s1"},
                            {"zoneName", "一区"}, {"ext", "e1"}},
                           [&o] { ++o.successes; }, oneArgFailure(o));
         },
         {{"z", "player"}, {"b", "g-42"}, {"c", "r1"}, {"d", "英雄"}, {"e", "9"}, {"f", "s1"}, {"x", "一区"},
          {"h", "e1"}, {"i", "app-7"}, {"xh", "sub-1"}}},
        {"logout", path::kLogout, [](AccountRequests& a, Outcome&) { a.logout(); },
         {{"z", "player"}, {"b", "3"}, {"c", "g-42"}, {"e", "agent-1"}, {"f", "app-7"}, {"h", "13.0"}, {"d", "$device"}}},
        {"heartbeat", path::kPlayTime,
         [](AccountRequests& a, Outcome& o) { a.uploadOnlineTime([&o](const Field& m) { ++o.successes, o.message = m; }); },
         {{"n", "player"}, {"g", "g-42"}}},
    };
    return rows;
}

// GoogleTest builds a fresh fixture for each test, so stored names and tokens carry over between
// the sends of one test but not into the next. f must stay declared before requests, which is
// built from its context.
struct AccountRequestsTest : ::testing::Test {
    SdkFixture f;
    AccountRequests requests{f.context()};

    // requestRows expects these very values: "sub-1" comes back as "xh" of the role report and
    // "tk-0" as "tk" of the no-password login. Change them in both places.
    void SetUp() override {
        f.vale.setUserName("player");
        f.vale.setSubUserName("sub-1");
        f.vale.setLoginToken("tk-0");
    }
    // Sends and waits until the transfer ended and its blocks had their turn (a logout or a
    // heartbeat may call none): the session hands the completion to the loop before it counts the
    // transfer as ended.
    Outcome send(const std::function<void(AccountRequests&, Outcome&)>& call) {
        // The blocks write here by reference, so both waits below must come before the copy is
        // returned.
        auto outcome = std::make_shared<Outcome>();
        call(requests, *outcome);
        // EXPECT and not ASSERT, since GoogleTest's fatal checks need a function that returns
        // void.
        EXPECT_TRUE(f.pumpUntil([&] { return f.session.activeCount() == 0; }));
        f.loop.runUntilIdle();
        return *outcome;
    }
};

// The rows run in order on one fixture. The no-password login still expects "tk-0" after the
// phone-code login has run, which holds only while that earlier login stores no other token; no
// code is issued for it here.
TEST_F(AccountRequestsTest, KeysAsTheServerDecodesThem) {
    for (const RequestRow& row : requestRows()) {
        SCOPED_TRACE(row.name);
        f.vale.setUserName("player");  // a logout before clears it
        send(row.send);
        const auto request = f.fake.lastRequest(std::string(row.path));
        // Fatal because the request is dereferenced below; it ends the whole test, so later rows
        // don't run.
        ASSERT_TRUE(request);
        EXPECT_TRUE(request->scrambled);
        // A copy, since the table is const and shared. The device id is known only once the
        // fixture exists, so "$device" is replaced here.
        json expected = row.params;
        for (auto& [key, value] : expected.items())
            if (value == "$device") value = f.device.value();
        // The comparison is strict about JSON types: "3" sent as the number 3 would fail. The
        // order of the keys doesn't matter.
        EXPECT_EQ(request->params, expected);
    }
}

// Left out is not the same as empty: the no-password row above expects "b" to arrive as "", while
// a value that is nil or absent must not appear as a key.
TEST_F(AccountRequestsTest, NilValuesAndMissingInfoAreLeftOut) {
    f.vale.setUserName(std::nullopt);
    f.vale.setSubUserName(std::nullopt);
    send([](AccountRequests& a, Outcome& o) {
        a.setRoleInfo({{"roleId", "r1"}, {"roleName", "n"}, {"roleLevel", "1"}, {"zoneId", "s"}, {"zoneName", "z"}},
                      [&o] { ++o.successes; }, oneArgFailure(o));
    });
    const auto request = f.fake.lastRequest(std::string(path::kSetRole));
    ASSERT_TRUE(request);
    // "h" is missing because the info has no ext, "z" because the user name is nil and "xh"
    // because the sub user name is.
    for (const char* key : {"h", "z", "xh"}) EXPECT_FALSE(request->params.contains(key)) << key;
    EXPECT_EQ(request->params["c"], "r1");
}

TEST_F(AccountRequestsTest, ResultRulesOfTheLogins) {
    struct Case {
        const char* name;
        std::optional<json> reply;  // none: the reply does not decode
        std::optional<Fault> fault;
        bool succeeds;
        // Field tells no value from a JSON null: a reply without "z" gives no code at all, one
        // with "z" null gives json(nullptr).
        Field message, code;
    };
    // A login succeeds when "z" is 1 as number or text, and the code is handed on in the type it
    // came in, so 1 stays json(1) and "1" stays json("1"). A body that doesn't decode fails with
    // neither message nor code, while no body at all yields a fixed text and "501".
    const Case cases[] = {
        {"number 1", json{{"z", 1}, {"x", "ok"}}, std::nullopt, true, json("ok"), json(1)},
        {"text 1", json{{"z", "1"}, {"x", "ok"}}, std::nullopt, true, json("ok"), json("1")},
        {"text 0", json{{"z", "0"}, {"x", "密码错误"}}, std::nullopt, false, json("密码错误"), json("0")},
        {"missing", json{{"x", "m"}}, std::nullopt, false, json("m"), std::nullopt},
        {"null", json{{"z", nullptr}}, std::nullopt, false, std::nullopt, json(nullptr)},
        {"undecodable", json{{"z", 1}}, Fault::PlainJson, false, std::nullopt, std::nullopt},
        {"no body", json{{"z", 1}}, Fault::DropConnection, false, json("服务器错误"), json("501")},
    };
    const std::string path(path::kPasswordLogin);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.fake.setReply(path, *c.reply);
        // Cases without a fault clear the path's fault, so the cases don't depend on their order.
        if (c.fault)
            f.fake.setFault(path, *c.fault);
        else
            f.fake.clearFault(path);
        const Outcome o =
            send([](AccountRequests& a, Outcome& o) { a.loginWithUsername("player", "pw", loginSuccess(o), twoArgFailure(o)); });
        EXPECT_EQ(o.calls(), 1);
        // With exactly one call counted above, a success count other than 1 means the failure
        // block ran.
        EXPECT_EQ(o.successes == 1, c.succeeds);
        EXPECT_EQ(o.message, c.message);
        EXPECT_EQ(o.code, c.code);
    }
    // The no-password login says it cannot connect.
    f.fake.setFault(std::string(path::kNoPasswordLogin), Fault::EmptyBody);
    const Outcome offline = send([](AccountRequests& a, Outcome& o) { a.doNoPwdLogin(loginSuccess(o), twoArgFailure(o)); });
    EXPECT_EQ(offline.message, json("无法连接服务器"));
    // The same text code as the password login's lost connection; only the message differs between
    // the two.
    EXPECT_EQ(offline.code, json("501"));
}

TEST_F(AccountRequestsTest, ResultRulesOfTheOtherRequests) {
    struct Case {
        const char* name;
        std::string_view path;
        std::function<void(AccountRequests&, Outcome&)> call;
        // The reply that must pass and the one that must be refused. Register and real name are
        // judged by "z", notice and role report by "code", with 1 taken as number or text.
        json passing, refused;
        Field refusedMessage, refusedCode;
        Field transportMessage, transportCode;
    };
    const json serverError = "服务器错误";
    // The refusal's message depends on the request: register takes "d" and ignores "b", real name
    // takes "b". Notice and role report show a fixed text whatever "msg" says, so "bad" still
    // gives "信息错误".
    const Case cases[] = {
        {"register", path::kRegister,
         [](AccountRequests& a, Outcome& o) { a.registerNew("u", "p", [&o](const RegisterResult&) { ++o.successes; }, oneArgFailure(o)); },
         {{"z", "1"}}, {{"z", 0}, {"d", "用户名已存在"}, {"b", "not this"}}, json("用户名已存在"), std::nullopt, serverError,
         std::nullopt},
        {"real name", path::kRealNameCheck,
         [](AccountRequests& a, Outcome& o) { a.postRealName("r", "i", [&o](const RzResult&) { ++o.successes; }, oneArgFailure(o)); },
         {{"z", 1}}, {{"z", 2}, {"b", "身份证错误"}}, json("身份证错误"), std::nullopt, serverError, std::nullopt},
        {"notice", path::kLoginNotice,
         [](AccountRequests& a, Outcome& o) { a.getNotice([&o](const GetNotice&) { ++o.successes; }, twoArgFailure(o)); },
         {{"code", "1"}, {"data", {{"content", "c"}}}}, {{"code", 0}, {"msg", "无"}}, json("获取失败"), json(0), serverError,
         json("501")},
        {"role report", path::kSetRole,
         [](AccountRequests& a, Outcome& o) { a.setRoleInfo(json::object(), [&o] { ++o.successes; }, oneArgFailure(o)); },
         {{"code", 1}}, {{"code", "0"}, {"msg", "bad"}}, json("信息错误"), std::nullopt, serverError, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path(c.path);
        f.fake.setReply(path, c.passing);
        const Outcome passed = send(c.call);
        EXPECT_EQ(passed.successes, 1);
        EXPECT_EQ(passed.failures, 0);
        f.fake.setReply(path, c.refused);
        const Outcome refused = send(c.call);
        EXPECT_EQ(refused.failures, 1);
        EXPECT_EQ(refused.message, c.refusedMessage);
        EXPECT_EQ(refused.code, c.refusedCode);
        // One reply serves both groups, since it is null under "z" as well as "code". Null must
        // count as a refusal.
        f.fake.setReply(path, json{{"z", nullptr}, {"code", nullptr}});
        EXPECT_EQ(send(c.call).failures, 1);
        // The fault comes last for its path, so nothing has to clear it.
        f.fake.setFault(path, Fault::DropConnection);
        const Outcome lost = send(c.call);
        EXPECT_EQ(lost.failures, 1);
        EXPECT_EQ(lost.message, c.transportMessage);
        // A code is expected for the notice alone, as the other three requests take a failure
        // block with just a message.
        EXPECT_EQ(lost.code, c.transportCode);
    }
}

// Three logins in a row, each building on the state left by the one before, so their order
// matters.
TEST_F(AccountRequestsTest, LoginsKeepTokenAndBoxAddress) {
    f.fake.addAccount("player", "pw");
    f.fake.setIssuedCode("13800000000", "4321");
    const Outcome phone =
        send([](AccountRequests& a, Outcome& o) { a.doPhoneYzmLogin("13800000000", "4321", loginSuccess(o), twoArgFailure(o)); });
    ASSERT_EQ(phone.successes, 1);
    // Taken before the last login, so it still holds the first token when the two are compared at
    // the end.
    const auto account = f.fake.account("13800000000");
    ASSERT_TRUE(account);
    EXPECT_EQ(f.vale.loginToken(), account->token);
    EXPECT_EQ(f.vale.iosWapBoxUrl, "http://box.invalid/13800000000");

    // Reset so that the next address check can't pass on what the phone-code login stored.
    f.vale.iosWapBoxUrl = std::nullopt;
    // The "tk" in this reply must not replace the stored token: the password login keeps the
    // address but leaves the token alone.
    f.fake.setReply(std::string(path::kPasswordLogin), {{"z", 1}, {"b", "player"}, {"url", "http://box.invalid/p"}, {"tk", "ignored"}});
    const std::optional<std::string> tokenBefore = f.vale.loginToken();
    EXPECT_EQ(send([](AccountRequests& a, Outcome& o) { a.loginWithUsername("player", "pw", loginSuccess(o), twoArgFailure(o)); }).successes, 1);
    EXPECT_EQ(f.vale.iosWapBoxUrl, "http://box.invalid/p");
    EXPECT_EQ(f.vale.loginToken(), tokenBefore);

    // The no-password login sends the stored user name and token, so the name must match the
    // account that the phone-code login's token belongs to.
    f.vale.setUserName("13800000000");
    const Outcome again = send([](AccountRequests& a, Outcome& o) { a.doNoPwdLogin(loginSuccess(o), twoArgFailure(o)); });
    EXPECT_EQ(again.successes, 1);
    EXPECT_EQ(f.vale.loginToken(), f.fake.account("13800000000")->token);
    // The login brought a new token, so keeping the old one would fail here.
    EXPECT_NE(f.vale.loginToken(), account->token);
}

TEST_F(AccountRequestsTest, VerificationCodeIsAFormPostThatSucceedsOnA) {
    const std::string path(path::kVerificationCode);
    const auto call = [](AccountRequests& a, Outcome& o) {
        a.getSdkCode("13800000000", "player", "8", [&o](const BaseResponse& r) { ++o.successes, o.message = r.mesage; },
                     oneArgFailure(o));
    };
    const Outcome issued = send(call);
    EXPECT_EQ(issued.message, json("验证码已发送"));
    EXPECT_EQ(f.fake.issuedCode("13800000000"), "1234");
    const auto request = f.fake.lastRequest(path);
    ASSERT_TRUE(request);
    EXPECT_FALSE(request->scrambled);
    // The extra parentheses keep the macro from splitting the braces at their commas.
    EXPECT_EQ(request->params, (json{{"sj", "13800000000"}, {"username", "player"}, {"type", "8"}}));

    // Both blocks store a message, so the text tells which rule applied. With "a" at "1" the fixed
    // text appears and "b" is ignored; with "a" at 0 the message is "b".
    f.fake.setReply(path, {{"a", "1"}, {"b", "发送失败"}});
    EXPECT_EQ(send(call).message, json("验证码已发送"));
    f.fake.setReply(path, {{"a", 0}, {"b", "太频繁"}});
    EXPECT_EQ(send(call).message, json("太频繁"));
    f.fake.setRawFormReply(path, "<html></html>", "text/html");
    const Outcome broken = send(call);
    EXPECT_EQ(broken.failures, 1);
    EXPECT_EQ(broken.message, json("服务器错误"));
}

TEST_F(AccountRequestsTest, LogoutClearsTheUserNameOnlyWhenABodyCameBack) {
    const std::string path(path::kLogout);
    struct Case {
        const char* name;
        std::optional<Fault> fault;
        std::optional<std::string> userNameAfter;
    };
    // What counts is whether a body arrived, not whether it could be read or reported success. A
    // cleared name is the empty string, not nil.
    const Case cases[] = {
        {"dropped", Fault::DropConnection, "player"},
        {"empty body", Fault::EmptyBody, "player"},
        {"undecodable body", Fault::PlainJson, ""},
        {"refusal with a body", Fault::ServerErrorWithBody, ""},
    };
    f.fake.setReply(path, {{"z", 0}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case, since an earlier one may have cleared it.
        f.vale.setUserName("player");
        f.fake.setFault(path, *c.fault);
        send([](AccountRequests& a, Outcome&) { a.logout(); });
        EXPECT_EQ(f.vale.userName(), c.userNameAfter);
    }
}

// Here successes counts the calls that stop play. The text "-2.5" counts as -2 and stops it too,
// while -1 and null do not.
TEST_F(AccountRequestsTest, HeartbeatStopsPlayOnlyOnMinus2) {
    struct Case {
        json code;
        int stops;
    };
    for (const Case& c : {Case{json("-2"), 1}, Case{json(-2), 1}, Case{json(-1), 0}, Case{json(0), 0}, Case{json(1), 0},
                         Case{json("-2.5"), 1}, Case{json(nullptr), 0}}) {
        SCOPED_TRACE(c.code.dump());
        f.fake.setPlayTimeReply(c.code, "今日时间已用完");
        const Outcome o =
            send([](AccountRequests& a, Outcome& o) { a.uploadOnlineTime([&o](const Field& m) { ++o.successes, o.message = m; }); });
        EXPECT_EQ(o.successes, c.stops);
        if (c.stops) {
            EXPECT_EQ(o.message, json("今日时间已用完"));
        }
    }
    f.fake.setFault(std::string(path::kPlayTime), Fault::DropConnection);
    // A lost connection must not stop play, so neither kind of block may be called.
    EXPECT_EQ(send([](AccountRequests& a, Outcome& o) { a.uploadOnlineTime([&o](const Field&) { ++o.successes; }); }).calls(), 0);
}

// The heartbeat's reply is logged as its description, its texts as they are and no secret
// shown; a reply that does not decode as "(null)".
TEST_F(AccountRequestsTest, HeartbeatRepliesAreLoggedAsTheirDescriptions) {
    // Keys are listed in sorted order, and nested entries get the same single tab. Secrets show
    // only their length: "tk-9" becomes ***(4) and "abc" becomes ***(3).
    const struct {
        json reply;
        std::optional<Fault> fault;
        std::string line;
    } cases[] = {
        {{{"z", -2}, {"b", "今日时间已用完"}}, std::nullopt, "心跳返回 = {\n\tb : 今日时间已用完,\n\tz : -2\n}"},
        {{{"z", 1}, {"token", "tk-9"}, {"data", {{"sign", "abc"}, {"list", {1, "二"}}}}},
         std::nullopt,
         "心跳返回 = {\n\tdata : {\n\tlist : [\n\t1,\n\t二\n],\n\tsign : ***(3)\n},\n\ttoken : ***(4),\n\tz : 1\n}"},
        {{{"z", 1}}, Fault::PlainJson, "心跳返回 = (null)"},
    };
    for (const auto& c : cases) {
        f.fake.setReply(std::string(path::kPlayTime), c.reply);
        if (c.fault) f.fake.setFault(std::string(path::kPlayTime), *c.fault);
        // Cleared so that the search can't find the heartbeat line of an earlier case.
        f.logLines.clear();
        // The block is empty although the first reply is a -2, so the request has to cope with
        // having nothing to call.
        send([](AccountRequests& a, Outcome&) { a.uploadOnlineTime({}); });
        const auto line = std::find_if(f.logLines.begin(), f.logLines.end(),
                                       [](const std::string& l) { return l.starts_with("心跳返回"); });
        ASSERT_NE(line, f.logLines.end()) << c.reply.dump();
        EXPECT_EQ(*line, c.line);
        // The search covers whatever was logged during the send, not just the heartbeat line.
        for (const std::string& logged : f.logLines) {
            EXPECT_EQ(logged.find("tk-9"), std::string::npos) << logged;
            EXPECT_EQ(logged.find("abc"), std::string::npos) << logged;
        }
    }
}

TEST_F(AccountRequestsTest, RememberedLoginsKeepThePasswordSecret) {
    LoginResult result = LoginResult::responseWithDic({{"b", "player"}, {"c", "pw-remembered"}});
    requests.userLoginInfoWriteToLocal(result);
    const auto accounts = f.vale.rememberedAccounts();
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_EQ(accounts[0].second, "pw-remembered");
    // Brings the file up to date before it is read; otherwise the password could be absent merely
    // because nothing had been written yet.
    f.defaults.synchronize();
    EXPECT_EQ(larch::testing::readFileBytes(f.defaults.filePath()).find("pw-remembered"), std::string::npos);
}

}  // namespace
}  // namespace hv
