// The login road through the real entry: the phone-code login to the game, auto login, refusals,
// registration with its screenshot, and the page switches of the login window.
#include "entry_kit.h"

#include "sdk/hv/login/owner_only_picture.h"
#include "sdk/hv/ui/toast.h"
#include "sdk/hv/web/sdk_web_page.h"

#include "tests/support/screen_check.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace ui = platform::ui;
using hv::testing::EntryKit;

// The fake server keys the issued code and the sub-accounts to this number, and the ids expected
// below are built from it: the second sub-account is 13800000000_2.
constexpr const char* kPhone = "13800000000";

// Each stage here opens the next: code, login, real-name form, notice, chooser, entry, game
// button, heartbeat. A step moved out of order would wait for a view or a request that its
// predecessor has not yet brought about.
TEST(LoginRoad, APhoneCodeLoginRunsTheWholeRoadIntoTheGame) {
    EntryKit kit;
    // Everything the server will answer is set before the window opens, so that no reply can
    // depend on how fast the requests go out.
    kit.fake.setRealNameAsked(true);
    kit.fake.setNotice({{"content", "停服维护公告"}, {"status", "1"}, {"id", "n-1"}});
    kit.fake.addSubAccount(kPhone, "大号");
    kit.fake.addSubAccount(kPhone, "二号");
    kit.open();
    ASSERT_TRUE(kit.sdk->loginWindow());
    hv::HVLoginVC& login = kit.login();
    ASSERT_TRUE(login.keyWindow());
    EXPECT_FALSE(login.keyWindow()->hidden());
    EXPECT_EQ(login.nowBtn()->tag(), 10);
    EXPECT_EQ(login.scrollView().contentOffset().x, 0);
    // A tap needs a view that is really on screen, so the test first plays until the code button
    // can be found there.
    ASSERT_TRUE(kit.playUntil([&] { return ui::testing::findShownView(kit.f.app.windows(), "hv.login.getCode"); }));

    // The code button counts down for 30 s, then offers the code again.
    hv::HVPhoneLoginView& phone = login.phoneView();
    phone.phoneF().setText(kPhone);
    ASSERT_TRUE(kit.tap("hv.login.getCode"));
    ASSERT_TRUE(kit.pump([&] { return phone.codeBtn().currentTitle() == "剩余30秒"; }));
    // The count starts at 30 once the request has been answered, so 29 s leave exactly 1 on the
    // button and one more second ends the countdown.
    kit.loop().advance(29);
    EXPECT_EQ(phone.codeBtn().currentTitle(), "剩余1秒");
    kit.loop().advance(1);
    EXPECT_EQ(phone.codeBtn().currentTitle(), "重新获取");

    // The fake has a code for this phone only after the tap above has asked for one, so it is read
    // here and not at the start.
    const auto code = kit.fake.issuedCode(kPhone);
    ASSERT_TRUE(code);
    phone.codeF().setText(*code);
    // The agreement has to be ticked first: an unticked login press ends in the toast 请确认用户协议, as
    // the toast test further down shows, and no login data would arrive.
    ASSERT_TRUE(kit.tap("hv.login.phoneAgree"));
    ASSERT_TRUE(kit.tap("hv.login.phoneLogin"));
    ASSERT_TRUE(kit.pump([&] { return login.loginData().has_value(); }));
    // The data is already in, yet the overlay stays up for the second that passes before the next
    // page. Style 1 is the stored value with which a later start may log in by itself.
    EXPECT_TRUE(ui::LoadingHud::find(login.loginView()));
    EXPECT_EQ(kit.sdk->vale().loginStyle(), 1u);

    // One second later the real-name form, because the reply asked for it.
    EXPECT_EQ(login.rzView().superview(), nullptr);
    // Advancing the clock fires the one-second delay; running until idle then finishes whatever
    // that delay queued, so the form is in place when it is checked.
    kit.loop().advance(1);
    kit.loop().runUntilIdle();
    EXPECT_EQ(login.rzView().superview(), &login.loginView());
    // The login's loading overlay has gone with the login: none is left over the card's quick link
    // beside the form.
    EXPECT_FALSE(ui::LoadingHud::find(login.loginView()));
    // The whole screen is examined, but only findings about the quick link count here.
    const auto findings = ui::testing::checkShownScreen(kit.f.app.windows(), kit.services->fonts(), kit.services->images());
    EXPECT_EQ(ui::testing::findingsAbout(findings, {"hv.login.quick"}), std::vector<std::string>{});
    login.rzView().nameF().setText("张三");
    login.rzView().codeF().setText("110101199001011234");
    // The commit is called directly instead of tapped. The notice appears only some time after it,
    // hence the wait that follows.
    login.rzView().doCommit();

    // The notice with status 1 shows over the hidden card.
    ASSERT_TRUE(kit.pump([&] { return login.view()->viewWithAccessibilityId("hv.notice") != nullptr; }));
    EXPECT_TRUE(login.loginView().hidden());
    EXPECT_EQ(static_cast<ui::TextView*>(login.view()->viewWithAccessibilityId("hv.notice.text"))->text(), "停服维护公告");
    // The id of the notice shown is stored, and it equals the id set on the fake at the top.
    EXPECT_EQ(kit.sdk->vale().noticeId(), "n-1");
    ASSERT_TRUE(kit.tap("hv.notice.close"));
    EXPECT_EQ(login.view()->viewWithAccessibilityId("hv.notice"), nullptr);

    // The chooser lists the sub-accounts; choosing the second reports the entry.
    hv::HVSubView& chooser = login.subNameView();
    // The list is filled only after the notice has been closed, and its size of 2 matches the two
    // sub-accounts added for this phone.
    ASSERT_TRUE(kit.pump([&] { return chooser.dataSource().size() == 2; }));
    EXPECT_FALSE(login.loginView().hidden());
    EXPECT_EQ(chooser.superview(), &login.loginView());
    // Being logged in is not yet a success for the caller: nothing is reported until a sub-account
    // has been chosen and entered.
    EXPECT_TRUE(kit.successes.empty());
    // Rows count from zero, so {0, 1} is the second sub-account, the one whose id ends in _2.
    chooser.tableView().delegate.didSelectRow(chooser.tableView(), {0, 1});
    ASSERT_TRUE(kit.playUntil([&] { return !kit.successes.empty(); }));
    ASSERT_EQ(kit.successes.size(), 1u);
    // The report joins its parts with bars. The second part is the chosen id and the third is
    // built from it, so choosing the wrong row would show up in both.
    EXPECT_EQ(kit.successes[0], "1700000001|13800000000_2|sign-13800000000_2|1");
    EXPECT_TRUE(kit.failures.empty());
    EXPECT_EQ(kit.sdk->vale().subUserName(), "13800000000_2");
    // The entry request must name the same sub-account that the caller was told about.
    const auto entry = kit.fake.lastRequest("Index/adddllog");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->params.value("xh", ""), "13800000000_2");

    // The button shows over the game and the login window goes away.
    auto button = kit.sdk->helperButton();
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->hidden());
    EXPECT_EQ(button->superview(), &kit.window());
    EXPECT_TRUE(button->timerRunning());
    // Only a weak pointer is kept, because a shared one would hold the window alive and the wait
    // below would never end. Once it has expired, the references login, phone and chooser taken
    // above are dangling and must not be used in the rest of the test.
    std::weak_ptr<hv::HVLoginVC> closed = kit.sdk->loginWindow();
    ASSERT_TRUE(kit.playUntil([&] { return closed.expired(); }));
    for (const auto& window : kit.f.app.allWindows()) EXPECT_NE(window->accessibilityId(), "hv.loginWindow");

    // One heartbeat after 120 s of play.
    EXPECT_EQ(kit.sent("login/setTime"), 0u);
    kit.loop().advance(120);
    ASSERT_TRUE(kit.pump([&] { return kit.sent("login/setTime") == 1; }));
    // The wait above stops at the first heartbeat; the barrier before the second count gives a
    // surplus one the chance to arrive and be noticed.
    kit.barrier();
    EXPECT_EQ(kit.sent("login/setTime"), 1u);
}

