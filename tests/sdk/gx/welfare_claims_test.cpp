/*
 * Drives the draw and claim calls of a view model against a fake server, checking both the form a
 * call posts and which of the caller's handlers hears the reply. The fixture makes handlers that
 * store what they receive in optionals, so an optional left unset proves that its handler was not
 * called. Messages that the client shows by itself arrive through a separate callback, which
 * records them and passes them to the HUD. A test sets the fake reply first, makes the call, and
 * settles before it reads any result.
 */
#include "sdk/gx/core/event_handle_view_model.h"
#include "tests/sdk/gx/mall_fixture.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

using gx::testing::prizes;

// Holds the callable itself, not a role, so the tests write role() to obtain one.
const auto role = gx::testing::sampleRole;

// Members initialise in declaration order, and the model is built from the client, so the client
// must stay above it.
struct WelfareClaimsTest : ::testing::Test, gx::testing::MallFixture {
    gx::MallClient client{net, settings(), [this](std::string message) {
                              // The copy into shown has to come before the move below, or the
                              // record would hold a moved-from string.
                              shown.push_back(message);
                              hud.showError(std::move(message));
                          }};
    gx::GXEventHandleViewModel model{client};
    // What the handlers got.
    std::optional<std::vector<std::string>> drawn;
    std::optional<json> claimed;
    std::optional<std::string> failed;
    std::optional<std::string> nothing;

    gx::GXEventHandleViewModel::Draw onDraw() {
        return [this](const std::vector<gx::Items>& items) {
            // Set before the loop, so a call with no items leaves an empty vector, which differs
            // from no call at all.
            drawn.emplace();
            for (const gx::Items& item : items) drawn->push_back(item.mid + ":" + item.name);
        };
    }
    gx::GXEventHandleViewModel::Claimed onClaim() {
        return [this](const json& reply) { claimed = reply; };
    }
    gx::GXEventHandleViewModel::Failure onFail() {
        return [this](const std::string& message) { failed = message; };
    }
    gx::GXEventHandleViewModel::Nothing onNothing() {
        return [this](const std::string& message) { nothing = message; };
    }
    // Settles first so that the pending call has run, then returns the whole record of the newest
    // request (path, checks and form), or a null json when nothing was sent.
    json lastForm() {
        settle();
        const auto requests = fake.requests();
        return requests.empty() ? json() : requests.back();
    }
};

TEST_F(WelfareClaimsTest, AFiveTurnSuperDrawPostsTheMenuAndTurnsSigned) {
    fake.setReply("/getprop/superwelfare", {{"code", "200"}, {"data", {{"list", prizes(3)}}}});
    model.getpropWelfare("13", "5", role(), "/getprop/superwelfare", onDraw(), onFail(), onNothing());
    const json request = lastForm();
    EXPECT_EQ(request["path"], "/getprop/superwelfare");
    EXPECT_EQ(request["sign_ok"], true);
    EXPECT_EQ(request["headers_ok"], true);
    const json& form = request["form"];
    EXPECT_EQ(form["menu_id"], "13");
    EXPECT_EQ(form["good_id"], "1");
    // The number of turns travels in remarks, while good_id is 1 although the caller never passes
    // it.
    EXPECT_EQ(form["remarks"], "5");
    EXPECT_EQ(form["game_id"], "g-100");
    EXPECT_EQ(form["role_id"], "sr-2");
    EXPECT_EQ(form["player_id"], "r-3");
    EXPECT_EQ(form["role_name"], "张三");
    // Seven fields are checked by name above; the total also catches one added or dropped among
    // the other five.
    EXPECT_EQ(form.size(), 12u);
    EXPECT_EQ(drawn, (std::vector<std::string>{"500:奖0", "501:奖1", "502:奖2"}));
    EXPECT_FALSE(failed);
}

