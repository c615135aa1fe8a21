// The sub-account chooser: the list, adding, entering, refusals that leave.
#include "sdk/hv/login/sub_account_chooser.h"

#include "sdk/hv/login/login_window.h"

#include "../hv_test_kit.h"
#include "../ui/hv_ui_kit.h"

#include "platform/ui/label.h"
#include "tests/support/ui_hooks.h"

#include <gtest/gtest.h>

namespace {

namespace ui = platform::ui;
using nlohmann::json;

// The chooser sits on a card in the window, so leaving shows as a lost superview. Each entry
// passed to loginBlock is recorded in chosen as "username|sign", for example "a1|s-a1". The sdk
// member must stay declared before chooser, which is built from its parts.
struct ChooserKit : hv::testing::UiServices {
    hv::testing::SdkFixture sdk;
    std::shared_ptr<ui::View> card = ui::makeView<ui::View>(ui::Rect{{100, 40}, {400, 300}});
    std::shared_ptr<hv::HVSubView> chooser =
        std::make_shared<hv::HVSubView>(*services, sdk.vale, *sdk.transport, sdk.device);
    std::vector<std::string> chosen;

    ChooserKit() {
        // This name is the account the chooser shows and sends along with its requests.
        sdk.vale.setUserName(std::string("player01"));
        window().addSubview(card);
        card->addSubview(chooser);
        chooser->loginBlock = [this](const hv::HVSubViewModel& m) { chosen.push_back(m.username + "|" + m.sign); };
    }
    std::optional<std::string> lastToast(ui::View& on) const {
        std::optional<std::string> text;
        for (const auto& v : on.subviews())
            if (v->kind() == "CXRMessage") text = static_cast<ui::Label*>(v->viewWithAccessibilityId("hv.toast.text"))->text();
        return text;
    }
    // Counts every request to the path, so a test can also prove that none was sent.
    size_t sent(const std::string& path) const {
        size_t n = 0;
        for (const auto& r : sdk.fake.transcript()) n += r.path == path;
        return n;
    }
    // Answers the newest alert with the button, the field holding `text`.
    void answerAlert(size_t button, const std::string& text = {}) {
        auto& alerts = services->alerts();
        // An ASSERT in a helper ends only the helper, so the test itself carries on after a
        // failure here.
        ASSERT_FALSE(alerts.shown().empty());
        const auto id = alerts.shown().back().id;
        // Alerts without a field, such as the refusal of an entry, skip this step and ignore the
        // text.
        if (!alerts.shown().back().textFields.empty()) alerts.setFieldText(id, 0, text);
        ASSERT_TRUE(alerts.dismiss(id, button));
        // Runs the work queued by the answer, so the caller can check its effects at once.
        loop().runUntilIdle();
    }
};

// entry("a1", "1") gives the nickname "小号a1", the username "a1" and the sign "s-a1". The second
// argument is the last-used mark. Every field is text, and tests erase or replace single fields to
// build malformed entries.
json entry(const char* name, const char* last) {
    return {{"nickname", std::string("小号") + name}, {"username", name}, {"sign", std::string("s-") + name},
            {"login_time", "1700000000"}, {"lasttime", last}};
}

TEST(SubAccountChooser, ListsTheSubAccountsWithTheLastUsedMarked) {
    ChooserKit kit;
    kit.sdk.fake.setReply("login/xiaohao", {{"code", 1}, {"msg", "ok"},
                                             {"data", json::array({entry("a1", "1"), entry("a2", "0"), entry("a3", "")})}});
    kit.chooser->loadData();
    ASSERT_TRUE(kit.sdk.pumpUntil([&] { return kit.chooser->dataSource().size() == 3; }));
    EXPECT_EQ(kit.chooser->nameL().text(), "player01");
    const auto sent = kit.sdk.fake.lastRequest("login/xiaohao");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->params.value("z", ""), "player01");
    EXPECT_EQ(sent->params.value("c", ""), "g-42");
    EXPECT_EQ(sent->params.value("t", ""), "ios");
    auto& table = kit.chooser->tableView();
    // The table is laid out first, so that it has cells to hand out for the rows.
    table.layoutIfNeeded();
    // Only a lasttime of "1" shows the mark; "0" and an empty text both leave it hidden.
    const bool lastShown[] = {true, false, false};
    for (int row = 0; row < 3; ++row) {
        auto* cell = table.cellForRow({0, row});
        ASSERT_NE(cell, nullptr) << row;
        EXPECT_EQ(static_cast<ui::Label*>(cell->viewWithAccessibilityId("hv.subAccounts.nickname"))->text(),
                  kit.chooser->dataSource()[static_cast<size_t>(row)].nickname);
        EXPECT_EQ(!cell->viewWithAccessibilityId("hv.subAccounts.last")->hidden(), lastShown[row]) << row;
    }
}