// Three conditions must hold together: the stored style is 1, auto login is not switched off, and
// a password is stored. Failing one of them is enough to keep the login request from being sent.
TEST(LoginRoad, AutoLoginRunsOnlyForAStoredLoginThatIsNotSwitchedOff) {
    struct Case {
        std::uint64_t loginStyle;
        bool notAuto;
        bool passwordStored;
        bool logsIn;
    };
    // The first six rows pair the styles 0, 1 and 2 with the switch in both positions, with a
    // password stored. The last row takes the one combination that logs in, style 1 and not
    // switched off, and removes the password.
    const Case cases[] = {
        {0, false, true, false}, {1, false, true, true},  {2, false, true, false},
        {0, true, true, false},  {1, true, true, false},  {2, true, true, false},
        {1, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.loginStyle << " off " << c.notAuto << " stored "
                                        << c.passwordStored);
        // A new kit for each row keeps stored values and request counts of one case out of the
        // next; the count of 0 below relies on that.
        EntryKit kit;
        kit.fake.addAccount("player01", "secret1");
        hv::ShareVale& vale = kit.sdk->vale();
        // The stored values go in before the window opens, since opening it is what sets off the
        // auto login. Nothing else in this test asks for one.
        vale.setLoginStyle(c.loginStyle);
        vale.setIsNotAutoLogin(c.notAuto);
        vale.setUserName(std::string("player01"));
        if (c.passwordStored) vale.setPassWord(std::string("secret1"));
        kit.open();
        if (c.logsIn) {
            ASSERT_TRUE(kit.pump([&] { return kit.login().loginData().has_value(); }));
            EXPECT_EQ(kit.fake.lastRequest("login/dologin")->params.value("z", ""), "player01");
        } else {
            // A count of 0 read straight away could just mean that the request was still on its
            // way, so the barrier comes first.
            kit.barrier();
            EXPECT_EQ(kit.sent("login/dologin"), 0u);
            EXPECT_FALSE(ui::LoadingHud::find(kit.login().loginView()));
        }
    }
}

