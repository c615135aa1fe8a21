// The bind, unbind and real-name forms: field checks, code requests, the change requests and how
// each form leaves its cover.
#include "centre_kit.h"

#include "sdk/hv/usercenter/phone_forms.h"

#include "../ui/drawn_text.h"

#include "platform/ui/renderer.h"
#include "tests/support/ui_hooks.h"

#include <functional>

namespace {

namespace ui = platform::ui;
using hv::testing::CentreKit;
using nlohmann::json;

// Checks the forms for binding a phone, unbinding it and entering a real name by filling their
// fields, calling their actions and reading back toasts, parents of views, stored state and the
// parameters that reached the fake server. onCover stacks window, page, cover and form, so the
// superview pointers tell whether a form stayed open, left alone or took its cover along. Cases
// that need a kit build a new one, so no reply, request count or toast carries over. Replies and
// faults are set before the action that sends the request, and the result is read only after
// waiting for that path's reply count.
struct FormKit : CentreKit {
    std::shared_ptr<ui::View> page = ui::makeView<ui::View>(ui::Rect{{0, 0}, {375, 667}});
    std::shared_ptr<ui::View> cover = ui::makeView<ui::View>(ui::Rect{{0, 0}, {375, 667}});

    // The logging lambda holds this kit by pointer, so the kit has to outlive the form's last log
    // call. The lines land in logLines, where the unbind test looks for the logged reply.
    hv::PhoneFormContext formContext() {
        return {*services, sdk.vale, requests, *sdk.transport, [this](std::string_view l) { logLines.emplace_back(l); }};
    }
    // Gives the form a full chain of parents up to the window. The returned pointer keeps the form
    // alive after it has left its cover, so a test can still read its emptied fields and its null
    // superview.
    template <typename Form>
    std::shared_ptr<Form> onCover() {
        auto form = std::make_shared<Form>(formContext());
        window().addSubview(page);
        page->addSubview(cover);
        cover->addSubview(form);
        return form;
    }
};

TEST(PhoneForms, MaskKeepsTheFirstThreeAndTheUnitsFromTheEighth) {
    // The mask keeps up to three units, writes four stars whatever the length, and appends what
    // starts at the eighth unit: 13812345678 gives 138, the stars and 5678, while the seven units
    // of 1234567 leave nothing to append. The last row shows that units are characters: each of
    // its eleven takes three bytes in UTF-8, so a cut by bytes would keep only the first one.
    const std::pair<std::string, std::string> cases[] = {{"13812345678", "138****5678"},
                                                         {"12345678", "123****8"},
                                                         {"1234567", "123****"},
                                                         {"12", "12****"},
                                                         {"", "****"},
                                                         {"一二三四五六七八九十壹", "一二三****八九十壹"}};
    for (const auto& [number, masked] : cases) EXPECT_EQ(hv::maskedPhoneNumber(number), masked) << number;
}

TEST(PhoneForms, BindChecksTheNumberThenTheCodeBeforeSending) {
    // Ten and twelve digits fall on either side of the eleven that pass. The row with both fields
    // empty fixes the order of the checks, because it gets the number's toast and not the code's.
    struct Case {
        std::string number, code, toast;
    } cases[] = {{"1381234567", "1", "请输入正确的手机号"},
                 {"138123456789", "1", "请输入正确的手机号"},
                 {"", "", "请输入正确的手机号"},
                 {"13812345678", "", "请输入验证码"}};
    for (const auto& c : cases) {
        FormKit kit;
        auto form = kit.onCover<hv::HVSuBangView>();
        form->numF().setText(c.number);
        form->codeF().setText(c.code);
        form->doCommit();
        EXPECT_EQ(CentreKit::lastToast(*form), c.toast) << c.number;
        // A refused input leaves the form on its cover, so the player can correct the field and
        // commit again.
        EXPECT_EQ(form->superview(), kit.cover.get());
        EXPECT_EQ(kit.sent("Sdkhome/bdtel"), 0u);
    }
}

TEST(PhoneForms, CodeRequestsSendTheTypedNumberToBindAndTheAccountToUnbind) {
    // Bind sends the text of its number field as sj with an empty username; unbind sends the
    // account as username with an empty sj. The two also differ in type. The number's length is
    // not checked at this step: an empty field and the three digits 138 both go out, unlike at
    // commit.
    struct Case {
        bool unbind;
        std::string typed;
        json params;
    } cases[] = {{false, "", {{"sj", ""}, {"username", ""}, {"type", "4"}}},
                 {false, "138", {{"sj", "138"}, {"username", ""}, {"type", "4"}}},
                 {true, "", {{"sj", ""}, {"username", "player01"}, {"type", "7"}}}};
    for (const auto& c : cases) {
        FormKit kit;
        if (c.unbind) {
            auto form = kit.onCover<hv::HVSuJieView>();
            form->doGetCode();
            ASSERT_TRUE(kit.waitForReplies("Sdkhome/yzm", 1));
            // No reply is set in this test, so the fake's own answer serves as the accepted case,
            // and the countdown has to be running after it.
            EXPECT_TRUE(form->codeBtn().counting());
            EXPECT_EQ(CentreKit::lastToast(*form), "验证码已发送");
        } else {
            auto form = kit.onCover<hv::HVSuBangView>();
            form->numF().setText(c.typed);
            form->doSendCode();
            ASSERT_TRUE(kit.waitForReplies("Sdkhome/yzm", 1));
            EXPECT_TRUE(form->codeBtn().counting());
            EXPECT_FALSE(form->codeBtn().enabled());
        }
        // The whole object is compared, so an extra or missing key fails just as a wrong value
        // does.
        EXPECT_EQ(kit.sdk.fake.lastRequest("Sdkhome/yzm")->params, c.params);
    }
}

TEST(PhoneForms, AFailedCodeRequestFreesTheButtonAtOnce) {
    FormKit kit;
    // A 0 in a marks the refusal, and b holds the text that the form must toast.
    kit.sdk.fake.setReply("Sdkhome/yzm", {{"a", 0}, {"b", "发送太频繁"}});
    auto form = kit.onCover<hv::HVSuBangView>();
    form->numF().setText("13812345678");
    form->doSendCode();
    ASSERT_TRUE(kit.waitForReplies("Sdkhome/yzm", 1));
    EXPECT_EQ(CentreKit::lastToast(*form), "发送太频繁");
    // A refusal has to undo the whole waiting state: enabled again, no countdown, and the title
    // back to its first text. If one of them were left over, the player could not ask again or
    // would see a stale title.
    EXPECT_TRUE(form->codeBtn().enabled());
    EXPECT_FALSE(form->codeBtn().counting());
    EXPECT_EQ(form->codeBtn().currentTitle(), "获取验证码");
}

TEST(PhoneForms, BindSendsItsKeysAndReportsTheNumberAsSentMasked) {
    FormKit kit;
    // With 4321 issued for this number the commit goes through; the refusal test issues no code
    // and sends 9999.
    kit.sdk.fake.setIssuedCode("13812345678", "4321");
    auto form = kit.onCover<hv::HVSuBangView>();
    std::vector<std::string> reported;
    form->backBlock = [&](const std::string& masked) { reported.push_back(masked); };
    form->numF().setText("13812345678");
    form->codeF().setText("4321");
    form->doCommit();
    // The player edits the field before the reply comes.
    form->numF().setText("1");
    ASSERT_TRUE(kit.waitForReplies("Sdkhome/bdtel", 1));
    // The extra parentheses keep the commas inside the braces from being taken by the preprocessor
    // as further macro arguments.
    EXPECT_EQ(kit.sdk.fake.lastRequest("Sdkhome/bdtel")->params,
              (json{{"username", "player01"}, {"tel", "13812345678"}, {"newcode", "4321"}, {"cpsId", "agent-1"},
                    {"appid", "app-7"}}));
    // The form must mask the number it sent, not what the field holds when the reply comes: by
    // then the field reads 1, which would be reported as 1****.
    EXPECT_EQ(reported, (std::vector<std::string>{"138****5678"}));
    // Success takes both the form and its cover off their parents and empties the fields, so
    // nothing typed stays behind in the form.
    EXPECT_EQ(form->superview(), nullptr);
    EXPECT_EQ(kit.cover->superview(), nullptr);
    EXPECT_EQ(form->numF().text(), "");
    EXPECT_EQ(form->codeF().text(), "");
}

TEST(PhoneForms, RefusalsAndFailedTransfersKeepTheFormOpen) {
    // Each form meets both kinds of failure: a refusal shows the server's text about the code, a
    // dropped connection the general server error.
    struct Case {
        bool unbind;
        bool fault;
        std::string toast;
    } cases[] = {{false, false, "验证码错误"}, {false, true, "服务器错误"}, {true, false, "验证码错误"}, {true, true, "服务器错误"}};
    for (const auto& c : cases) {
        FormKit kit;
        const std::string path = c.unbind ? "Sdkhome/jiebang" : "Sdkhome/bdtel";
        if (c.fault) kit.sdk.fake.setFault(path, hv::fake::Fault::DropConnection);
        int reports = 0;
        // Held as a plain view so that the checks after the branches serve both forms. The blocks
        // are set inside the branches because bind reports a masked number and unbind reports
        // nothing.
        std::shared_ptr<ui::View> form;
        if (c.unbind) {
            auto jie = kit.onCover<hv::HVSuJieView>();
            jie->backBlock = [&] { ++reports; };
            jie->codeF().setText("9999");
            jie->doCommit();
            form = jie;
        } else {
            auto bang = kit.onCover<hv::HVSuBangView>();
            bang->backBlock = [&](const std::string&) { ++reports; };
            bang->numF().setText("13812345678");
            bang->codeF().setText("9999");
            bang->doCommit();
            form = bang;
        }
        // A dropped connection counts as a reply here too, so one wait serves both kinds of
        // failure.
        ASSERT_TRUE(kit.waitForReplies(path, 1));
        EXPECT_EQ(CentreKit::lastToast(*form), c.toast) << path;
        // A report would tell the form's owner that the phone had changed, so no failure may run
        // the block.
        EXPECT_EQ(reports, 0);
        EXPECT_EQ(form->superview(), kit.cover.get());
    }
}

TEST(PhoneForms, UnbindNeedsACodeAndSendsItsKeys) {
    FormKit kit;
    kit.sdk.fake.setReply("Sdkhome/jiebang", {{"a", 1}, {"b", "解绑成功"}});
    auto form = kit.onCover<hv::HVSuJieView>();
    int reports = 0;
    form->backBlock = [&] { ++reports; };
    // The first commit runs with an empty code and must stop before sending. That keeps the reply
    // count at zero, so the wait for one reply further down belongs to the second commit.
    form->doCommit();
    EXPECT_EQ(CentreKit::lastToast(*form), "请输入验证码");
    EXPECT_EQ(kit.sent("Sdkhome/jiebang"), 0u);
    form->codeF().setText("5555");
    form->doCommit();
    ASSERT_TRUE(kit.waitForReplies("Sdkhome/jiebang", 1));
    EXPECT_EQ(kit.sdk.fake.lastRequest("Sdkhome/jiebang")->params,
              (json{{"code", "5555"}, {"username", "player01"}, {"cpsId", "agent-1"}, {"appid", "app-7"}}));
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(form->superview(), nullptr);
    EXPECT_EQ(kit.cover->superview(), nullptr);
    // The reply is logged as its description, its texts as they are.
    EXPECT_NE(std::find(kit.logLines.begin(), kit.logLines.end(), "结果 = {\n\ta : 1,\n\tb : 解绑成功\n}"),
              kit.logLines.end());
}

TEST(SuRealNameForm, ChecksTheNameThenTheIdNumber) {
    // The second row has an ID number but no name and still gets the name's toast, which shows
    // that the name is checked first.
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"", "", "请输入姓名"}, {"", "110", "请输入姓名"}, {"张三", "", "请输入身份证号"}};
    for (const auto& [name, id, toast] : cases) {
        FormKit kit;
        auto form = kit.onCover<hv::HVSuRzView>();
        form->nameF().setText(name);
        form->codeF().setText(id);
        form->doCommit();
        EXPECT_EQ(CentreKit::lastToast(*form), toast);
        EXPECT_EQ(kit.sent("login/idcheck"), 0u);
    }
}

