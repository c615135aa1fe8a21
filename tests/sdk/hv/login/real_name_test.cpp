// The real-name form and the notice decision.
#include "sdk/hv/login/real_name_view.h"

#include "sdk/hv/login/login_window.h"

#include "../hv_test_kit.h"
#include "../ui/hv_ui_kit.h"

#include "platform/ui/label.h"

#include <gtest/gtest.h>

namespace {

namespace ui = platform::ui;
using nlohmann::json;

// The form sits on a cover, and the cover on the window, so a test can tell the form leaving alone
// from the cover going with it. The done counter grows with each call of rzBlock, through which
// the form hands on. Members are initialised in declaration order: requests needs sdk, and form
// needs both.
struct RzKit : hv::testing::UiServices {
    hv::testing::SdkFixture sdk;
    hv::AccountRequests requests{sdk.context()};
    std::shared_ptr<ui::View> cover = ui::makeView<ui::View>(window().bounds());
    std::shared_ptr<hv::HVLoginRzView> form = std::make_shared<hv::HVLoginRzView>(*services, sdk.vale, requests);
    int done = 0;
    RzKit() {
        window().addSubview(cover);
        cover->addSubview(form);
        // The block keeps a plain pointer to the kit, so the kit must stay where it was built for
        // as long as the form can call it.
        form->rzBlock = [this] { ++done; };
    }
    // Later toasts overwrite earlier ones, so the last in subview order wins. With no toast the
    // result is empty and compares unequal to any text, which lets a test poll it.
    std::optional<std::string> lastToast() const {
        std::optional<std::string> text;
        for (const auto& v : form->subviews())
            if (v->kind() == "CXRMessage") text = static_cast<ui::Label*>(v->viewWithAccessibilityId("hv.toast.text"))->text();
        return text;
    }
};

hv::LoginResult loginWith(bool mustRz, const char* rzStatus) {
    hv::LoginResult r;
    r.isMustRZ = mustRz;
    r.rzStatus = json(rzStatus);
    return r;
}

TEST(RealNameForm, AMandatoryFormHasNoCloseButton) {
    RzKit kit;
    kit.form->setLoginData(loginWith(true, "0"));
    EXPECT_TRUE(kit.form->closeBtn().hidden());
    EXPECT_EQ(kit.form->rzBtnLeft(), 15);
    kit.form->setLoginData(loginWith(false, "0"));
    EXPECT_FALSE(kit.form->closeBtn().hidden());
    EXPECT_EQ(kit.form->rzBtnLeft(), 157.5);
    EXPECT_EQ(kit.form->closeBtn().borderColor(), ui::Color::rgb(0x99, 0x99, 0x99));
}

// On the login card, narrower than the form was drawn for, the fields and buttons stay inside it.
TEST(RealNameForm, FitsTheLoginCard) {
    RzKit kit;
    kit.form->setFrame({{0, 0}, {hv::HVLoginVC::kPageWidth, 310}});
    for (const bool mandatory : {true, false}) {
        kit.form->setLoginData(loginWith(mandatory, "0"));
        kit.form->layoutIfNeeded();
        for (const char* id : {"hv.realName.name", "hv.realName.idNumber", "hv.realName.close", "hv.realName.verify"}) {
            const ui::View* part = kit.form->viewWithAccessibilityId(id);
            ASSERT_TRUE(part) << id;
            // The left side is only held to not being negative, while the right side must keep 15
            // free.
            EXPECT_GE(part->frame().minX(), 0) << id << mandatory;
            EXPECT_LE(part->frame().maxX(), hv::HVLoginVC::kPageWidth - 15) << id << mandatory;
        }
    }
}

// The name is checked before the number: with only the number filled in, the toast still asks for
// the name. The number's own message comes once the name is there and the number is empty again.
TEST(RealNameForm, EmptyFieldsAreRefusedInOrder) {
    RzKit kit;
    kit.form->doCommit();
    EXPECT_EQ(kit.lastToast(), "请输入姓名");
    kit.form->codeF().setText("110101199001011234");
    kit.form->doCommit();
    EXPECT_EQ(kit.lastToast(), "请输入姓名");
    kit.form->nameF().setText("张三");
    kit.form->codeF().setText("");
    kit.form->doCommit();
    EXPECT_EQ(kit.lastToast(), "请输入身份证号");
    // Refusals of empty fields are settled in the form, so nothing reaches the server.
    EXPECT_FALSE(kit.sdk.fake.lastRequest("login/idcheck"));
}

// The form starts with status "0" and the reply brings "1", which must land both in the login data
// handed on and in the stored value. The form then clears the name and leaves, but the cover stays
// on the window.
TEST(RealNameForm, AVerifiedFormCarriesTheReplysStatusOnAndLeaves) {
    RzKit kit;
    kit.form->setLoginData(loginWith(true, "0"));
    kit.form->nameF().setText("张三");
    kit.form->codeF().setText("110101199001011234");
    kit.form->doCommit();
    ASSERT_TRUE(kit.sdk.pumpUntil([&] { return kit.done == 1; }));
    ASSERT_TRUE(kit.form->loginData());
    EXPECT_EQ(hv::textOf(kit.form->loginData()->rzStatus), "1");
    EXPECT_EQ(kit.sdk.vale.isRz(), std::optional<std::string>("1"));
    EXPECT_EQ(kit.form->nameF().text(), "");
    EXPECT_EQ(kit.form->superview(), nullptr);
    EXPECT_EQ(kit.cover->superview(), &kit.window());
}

TEST(RealNameForm, ARefusalKeepsTheFormOpen) {
    RzKit kit;
    // The number "1" is not empty, so it passes the form's own check. The refusal comes from the
    // server, with z as 0 and b as the text to toast.
    kit.sdk.fake.setReply("login/idcheck", {{"z", 0}, {"b", "身份证号错误"}});
    kit.form->nameF().setText("张三");
    kit.form->codeF().setText("1");
    kit.form->doCommit();
    ASSERT_TRUE(kit.sdk.pumpUntil([&] { return kit.lastToast() == "身份证号错误"; }));
    EXPECT_EQ(kit.done, 0);
    EXPECT_EQ(kit.form->superview(), kit.cover.get());
}

// Without a cover, closing calls the block and leaves the parent view in place. With isShowCover
// set, it takes the parent off the window as well and the block stays silent.
TEST(RealNameForm, ClosingCallsTheBlockExceptOnACover) {
    for (const bool onCover : {false, true}) {
        RzKit kit;
        kit.form->isShowCover = onCover;
        kit.form->setLoginData(loginWith(false, "0"));
        kit.form->nameF().setText("张三");
        kit.form->doClose();
        EXPECT_EQ(kit.done, onCover ? 0 : 1);
        EXPECT_EQ(kit.form->superview(), nullptr);
        // Compares two booleans: the cover is gone exactly when onCover is true.
        EXPECT_EQ(kit.cover->superview() == nullptr, onCover);
        EXPECT_EQ(hv::textOf(kit.form->loginData()->rzStatus), "0");
    }
}

// The player taps again, or closes the form, while the verification is out: the road runs once and
// the late reply of a form that is done changes nothing on it.
TEST(RealNameForm, ATapWhileTheVerificationIsOutRunsTheRoadOnce) {
    struct Case {
        const char* name;
        void (hv::HVLoginRzView::*second)();
        const char* rzStatus;  // handed on by the road
    } cases[] = {
        {"second verify", &hv::HVLoginRzView::doCommit, "1"},
        {"close", &hv::HVLoginRzView::doClose, "0"},
    };
    for (const auto& c : cases) {
        RzKit kit;
        // A failed ASSERT returns from the test at once, so the held replies are released in a
        // destructor. It is declared after the kit and therefore runs while the fake server still
        // exists.
        struct Release {
            hv::fake::FakeAccountServer& fake;
            ~Release() { fake.releaseHeldReplies(); }
        } release{kit.sdk.fake};
        kit.sdk.fake.setFault("login/idcheck", hv::fake::Fault::HeldReply);
        kit.form->setLoginData(loginWith(false, "0"));
        kit.form->nameF().setText("张三");
        kit.form->codeF().setText("110101199001011234");
        kit.form->doCommit();
        ASSERT_TRUE(kit.sdk.pumpUntil([&] { return kit.sdk.fake.heldReplies() == 1; })) << c.name;
        ((*kit.form).*c.second)();
        kit.sdk.fake.releaseHeldReplies();
        // Waits for the stored value and not for done, because closing has already raised done to
        // 1 before the reply arrives. The stored value shows that the late reply was handled.
        ASSERT_TRUE(kit.sdk.pumpUntil([&] { return kit.sdk.vale.isRz() == std::optional<std::string>("1"); }))
            << c.name;
        // A second request, had one gone out, might be held only after the first release.
        // Releasing again lets it through.
        kit.sdk.fake.releaseHeldReplies();
        ASSERT_TRUE(kit.sdk.pumpUntil([&] { return kit.done >= 1; })) << c.name;
        int sent = 0;
        for (const auto& r : kit.sdk.fake.transcript()) sent += r.path == "login/idcheck";
        EXPECT_EQ(sent, 1) << c.name;
        EXPECT_EQ(kit.done, 1) << c.name;
        EXPECT_EQ(kit.form->superview(), nullptr) << c.name;
        EXPECT_EQ(hv::textOf(kit.form->loginData()->rzStatus), c.rzStatus) << c.name;
    }
}

// Missing or null content is never shown. Otherwise status "1" shows the notice even if its id is
// stored, and status "0" shows it only for an id that differs from the stored one: 8 against "7"
// is shown, 7 against "7" is not, whether the id comes as a number or as text.
TEST(LoginNotice, ShownForStatusOneOrANewIdAndNeverWithoutContent) {
    struct Case {
        const char* name;
        std::optional<json> content;
        std::string status;
        json id;
        std::optional<std::string> stored;
        bool shown;
    } cases[] = {
        {"status 0, id stored", json("公告"), "0", json("7"), "7", false},
        {"status 0, new id", json("公告"), "0", json("8"), "7", true},
        {"status 0, id as number", json("公告"), "0", json(7), "7", false},
        {"status 0, none stored", json("公告"), "0", json("7"), std::nullopt, true},
        {"status 1, id stored", json("公告"), "1", json("7"), "7", true},
        {"null content", json(nullptr), "1", json("8"), "7", false},
        {"no content", std::nullopt, "1", json("8"), "7", false},
    };
    for (const auto& c : cases) {
        hv::GetNotice notice;
        notice.content = c.content;
        notice.status = c.status;
        notice.noticeId = c.id;
        EXPECT_EQ(hv::shouldShowNotice(notice, c.stored), c.shown) << c.name;
    }
}

TEST(LoginNotice, ThePageShowsTheTextAndItsCloseCallsTheBlock) {
    hv::testing::UiServices kit;
    auto notice = std::make_shared<hv::HVNoticeVC>(*kit.services);
    notice->view();
    EXPECT_FALSE(notice->textView().editable());
    int closed = 0;
    // Adds 1 only when the block is handed this very page, so the count checks the argument as
    // well as the call.
    notice->noticeHiddenBlock = [&](hv::HVNoticeVC& vc) { closed += &vc == notice.get(); };
    notice->doCloseBtnClick();
    EXPECT_EQ(closed, 1);
}

}  // namespace