// Every refusal is tried twice in the same window, so that a report given only the first time, or
// given twice for one attempt, would upset the counts.
TEST(LoginRoad, EachRefusedAttemptReachesTheCallerOnceAndLeavesTheWindowOpen) {
    EntryKit kit;
    kit.fake.addAccount("player01", "secret1");
    kit.open();
    hv::HVLoginVC& login = kit.login();
    for (int attempt = 1; attempt <= 2; ++attempt) {
        login.pwdLogin("player01", "wrong-password");
        // The list must have grown to exactly the attempt number: 1 after the first refusal, 2
        // after the second.
        ASSERT_TRUE(kit.pump([&] { return kit.failures.size() == static_cast<size_t>(attempt); }));
        EXPECT_EQ(kit.failures.back(), (std::pair<int, std::string>{0, "用户名或密码错误"}));
        EXPECT_EQ(kit.lastToast(login.loginView()), "用户名或密码错误");
        EXPECT_FALSE(ui::LoadingHud::find(login.loginView()));
    }
    // A registration the server refuses reports -8, once per attempt.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        login.doRegister("player01", "secret2");
        // Two password refusals are already in the list, so the registrations bring it to 3 and
        // then 4.
        ASSERT_TRUE(kit.pump([&] { return kit.failures.size() == static_cast<size_t>(2 + attempt); }));
        EXPECT_EQ(kit.failures.back().first, -8);
    }
    // After the barrier the total must still be 4, two logins and two registrations, which rules
    // out a late second report.
    kit.barrier();
    EXPECT_EQ(kit.failures.size(), 4u);
    EXPECT_TRUE(kit.successes.empty());
    ASSERT_TRUE(login.keyWindow());
    EXPECT_FALSE(login.keyWindow()->hidden());
}

