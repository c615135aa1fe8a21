// The sub-account page: the list and its rows, expanding, adding, renaming and logout.
#include "centre_kit.h"

#include "sdk/hv/usercenter/sub_accounts.h"

#include "tests/support/screen_check.h"
#include "tests/support/ui_hooks.h"

namespace {

namespace ui = platform::ui;
using hv::testing::CentreKit;
using nlohmann::json;

// Drives the sub-account page through its list, row expansion, adding, renaming and logout,
// against replies that each test prepares on the fake server. PageKit::show sets the list reply,
// presents the page in a navigation stack and waits for the first list, so a later reload is
// counted as reply 2. Row state is read from three places that must agree: the page's data source,
// the height its table delegate gives, and the cell itself. Tests fetch a cell again after a
// change instead of relying on the one they had.
json entry(const std::string& name, json last = "0") {
    // The name is worked into the nickname and role, so a label shows which entry it came from: a3
    // gives the role 剑客a3.
    return {{"username", name}, {"nickname", "小号" + name}, {"rolename", "剑客" + name}, {"zonename", "一区"},
            {"rolelevel", "30"}, {"lasttime", last}};
}

struct PageKit : CentreKit {
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<hv::HVSuSubNameVC> page;
    // Goes up by one for each run of the block that show gives the page. That block holds this kit
    // by pointer, so the kit must outlive any use of it.
    int logouts = 0;