TEST(SubAccountChooser, TheHeadImageShowsWithOrWithoutSubAccounts) {
    // The head image's address stands beside the list in the reply, so it has to be used even when
    // the list is empty and the chooser only toasts a message.
    for (const json& data : {json::array({entry("a1", "1")}), json::array()}) {
        SCOPED_TRACE(data.size());
        ChooserKit kit;
        kit.sdk.fake.setReply("login/xiaohao",
                              {{"code", 1}, {"msg", "暂无小号"}, {"headimage", "http://127.0.0.1:1/head.png"}, {"data", data}});
        kit.chooser->loadData();
        // Handled: the rows are in, or the server's message shows.
        ASSERT_TRUE(kit.sdk.pumpUntil([&] {
            return data.empty() ? kit.lastToast(*kit.chooser) == "暂无小号" : kit.chooser->dataSource().size() == 1;
        }));
        auto* head = dynamic_cast<ui::ImageView*>(ui::testing::findShownView(kit.f.app.windows(), "hv.subAccounts.head"));
        ASSERT_NE(head, nullptr);
        // An address that does not answer leaves the placeholder.
        EXPECT_NE(head->imageName().find("hv_noPic.png"), std::string::npos) << head->imageName();
        const ui::Rect name = kit.chooser->nameL().frame();
        // Both frames are compared directly, so the head's right edge must not pass the name's
        // left edge.
        EXPECT_LE(head->frame().maxX(), name.minX()) << "the name does not run over the head";
    }
}

TEST(SubAccountChooser, AnEmptyListToastsTheServersMessage) {
    ChooserKit kit;
    // The code is 1, a success, yet the message is still shown because the list has nothing in it.
    kit.sdk.fake.setReply("login/xiaohao", {{"code", 1}, {"msg", "暂无小号"}, {"data", json::array()}});
    kit.chooser->loadData();
    ASSERT_TRUE(kit.sdk.pumpUntil([&] { return kit.lastToast(*kit.chooser) == "暂无小号"; }));
    EXPECT_TRUE(kit.chooser->dataSource().empty());
}

// An entry the game cannot be logged in with is no row: never a blank one, never "(null)" as an account.
TEST(SubAccountChooser, EntriesWithoutAnAccountAreLeftOut) {
    // Each of these lacks one thing an entry needs: the username, the sign, the login time, or a
    // username that is not empty.
    json noName = entry("a2", "0"), noSign = entry("a3", "0"), noTime = entry("a4", "0"), emptyName = entry("a5", "0");
    noName.erase("username");
    noSign.erase("sign");
    noTime.erase("login_time");
    emptyName["username"] = "";
    json numbers = entry("a6", "0");
    // A login time sent as a number is accepted and kept as text, so this entry must survive.
    numbers["login_time"] = 1700000006;
    // The first four elements are not objects at all and must be skipped without losing the good
    // entries behind them.
    const json data = json::array({1, nullptr, "x", json::array(), noName, noSign, noTime, emptyName, entry("a1", "1"),
                                   numbers});
    // The list and the reply to adding a name both fill the rows, so the same data goes through
    // each path.
    for (const char* path : {"login/xiaohao", "login/addxiaohao"}) {
        ChooserKit kit;
        kit.sdk.fake.setReply(path, {{"code", 1}, {"msg", "ok"}, {"data", data}});
        if (std::string_view(path) == "login/xiaohao") {
            kit.chooser->loadData();
        } else {
            kit.chooser->addSub();
            kit.loop().runUntilIdle();
            kit.answerAlert(1, "n1");
        }
        ASSERT_TRUE(kit.sdk.pumpUntil([&] { return !kit.chooser->dataSource().empty(); })) << path;
        std::string rows;
        for (const auto& m : kit.chooser->dataSource()) rows += m.username + "|" + m.sign + "|" + m.login_time + " ";
        // Only a1 and a6 remain, in the order of the reply.
        EXPECT_EQ(rows, "a1|s-a1|1700000000 a6|s-a6|1700000006 ") << path;
    }
}