TEST_F(WelfareClaimsTest, ADrawWithAnEmptyListGivesItsMessageToTheNothingHandlerOnly) {
    struct Case {
        json reply;
        const char* msg;
    };
    // An empty list, a null data and a missing data all count as nothing drawn, with the success
    // code as text or as a number. A reply without msg gives an empty message, not a missing call.
    const Case cases[] = {
        {{{"code", "200"}, {"msg", "未中奖"}, {"data", {{"list", json::array()}}}}, "未中奖"},
        {{{"code", 200}, {"data", nullptr}}, ""},
        {{{"code", "200"}, {"msg", "成功"}}, "成功"},
    };
    for (const Case& c : cases) {
        for (const bool bug : {false, true}) {
            SCOPED_TRACE(c.reply.dump() + (bug ? " bug" : " welfare"));
            // The fixture lives through the whole loop, so an old value could pass for a new call.
            // The failure slot needs no reset because no round may set it.
            drawn.reset();
            nothing.reset();
            fake.setReply(bug ? "/getprop/bug" : "/getprop/welfare", c.reply);
            if (bug)
                model.getpropBugWelfare("15", role(), onDraw(), onFail(), onNothing());
            else
                model.getpropWelfare("12", "1", role(), "/getprop/welfare", onDraw(), onFail(), onNothing());
            // Called only for its settle; the request itself is not examined here.
            lastForm();
            // An unset optional equals no string, so this also proves that the handler ran, even
            // where the expected message is empty.
            EXPECT_EQ(nothing, c.msg);
            EXPECT_FALSE(drawn);
            EXPECT_FALSE(failed);
        }
    }
    EXPECT_TRUE(shown.empty()) << "the page decides what to show";
}

TEST_F(WelfareClaimsTest, ARefusedDrawGivesItsMessageToTheFailureHandlerOnly) {
    struct Case {
        json code;
        const char* msg;
    };
    // Near misses of the success code: the number 201, and 2000, which would pass if only the
    // first three characters were compared. A null code is refused as well.
    const Case cases[] = {{"500", "次数不足"}, {201, "稍后再试"}, {"2000", "x"}, {nullptr, "空"}};
    for (const Case& c : cases) {
        failed.reset();
        fake.setCode("/getprop/bug", c.code, c.msg);
        model.getpropBugWelfare("15", role(), onDraw(), onFail(), onNothing());
        const json request = lastForm();
        EXPECT_EQ(request["form"]["menu_id"], "15");
        // This call takes no turn count from its caller and posts 1.
        EXPECT_EQ(request["form"]["remarks"], "1");
        EXPECT_EQ(failed, c.msg) << c.code.dump();
        EXPECT_FALSE(drawn);
        EXPECT_FALSE(nothing);
    }
    EXPECT_TRUE(shown.empty());
}

TEST_F(WelfareClaimsTest, TheCentreGiftClaimShowsSuccessAndHandsOverTheWholeReply) {
    fake.setReply("/getprop/superprop", {{"code", 200}, {"msg", "ok"}, {"data", {{"x", 1}}}});
    model.getsuperpropWelfare("777", role(), onClaim(), onFail());
    const json request = lastForm();
    EXPECT_EQ(request["sign_ok"], true);
    EXPECT_EQ(request["form"]["menu_id"], "13");
    EXPECT_EQ(request["form"]["good_id"], "1");
    // The caller's id goes into remarks here, with menu_id and good_id fixed; getpropBugsnum below
    // puts its id into good_id instead.
    EXPECT_EQ(request["form"]["remarks"], "777");
    ASSERT_TRUE(claimed);
    EXPECT_EQ((*claimed)["data"]["x"], 1);
    // The text is the claim's own, not the reply's msg, which was ok.
    EXPECT_EQ(shown, std::vector<std::string>{"领取成功"});
    EXPECT_EQ(hud.text(), "领取成功");
}

TEST_F(WelfareClaimsTest, ARefusedClaimShowsItsMessageAndCallsNothing) {
    fake.setCode("/getprop/bugsnum", "300", "已领取过");
    model.getpropBugsnum("41", role(), onClaim(), onFail());
    const json request = lastForm();
    EXPECT_EQ(request["form"]["menu_id"], "15");
    EXPECT_EQ(request["form"]["good_id"], "41");
    EXPECT_EQ(request["form"]["remarks"], "1");
    // Unlike a refused draw, a refused claim does not reach the failure handler: the message is
    // only shown.
    EXPECT_FALSE(claimed || failed);
    EXPECT_EQ(shown, std::vector<std::string>{"已领取过"});
}

TEST_F(WelfareClaimsTest, AFailedTransferReachesTheFailureHandlerOfEveryKind) {
    fake.setDrop("/getprop/welfare");
    fake.setDrop("/getprop/superprop");
    model.getpropWelfare("12", "1", role(), "/getprop/welfare", onDraw(), onFail(), onNothing());
    settle();
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->empty());
    // Cleared so that the second call has to set it again by itself.
    failed.reset();
    model.getsuperpropWelfare("1", role(), onClaim(), onFail());
    settle();
    EXPECT_TRUE(failed);
    EXPECT_FALSE(drawn || claimed);
    // A missing failure handler is skipped.
    model.getsuperpropWelfare("1", role(), onClaim(), nullptr);
    settle();
}

}  // namespace
