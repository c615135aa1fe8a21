// The user centre's home page: filling it from the home reply, the unread badge, the switches,
// copying the account, the forms' entry rules and the pages it pushes.
#include "centre_kit.h"

#include "sdk/hv/usercenter/sub_accounts.h"

#include "sdk/hv/accountlists/bills.h"
#include "sdk/hv/accountlists/messages.h"
#include "sdk/hv/web/sdk_web_page.h"

#include "platform/ui/application.h"
#include "tests/support/screen_check.h"
#include "tests/support/ui_hooks.h"

namespace {

namespace ui = platform::ui;
using hv::testing::CentreKit;
using nlohmann::json;

// Builds the user part of a home reply: a full set of defaults with the keys in `changes` laid
// over them, so each test names just what it varies. `changes` must be a JSON object, since
// `update` throws on anything else; `json::object()` keeps the defaults. The defaults describe an
// account with no phone bound, no real name verified and nothing unread. They mix strings and
// numbers on purpose of coverage: `money` is the string "12", `djq` the number 3.5, and both have
// to reach their labels.
json uinfo(json changes) {
    json u = {{"avatar", ""},     {"vippic", ""},   {"paypic", ""},        {"nicename", "小明"},
              {"user_login", "u_login_9"}, {"money", "12"}, {"djq", 3.5}, {"starcoin", "0"},
              {"ismobile", "0"},  {"mobile", ""},   {"id_card", "0"},      {"weidu", "0"}};
    u.update(changes);
    return u;
}

// Wraps the user part in the reply envelope: `a` is the result (1 here, 0 in the refusal case
// below), `b` the message and `c` the payload. The default coupon shows as "￥20" and "共4张".
json homeReply(json changes, json coupon = {{"money", "20"}, {"count", "4"}}) {
    return {{"a", 1}, {"b", "ok"}, {"c", {{"uinfo", uinfo(std::move(changes))}, {"coupon", coupon}}}};
}

// The second case covers the fallbacks and extras: an empty `nicename` shows "昵称", and a `vippic`
// address reveals that picture and moves the pay picture's left edge from 5 to 60. The third has a
// bound phone and a verified name, and sends `weidu` as the number 0, which must hide the badge
// just as the string "0" does.
TEST(UserCentreHome, LoadsTheHomeReplyIntoItsLabels) {
    struct Case {
        json changes;
        std::string nick;
        bool vipShown;
        double payPicLeft;
        bool badgeShown;
        std::string badge;
        std::string phoneTitle, phone, realName;
    } cases[] = {
        {json::object(), "小明", false, 5, false, "", "手机绑定", "去绑定", "未认证"},
        {{{"nicename", ""}, {"vippic", "http://img.invalid/v.png"}, {"weidu", "3"}}, "昵称", true, 60, true, "3",
         "手机绑定", "去绑定", "未认证"},
        {{{"ismobile", "1"}, {"mobile", "138****5678"}, {"id_card", "1"}, {"weidu", 0}}, "小明", false, 5, false, "",
         "更换手机号", "138****5678", "已认证"},
    };
    for (const auto& c : cases) {
        CentreKit kit;
        // The reply has to be in place before `open()`, because the request and the labels are
        // read straight after it with no further wait.
        kit.sdk.fake.setReply("sdkhome/index", homeReply(c.changes));
        auto centre = kit.open();
        auto& home = CentreKit::home(*centre);
        const auto sent = kit.sdk.fake.lastRequest("sdkhome/index");
        ASSERT_TRUE(sent);
        // The whole parameter object is compared, so an extra parameter fails as surely as a
        // missing one. Key order does not matter.
        EXPECT_EQ(sent->params, (json{{"username", "player01"}, {"appid", "app-7"}, {"gid", "g-42"}, {"cpsId", "agent-1"}}));
        EXPECT_EQ(home.nickL().text(), c.nick);
        // The name comes from the reply's `user_login`, not from the stored user name that was
        // sent as `username`.
        EXPECT_EQ(home.nameL().text(), "账号：u_login_9");
        EXPECT_EQ(!home.vipPic().hidden(), c.vipShown);
        EXPECT_EQ(home.payPicLeft(), c.payPicLeft);
        EXPECT_EQ(home.ptbL().text(), "12");
        EXPECT_EQ(home.djqL().text(), "3.5");
        EXPECT_EQ(home.xinL().text(), "0");
        ASSERT_TRUE(home.couponMoneyL().attributedText());
        EXPECT_EQ(ui::toUtf8(home.couponMoneyL().attributedText()->text()), "￥20");
        EXPECT_EQ(home.couponNumL().text(), "共4张");
        EXPECT_EQ(!home.msgNumL().hidden(), c.badgeShown);
        // The text is compared only for a visible badge; what a hidden one holds is left open.
        if (c.badgeShown) {
            EXPECT_EQ(home.msgNumL().text(), c.badge);
        }
        EXPECT_EQ(home.mobileTitleL().text(), c.phoneTitle);
        EXPECT_EQ(home.mobileL().text(), c.phone);
        EXPECT_EQ(home.rzL().text(), c.realName);
        EXPECT_EQ(home.versionL().text(), "V2.71");
    }
}

// The two ways a load can go wrong differ in where the toast comes from: a refusal shows the
// reply's own `b`, while a dropped connection has no reply and shows a fixed text. The second
// case's `reply` is never read.
TEST(UserCentreHome, ARefusalOrAFailedTransferToastsAndKeepsWhatWasShown) {
    struct Case {
        json reply;
        bool fault;
        std::string toast;
    } cases[] = {{{{"a", 0}, {"b", "账号异常"}}, false, "账号异常"}, {{}, true, "服务器错误"}};
    for (const auto& c : cases) {
        CentreKit kit;
        // A first load that succeeds gives the page something to keep, so the last check can tell
        // a kept nickname from a blanked one.
        kit.sdk.fake.setReply("sdkhome/index", homeReply({{"nicename", "第一次"}}));
        auto centre = kit.open();
        auto& home = CentreKit::home(*centre);
        if (c.fault)
            kit.sdk.fake.setFault("sdkhome/index", hv::fake::Fault::DropConnection);
        else
            kit.sdk.fake.setReply("sdkhome/index", c.reply);
        home.loadData();
        // `open()` accounts for the first exchange and `loadData()` for the second, hence the
        // count of 2, which the dropped connection reaches as well.
        ASSERT_TRUE(kit.waitForReplies("sdkhome/index", 2));
        EXPECT_EQ(CentreKit::lastToast(*home.view()), c.toast);
        EXPECT_EQ(home.nickL().text(), "第一次");
    }
}

// Starts at two unread and calls the messages page's `refreshBlock` twice: 2 becomes 1, then the
// badge hides instead of showing 0. The fake reply still says "2" and the messages page stays on
// top, so the lower count comes from the callback and not from a reload.
TEST(UserCentreHome, ReadingMessagesLowersTheBadgeAndTheLastHidesIt) {
    CentreKit kit;
    kit.sdk.fake.setReply("sdkhome/index", homeReply({{"weidu", "2"}}));
    auto centre = kit.open();
    auto& home = CentreKit::home(*centre);
    home.goToOtherVC(hv::HVSuUserVC::kMessagesTag);
    kit.loop().advance(1);
    auto& nav = CentreKit::tab(*centre, 0);
    ASSERT_EQ(nav.viewControllers().size(), 2u);
    auto* messages = dynamic_cast<hv::HVUserMsgVC*>(nav.viewControllers().back().get());
    ASSERT_NE(messages, nullptr);
    // An empty `std::function` would throw when called, so this stops the test first if home did
    // not set the callback.
    ASSERT_TRUE(messages->refreshBlock);
    messages->refreshBlock();
    EXPECT_EQ(home.msgNumL().text(), "1");
    EXPECT_FALSE(home.msgNumL().hidden());
    messages->refreshBlock();
    EXPECT_TRUE(home.msgNumL().hidden());
}

// `answer` is an index into the alert's buttons: 1 is cancel and leaves everything as it was, 0
// confirms, which turns the switch off and sets `isHideSuspend`.
TEST(UserCentreHome, TheFloatingButtonSwitchAsksBeforeHidingTheButton) {
    struct Case {
        size_t answer;
        bool switchOn, hideSuspend;
    } cases[] = {{1, true, false}, {0, false, true}};
    for (const auto& c : cases) {
        CentreKit kit;
        // The button starts hidden, so the last check shows whether closing the centre brought it
        // back.
        kit.button->hide();
        auto centre = kit.open();
        auto& home = CentreKit::home(*centre);
        ASSERT_TRUE(home.suspendStatusBtn().selected());
        home.suspendStatusBtn().sendActions(ui::ControlEvent::TouchUpInside);
        kit.loop().runUntilIdle();
        const auto shown = kit.services->alerts().shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, "温馨提示");
        EXPECT_EQ(shown[0].message, "确定关闭悬浮窗？关闭后需要重新启动游戏才能显示悬浮窗");
        // The order matters as well as the wording, because the answers are given by position.
        EXPECT_EQ(shown[0].buttonTitles, (std::vector<std::string>{"确定", "取消"}));
        EXPECT_EQ(shown[0].buttonStyles,
                  (std::vector<platform::AlertButtonStyle>{platform::AlertButtonStyle::Default,
                                                           platform::AlertButtonStyle::Cancel}));
        kit.answerAlert(c.answer);
        EXPECT_EQ(home.suspendStatusBtn().selected(), c.switchOn);
        EXPECT_EQ(kit.sdk.vale.isHideSuspend, c.hideSuspend);
        if (!c.switchOn) {
            // Turning it on again changes only the switch.
            home.suspendStatusBtn().sendActions(ui::ControlEvent::TouchUpInside);
            kit.loop().runUntilIdle();
            EXPECT_TRUE(home.suspendStatusBtn().selected());
            // The confirmed alert has left the list, so a count of 0 means that turning the switch
            // on asked nothing.
            EXPECT_EQ(kit.services->alerts().shown().size(), 0u);
            EXPECT_TRUE(kit.sdk.vale.isHideSuspend);
        }
        home.goBack();
        kit.loop().advance(1);
        EXPECT_EQ(kit.root->presentedViewController(), nullptr);
        // Closing follows `isHideSuspend`, not the switch. In the confirmed case the switch is on
        // again by now, yet the button stays hidden, in keeping with the alert's words about
        // restarting the game.
        EXPECT_EQ(kit.button->hidden(), c.hideSuspend);
    }
}