TEST(SuRealNameForm, AVerificationUpdatesTheStateReportsOnceAndLeavesWithItsCover) {
    // The outcome must be the same with and without login data; only the second run has a
    // LoginResult whose status must follow.
    for (const bool withLoginData : {false, true}) {
        FormKit kit;
        // This reply marks success in z, where the phone replies use a, and it mixes text and
        // numbers among its values.
        kit.sdk.fake.setReply("login/idcheck", {{"z", 1}, {"b", "认证成功"}, {"nrz", "1"}, {"frz", 0}, {"rz", 1}});
        auto form = kit.onCover<hv::HVSuRzView>();
        // With this flag set the form takes its cover away on leaving; without it, the cover
        // stays, as the closing test shows.
        form->isShowCover = true;
        if (withLoginData) {
            hv::LoginResult login;
            login.isMustRZ = true;
            form->setLoginData(login);
            EXPECT_TRUE(form->closeBtn().hidden());
        }
        int reports = 0;
        form->rzBlock = [&] { ++reports; };
        form->nameF().setText("张三");
        form->codeF().setText("110101199001011234");
        form->doCommit();
        ASSERT_TRUE(kit.waitForReplies("login/idcheck", 1));
        // Exactly one run: if leaving the form ran the block again, as closing without a cover
        // does, this would be 2.
        EXPECT_EQ(reports, 1);
        EXPECT_EQ(form->superview(), nullptr);
        EXPECT_EQ(kit.cover->superview(), nullptr);
        EXPECT_EQ(form->nameF().text(), "");
        EXPECT_TRUE(kit.sdk.vale.isRz());
        if (withLoginData) {
            ASSERT_TRUE(form->loginData());
            // The status kept in the form's login data and the one in the shared values must agree
            // after a verification.
            EXPECT_EQ(hv::textForState(form->loginData()->rzStatus), kit.sdk.vale.isRz());
        }
    }
}