// A list of nothing usable is an empty list.
TEST(SubAccountChooser, AListOfOnlyMalformedEntriesIsAnEmptyList) {
    ChooserKit kit;
    // The last element is an object but has only a nickname. With all three dropped, the chooser
    // must toast the message just as it does for an empty array.
    kit.sdk.fake.setReply("login/xiaohao",
                          {{"code", 1}, {"msg", "暂无小号"}, {"data", json::array({1, nullptr, {{"nickname", "无名号"}}})}});
    kit.chooser->loadData();
    ASSERT_TRUE(kit.sdk.pumpUntil([&] { return kit.lastToast(*kit.chooser) == "暂无小号"; }));
    EXPECT_TRUE(kit.chooser->dataSource().empty());
}

// Length is counted in characters, not bytes: the Chinese name has eight characters but takes 24
// bytes in UTF-8, and it is sent. Nine Latin letters are one too many, and an empty name is
// refused too.
TEST(SubAccountChooser, NewNamesOfOneToEightCharactersAreSentAndReplaceTheList) {
    struct Case {
        std::string name;
        bool sent;
    } cases[] = {{"八个字符的名字呀", true}, {"abcdefgh", true}, {"abcdefghi", false}, {"", false}};
    for (const auto& c : cases) {
        ChooserKit kit;
        kit.sdk.fake.setReply("login/addxiaohao", {{"code", 1}, {"msg", "ok"}, {"data", json::array({entry("n1", "0")})}});
        kit.chooser->addSub();
        kit.loop().runUntilIdle();
        ASSERT_EQ(kit.services->alerts().shown().back().title, "添加新小号");
        kit.answerAlert(1, c.name);
        if (!c.sent) {
            EXPECT_EQ(kit.lastToast(*kit.chooser), "请输入有效字符") << c.name;
            // A refused name is stopped in the chooser, before any request.
            EXPECT_EQ(kit.sent("login/addxiaohao"), 0u) << c.name;
            continue;
        }
        ASSERT_TRUE(kit.sdk.pumpUntil([&] { return kit.chooser->dataSource().size() == 1; })) << c.name;
        EXPECT_EQ(kit.sdk.fake.lastRequest("login/addxiaohao")->params.value("x", ""), c.name);
        // The row comes from the reply's list and not from the typed name, which went out as x.
        EXPECT_EQ(kit.chooser->dataSource()[0].username, "n1");
    }
}

// The field a decides: 1, 2 and the text "1" let the player in, while 0 and -1 do not. The
// accepted cases carry a refusal text in b as well, to show that it is ignored there. In a
// refusal, b becomes the alert's message: the number 7 reads "7", and a missing b leaves the
// message empty.
TEST(SubAccountChooser, EntryAcceptedFromOneUpElseTheAlertLeaves) {
    const json refused = "该小号已被封禁";
    struct Case {
        json a;
        bool accepted;
        json b;  // null: the reply has no "b"
        const char* message;
    } cases[] = {{1, true, refused, ""},          {2, true, refused, ""},     {"1", true, refused, ""},
                 {0, false, refused, "该小号已被封禁"}, {-1, false, refused, "该小号已被封禁"},
                 {0, false, nullptr, ""},          {0, false, 7, "7"}};
    for (const auto& c : cases) {
        ChooserKit kit;
        json reply = {{"a", c.a}};
        // A null in the table means the field is left out of the reply, not sent as null.
        if (!c.b.is_null()) reply["b"] = c.b;
        kit.sdk.fake.setReply("Index/adddllog", reply);
        kit.chooser->checkLoginDataWithModel(hv::HVSubViewModel::fromJson(entry("a1", "1")).value());
        if (c.accepted) {
            ASSERT_TRUE(kit.sdk.pumpUntil([&] { return !kit.chosen.empty(); })) << c.a.dump();
            EXPECT_EQ(kit.chosen, std::vector<std::string>{"a1|s-a1"});
            // Acceptance only calls the block; the chooser stays on the card.
            EXPECT_EQ(kit.chooser->superview(), kit.card.get());
            const auto sent = kit.sdk.fake.lastRequest("Index/adddllog");
            EXPECT_EQ(sent->params.value("xh", ""), "a1");
            EXPECT_EQ(sent->params.value("username", ""), "player01");
            EXPECT_EQ(sent->params.value("imeil", ""), kit.sdk.device.value());
            continue;
        }
        // The loop is run inside the condition, so that an alert queued by the reply gets shown
        // before the count is read.
        ASSERT_TRUE(kit.sdk.pumpUntil([&] { kit.loop().runUntilIdle(); return kit.services->alerts().count() == 1; }));
        EXPECT_EQ(kit.services->alerts().shown()[0].title, "提示");
        EXPECT_EQ(kit.services->alerts().shown()[0].message, c.message) << reply.dump();
        // The chooser leaves after the player answers the alert, with its list emptied and the
        // block never called.
        kit.answerAlert(0);
        EXPECT_EQ(kit.chooser->superview(), nullptr) << c.a.dump();
        EXPECT_TRUE(kit.chooser->dataSource().empty());
        EXPECT_TRUE(kit.chosen.empty());
    }
}