// The stored flag is the negative of what the switch shows: on means `isNotAutoLogin` is false.
// One tap turns the switch off and stores true, a second restores false.
TEST(UserCentreHome, TheAutoLoginSwitchStoresItsOppositeAsNotAutoLogin) {
    CentreKit kit;
    auto centre = kit.open();
    auto& home = CentreKit::home(*centre);
    EXPECT_TRUE(home.autoLoginBtn().selected());
    home.autoLoginBtn().sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_FALSE(home.autoLoginBtn().selected());
    // A new state object reads it back from the stored defaults.
    hv::ShareVale reread{{kit.sdk.folder.file("bundle"), &kit.sdk.defaults, &kit.sdk.secrets, "13.0"}};
    EXPECT_TRUE(reread.isNotAutoLogin());
    home.autoLoginBtn().sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_FALSE(kit.sdk.vale.isNotAutoLogin());
}

TEST(UserCentreHome, CopyPutsTheReplysLoginOnThePasteboardAndToastsAMomentLater) {
    CentreKit kit;
    // The reply's login differs from the stored user name.
    kit.sdk.fake.setReply("sdkhome/index", homeReply(json::object()));
    auto centre = kit.open();
    auto& home = CentreKit::home(*centre);
    home.doCopy();
    EXPECT_EQ(kit.services->pasteboard().string(), "u_login_9");
    // The pasteboard is written within `doCopy()`, but the toast is scheduled on the loop: absent
    // now, and there once the virtual clock has moved 0.1 seconds.
    EXPECT_FALSE(CentreKit::lastToast(*home.view()));
    kit.loop().advance(0.1);
    EXPECT_EQ(CentreKit::lastToast(*home.view()), "账号复制成功");
}