// Points the pictures folder somewhere for one test.
struct PicturesAt {
    // The variable belongs to the whole process, so the object has to live for as long as the
    // registration may save its picture. The destructor removes the variable, so a later test does
    // not inherit the folder.
    explicit PicturesAt(const std::filesystem::path& folder) { ::setenv("LARCH_PICTURES_DIR", folder.c_str(), 1); }
    ~PicturesAt() { ::unsetenv("LARCH_PICTURES_DIR"); }
};

// The order checked is: registration accepted, picture saved, toast shown, and one second later a
// login with the same name and password.
TEST(LoginRoad, ARegistrationSavesAnOwnerOnlyScreenshotAndLogsInASecondLater) {
    EntryKit kit;
    // The test does not create this folder itself, so the save has to cope with a path that may
    // not exist yet.
    const std::filesystem::path pictures = kit.folder.path() / "Pictures";
    PicturesAt at(pictures);
    kit.open();
    hv::HVLoginVC& login = kit.login();
    login.doRegister("newplayer", "secret9");
    ASSERT_TRUE(kit.pump([&] { return kit.lastToast(*login.view()) == "注册成功，已截图"; }));
    const std::filesystem::path folder = pictures / hv::kScreenshotFolderName;
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    // The comparison is exact, not a minimum: the folder must have mode 0700 and the picture in it
    // 0600, so one extra bit for group or others fails the test.
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    size_t files = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        ++files;
        EXPECT_EQ(file.status().permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        EXPECT_GT(file.file_size(), 0u);
    }
    EXPECT_EQ(files, 1u);
    // The clock has not moved since the toast, so even after the barrier no login may have gone
    // out. The second that follows releases it.
    kit.barrier();
    EXPECT_EQ(kit.sent("login/dologin"), 0u);
    kit.loop().advance(1);
    ASSERT_TRUE(kit.pump([&] { return login.loginData().has_value(); }));
    EXPECT_EQ(kit.fake.lastRequest("login/dologin")->params.value("z", ""), "newplayer");
    EXPECT_EQ(kit.fake.lastRequest("login/dologin")->params.value("b", ""), "secret9");
}

TEST(LoginRoad, TheRegistrationPageShowsTheNameTheServerProposes) {
    EntryKit kit;
    // The canned reply is set before the window opens, so it is ready whenever the page asks for a
    // name; b carries the name that the field must show.
    kit.fake.setReply("login/oneRegister", {{"z", 1}, {"b", "hv8812345"}});
    kit.open();
    ASSERT_TRUE(kit.sdk->loginWindow());
    ASSERT_TRUE(kit.tap("hv.login.type2")) << "the registration page's type button";
    ASSERT_TRUE(kit.playUntil([&] { return kit.login().randomView().nameF().text() == "hv8812345"; }))
        << "the page shows \"" << kit.login().randomView().nameF().text() << "\"";
    EXPECT_EQ(kit.fake.lastRequest("login/oneRegister")->params.value("z", ""), "app-7");
    EXPECT_TRUE(kit.login().randomView().pwdF().text().empty()) << "the password is the player's to type";
}

