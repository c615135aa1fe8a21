// The user centre's tab bar: its tabs, the signed tasks address, refused dismissals, closing and
// the logout step.
#include "centre_kit.h"

#include "sdk/hv/community/welfare_tab.h"
#include "sdk/hv/core/string_helpers.h"
#include "sdk/hv/community/strategies.h"
#include "sdk/hv/web/sdk_web_page.h"

#include "platform/foundation/percent_encoding.h"
#include "platform/ui/image_view.h"
#include "platform/ui/renderer.h"
#include "tests/support/ui_hooks.h"

#include <map>

namespace {

namespace ui = platform::ui;
using hv::testing::CentreKit;

// Opens the user centre and checks its five tabs, the signed and encoded web addresses, what may
// dismiss the centre, and what logout resets. Tests reach a tab's first page through the
// navigation controller that wraps it. queryOf takes an address apart into decoded values, so most
// address checks compare what a server would read, not how it was written. After a request to
// close, the loop has to be advanced before the root is checked for having nothing presented.
std::map<std::string, std::string> queryOf(const std::string& address) {
    std::map<std::string, std::string> values;
    const size_t q = address.find('?');
    // An address without a query gives an empty map. Callers read it with at(), which throws on a
    // missing name, where operator[] would quietly make an empty value.
    if (q == std::string::npos) return values;
    std::string rest = address.substr(q + 1);
    size_t start = 0;
    // For a=1&b=2, seven characters long, start takes the values 0 and 4 and then 8, which ends
    // the loop. A trailing & gives one last empty pair, which has no = and is passed over.
    while (start <= rest.size()) {
        // When no & is left, find returns npos, the largest size_t, and min turns that into the
        // end of the text.
        const size_t amp = std::min(rest.find('&', start), rest.size());
        const std::string pair = rest.substr(start, amp - start);
        // Splits at the first =, so a later one stays in the value. Names are kept as written,
        // values are decoded, one that cannot be decoded becomes ?, and a repeated name keeps its
        // last value.
        const size_t eq = pair.find('=');
        if (eq != std::string::npos)
            values[pair.substr(0, eq)] = platform::percentDecode(pair.substr(eq + 1)).value_or("?");
        start = amp + 1;
    }
    return values;
}

TEST(UserCentreTabBar, OpensOnMineWithTheFiveTabsInOrder) {
    CentreKit kit;
    auto centre = kit.open();
    EXPECT_EQ(centre->selectedIndex(), 0u);
    const std::vector<std::pair<std::string, std::string>> expected = {{"我的", "HVSuUserVC"},
                                                                       {"福利", "HVSuWelfareVC"},
                                                                       {"任务", "HVSuWebVC"},
                                                                       {"攻略", "HVSuStrategyVC"},
                                                                       {"客服", "HVSuWebVC"}};
    ASSERT_EQ(centre->viewControllers().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        auto& nav = CentreKit::tab(*centre, i);
        EXPECT_EQ(nav.kind(), "HVNavigationController") << i;
        EXPECT_EQ(nav.tabBarItem().title, expected[i].first) << i;
        // Were both names the same, the selected tab would not differ from the others by its icon.
        EXPECT_NE(nav.tabBarItem().imageName, nav.tabBarItem().selectedImageName) << i;
        EXPECT_EQ(nav.viewControllers().front()->kind(), expected[i].second) << i;
    }
    EXPECT_EQ(centre->tabBar().titles, (std::vector<std::string>{"我的", "福利", "任务", "攻略", "客服"}));
    // The customer-service tab carries the account, channel and app.
    auto& service = static_cast<hv::HVSuWebVC&>(*CentreKit::tab(*centre, 4).viewControllers().front());
    EXPECT_EQ(service.name, "客服");
    // Searching backwards from position 0 can match at the very start only, which makes this a
    // test for a prefix.
    EXPECT_EQ(service.url.rfind(kit.sdk.transport->addressFor("sdkservicesdk/sdk_kefu_index?"), 0), 0u);
    const auto query = queryOf(service.url);
    EXPECT_EQ(query.at("username"), CentreKit::kUser);
    EXPECT_EQ(query.at("type"), "ios");
    EXPECT_EQ(query.at("cpsId"), "agent-1");
    EXPECT_EQ(query.at("appid"), "app-7");
}

TEST(UserCentreTabBar, TheTasksAddressSignsTheRawValuesAndEncodesEachOne) {
    // The values contain &, =, /, ?, +, a space and Chinese text, which would break or change the
    // query if left raw. A missing user must act like an empty name.
    struct Case {
        std::optional<std::string> user;
        std::string game;
    } cases[] = {{"player01", "g-42"}, {"a&b=c d", "g/1?x"}, {"玩家", "g+1"}, {std::nullopt, ""}};
    for (const auto& c : cases) {
        const std::string address =
            hv::tasksAddress("http://h.invalid/", c.user, "dev-1&x", c.game, "KEY123456789", "1800000123");
        EXPECT_EQ(address.rfind("http://h.invalid/Agreement/rw?", 0), 0u);
        // Only the separators of the query itself stay raw.
        EXPECT_EQ(std::count(address.begin(), address.end(), '&'), 5) << address;
        // Six pairs need five separators, so a raw & from a&b=c d or dev-1&x would have raised the
        // count above. Decoding must then return the values as they went in.
        const auto query = queryOf(address);
        const std::string user = c.user.value_or("");
        EXPECT_EQ(query.at("username"), user);
        EXPECT_EQ(query.at("device"), "ios");
        EXPECT_EQ(query.at("imel"), "dev-1&x");
        EXPECT_EQ(query.at("gameid"), c.game);
        EXPECT_EQ(query.at("logintime"), "1800000123");
        // The sign is the MD5 of the raw values: for the second case the signed text starts with
        // username=a&b=c d, although the query carries that name encoded. The key enters the
        // signed text but is not one of the six pairs.
        EXPECT_EQ(query.at("sign"), hv::md5String("username=" + user + "&appkey=KEY123456789&logintime=1800000123"));
    }
    const std::string service = hv::customerServiceAddress("http://h.invalid/", std::string("a b&c"), std::string("ch#1"),
                                                           std::string("app=7"));
    // Written out in full to fix the encoding itself, which queryOf would hide: a space has to
    // become %20 and not +.
    EXPECT_EQ(service, "http://h.invalid/sdkservicesdk/sdk_kefu_index?username=a%20b%26c&type=ios&cpsId=ch%231&appid=app%3D7");
}

TEST(UserCentreTabBar, TheTasksTabSignsTheTimeItOpenedAndAReopeningSignsAnew) {
    CentreKit kit;
    auto first = kit.open();
    auto& tasks = static_cast<hv::HVSuWebVC&>(*CentreKit::tab(*first, 2).viewControllers().front());
    EXPECT_EQ(tasks.name, "任务");
    EXPECT_EQ(tasks.url, first->tasksUrl());
    const auto query = queryOf(tasks.url);
    const std::string stamp = query.at("logintime");
    EXPECT_EQ(stamp, hv::getNowTimeTimestamp(kit.services->wallClock()));
    EXPECT_EQ(query.at("sign"), hv::md5String(std::string("username=player01&appkey=") + CentreKit::kTasksKey +
                                              "&logintime=" + stamp));
    EXPECT_EQ(query.at("gameid"), "g-42");
    EXPECT_EQ(query.at("imel"), kit.services->deviceIdentifier().value());

    hv::CXRHelperBtn& button = *kit.button;
    CentreKit::home(*first).goBack();
    kit.loop().advance(1);
    EXPECT_EQ(kit.root->presentedViewController(), nullptr);
    EXPECT_FALSE(button.hidden());
    // Moves time on before the second opening, so that its logintime must differ. An address kept
    // from the first opening would show the old stamp.
    kit.loop().advance(5);
    auto second = kit.open();
    const auto again = queryOf(second->tasksUrl());
    EXPECT_NE(again.at("logintime"), stamp);
    EXPECT_EQ(again.at("sign"), hv::md5String(std::string("username=player01&appkey=") + CentreKit::kTasksKey +
                                              "&logintime=" + again.at("logintime")));
}

TEST(UserCentreTabBar, ADismissalAddressedToTheTabBarWithNothingPresentedIsDropped) {
    CentreKit kit;
    auto centre = kit.open();
    // Shows whether the completion ran. A dropped dismissal must not run it, or the caller would
    // carry on as if the centre had closed.
    bool completed = false;
    centre->dismiss(true, [&] { completed = true; });
    kit.loop().advance(2);
    EXPECT_EQ(kit.root->presentedViewController(), centre.get());
    EXPECT_FALSE(completed);
    EXPECT_FALSE(centre->isShouldDismiss());
    // With something presented on it, the request reaches that controller.
    auto picker = std::make_shared<ui::ViewController>();
    centre->present(picker, false);
    kit.loop().runUntilIdle();
    ASSERT_EQ(centre->presentedViewController(), picker.get());
    centre->dismiss(false, [&] { completed = true; });
    kit.loop().advance(1);
    EXPECT_TRUE(completed);
    EXPECT_EQ(centre->presentedViewController(), nullptr);
    // Only the picker goes; the centre itself stays on the root.
    EXPECT_EQ(kit.root->presentedViewController(), centre.get());
}

TEST(UserCentreTabBar, EachTabRootClosesTheCentreAndTheButtonShowsUnlessHidden) {
    // Two settings times five tabs make ten runs, each with its own kit, because every run ends
    // with the centre closed.
    for (const bool hidden : {false, true}) {
        for (size_t index : {0u, 1u, 2u, 3u, 4u}) {
            CentreKit kit;
            kit.sdk.vale.isHideSuspend = hidden;
            // Hidden beforehand, so that a button visible at the end can only have been shown by
            // the closing.
            kit.button->hide();
            auto centre = kit.open();
            centre->setSelectedIndex(index);
            kit.loop().runUntilIdle();
            ui::ViewController& page = *CentreKit::tab(*centre, index).viewControllers().front();
            // goBack is called on each page's own class, so the page is cast to one after the
            // other. A tab root of another class fails the test instead of being skipped.
            if (auto* home = dynamic_cast<hv::HVSuUserVC*>(&page)) home->goBack();
            else if (auto* web = dynamic_cast<hv::HVSuWebVC*>(&page)) web->goBack();
            else if (auto* strategies = dynamic_cast<hv::HVSuStrategyVC*>(&page)) strategies->goBack();
            else if (auto* welfare = dynamic_cast<hv::HVSuWelfareVC*>(&page)) welfare->goBack();
            else ADD_FAILURE() << "no back action for tab " << index;
            kit.loop().advance(1);
            EXPECT_EQ(kit.root->presentedViewController(), nullptr) << index;
            EXPECT_EQ(kit.button->hidden(), hidden) << index;
        }
    }
}

TEST(UserCentreTabBar, LogoutRunsTheSdkLogoutThenReportsThenCloses) {
    CentreKit kit;
    // Each value that logout must reset first gets another one: style 1 has to become 2, and the
    // password, token and sid have to be empty afterwards. Without this the checks below could
    // pass with nothing done. The timer is started for the same reason.
    kit.sdk.vale.setLoginStyle(1);
    kit.sdk.vale.setPassWord(std::string("secret99"));
    kit.sdk.vale.setLoginToken(std::string("tk-1"));
    kit.sdk.vale.setSid(std::string("sid-1"));
    kit.button->startTimer();
    auto centre = kit.open();
    // The flag has to be up by the time the block runs, since the tab bar drops a dismissal of its
    // own while the flag is down and nothing is presented on it.
    centre->logoutBlock = [&] {
        kit.steps.push_back("reported");
        EXPECT_TRUE(centre->isShouldDismiss());
    };
    CentreKit::home(*centre).doLogout();
    // Checked before the loop is advanced, so both steps must happen within doLogout itself, with
    // the SDK's logout ahead of the report.
    EXPECT_EQ(kit.steps, (std::vector<std::string>{"loginOut", "reported"}));
    kit.loop().advance(1);
    EXPECT_EQ(kit.root->presentedViewController(), nullptr);
    EXPECT_TRUE(kit.button->hidden());
    EXPECT_FALSE(kit.button->hasTimer());
    EXPECT_EQ(kit.sdk.vale.loginStyle(), 2u);
    EXPECT_FALSE(kit.sdk.vale.passWord());
    EXPECT_FALSE(kit.sdk.vale.loginToken());
    EXPECT_FALSE(kit.sdk.vale.sid());
    EXPECT_TRUE(kit.waitForReplies("login/logout", 1));
    // The wait above is content with one reply; this count also catches a second logout request.
    EXPECT_EQ(kit.sent("login/logout"), 1u);
}

}  // namespace