TEST(SuRealNameForm, ClosingRunsTheBlockOnlyWithoutACover) {
    // Without the flag, closing runs the block and leaves the cover attached; with it, the form
    // goes together with its cover and runs nothing.
    for (const bool onCover : {false, true}) {
        FormKit kit;
        auto form = kit.onCover<hv::HVSuRzView>();
        form->isShowCover = onCover;
        int reports = 0;
        form->rzBlock = [&] { ++reports; };
        form->nameF().setText("张三");
        form->doClose();
        EXPECT_EQ(reports, onCover ? 0 : 1);
        EXPECT_EQ(form->superview(), nullptr);
        // One equality covers both directions: the cover has to be gone with the flag and still in
        // place without it.
        EXPECT_EQ(kit.cover->superview() == nullptr, onCover);
        EXPECT_EQ(form->nameF().text(), "");
    }
}

TEST(SuRealNameForm, LoginDataHidesTheCloseButtonWhateverItHolds) {
    for (const bool mustVerify : {false, true}) {
        FormKit kit;
        auto form = kit.onCover<hv::HVSuRzView>();
        // Checked before the data is set, so that the hidden state further down can only come from
        // setLoginData.
        EXPECT_FALSE(form->closeBtn().hidden());
        hv::LoginResult login;
        login.isMustRZ = mustVerify;
        form->setLoginData(login);
        EXPECT_TRUE(form->closeBtn().hidden());
    }
}

}  // namespace