// This is the counterpart of the saved screenshot: when the picture cannot be stored, the
// registration still counts and the login follows without the one-second pause.
TEST(LoginRoad, ARefusedAlbumLogsInAtOnceWithoutAToast) {
    EntryKit kit;
    // A file where the folder should be: nothing can be saved.
    const std::filesystem::path blocked = kit.folder.path() / "not-a-folder";
    // The temporary stream is closed at the end of this statement, so the plain file exists before
    // the registration tries to use its path as a folder.
    std::ofstream(blocked) << "x";
    PicturesAt at(blocked);
    kit.open();
    hv::HVLoginVC& login = kit.login();
    login.doRegister("newplayer", "secret9");
    // The clock is not advanced before this wait, unlike in the test with a saved picture; a login
    // that still sat behind the one-second delay would be caught here.
    ASSERT_TRUE(kit.pump([&] { return login.loginData().has_value(); }));
    EXPECT_EQ(kit.lastToast(*login.view()), std::nullopt);
    EXPECT_EQ(kit.fake.lastRequest("login/dologin")->params.value("z", ""), "newplayer");
}

// A toast on the login card, whether a page's own check or the server's refusal, lies clear of the
// button the player just pressed, each case tapped through the window stack as a player does.
TEST(LoginRoad, ALoginCardsToastLeavesTheButtonJustPressedClear) {
    EntryKit kit;
    kit.fake.addAccount("player01", "secret1");
    kit.open();
    hv::HVLoginVC& login = kit.login();
    auto& windows = kit.f.app.windows();
    // The cast gives null both for a view that is not shown and for one of another type, so one
    // check covers both. A failed ASSERT in here leaves only the lambda, not the test around it.
    const auto type = [&](std::string_view id, std::string text) {
        auto* field = dynamic_cast<ui::TextField*>(ui::testing::findShownView(windows, id));
        ASSERT_NE(field, nullptr) << id;
        field->setText(text);
    };
    // The cases share one window and run in order. The first one types nothing, as its phone page
    // is refused for the missing agreement alone; its name and password are therefore empty.
    struct Case {
        const char* page;
        const char* name;
        const char* password;
        bool agree;
        const char* button;
        const char* toast;
    } cases[] = {
        {"hv.login.type0", "", "", false, "hv.login.phoneLogin", "请确认用户协议"},
        {"hv.login.type1", "player01", "wrong-password", false, "hv.login.passwordLogin", "用户名或密码错误"},
        {"hv.login.type2", "player02", "", false, "hv.login.register", "请确认用户协议"},
        {"hv.login.type2", "player02", "12345", true, "hv.login.register", "密码不能少于6位"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toast);
        // Each toast has faded and gone before the next case.
        kit.loop().advance(hv::CXRMessage::kFadeDelay + hv::CXRMessage::kFadeSeconds + 0.1);
        ASSERT_TRUE(kit.tap(c.page));
        // The second lets the pages finish sliding, so that the button is measured where it comes
        // to rest.
        kit.loop().advance(1);
        if (std::string_view(c.page) == "hv.login.type1") {
            type("hv.login.name", c.name);
            type("hv.login.password", c.password);
        } else if (std::string_view(c.page) == "hv.login.type2") {
            type("hv.login.newName", c.name);
            type("hv.login.newPassword", c.password);
            auto* agree = dynamic_cast<ui::Button*>(ui::testing::findShownView(windows, "hv.login.registerAgree"));
            ASSERT_NE(agree, nullptr);
            // The tick survives from one registration case to the next, so it is tapped only when
            // it differs from what the case wants: left alone for the first, switched on for the
            // second.
            if (agree->selected() != c.agree) ASSERT_TRUE(kit.tap("hv.login.registerAgree"));
        }
        ui::View* button = ui::testing::findShownView(windows, c.button);
        ASSERT_NE(button, nullptr);
        // The button is measured before the press and in the coordinates outside its own view, the
        // same ones used for the toast and the card below. Otherwise the rectangles could not be
        // compared.
        const ui::Rect pressed = button->convertRect(button->bounds(), nullptr);
        ASSERT_TRUE(kit.tap(c.button));
        ASSERT_TRUE(kit.pump([&] { return ui::testing::findShownView(windows, "hv.toast") != nullptr; }));
        ui::View* toast = ui::testing::findShownView(windows, "hv.toast");
        auto* text = dynamic_cast<ui::Label*>(toast->viewWithAccessibilityId("hv.toast.text"));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), c.toast);
        const ui::Rect shown = toast->convertRect(toast->bounds(), nullptr);
        // The intersection is empty when the two rectangles do not overlap, which is what is
        // wanted here.
        EXPECT_FALSE(shown.intersection(pressed)) << "toast at (" << shown.minX() << ", " << shown.minY() << ", "
                                                  << shown.size.width << ", " << shown.size.height << ") over "
                                                  << c.button;
        // Inside the card.
        const ui::Rect card = login.loginView().convertRect(login.loginView().bounds(), nullptr);
        // A toast wholly inside the card loses nothing when cut to it. One 200 wide that stuck out
        // by 20 would be cut to 180 and fail the comparison.
        EXPECT_TRUE(shown.intersection(card) && shown.intersection(card)->size == shown.size);
    }
}