// Runs the same rows for two accounts. With no phone and no verified name, the password form is
// refused with a toast, while the binding and real-name forms open. With both in place, the
// real-name row opens nothing, the phone row opens the unbinding form and the password form is
// allowed.
TEST(UserCentreHome, FormsOpenOnTheCoverOnlyWhenTheirRowAllows) {
    {
        CentreKit kit;
        kit.sdk.fake.setReply("sdkhome/index", homeReply(json::object()));
        auto centre = kit.open();
        auto& home = CentreKit::home(*centre);
        home.showForgetView();
        EXPECT_EQ(CentreKit::lastToast(*home.view()), "请先绑定手机号");
        EXPECT_EQ(home.view()->viewWithAccessibilityId("hv.home.cover"), nullptr);
        home.showBangView();
        EXPECT_EQ(home.bangView().superview(), &home.coverView());
        EXPECT_EQ(home.coverView().superview(), centre->view().get()) << "over the whole centre";
        // Closing a form takes the cover away with it, so the next form starts from a bare page.
        home.bangView().doClose();
        EXPECT_EQ(home.coverView().superview(), nullptr);
        home.goToRz();
        EXPECT_EQ(home.rzView().superview(), &home.coverView());
        EXPECT_TRUE(home.rzView().isShowCover);
        home.rzView().showDetail();
        // The detail page is laid inside the real-name form itself, not beside it on the cover.
        EXPECT_EQ(home.webView().superview(), &home.rzView());
        EXPECT_EQ(home.webView().name(), "防沉迷系统详情");
        EXPECT_EQ(home.webView().url(), kit.sdk.transport->addressFor("Agreement/Information2"));
        EXPECT_FALSE(home.webView().isShowMore());
    }
    {
        CentreKit kit;
        // `ismobile` is the number 1 here and the string "1" in the label test; both have to count
        // as bound.
        kit.sdk.fake.setReply("sdkhome/index", homeReply({{"ismobile", 1}, {"mobile", "139****0000"}, {"id_card", "1"}}));
        auto centre = kit.open();
        auto& home = CentreKit::home(*centre);
        home.goToRz();
        EXPECT_EQ(home.view()->viewWithAccessibilityId("hv.home.cover"), nullptr);
        // The method is the same one that opened the binding form above; the bound state picks
        // `jieView` this time.
        home.showBangView();
        EXPECT_EQ(home.jieView().superview(), &home.coverView());
        home.jieView().doClose();
        home.showForgetView();
        EXPECT_EQ(home.forgetView().superview(), &home.coverView());
        EXPECT_TRUE(home.forgetView().isShowCover);
    }
}

