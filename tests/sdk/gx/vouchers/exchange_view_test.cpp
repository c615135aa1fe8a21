// The exchange dialog against the fake voucher server: the captcha on show and on tap, the
// lookup's checks and trimmed form, the drop-down under the role button (cut at the window's
// bottom, hidden when a new lookup starts), the pick, and the push with and without a role.
#include "sdk/gx/vouchers/exchange_view.h"
#include "sdk/gx/windows/menu_sub_view.h"

#include "tests/sdk/gx/vouchers/voucher_fixture.h"

#include <gtest/gtest.h>

using namespace gx;
using namespace gx::testing;
using nlohmann::json;

namespace {

// Each test scripts the fake server's reply for a path, opens the dialog, fills its fields or taps
// its views, lets settle() bring the replies in, and then checks both the views and the forms the
// fake recorded. All of them start with open(), so a captcha reply has set the uuid before any
// lookup sends it. Lookups feed the drop-down, a tap on a row sets the role, and the push combines
// that role with the game held in picked. Recorded requests pile up during a test, so checks
// either count them or take the last one.
constexpr const char* kCaptcha = "/serv/imgVerifyCode/getVerifiCodeBase64";
constexpr const char* kRoles = "/serv/superRole/getList";
constexpr const char* kPush = "/serv/gameShiftVoucher/push";

// Ids are numbers counted from 101, so roles(2) gives 101 and 102, while the tests expect them
// back as text. roles(0) is an empty array, not null, because the list starts as json::array().
json roles(int count) {
    json list = json::array();
    for (int i = 1; i <= count; ++i) list.push_back({{"id", 100 + i}, {"roleName", "角色" + std::to_string(i)}});
    return list;
}

// Google Test makes a new object for each test, so the fake's replies, the recorded requests,
// closed and picked do not carry over. The screen starts as portrait 375 x 667 until a test calls
// use().
struct ExchangeTest : ::testing::Test, VoucherFixture {
    int closed = 0;
    // The game the dialog is opened for. Its id "7" comes back as gameId in the lookup and as
    // targetGameId in the push, and its empty icon address is why the placeholder picture is
    // expected.
    GXJHVoucherListModel picked{"旧名", "仙侠", "", "7", ""};

    // The reply has to be in place before open(), because showing the dialog already asks for the
    // captcha. It carries a real PNG, so captcha() can be expected to hold a picture.
    ExchangeTest() { fake.setReply(kCaptcha, okReply({{"imgBase64", captchaText()}, {"uuid", "uuid-1"}})); }