// The buttons carry the tags 10, 11 and 12 and each page is 300 wide, so a button's page lies at
// (tag - 10) * 300.
TEST(LoginRoad, TypeButtonsAndSwipesSelectThePages) {
    EntryKit kit;
    kit.open();
    hv::HVLoginVC& login = kit.login();
    ui::ScrollView& pages = login.scrollView();
    auto* pwdButton = static_cast<ui::Button*>(login.btnsView().viewWithTag(11));
    ASSERT_TRUE(pwdButton);
    login.doTypeBtnClick(*pwdButton);
    EXPECT_EQ(login.nowBtn(), pwdButton);
    EXPECT_TRUE(pwdButton->selected());
    EXPECT_FALSE(static_cast<ui::Button*>(login.btnsView().viewWithTag(10))->selected());
    EXPECT_EQ(pages.contentOffset().x, 300);
    EXPECT_EQ(login.indicator().center().x, pwdButton->center().x);
    // The button of the page shown changes nothing.
    pages.setContentOffset({123, 0});
    login.doTypeBtnClick(*pwdButton);
    EXPECT_EQ(pages.contentOffset().x, 123);
    // A swipe that ends on the third page selects the button with tag 12.
    pages.setContentOffset({600, 0});
    // The end of the swipe is reported by hand here. The page comes from the offset, 600 / 300 =
    // 2, and 10 + 2 gives tag 12.
    login.scrollViewDidEndDecelerating();
    EXPECT_EQ(login.nowBtn()->tag(), 12);
    EXPECT_EQ(pages.contentOffset().x, 600);
}

// Swipes by finger: a drag that ends right on a page and a short one that the pages finish by
// themselves both move the marker to the page's button.
TEST(LoginRoad, AFingerSwipeSelectsThePagesButtonHoweverItEnds) {
    EntryKit kit;
    kit.open();
    hv::HVLoginVC& login = kit.login();
    ui::ScrollView& pages = login.scrollView();
    struct Swipe {
        const char* what;
        double dx;
        int tag;
    };
    // Each swipe starts where the one before it ended, so the order matters: from tag 10 to 11,
    // 12, 11 and back to 10.
    const Swipe swipes[] = {
        {"one page left, ending on the second page", -300, 11},
        {"one page left again, ending on the third", -300, 12},
        {"a short drag right, settled by the pages", 80, 11},
        {"one page right, ending on the first", 300, 10},
    };
    for (const Swipe& s : swipes) {
        SCOPED_TRACE(s.what);
        const ui::Rect b = pages.bounds();
        // A scroll view's bounds start at its content offset, so the origin has to be added: on
        // the second page the middle is 300 + 150 = 450 in its own coordinates. The conversion
        // then gives the point where the finger goes down.
        const ui::Point middle = pages.convertPoint({b.origin.x + b.size.width / 2, b.origin.y + 40}, nullptr);
        // Starting off the centre by just under half the move, on the card.
        const ui::Point from{middle.x - s.dx * 0.49, middle.y};
        EXPECT_TRUE(kit.f.app.windows().drag(from, {from.x + s.dx, from.y}, 10));
        const double page = (s.tag - 10) * 300.0;
        // Offset, selected button and marker need not settle in the same moment, so the wait ends
        // only when all three agree.
        ASSERT_TRUE(kit.playUntil([&] {
            return pages.contentOffset().x == page && login.nowBtn()->tag() == s.tag &&
                   login.indicator().center().x == login.nowBtn()->center().x;
        })) << "offset " << pages.contentOffset().x << ", selected " << login.nowBtn()->tag();
        // All three buttons are looked at, so a button that stayed selected from the page before
        // is found too.
        for (int tag = 10; tag <= 12; ++tag)
            EXPECT_EQ(static_cast<ui::Button*>(login.btnsView().viewWithTag(tag))->selected(), tag == s.tag) << tag;
    }
}

}  // namespace