// A lost connection is not a refusal: there is a toast and no leaving, so the chooser is still on
// the card.
TEST(SubAccountChooser, AFailedEntryToastsServerError) {
    ChooserKit kit;
    kit.sdk.fake.setFault("Index/adddllog", hv::fake::Fault::DropConnection);
    kit.chooser->checkLoginDataWithModel(hv::HVSubViewModel::fromJson(entry("a1", "1")).value());
    ASSERT_TRUE(kit.sdk.pumpUntil([&] { return kit.lastToast(*kit.chooser) == "服务器错误"; }));
    EXPECT_TRUE(kit.chosen.empty());
    EXPECT_EQ(kit.chooser->superview(), kit.card.get());
}

}  // namespace

namespace {

// The chooser sits on the login card: its rows and both buttons lie within the card's width, the
// add button opens the naming alert and the leave button takes the chooser off the card.
TEST(SubAccountChooser, FitsTheCardAndItsButtonsAddAndLeave) {
    ChooserKit kit;
    kit.card->setFrame({{100, 40}, {hv::HVLoginVC::kPageWidth, 310}});
    kit.chooser->setFrame(kit.card->bounds());
    // One entry marked as last used is enough to put both the nickname and the mark on screen for
    // the checks below.
    kit.sdk.fake.setReply("login/xiaohao", {{"code", 1}, {"msg", "ok"}, {"data", json::array({entry("a1", "1")})}});
    kit.chooser->loadData();
    ASSERT_TRUE(kit.sdk.pumpUntil([&] { return kit.chooser->dataSource().size() == 1; }));
    kit.chooser->layoutIfNeeded();
    kit.chooser->tableView().layoutIfNeeded();
    // The card is offset within the window, so the card and its parts are all converted to window
    // coordinates before they are compared.
    const ui::Rect card = kit.card->convertRect(kit.card->bounds(), nullptr);
    for (const char* id : {"hv.subAccounts.nickname", "hv.subAccounts.last", "hv.subAccounts.add", "hv.subAccounts.leave"}) {
        ui::View* view = kit.chooser->viewWithAccessibilityId(id);
        ASSERT_TRUE(view) << id;
        const ui::Rect shown = view->convertRect(view->bounds(), nullptr);
        EXPECT_GE(shown.minX(), card.minX()) << id;
        EXPECT_LE(shown.maxX(), card.maxX()) << id;
        EXPECT_LE(shown.maxY(), card.maxY()) << id;
    }

    // The taps go through the application's windows and not straight to a method, so the button
    // must be reachable on screen.
    ASSERT_TRUE(ui::testing::tapView(kit.f.app.windows(), "hv.subAccounts.add"));
    ASSERT_FALSE(kit.services->alerts().shown().empty());
    EXPECT_EQ(kit.services->alerts().shown().back().title, "添加新小号");
    // Button 0 closes the naming alert without adding a name; in the other tests button 1 submits
    // it.
    kit.answerAlert(0);

    ASSERT_TRUE(ui::testing::tapView(kit.f.app.windows(), "hv.subAccounts.leave"));
    // Leaving empties the list and takes the chooser off the card without choosing an account.
    EXPECT_FALSE(kit.chooser->superview());
    EXPECT_TRUE(kit.chooser->dataSource().empty());
    EXPECT_TRUE(kit.chosen.empty());
}

}  // namespace