TEST(UserCentreTabBar, EveryPictureOfTheCentreIsShippedAndEachTabIconIsItsOwn) {
    CentreKit kit;
    auto centre = kit.open();
    const ui::Renderer renderer(kit.services->fonts(), kit.services->images());
    // An icon as drawn, so two names for the same picture would show as the same pixels.
    const auto drawn = [&](const std::string& name) {
        // Every icon is drawn at the same size and scale, so a difference in pixels comes from the
        // picture and not from the drawing.
        auto view = ui::makeView<ui::ImageView>(ui::Rect{{0, 0}, {25, 25}});
        view->setImage(kit.services->images(), name);
        EXPECT_FALSE(view->imageMissing()) << name;
        return renderer.render(*view, 2).pixels;
    };
    std::vector<std::vector<uint8_t>> icons;
    for (size_t i = 0; i < centre->viewControllers().size(); ++i) {
        // Each tab is really opened, so the pictures its page asks for are also covered by the
        // check for missing ones at the end.
        ASSERT_TRUE(ui::testing::tapView(kit.f.app.windows(), "tab." + std::to_string(i))) << i;
        kit.loop().runUntilIdle();
        const ui::TabBarItem& item = CentreKit::tab(*centre, i).tabBarItem();
        icons.push_back(drawn(item.imageName));
        icons.push_back(drawn(item.selectedImageName));
    }
    // Compares each pair once. Five tabs give ten icons, one plain and one selected for each, and
    // so 45 comparisons.
    for (size_t a = 0; a < icons.size(); ++a)
        for (size_t b = a + 1; b < icons.size(); ++b) EXPECT_NE(icons[a], icons[b]) << a << " " << b;
    const auto& missing = kit.services->images().missing();
    // What follows << is evaluated only when the check fails, so front() is not called on an empty
    // collection.
    EXPECT_TRUE(missing.empty()) << missing.size() << " missing, first " << missing.front();
}