TEST(PhoneFormLooks, EveryTitleStandsOutFromItsForm) {
    using Maker = std::function<std::shared_ptr<ui::View>(FormKit&)>;
    const Maker bind = [](FormKit& kit) { return kit.onCover<hv::HVSuBangView>(); };
    const Maker unbind = [](FormKit& kit) { return kit.onCover<hv::HVSuJieView>(); };
    const Maker realName = [](FormKit& kit) { return kit.onCover<hv::HVSuRzView>(); };
    const struct {
        Maker make;
        const char* id;
    } cases[] = {{bind, "hv.bindPhone.sendCode"},   {bind, "hv.bindPhone.commit"},     {bind, "hv.bindPhone.close"},
                 {unbind, "hv.unbindPhone.sendCode"}, {unbind, "hv.unbindPhone.commit"}, {unbind, "hv.unbindPhone.close"},
                 {realName, "hv.suRealName.commit"},  {realName, "hv.suRealName.close"}};
    for (const auto& c : cases) {
        FormKit kit;
        // The forms lie on the user centre's dimming cover over its grey home page.
        kit.page->setBackgroundColor(ui::Color::hex(0xF5F5F5));
        kit.cover->setBackgroundColor({0, 0, 0, 0.3});
        // The returned pointer is dropped here, so from now on the view tree alone keeps the form
        // alive.
        c.make(kit);
        // An ID that is not shown, or that belongs to something other than a button, gives null
        // and stops the test before the pointer is used.
        auto* button = dynamic_cast<ui::Button*>(ui::testing::findShownView(kit.f.app.windows(), c.id));
        ASSERT_NE(button, nullptr) << c.id;
        const ui::Renderer renderer(kit.services->fonts(), kit.services->images());
        // The window is passed along with the button because the title has to stand out from what
        // is drawn around it, dimmed page included.
        EXPECT_GE(hv::testing::titleStandOutPixels(renderer, kit.window(), *button), 10) << c.id;
    }
}