// A form over the user centre dims and blocks all of it, its tab bar too: a tap there reaches
// the cover, not another tab.
TEST(UserCentreHome, AFormsCoverLiesOverTheTabBarToo) {
    CentreKit kit;
    auto centre = kit.open();
    auto& home = CentreKit::home(*centre);
    platform::ui::WindowStack& windows = kit.f.app.windows();
    // The rows lie below the landscape screen's fold: the page is scrolled to them.
    ASSERT_TRUE(windows.drag({333, 300}, {333, 20}, 8));
    // Lets 120 frames of 1/60 second pass, two seconds of virtual time, so the scroll has come to
    // rest before a row is tapped.
    for (int frame = 0; frame < 120; ++frame) kit.loop().advance(1.0 / 60);
    kit.loop().runUntilIdle();
    for (const char* row : {"hv.home.phone.open", "hv.home.realName.open"}) {
        SCOPED_TRACE(row);
        const auto opened = platform::ui::testing::tapView(windows, row);
        ASSERT_TRUE(opened) << opened.failure;
        kit.loop().runUntilIdle();
        const platform::ui::View* cover = platform::ui::testing::findShownView(windows, "hv.home.cover");
        ASSERT_NE(cover, nullptr);
        // Converting to a null view gives window coordinates, which can be compared with the
        // screen's bounds wherever the cover sits in the view tree.
        const platform::ui::Rect dimmed = cover->convertRect(cover->bounds(), nullptr);
        EXPECT_EQ(dimmed, windows.screen().bounds) << "the cover dims the whole centre";
        const auto tab = platform::ui::testing::tapView(windows, "tab.1");
        EXPECT_FALSE(tab) << "the tab bar took a tap under the form";
        // The failure text must name the cover as what took the tap; a tap that failed for some
        // other reason would not prove the point.
        EXPECT_NE(tab.failure.find("hv.home.cover"), std::string::npos) << tab.failure;
        EXPECT_EQ(centre->selectedIndex(), 0);
        home.coverView().removeFromSuperview();
        // The forms are taken off the cover too, so the next row opens on an empty one. The loop
        // walks a copy of the list because removing a view changes the cover's own `subviews()`.
        for (const auto& form : std::vector<std::shared_ptr<platform::ui::View>>(home.coverView().subviews())) form->removeFromSuperview();
    }
}