    // The game and role go in before show(), and settle() comes last so that the uuid has arrived
    // by the time a test looks anything up. A test that needs another picked, screen or captcha
    // reply must set it before this call.
    std::shared_ptr<GXJHExchangeView> open() {
        auto dialog = std::make_shared<GXJHExchangeView>(page);
        dialog->postData(picked, sampleRole());
        dialog->closeBlock = [this] { ++closed; };
        dialog->show();
        settle();
        return dialog;
    }
    // Sets both fields on each call, so nothing typed for an earlier lookup leaks into this one.
    // It returns after the reply is handled, so a test that wants to look at the time in between
    // has to do these steps itself.
    void lookUp(GXJHExchangeView& dialog, const std::string& code, const std::string& name) {
        dialog.codeField().setText(code);
        dialog.roleNameField().setText(name);
        dialog.chooseRoleBtnClick();
        settle();
    }
};

TEST_F(ExchangeTest, ShowLaysTheDialogAtTheTopAndLoadsTheCaptcha) {
    for (const auto& screen : {landscapeScreen(), portraitScreen()}) {
        // A new key window replaces the old one, so each turn starts without views of the turn
        // before.
        use(screen);
        auto dialog = open();
        const double s = screen.isLandscape() ? 1.0 : 1.0;
        EXPECT_EQ(dialog->superview(), window.get());
        // Centred across the window: x is 667 / 2 - 160 = 173.5 in landscape and 375 / 2 - 160 =
        // 27.5 in portrait. Only portrait leaves 100 above the dialog.
        expectFrame(dialog->frame(), {screen.bounds.size.width / 2 - 160 * s, screen.isLandscape() ? 0.0 : 100.0, 320, 286},
                    "dialog");
        EXPECT_EQ(dialog->uuid(), "uuid-1");
        ASSERT_NE(dialog->captcha(), nullptr) << "the captcha picture on its button";
        EXPECT_EQ(dialog->nameLabel().text(), "仙侠");
        EXPECT_EQ(dialog->icon().imageName(), kVoucherIconPlaceholder);
        EXPECT_EQ(dialog->chooseRoleBtn().contentHorizontalAlignment(), platform::ui::ContentHorizontalAlignment::Left);
        EXPECT_EQ(dialog->chooseRoleBtn().titleEdgeInsets().left, 10);
        dialog->dissmissDialog();
        loop.runUntilIdle();
    }
}

TEST_F(ExchangeTest, TheCaptchaPictureFollowsTheLastReply) {
    auto dialog = open();
    ASSERT_NE(dialog->captcha(), nullptr);
    ASSERT_EQ(requestsTo(kCaptcha).size(), 1u);

    // The text is valid Base64 of 64 bytes that form no image. The reply is therefore accepted and
    // its uuid taken, while decoding gives no picture, which tells the two steps apart.
    fake.setReply(kCaptcha, okReply({{"imgBase64", "data:image/png;base64," + platform::base64Encode(std::string(64, 'q'))},
                                     {"uuid", "uuid-2"}}));
    dialog->codeBtnClick();
    settle();
    EXPECT_EQ(requestsTo(kCaptcha).size(), 2u);
    EXPECT_EQ(dialog->uuid(), "uuid-2") << "a tap replaces the uuid";
    EXPECT_EQ(dialog->captcha(), nullptr) << "bytes that are no picture show none";

    // A reply the view model refuses (picture text of 22 characters) changes nothing.
    fake.setReply(kCaptcha, okReply({{"imgBase64", "data:image/png;base64,"}, {"uuid", "uuid-3"}}));
    dialog->codeBtnClick();
    settle();
    EXPECT_EQ(dialog->uuid(), "uuid-2");
    EXPECT_EQ(dialog->captcha(), nullptr);
}

TEST_F(ExchangeTest, ALookupNeedsACodeAndARoleNameAndSendsThemTrimmed) {
    auto dialog = open();
    // White space alone counts as empty once trimmed, and the words "NULL" and "(null)" count as
    // no value. A bad role name gives the same message as a bad code.
    const std::vector<std::pair<std::string, std::string>> refused{
        {"", "张三"}, {"  ", "张三"}, {"AB12", ""}, {"AB12", " \n "}, {"AB12", "NULL"}, {"(null)", "张三"}};
    for (const auto& [code, name] : refused) {
        SCOPED_TRACE(code + "/" + name);
        // Cleared for each pair, so the comparison below proves exactly one message per refused
        // lookup.
        shown.clear();
        lookUp(*dialog, code, name);
        EXPECT_EQ(shown, std::vector<std::string>{"请输入正确的验证码"});
    }
    // Checked after all six pairs: a refusal happens before anything is sent.
    EXPECT_TRUE(requestsTo(kRoles).empty());

    lookUp(*dialog, "  AB12 \n", "\t张三  ");
    ASSERT_EQ(requestsTo(kRoles).size(), 1u);
    // The whole form is compared, so an extra key would fail as well as a wrong value. Tabs and
    // line breaks are trimmed like spaces.
    EXPECT_EQ(requestsTo(kRoles)[0]["form"],
              (json{{"verifyCode", "AB12"}, {"uuid", "uuid-1"}, {"platformId", "256"}, {"gameId", "7"}, {"roleName", "张三"}}));

    // A name that looks like more fields arrives as one.
    lookUp(*dialog, "AB12", "x&gameId=1+2");
    ASSERT_EQ(requestsTo(kRoles).size(), 2u);
    // Without escaping, the form would split at "&" into roleName "x" and a second gameId, and "+"
    // would be read as a space.
    EXPECT_EQ(requestsTo(kRoles)[1]["form"]["roleName"], "x&gameId=1+2");
    EXPECT_EQ(requestsTo(kRoles)[1]["form"]["gameId"], "7");
    EXPECT_EQ(requestsTo(kRoles)[1]["form"]["uuid"], "uuid-1") << "each lookup reuses the uuid";
}

TEST_F(ExchangeTest, TheDropDownHangsUnderTheRoleButtonAndEndsAtTheWindowBottom) {
    // No role gives a height of 0, two give 60, and forty would need 1200 points, more than the
    // 667 of the window, so that one is cut.
    for (const int count : {0, 2, 40}) {
        SCOPED_TRACE(count);
        fake.setReply(kRoles, okReply(roles(count)));
        auto dialog = open();
        lookUp(*dialog, "AB12", "张三");
        ASSERT_EQ(dialog->listArray().size(), static_cast<std::size_t>(count));
        const auto& drop = dialog->bgImage();
        EXPECT_FALSE(drop.hidden());
        EXPECT_EQ(drop.superview(), window.get()) << "on the key window";
        // The button lies inside the dialog but the drop-down lies on the window, so the button's
        // bounds are converted to window coordinates before the two are compared.
        const platform::ui::Rect button = dialog->chooseRoleBtn().convertRect(dialog->chooseRoleBtn().bounds(), window.get());
        const double top = button.maxY();
        const double height = std::min(30.0 * count, window->bounds().size.height - top);
        expectFrame(drop.frame(), {button.minX(), top, button.size.width, height}, "drop-down");
        EXPECT_EQ(drop.imageName(), "GXFUNSDK.bundle/gifts/bg_expand");
        EXPECT_EQ(dialog->subMenuView().listArray().size(), static_cast<std::size_t>(count));
        EXPECT_EQ(dialog->subMenuView().type(), 1);
        dialog->dissmissDialog();
        loop.runUntilIdle();
        EXPECT_EQ(drop.superview(), nullptr) << "the drop-down goes with the dialog";
    }
}

// The role rows are in the dialog's own scale: held portrait, not the landscape menu's (where a
// role's name shrank to under 7 points).
TEST_F(ExchangeTest, TheRoleRowsTakeTheScaleOfTheWayTheScreenIsHeld) {
    for (const auto& screen : {portraitScreen(812), landscapeScreen()}) {
        SCOPED_TRACE(screen.bounds.size.height);
        use(screen);
        fake.setReply(kRoles, okReply(roles(2)));
        auto dialog = open();
        lookUp(*dialog, "AB12", "张三");
        // Layout runs first so that the table has its rows when cellForRow and the tap look for
        // them.
        dialog->subMenuView().layoutIfNeeded();
        auto* row = dynamic_cast<GXJHMenuSubViewCell*>(dialog->subMenuView().cellForRow({0, 0}));
        ASSERT_NE(row, nullptr);
        EXPECT_DOUBLE_EQ(row->label().style().fontSize, 12);
        EXPECT_DOUBLE_EQ(row->label().frame().size.height, 30);
        EXPECT_DOUBLE_EQ(row->frame().size.height, 30);
        // The tap goes through the window at the row's centre, so it also shows that no other view
        // covers the row.
        ASSERT_TRUE(tapOn(*row));
        ASSERT_TRUE(dialog->rolemodel().has_value());
        EXPECT_EQ(dialog->rolemodel()->ID, "101");
        dialog->dissmissDialog();
        loop.runUntilIdle();
    }
}

TEST_F(ExchangeTest, APickStaysUntilAnotherAndANewLookupHidesTheDropDown) {
    fake.setReply(kRoles, okReply(roles(3)));
    auto dialog = open();
    lookUp(*dialog, "AB12", "张三");
    // A tap on the second row picks it.
    dialog->subMenuView().layoutIfNeeded();
    auto* row = dialog->subMenuView().cellForRow({0, 1});
    ASSERT_NE(row, nullptr);
    // Row 1 is the second role, id 102, which differs from the first row's 101 and so shows that
    // the row's index is used.
    ASSERT_TRUE(tapOn(*row));
    ASSERT_TRUE(dialog->rolemodel().has_value());
    EXPECT_EQ(dialog->rolemodel()->ID, "102");
    EXPECT_TRUE(dialog->bgImage().hidden());
    ASSERT_NE(dialog->chooseRoleBtn().currentAttributedTitle(), nullptr);
    EXPECT_EQ(dialog->chooseRoleBtn().currentAttributedTitle()->utf8(), "角色2");

    // A new lookup: the drop-down goes at once, the list empties, the pick stays.
    fake.setReply(kRoles, okReply(roles(1)));
    // The delay holds the reply back, so the state between the request and its answer can be
    // checked. That is also why lookUp(), which settles, is not used here.
    fake.setDelay(kRoles, 0.2);
    dialog->codeField().setText("AB12");
    dialog->roleNameField().setText("李四");
    // The pick has already hidden the drop-down. It is shown again by hand, since otherwise the
    // check after the click would pass even if the lookup hid nothing.
    dialog->bgImage().setHidden(false);
    dialog->chooseRoleBtnClick();
    EXPECT_TRUE(dialog->bgImage().hidden()) << "hidden before the reply";
    EXPECT_TRUE(dialog->listArray().empty());
    EXPECT_TRUE(dialog->subMenuView().listArray().empty()) << "no row of the old list can be picked";
    settle();
    // The new list holds only role 101, yet the pick is still 102: a reply does not check the pick
    // against its list.
    EXPECT_EQ(dialog->rolemodel()->ID, "102");

    // A refused lookup leaves the fields and the pick as they are.
    fake.setDelay(kRoles, 0);
    // A code other than "200" brings the server's own message, which is what the dialog is
    // expected to show.
    fake.setCode(kRoles, "500", "验证码错误");
    shown.clear();
    lookUp(*dialog, "AB12", "李四");
    EXPECT_EQ(shown, std::vector<std::string>{"验证码错误"});
    EXPECT_EQ(dialog->codeField().text(), "AB12");
    EXPECT_EQ(dialog->rolemodel()->ID, "102");
    EXPECT_EQ(dialog->superview(), window.get());
}

TEST_F(ExchangeTest, ThePushNamesBothGamesAndRolesAndOnlySuccessCloses) {
    auto dialog = open();
    // No role picked: no roleIdPublish.
    fake.setCode(kPush, "500", "转移失败");
    dialog->sureBtnClick();
    settle();
    ASSERT_EQ(requestsTo(kPush).size(), 1u);
    // Comparing the whole form also rules out a roleIdPublish key sent with an empty value.
    EXPECT_EQ(requestsTo(kPush)[0]["form"],
              (json{{"gameId", "g-100"}, {"platformId", "256"}, {"targetGameId", "7"}, {"targetRoleIdPublish", "sr-2"}}));
    EXPECT_EQ(shown.back(), "转移失败");
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(dialog->superview(), window.get()) << "a refused push keeps the dialog";

    fake.setReply(kRoles, okReply(roles(2)));
    lookUp(*dialog, "AB12", "张三");
    dialog->subMenuView().layoutIfNeeded();
    ASSERT_NE(dialog->subMenuView().cellForRow({0, 0}), nullptr);
    ASSERT_TRUE(tapOn(*dialog->subMenuView().cellForRow({0, 0})));
    // The data is an empty object, so success here rests on the reply's code and not on its
    // content.
    fake.setReply(kPush, okReply(json::object()));
    dialog->sureBtnClick();
    settle();
    ASSERT_EQ(requestsTo(kPush).size(), 2u);
    EXPECT_EQ(requestsTo(kPush)[1]["form"]["roleIdPublish"], "101");
    EXPECT_EQ(shown.back(), "兑换成功");
    // The block ran for the accepted push only; the refused one before it left the count at 0.
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(dialog->superview(), nullptr);
    EXPECT_EQ(countOf<platform::ui::Button>(), 0u) << "cover and close button gone";
}

// The game entry and the roles come from the voucher server: an id missing or null leaves its key
// out of the lookup and of the push, rather than sending it empty; a number goes as its digits.
TEST_F(ExchangeTest, AGameOrRoleWithoutAnIdLeavesItsKeyOut) {
    // One id is used for both the game and the role of a turn. Where sent is empty, the keys must
    // be absent from the forms.
    struct Case {
        const char* what;
        std::optional<json> id;  // none: no "id" member
        std::optional<std::string> sent;
    };
    const Case cases[] = {
        {"text", json("7"), "7"}, {"missing", std::nullopt, std::nullopt}, {"null", json(nullptr), std::nullopt}, {"number", json(7), "7"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json game{{"gameName", "仙侠"}};
        json role{{"roleName", "角色"}};
        if (c.id) game["id"] = *c.id, role["id"] = *c.id;
        // Built from JSON instead of field by field, so that the handling of a null, missing or
        // numeric id is part of the test. It must happen before open(), which hands picked to the
        // dialog.
        picked = modelFrom<GXJHVoucherListModel>(game);
        fake.setReply(kRoles, okReply(json::array({role})));
        fake.setReply(kPush, okReply(json::object()));
        auto dialog = open();
        lookUp(*dialog, "AB12", "角色");
        dialog->subMenuView().layoutIfNeeded();
        ASSERT_NE(dialog->subMenuView().cellForRow({0, 0}), nullptr);
        ASSERT_TRUE(tapOn(*dialog->subMenuView().cellForRow({0, 0})));
        dialog->sureBtnClick();
        settle();

        // Requests of earlier turns are still recorded, so the last one is this turn's.
        const json lookup = requestsTo(kRoles).back()["form"];
        const json push = requestsTo(kPush).back()["form"];
        json wantLookup{{"verifyCode", "AB12"}, {"uuid", "uuid-1"}, {"platformId", "256"}, {"roleName", "角色"}};
        json wantPush{{"gameId", "g-100"}, {"platformId", "256"}, {"targetRoleIdPublish", "sr-2"}};
        // The id feeds three keys: the game's goes out as gameId in the lookup and targetGameId in
        // the push, the role's as roleIdPublish.
        if (c.sent) wantLookup["gameId"] = *c.sent, wantPush["targetGameId"] = *c.sent, wantPush["roleIdPublish"] = *c.sent;
        EXPECT_EQ(lookup, wantLookup);
        EXPECT_EQ(push, wantPush);
        loop.runUntilIdle();
    }
}

TEST_F(ExchangeTest, TheCloseButtonNeverCallsTheCloseBlock) {
    auto dialog = open();
    // Tapped through the window, so the button must be reachable on screen as well as wired to its
    // handler.
    ASSERT_TRUE(tapOn(dialog->closeBtn()));
    loop.runUntilIdle();
    EXPECT_EQ(dialog->superview(), nullptr);
    // The block reports an accepted exchange, so a caller cannot count on it to learn that the
    // dialog was closed by hand.
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(window->subviews().empty() || countOf<GXJHExchangeView>() == 0);
}

}  // namespace
