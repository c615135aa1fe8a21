/*
 * Checks the question whether a player may enter a server, and the crash report, both over a
 * client wired to the fake game server. The entry check ends in one of two handlers, whose answers
 * are kept as tagged text. The crash report goes in two steps: its fields are built and signed
 * first, and sent only if that succeeded.
 */
#include "sdk/gx/core/data_format.h"
#include "sdk/gx/core/server_check.h"
#include "tests/sdk/gx/mall_fixture.h"

#include "platform/foundation/clock.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

struct ServerCheckTest : ::testing::Test, gx::testing::MallFixture {
    std::vector<std::string> logged;
    // Besides the message handler this client gets a log handler, so the test can read what is
    // written about a reply.
    gx::MallClient client{net, settings(),
                          [this](std::string message) {
                              shown.push_back(message);
                              hud.showError(std::move(message));
                          },
                          [this](std::string_view line) { logged.emplace_back(line); }};
    std::vector<std::string> answers;

    void check() {
        gx::canEnterGame(client, "s-4", "一区", "u-1", [this](const std::string& value) { answers.push_back("ok " + value); },
                         [this](const std::string& value) { answers.push_back("no " + value); });
        settle();
    }
};

TEST_F(ServerCheckTest, TheCodeInItsTextFormDecides) {
    struct Case {
        json code;
        const char* answer;
        std::size_t shownCount;
    };
    // 200 passes as number or text. 400 answers 0 and shows the server's message, while 201
    // answers 0 and shows nothing.
    const Case cases[] = {{200, "ok 1", 0}, {"200", "ok 1", 0}, {"400", "no 0", 1}, {400, "no 0", 1}, {"201", "no 0", 0}};
    for (const Case& c : cases) {
        answers.clear();
        shown.clear();
        fake.setCode("/login/enter", c.code, "不可进入");
        check();
        EXPECT_EQ(answers, std::vector<std::string>{c.answer}) << c.code.dump();
        EXPECT_EQ(shown.size(), c.shownCount) << c.code.dump();
    }
    const json request = fake.requests().back();
    EXPECT_EQ(request["form"], (json{{"game_id", "g-100"}, {"super_user_id", "u-1"}, {"service_id", "s-4"}, {"service_name", "一区"}}));
    EXPECT_EQ(request["headers_ok"], true);
}

TEST_F(ServerCheckTest, AFailedTransferAnswersTheShownMessage) {
    fake.setDrop("/login/enter");
    check();
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_EQ(shown.size(), 1u);
    // With no reply to read a code from, the handler gets the message text in place of 0. It is
    // compared with what was shown, so the wording may change freely.
    EXPECT_EQ(answers[0], "no " + shown[0]);
}

TEST_F(ServerCheckTest, ACrashReportIsSignedAndNeedsAPlatformIdAndAGameId) {
    platform::RunLoop manual(platform::RunLoop::Clock::Manual);
    // A manual loop keeps the clock still, so the time field is predictable: 1765600000.4 goes out
    // as whole seconds, 1765600000.
    const auto clock = platform::WallClock::following(manual, 1765600000.4);
    EXPECT_FALSE(gx::crashReportFields(settings(), "", "trace", 3, clock));
    auto noGame = settings();
    noGame.gameId.clear();
    EXPECT_FALSE(gx::crashReportFields(noGame, "256", "trace", 3, clock));

    const auto fields = gx::crashReportFields(settings(), "256", "SIGSEGV at 0x0\n#1 main", 3, clock);
    ASSERT_TRUE(fields);
    // The token has eight characters, which is the 8 in the masked form expected in the log.
    fake.setReply("/crash/index", {{"code", "200"}, {"msg", "已收到"}, {"data", {{"token", "tk-crash"}}}});
    gx::crashIndex(client, *fields);
    settle();
    const json request = fake.requests().back();
    EXPECT_EQ(request["path"], "/crash/index");
    EXPECT_EQ(request["sign_ok"], true);
    const json& form = request["form"];
    EXPECT_EQ(form["osType"], "2");
    EXPECT_EQ(form["time"], "1765600000");
    EXPECT_EQ(form["channelId"], "256");
    EXPECT_EQ(form["gameId"], "g-100");
    EXPECT_EQ(form["crashLog"], "SIGSEGV at 0x0\n#1 main");
    EXPECT_EQ(form["HardwareInformation"], "legal");
    EXPECT_EQ(form["crashType"], "203");
    EXPECT_EQ(form["osVersion"], gx::deviceSystemVersion());
    EXPECT_EQ(form["cpu"], gx::deviceCpuType());
    ASSERT_EQ(logged.size(), 1u);
    // The reply is logged as its description, its texts as they are and its token masked.
    EXPECT_EQ(logged[0], "crash/index {\n\tcode = 200;\n\tdata = {\n\ttoken = ***(8);\n}\n;\n\tmsg = 已收到;\n}\n");
    // The key that signs the report must not leak into the log.
    EXPECT_EQ(logged[0].find(gameKey), std::string::npos);
    manual.shutdown();
}

}  // namespace