    // Shows the page in a navigation stack on the root and waits for its first list (null: the
    // server's own list).
    void show(json list) {
        // Set before the page is made and presented, because the first load follows from that
        // without a further call. A null list leaves the fake's own answer in use, which the
        // rename test needs to see its change come back.
        if (!list.is_null()) sdk.fake.setReply("Sdkhome/myxiaohao", {{"a", 1}, {"b", "ok"}, {"c", std::move(list)}});
        page = std::make_shared<hv::HVSuSubNameVC>(context());
        page->iconUrl = "http://img.invalid/a.png";
        page->logoutBlock = [this] { ++logouts; };
        nav = std::make_shared<ui::NavigationController>(page);
        root->present(nav, false);
        loop().runUntilIdle();
        // A failed ASSERT returns from this function only, not from the test that called it.
        ASSERT_TRUE(waitForReplies("Sdkhome/myxiaohao", 1));
        // Lays the table out after the reply, so that the new rows have their cells before a test
        // asks for one.
        page->tableView().layoutIfNeeded();
    }
    // Brings the row into view without animation and lays the table out first, since a row out of
    // sight may have no cell to return. A test that checks the page's own scrolling must not call
    // this, because it moves the list itself.
    hv::HVSuSuNameCell& cell(int row) {
        // The landscape screen shows a row or two at a time.
        page->tableView().scrollToRow({0, row}, ui::ScrollPosition::Top, false);
        page->tableView().layoutIfNeeded();
        auto* found = dynamic_cast<hv::HVSuSuNameCell*>(page->tableView().cellForRow({0, row}));
        EXPECT_NE(found, nullptr) << row;
        return *found;
    }
    // Asks the delegate directly, so the height is known without the row being on screen.
    double height(int row) { return page->tableView().delegate.heightForRow(page->tableView(), {0, row}); }
};

TEST(SubAccounts, ListsTheSubAccountsWithTheirRolesAndTheLastUsedMark) {
    PageKit kit;
    // The lasttime values cover both sides of the mark: "0" and an empty text hide it, 1700000000
    // and Yes show it. Yes is there to prove that the value need not be a number.
    kit.show(json::array({entry("a1", "0"), entry("a2", ""), entry("a3", "1700000000"), entry("a4", "Yes")}));
    EXPECT_EQ(kit.page->title(), "小号管理");
    EXPECT_EQ(kit.page->nameL().text(), "player01");
    EXPECT_EQ(kit.sdk.fake.lastRequest("Sdkhome/myxiaohao")->params,
              (json{{"username", "player01"}, {"gid", "g-42"}, {"cpsId", "agent-1"}, {"appid", "app-7"}}));
    ASSERT_EQ(kit.page->dataSource().size(), 4u);
    const bool lastShown[] = {false, false, true, true};
    for (int row = 0; row < 4; ++row) {
        auto& cell = kit.cell(row);
        EXPECT_EQ(cell.nameL().text(), kit.page->dataSource()[static_cast<size_t>(row)].nickname);
        EXPECT_EQ(!cell.lastL().hidden(), lastShown[row]) << row;
        EXPECT_TRUE(cell.titlesView().hidden());
        // 66 is the height of a closed row; an opened one takes 96.
        EXPECT_EQ(kit.height(row), 66);
    }
    EXPECT_EQ(kit.cell(2).roleL().text(), "角色名：剑客a3");
    EXPECT_EQ(kit.cell(2).levelL().text(), "等级：30");
    EXPECT_EQ(kit.cell(2).serverL().text(), "区服：一区");
}

TEST(SubAccounts, AnEmptyListShowsNoRowsAndARefusedOneKeepsTheOldList) {
    PageKit kit;
    // An accepted empty list empties the page, while a refusal and a dropped connection both keep
    // the rows that were there.
    kit.show(json::array());
    EXPECT_TRUE(kit.page->dataSource().empty());
    EXPECT_EQ(kit.page->tableView().dataSource.numberOfRows(kit.page->tableView(), 0), 0);

    kit.sdk.fake.setReply("Sdkhome/myxiaohao", {{"a", 1}, {"b", "ok"}, {"c", json::array({entry("a1")})}});
    kit.page->loadData();
    // The count runs on through the test: 1 is the load made by show, and the three calls of
    // loadData bring it to 2, 3 and 4.
    ASSERT_TRUE(kit.waitForReplies("Sdkhome/myxiaohao", 2));
    ASSERT_EQ(kit.page->dataSource().size(), 1u);
    kit.sdk.fake.setReply("Sdkhome/myxiaohao", {{"a", 0}, {"b", "稍后再试"}});
    kit.page->loadData();
    ASSERT_TRUE(kit.waitForReplies("Sdkhome/myxiaohao", 3));
    EXPECT_EQ(kit.page->dataSource().size(), 1u);
    // A refused list is silent even though its reply carries a text; of the two failures, only the
    // dropped connection is toasted.
    EXPECT_FALSE(CentreKit::lastToast(*kit.page->view()));
    kit.sdk.fake.setFault("Sdkhome/myxiaohao", hv::fake::Fault::DropConnection);
    kit.page->loadData();
    ASSERT_TRUE(kit.waitForReplies("Sdkhome/myxiaohao", 4));
    EXPECT_EQ(CentreKit::lastToast(*kit.page->view()), "服务器错误");
    EXPECT_EQ(kit.page->dataSource().size(), 1u);
}

TEST(SubAccounts, TheExpandButtonGrowsTheRowAndAReloadCollapsesIt) {
    PageKit kit;
    kit.show(json::array({entry("a1"), entry("a2")}));
    auto& cell = kit.cell(1);
    cell.btn().sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_TRUE(kit.page->dataSource()[1].isShow);
    EXPECT_EQ(kit.height(1), 96);
    EXPECT_EQ(kit.height(0), 66);
    // Fetched anew, because the table may have drawn the changed row with another cell.
    auto& redrawn = kit.cell(1);
    EXPECT_TRUE(redrawn.btn().selected());
    EXPECT_FALSE(redrawn.titlesView().hidden());
    // The row gains 30 in height, from 66 to 96, and btnBottom grows by the same 30, from 10 to
    // 40.
    EXPECT_EQ(redrawn.btnBottom(), 40);
    redrawn.btn().sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(kit.height(1), 66);
    EXPECT_TRUE(kit.cell(1).titlesView().hidden());
    EXPECT_EQ(kit.cell(1).btnBottom(), 10);

    kit.cell(0).btn().sendActions(ui::ControlEvent::TouchUpInside);
    ASSERT_EQ(kit.height(0), 96);
    // The open state does not survive a reload: the row goes from 96 back to 66, and its button is
    // no longer selected.
    kit.page->loadData();
    ASSERT_TRUE(kit.waitForReplies("Sdkhome/myxiaohao", 2));
    EXPECT_EQ(kit.height(0), 66);
    EXPECT_FALSE(kit.cell(0).btn().selected());
}

TEST(SubAccounts, NamesOfOneToEightUnitsAreAddedWithoutAPlatformKey) {
    // The limit counts characters, not bytes: the eight Chinese characters take 24 bytes in UTF-8
    // and are sent just like abcdefgh. Nine letters or none get the toast and no request.
    struct Case {
        std::string name;
        bool sent;
    } cases[] = {{"八个字符的名字呀", true}, {"abcdefgh", true}, {"a", true}, {"abcdefghi", false}, {"", false}};
    for (const auto& c : cases) {
        PageKit kit;
        kit.sdk.fake.setReply("login/addxiaohao", {{"code", 1}, {"msg", "ok"}});
        kit.show(json::array());
        kit.page->addSubName();
        // Lets the loop work off what addSubName has queued before the alert is read.
        kit.loop().runUntilIdle();
        ASSERT_EQ(kit.services->alerts().shown().back().title, "添加新小号");
        EXPECT_EQ(kit.services->alerts().shown().back().textFields.at(0).placeholder, "名称不能超过8个字符");
        // Choice 1 submits the typed text, here as in the rename alert.
        kit.answerAlert(1, c.name);
        if (!c.sent) {
            EXPECT_EQ(CentreKit::lastToast(*kit.page->view()), "请输入有效字符") << c.name;
            EXPECT_EQ(kit.sent("login/addxiaohao"), 0u);
            continue;
        }
        ASSERT_TRUE(kit.waitForReplies("login/addxiaohao", 1));
        // The typed name must arrive unchanged in x, and comparing the whole object shows that no
        // further key is sent along.
        EXPECT_EQ(kit.sdk.fake.lastRequest("login/addxiaohao")->params,
                  (json{{"z", "player01"}, {"c", "g-42"}, {"e", "agent-1"}, {"f", "app-7"}, {"x", c.name}}));
        // Accepted: the list loads again.
        ASSERT_TRUE(kit.waitForReplies("Sdkhome/myxiaohao", 2)) << c.name;
        EXPECT_EQ(ui::LoadingHud::find(*kit.page->view()), nullptr);
    }
}

TEST(SubAccounts, ARefusedAddToastsTheMessageAfterTheWordForSubAccount) {
    PageKit kit;
    kit.sdk.fake.setReply("login/addxiaohao", {{"code", 0}, {"msg", "数量已达上限"}});
    kit.show(json::array());
    kit.page->addSubNameWithName("新号");
    // The loading sign has to be up as soon as the call returns, before the loop runs, and gone
    // once the reply is handled, whether accepted or refused.
    EXPECT_NE(ui::LoadingHud::find(*kit.page->view()), nullptr);
    ASSERT_TRUE(kit.waitForReplies("login/addxiaohao", 1));
    // The page puts 小号 in front of the server's msg, so 数量已达上限 is toasted as 小号数量已达上限.
    EXPECT_EQ(CentreKit::lastToast(*kit.page->view()), "小号数量已达上限");
    EXPECT_EQ(ui::LoadingHud::find(*kit.page->view()), nullptr);
    // Still the single load from show: a refused add must not fetch the list again.
    EXPECT_EQ(kit.sent("Sdkhome/myxiaohao"), 1u);
}

TEST(SubAccounts, RenamingSendsTheSubAccountsOwnNameAndReloads) {
    PageKit kit;
    // The names go into the fake's account and not into a fixed list reply, so that the edit shows
    // up in the next list. A reply set with setReply would bring back the old nickname.
    kit.sdk.fake.updateAccount("player01", [](hv::fake::FakeAccount& a) { a.subAccounts = {"xh_001", "xh_002"}; });
    kit.show(json());
    ASSERT_EQ(kit.page->dataSource().size(), 2u);
    kit.page->tableView().delegate.didSelectRow(kit.page->tableView(), {0, 1});
    kit.loop().runUntilIdle();
    ASSERT_EQ(kit.services->alerts().shown().back().title, "修改小号昵称");
    kit.answerAlert(1, "新名字");
    ASSERT_TRUE(kit.waitForReplies("Sdkhome/editxiaohao", 1));
    // Row 1 is xh_002, and the request must name it by that username; the typed text goes into
    // nickname alone. The reloaded list then shows the new nickname beside the unchanged username.
    EXPECT_EQ(kit.sdk.fake.lastRequest("Sdkhome/editxiaohao")->params,
              (json{{"username", "player01"}, {"gid", "g-42"}, {"appid", "app-7"}, {"xiaohao", "xh_002"},
                    {"nickname", "新名字"}}));
    ASSERT_TRUE(kit.waitForReplies("Sdkhome/myxiaohao", 2));
    ASSERT_EQ(kit.page->dataSource().size(), 2u);
    EXPECT_EQ(kit.page->dataSource()[1].nickname, "新名字");
    EXPECT_EQ(kit.page->dataSource()[1].username, "xh_002");
}

TEST(SubAccounts, ARefusedRenameToastsTheServersMessageAlone) {
    PageKit kit;
    kit.sdk.fake.setReply("Sdkhome/editxiaohao", {{"a", 0}, {"b", "昵称含有敏感词"}});
    kit.show(json::array({entry("a1")}));
    // Called directly, past the alert, because only the handling of the reply matters here.
    kit.page->doEditSubNameWithModel(kit.page->dataSource()[0], "坏名字");
    ASSERT_TRUE(kit.waitForReplies("Sdkhome/editxiaohao", 1));
    // Unlike a refused add, the message is shown without 小号 in front.
    EXPECT_EQ(CentreKit::lastToast(*kit.page->view()), "昵称含有敏感词");
    EXPECT_EQ(kit.sent("Sdkhome/myxiaohao"), 1u);
}

TEST(SubAccounts, LogoutRunsTheBlockItWasGiven) {
    PageKit kit;
    kit.show(json::array());
    kit.page->doLogout();
    EXPECT_EQ(kit.logouts, 1);
}

// The kit's screen is a landscape phone, far shorter than the page's upright design.
TEST(SubAccounts, TheLogoutControlCanBeTappedOnALandscapeScreen) {
    PageKit kit;
    kit.show(json::array({entry("a", "1"), entry("b")}));
    kit.page->view()->layoutIfNeeded();
    // Taps by ID through the shown windows instead of calling doLogout, so a control that lies out
    // of reach fails here.
    const auto tapped = ui::testing::tapView(kit.f.app.windows(), "hv.subNames.logout");
    EXPECT_TRUE(tapped) << tapped.failure;
    EXPECT_EQ(kit.logouts, 1);
}

// Held landscape the list shows little more than two rows: the last row, opened, scrolls up until
// its details lie inside the list.
TEST(SubAccounts, AnOpenedRowScrollsIntoSightWhole) {
    PageKit kit;
    kit.show(json::array({entry("a"), entry("b")}));
    kit.window().layoutIfNeeded();
    ui::TableView& table = kit.page->tableView();
    // Asks the table and not kit.cell, which would scroll the row to the top itself and so hide
    // whether the page does it.
    auto* last = dynamic_cast<hv::HVSuSuNameCell*>(table.cellForRow({0, 1}));
    ASSERT_NE(last, nullptr);
    // The last row's own button: a tap by id meets the first row's.
    const ui::Rect button = last->btn().convertRect(last->btn().bounds(), nullptr);
    // Taps the middle of the button: its left and top edges plus half its width and height.
    ASSERT_TRUE(kit.f.app.windows().tap({button.minX() + button.size.width / 2, button.minY() + button.size.height / 2}));
    // Sixty steps of a sixtieth make one second, which gives an animated scroll the time to
    // finish.
    for (int i = 0; i < 60; ++i) kit.loop().advance(1.0 / 60);
    kit.window().layoutIfNeeded();
    ASSERT_TRUE(kit.page->dataSource()[1].isShow);
    auto* opened = dynamic_cast<hv::HVSuSuNameCell*>(table.cellForRow({0, 1}));
    ASSERT_NE(opened, nullptr);
    // Both rectangles are converted to the same target, so their edges can be compared directly.
    const ui::Rect list = table.convertRect(table.bounds(), nullptr);
    const ui::Rect details = opened->titlesView().convertRect(opened->titlesView().bounds(), nullptr);
    EXPECT_FALSE(opened->titlesView().hidden());
    EXPECT_LE(details.maxY(), list.maxY()) << "the opened row's details end below the list";
    EXPECT_GE(details.minY(), list.minY());
}

// The avatar, the name, the add control, the rows and the logout control keep out of a cutout's
// side strips.
TEST(SubAccounts, NothingOfThePageLiesInTheSideStripsOfAScreenWithACutout) {
    PageKit kit;
    // The screen is chosen before the page is shown, so the page is laid out for the cutout from
    // the start.
    kit.useScreen(hv::testing::cutoutLandscape());
    kit.show(json::array({entry("a", "1"), entry("b")}));
    kit.window().layoutIfNeeded();
    kit.page->tableView().layoutIfNeeded();
    // Comparing with an empty vector, rather than asking whether the result is empty, makes a
    // failure print what was found in the strips.
    EXPECT_EQ(ui::testing::drawnInUnsafeStrips(kit.f.app.windows(), *kit.page->view(), kit.services->fonts(), kit.services->images()),
              std::vector<std::string>{});
}

}  // namespace