// Each form opens with a title that says what it is, the name of the row that opened it where the
// page names one: none leaves its top band blank.
TEST(UserCentreHome, TheFormsSayWhatTheyAre) {
    // `bound` decides which form a row leads to: the phone row gives the binding form without a
    // phone and the unbinding form with one. The password row needs a bound phone, or it would
    // only toast.
    const struct {
        bool bound;
        const char* row;
        std::string form;
        const char* title;
    } cases[] = {
        {false, "hv.home.phone.open", "hv.bindPhone", "绑定手机"},
        {true, "hv.home.phone.open", "hv.unbindPhone", "解除绑定"},
        {false, "hv.home.realName.open", "hv.realName", "实名认证"},
        {true, "hv.home.password.open", "hv.forget", "修改密码"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        CentreKit kit;
        if (c.bound) kit.sdk.fake.setReply("sdkhome/index", homeReply({{"ismobile", 1}, {"mobile", "139****0000"}}));
        auto centre = kit.open();
        platform::ui::WindowStack& windows = kit.f.app.windows();
        ASSERT_TRUE(windows.drag({333, 300}, {333, 20}, 8));
        for (int frame = 0; frame < 120; ++frame) kit.loop().advance(1.0 / 60);
        const auto opened = platform::ui::testing::tapView(windows, c.row);
        ASSERT_TRUE(opened) << opened.failure;
        kit.loop().runUntilIdle();
        // The cast gives null both when no such view is shown and when it is not a label, so the
        // one check below covers both.
        const auto* title = dynamic_cast<const platform::ui::Label*>(platform::ui::testing::findShownView(windows, c.form + ".title"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), c.title);
        const platform::ui::View* card = platform::ui::testing::findShownView(windows, c.form);
        ASSERT_NE(card, nullptr);
        // Nothing of the card's top third is left empty: the title stands in it.
        EXPECT_LT(title->frame().maxY(), card->bounds().size.height / 3);
        const auto findings = platform::ui::testing::checkShownScreen(windows, kit.services->fonts(), kit.services->images());
        // The screen check covers all that is shown; only findings about this form's title and
        // prompt count here.
        EXPECT_EQ(platform::ui::testing::findingsAbout(findings, {c.form + ".title", c.form + ".prompt"}), std::vector<std::string>{});
    }
}

// Binds and then unbinds through the forms, checking after each that the row, `isBang()`, the
// toast and, at the end, the server's account agree.
TEST(UserCentreHome, BindingAndUnbindingUpdateThePhoneRowWithoutAReload) {
    CentreKit kit;
    // Plants a code for this number in the fake server, so the binding form can be committed
    // without asking for one first.
    kit.sdk.fake.setIssuedCode("13812345678", "4321");
    auto centre = kit.open();
    auto& home = CentreKit::home(*centre);
    home.showBangView();
    home.bangView().numF().setText("13812345678");
    home.bangView().codeF().setText("4321");
    home.bangView().doCommit();
    ASSERT_TRUE(kit.waitForReplies("Sdkhome/bdtel", 1));
    // Still the single request made on opening: the new phone text comes from the form's result.
    // It is masked to the first three and last four digits, 13812345678 becoming 138****5678.
    EXPECT_EQ(kit.sent("sdkhome/index"), 1u);
    EXPECT_EQ(home.mobileTitleL().text(), "更换手机号");
    EXPECT_EQ(home.mobileL().text(), "138****5678");
    EXPECT_TRUE(home.isBang());
    EXPECT_EQ(CentreKit::lastToast(*home.view()), "绑定成功");
    EXPECT_EQ(home.coverView().superview(), nullptr);

    // With `isBang()` now true, the same call brings up the unbinding form, which asks for its
    // code itself before it commits.
    home.showBangView();
    home.jieView().doGetCode();
    ASSERT_TRUE(kit.waitForReplies("Sdkhome/yzm", 1));
    home.jieView().codeF().setText("1234");
    home.jieView().doCommit();
    ASSERT_TRUE(kit.waitForReplies("Sdkhome/jiebang", 1));
    EXPECT_EQ(home.mobileL().text(), "去绑定");
    EXPECT_FALSE(home.isBang());
    EXPECT_EQ(CentreKit::lastToast(*home.view()), "解绑成功");
    EXPECT_EQ(kit.sdk.fake.account("player01")->mobile, "");
}

// A successful check changes the row and `isRz()` on the page at once, and the form closes with
// its cover. Nothing here waits for a second home reply.
TEST(UserCentreHome, VerifyingOnTheCoverMarksTheRowVerified) {
    CentreKit kit;
    auto centre = kit.open();
    auto& home = CentreKit::home(*centre);
    home.goToRz();
    home.rzView().nameF().setText("张三");
    home.rzView().codeF().setText("110101199001011234");
    home.rzView().doCommit();
    ASSERT_TRUE(kit.waitForReplies("login/idcheck", 1));
    EXPECT_EQ(home.rzL().text(), "已认证");
    EXPECT_TRUE(home.isRz());
    // The server keeps the account verified: the page's next load says so too.
    EXPECT_EQ(kit.sdk.fake.account("player01")->idCard, "1");
    EXPECT_EQ(CentreKit::lastToast(*home.view()), "认证成功");
    EXPECT_EQ(home.coverView().superview(), nullptr);
}

// Goes through home's exits: the box app outside the SDK, the two web pages, then the list pages.
// Each page is popped before the next opens, so a stack of two always means exactly one push.
TEST(UserCentreHome, ShortcutsAndCardsPushTheirPages) {
    CentreKit kit;
    kit.sdk.vale.iosWapBoxUrl = "holvetbox://open?game=42";
    auto centre = kit.open();
    auto& home = CentreKit::home(*centre);
    auto& nav = CentreKit::tab(*centre, 0);
    // The shortcut buttons carry their tags and their actions once laid out.
    for (int tag = 10; tag <= 13; ++tag)
        EXPECT_NE(home.btnsView().viewWithAccessibilityId("hv.home.shortcut." + std::to_string(tag)), nullptr) << tag;
    static_cast<ui::Button*>(home.btnsView().viewWithAccessibilityId("hv.home.shortcut.10"))
        ->sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(kit.f.launched, (std::vector<std::string>{"holvetbox://open?game=42"}));
    // The box shortcut hands its address to the system and pushes nothing, so home is still alone
    // on the stack.
    EXPECT_EQ(nav.viewControllers().size(), 1u);

    home.goToOtherVC(hv::HVSuUserVC::kChatTag);
    kit.loop().advance(1);
    ASSERT_EQ(nav.viewControllers().size(), 2u);
    auto& chat = static_cast<hv::HVSuWebVC&>(*nav.viewControllers().back());
    EXPECT_EQ(chat.name, "智能客服");
    EXPECT_EQ(chat.url, CentreKit::kChat);
    EXPECT_TRUE(chat.isShowSuperVc);
    // `isShowSuperVc` was set by home, and with no page history to walk, going back pops to home
    // and leaves the centre open.
    chat.goBack();
    kit.loop().advance(1);
    ASSERT_EQ(nav.viewControllers().size(), 1u);
    // Coming back into view reloads the page.
    ASSERT_TRUE(kit.waitForReplies("sdkhome/index", 2));

    home.goToWebVc();
    kit.loop().advance(1);
    auto& levels = static_cast<hv::HVSuWebVC&>(*nav.viewControllers().back());
    EXPECT_EQ(levels.name, "用户头衔等级说明");
    EXPECT_EQ(levels.url, kit.sdk.transport->addressFor("Agreement/tx"));
    nav.popViewController(false);
    kit.loop().runUntilIdle();

    // The list pages, each with what it lists.
    struct Push {
        std::function<void()> open;
        std::string kind;
        std::optional<hv::HVSuBillVC::Ledger> ledger;
    } pushes[] = {
        {[&] { home.goToOtherVC(hv::HVSuUserVC::kBookingsTag); }, "HVSuOrderVC", std::nullopt},
        {[&] { home.goToCouponVc(); }, "HVSuCouponVC", std::nullopt},
        {[&] { home.goToPtbVc(); }, "HVSuBillVC", hv::HVSuBillVC::Ledger::PlatformCoins},
        {[&] { home.goToBillVc(); }, "HVSuBillVC", hv::HVSuBillVC::Ledger::Vouchers},
        {[&] { home.goToStarsVc(); }, "HVSuBillVC", hv::HVSuBillVC::Ledger::StarCoins},
        {[&] { home.goToOtherVC(hv::HVSuUserVC::kMessagesTag); }, "HVUserMsgVC", std::nullopt},
    };
    for (const auto& push : pushes) {
        push.open();
        kit.loop().advance(1);
        ASSERT_EQ(nav.viewControllers().size(), 2u) << push.kind;
        EXPECT_EQ(nav.viewControllers().back()->kind(), push.kind);
        if (push.ledger) {
            EXPECT_EQ(static_cast<hv::HVSuBillVC&>(*nav.viewControllers().back()).ledger(), *push.ledger);
        }
        // The pop is not animated, and draining the loop lets it finish before the next push is
        // counted.
        nav.popViewController(false);
        kit.loop().runUntilIdle();
    }

    home.goToSubNameVC();
    kit.loop().advance(1);
    ASSERT_EQ(nav.viewControllers().size(), 2u);
    EXPECT_EQ(nav.viewControllers().back()->kind(), "HVSuSubNameVC");
}

}  // namespace