namespace {

// Logs in by password and waits for the chooser's list.
hv::HVSubView& reachTheChooser(EntryKit& kit) {
    kit.fake.addAccount("player01", "secret1");
    kit.fake.addSubAccount("player01", "大号");
    kit.open();
    hv::HVLoginVC& login = kit.login();
    login.pwdLogin("player01", "secret1");
    // The helper returns a reference, and ASSERT works only in functions returning void, so
    // failures are recorded with EXPECT and the helper carries on.
    EXPECT_TRUE(kit.pump([&] { return login.loginData().has_value(); }));
    kit.loop().advance(1);
    hv::HVSubView& chooser = login.subNameView();
    EXPECT_TRUE(kit.pump([&] { return chooser.dataSource().size() == 1; }));
    // The chooser belongs to the login window, so the reference is good only while that window
    // lives.
    return chooser;
}

TEST(LoginRoad, ARefusedEntryLeavesTheChooserForTheLoginPagesAndReportsNothing) {
    EntryKit kit;
    hv::HVSubView& chooser = reachTheChooser(kit);
    hv::HVLoginVC& login = kit.login();
    // The refusal is set once the chooser is filled and before the row is chosen, so it meets just
    // the entry request. The text in b must reach the alert unchanged.
    kit.fake.setReply("Index/adddllog", {{"a", 0}, {"b", "该小号已被封禁"}});
    chooser.tableView().delegate.didSelectRow(chooser.tableView(), {0, 0});
    auto& alerts = kit.services->alerts();
    ASSERT_TRUE(kit.pump([&] { return !alerts.shown().empty(); }));
    EXPECT_EQ(alerts.shown().back().message, "该小号已被封禁");
    // The chooser goes away only after the alert has been answered, and running until idle
    // completes that step before the views are checked.
    ASSERT_TRUE(alerts.dismiss(alerts.shown().back().id, 0));
    kit.loop().runUntilIdle();
    EXPECT_EQ(chooser.superview(), nullptr);
    EXPECT_TRUE(chooser.dataSource().empty());
    EXPECT_FALSE(login.loginView().hidden());
    EXPECT_EQ(login.scrollView().superview(), &login.loginView());
    EXPECT_TRUE(kit.successes.empty());
    // A refused entry is not passed on as a failure either: the player is back on the login pages
    // and can try again.
    EXPECT_TRUE(kit.failures.empty());
    ASSERT_TRUE(login.keyWindow());
    // No button at all and a hidden button are both accepted; only one that is visible fails.
    EXPECT_FALSE(kit.sdk->helperButton() && !kit.sdk->helperButton()->hidden());
}

// The box quick login belongs to the login pages: the password reset, the real-name form and the
// sub-account chooser laid on the card leave no link below them that a tap would act on, and the
// link comes back with the pages.
TEST(LoginRoad, TheBoxQuickLinkShowsOnlyWithTheLoginPages) {
    EntryKit kit;
    kit.fake.setRealNameAsked(true);
    kit.fake.addAccount("player01", "secret1");
    kit.fake.addSubAccount("player01", "大号");
    kit.open();
    hv::HVLoginVC& login = kit.login();
    const auto shown = [&](std::string_view id) { return ui::testing::findShownView(kit.f.app.windows(), id) != nullptr; };
    ASSERT_TRUE(kit.playUntil([&] { return shown("hv.login.quick"); }));
    // Two things are asked of the link: it is not found on screen, and a tap aimed at it reports
    // that it hit nothing.
    const auto linkGone = [&](const char* under) {
        EXPECT_FALSE(shown("hv.login.quick")) << under;
        EXPECT_FALSE(kit.tap("hv.login.quick")) << under;
    };

    ASSERT_TRUE(kit.tap("hv.login.type1"));
    ASSERT_TRUE(kit.tap("hv.login.forget"));
    linkGone("the password reset");
    ASSERT_TRUE(kit.tap("hv.forget.close"));
    EXPECT_TRUE(shown("hv.login.quick"));

    login.pwdLogin("player01", "secret1");
    ASSERT_TRUE(kit.pump([&] { return login.loginData().has_value(); }));
    // The real-name form comes one second after the login data, as in the phone-code login.
    kit.loop().advance(1);
    kit.loop().runUntilIdle();
    ASSERT_EQ(login.rzView().superview(), &login.loginView());
    linkGone("the real-name form");
    // The pages under the form are hidden whole by it: nothing of them is judged.
    const auto findings = ui::testing::checkShownScreen(kit.f.app.windows(), kit.services->fonts(), kit.services->images());
    EXPECT_EQ(ui::testing::findingsAbout(findings, {"hv.login"}), std::vector<std::string>{});

    // Closing the form without filling it in still leads on to the chooser.
    ASSERT_TRUE(kit.tap("hv.realName.close"));
    hv::HVSubView& chooser = login.subNameView();
    ASSERT_TRUE(kit.pump([&] { return chooser.dataSource().size() == 1 && shown("hv.subAccounts"); }));
    linkGone("the sub-account chooser");
    const auto underChooser = ui::testing::checkShownScreen(kit.f.app.windows(), kit.services->fonts(), kit.services->images());
    EXPECT_EQ(ui::testing::findingsAbout(underChooser, {"hv.login"}), std::vector<std::string>{});

    // Leaving the chooser takes it off the card and brings the pages back; the link must then be
    // visible and also accept a tap again.
    ASSERT_TRUE(kit.tap("hv.subAccounts.leave"));
    EXPECT_EQ(chooser.superview(), nullptr);
    EXPECT_TRUE(shown("hv.login.quick"));
    EXPECT_TRUE(kit.tap("hv.login.quick"));
}

TEST(LoginRoad, TheAgreementLinksPushTheAgreementPageOverTheWindow) {
    EntryKit kit;
    kit.open();
    hv::HVLoginVC& login = kit.login();
    ASSERT_TRUE(kit.playUntil([&] { return ui::testing::findShownView(kit.f.app.windows(), "hv.login.phoneProtocol"); }));
    ASSERT_TRUE(kit.tap("hv.login.phoneProtocol"));
    ASSERT_TRUE(login.navigationController());
    // The cast checks that the page on top really is the agreement page before its fields are
    // read.
    auto* page = dynamic_cast<hv::HVSuWebVC*>(login.navigationController()->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->name, "用户协议");
    // The expected address is put together from the test server's own, so it holds wherever that
    // server listens.
    EXPECT_EQ(page->url, kit.http.url("/") + "Agreement/xieyi");
    EXPECT_TRUE(page->isShowSuperVc);
    // The anti-addiction details go over the real-name form.
    login.goToDetailWebVc();
    EXPECT_EQ(login.webView().superview(), &login.rzView());
    EXPECT_EQ(login.webView().url(), kit.http.url("/") + "Agreement/Information2");
    EXPECT_FALSE(login.webView().isShowMore());
}

}  // namespace
