// The login window's pages.
#include "sdk/hv/login/login_pages.h"

#include "sdk/hv/core/endpoints.h"
#include "sdk/hv/core/reply_values.h"
#include "sdk/hv/core/request_support.h"
#include "sdk/hv/core/string_helpers.h"
#include "sdk/hv/ui/form_buttons.h"
#include "sdk/hv/ui/hex_color.h"
#include "sdk/hv/ui/text_length.h"
#include "sdk/hv/ui/toast.h"

#include "platform/ui/application.h"
#include "platform/ui/attributed_text.h"

#include <array>

namespace hv {

namespace ui = platform::ui;

namespace {

// The password page's link to the reset form, and that form's title.
constexpr const char* kForgetTitle = "忘记密码";

// A page's login or register button. A toast stands two thirds of the way down the free height of
// the page (about 154 to 193 here) or of the card (171 to 210 in the page's terms): the button
// lies below both, so a message never hides the button that brought it.
const ui::Rect kActionFrame{{20, 214}, {260, 40}};

// Supplies three form pages and a quick-login page for the login window. The form pages share
// LoginFormPage, which owns two fields and the way to a login: loginBtnClick() asks the page's own
// isOK(), then passes both texts to loginBlock. The pages do not log in themselves; they report to
// their host through blocks, and an empty block is skipped. Requests for codes and proposed names
// go out directly, and their replies find the page through a weak pointer.
std::shared_ptr<ui::TextField> makeField(ui::AppServices& services, const char* id, double y) {
    auto f = std::make_shared<ui::TextField>(services.keyboard());
    f->setFrame({{20, y}, {260, 36}});
    f->setAccessibilityId(id);
    return f;
}

template <typename Page>
std::shared_ptr<Page> lockAs(const std::weak_ptr<ui::View>& weak) {
    // The cast is unchecked, so Page must be the type of the view the weak pointer came from. The
    // result is empty once the page is gone and otherwise keeps it alive while the caller works
    // with it.
    return std::static_pointer_cast<Page>(weak.lock());
}

}  // namespace

LoginFormPage::LoginFormPage(LoginPageContext context, const char* id, const char* firstId, const char* secondId)
    : View(ui::Rect{{0, 0}, {300, 220}}), context_(context) {
    setAccessibilityId(id);
    first_ = makeField(context.services, firstId, 20);
    second_ = makeField(context.services, secondId, 66);
    addSubview(first_);
    addSubview(second_);
    first_->shouldReturn = [this](ui::TextField& f) {
        f.resignFirstResponder();
        second_->becomeFirstResponder();
        return true;
    };
    // Return in the second field only closes the keyboard; logging in takes a tap on the button.
    second_->shouldReturn = [](ui::TextField& f) {
        f.resignFirstResponder();
        return true;
    };
    touchHandler = [this](ui::View&, ui::TouchPhase phase, ui::Point) {
        if (phase == ui::TouchPhase::Began) context_.services.keyboard().endEditing();
    };
}

void LoginFormPage::toast(const std::optional<std::string>& message) {
    CXRMessage::showMessage(context_.services, message, *this);
}

std::shared_ptr<ui::Button> LoginFormPage::addButton(const char* id, const char* title, const ui::Rect& frame,
                                                     std::function<void()> action) {
    // The width picks the style: the 260-point login button becomes an action button, the
    // 120-point agreement and 80-point reset entries become links. Narrowing a button below 200
    // therefore changes its look as well.
    return addButton(frame.size.width >= 200 ? formActionButton(id, title, frame) : formLinkButton(id, title, frame),
                     std::move(action));
}

std::shared_ptr<ui::Button> LoginFormPage::addButton(std::shared_ptr<ui::Button> b, std::function<void()> action) {
    b->addTarget(ui::ControlEvent::TouchUpInside, [action = std::move(action)](ui::Control&) { action(); });
    addSubview(b);
    return b;
}

void LoginFormPage::loginBtnClick() {
    // The keyboard closes before the check, so it is gone whether a toast or the login follows.
    context_.services.keyboard().endEditing();
    if (auto failure = isOK()) {
        toast(failure);
        return;
    }
    // What the two texts mean depends on the page: phone and code on one, name and password on the
    // others.
    if (loginBlock) loginBlock(first_->text(), second_->text());
}

HVPhoneLoginView::HVPhoneLoginView(LoginPageContext context)
    : LoginFormPage(context, "hv.login.phonePage", "hv.login.phone", "hv.login.code") {
    first_->setPlaceholder("请输入手机号");
    second_->setPlaceholder("请输入验证码");
    // The code field shrinks from 260 to 150 points and ends at x 170, which leaves room for the
    // button that starts at 180.
    second_->setFrame({{20, 66}, {150, 36}});
    codeBtn_ = std::make_shared<CountdownButton>(context.services);
    codeBtn_->setFrame({{180, 66}, {100, 36}});
    codeBtn_->setAccessibilityId("hv.login.getCode");
    codeBtn_->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { getCode(); });
    addSubview(codeBtn_);
    // The block reaches protocol_ through this when it is tapped, by which time the assignment
    // from addButton() is done; capturing the pointer itself here would copy an empty one.
    protocol_ = addButton(checkBoxButton(context.services, "hv.login.phoneAgree", "我已阅读并同意", {{20, 112}, {140, 24}}), [this] {
        protocol_->setSelected(!protocol_->selected());
    });
    addButton("hv.login.phoneProtocol", "《用户协议》", {{160, 112}, {120, 24}}, [this] {
        if (protocolBlock) protocolBlock();
    });
    addButton("hv.login.phoneLogin", "登录", kActionFrame, [this] { loginBtnClick(); });
}

std::optional<std::string> HVPhoneLoginView::isOK() {
    // The agreement comes before the fields, so an unticked box is the first thing reported even
    // when the phone is wrong too.
    if (!protocol_->selected()) return "请确认用户协议";
    if (utf16Length(first_->text()) != 11) return "请检查手机号";
    if (second_->text().empty()) return "输入验证码";
    return std::nullopt;
}

void HVPhoneLoginView::getCode() {
    // Asking for a code needs only an 11-unit phone; the agreement is not checked until the login
    // itself.
    if (utf16Length(first_->text()) != 11) {
        toast(std::string("请检查手机号"));
        return;
    }
    std::weak_ptr<ui::View> weak = weak_from_this();
    context_.requests.getSdkCode(
        first_->text(), std::string(), std::string("8"),
        [weak](const BaseResponse& reply) {
            if (auto self = lockAs<HVPhoneLoginView>(weak)) {
                self->toast(textForState(reply.mesage));
                self->codeBtn_->startCountdown();
            }
        },
        [weak](const Field& message) {
            if (auto self = lockAs<HVPhoneLoginView>(weak)) {
                self->toast(textForState(message));
                self->codeBtn_->reset();
            }
        });
}

HVPwdLoginView::HVPwdLoginView(LoginPageContext context)
    : LoginFormPage(context, "hv.login.passwordPage", "hv.login.name", "hv.login.password") {
    first_->setPlaceholder("请输入用户名");
    second_->setPlaceholder("请输入密码");
    second_->setSecureTextEntry(true);
    // A missing or empty stored name leaves the field empty, so its placeholder still shows.
    if (auto name = context.vale.userName(); name && !name->empty()) first_->setText(*name);
    addButton("hv.login.forget", kForgetTitle, {{200, 112}, {80, 24}}, [this] { forgetPwd(); });
    addButton("hv.login.passwordLogin", "登录", kActionFrame, [this] { loginBtnClick(); });
}

std::optional<std::string> HVPwdLoginView::isOK() {
    // The name needs 6 UTF-16 units, but the password only has to be present; the 6-unit minimum
    // for passwords applies where one is set, in registration and reset.
    if (utf16Length(first_->text()) < 6) return "用户名不少于6位";
    if (second_->text().empty()) return "请输入密码";
    return std::nullopt;
}

HVSuForgetView& HVPwdLoginView::forgetView() {
    // The form is built at first use and then kept, so later taps bring back the same object. Its
    // frame grows from the 260 points of height it gives itself to 310.
    if (!forget_) {
        forget_ = std::make_shared<HVSuForgetView>(context_.services, context_.requests, context_.transport);
        forget_->setFrame({{0, 0}, {300, 310}});
        forget_->setName(kForgetTitle);
    }
    return *forget_;
}

void HVPwdLoginView::forgetPwd() {
    // The form is laid on the card, not on this page. The card is held weakly, and once it is gone
    // the tap does nothing.
    auto card = loginView.lock();
    if (!card) return;
    // Called for its effect: it fills forget_, which the next line hands to the card.
    forgetView();
    card->addSubview(forget_);
}

HVRandomLoginView::HVRandomLoginView(LoginPageContext context)
    : LoginFormPage(context, "hv.login.registerPage", "hv.login.newName", "hv.login.newPassword") {
    first_->setPlaceholder("请输入用户名");
    second_->setPlaceholder("请设置密码");
    second_->setSecureTextEntry(true);
    eye_ = addButton(passwordEyeButton(context.services, "hv.login.eye", {{250, 66}, {30, 36}}), [this] { showOrHidePwd(); });
    // The field ends where its eye begins, so typed text never runs under it.
    second_->setFrame({second_->frame().origin, {eye_->frame().minX() - 4 - second_->frame().minX(), second_->frame().size.height}});
    protocol_ = addButton(checkBoxButton(context.services, "hv.login.registerAgree", "我已阅读并同意", {{20, 112}, {140, 24}}), [this] {
        protocol_->setSelected(!protocol_->selected());
    });
    addButton("hv.login.registerProtocol", "《用户协议》", {{160, 112}, {120, 24}}, [this] {
        if (protocolBlock) protocolBlock();
    });
    addButton("hv.login.register", "注册并登录", kActionFrame, [this] { loginBtnClick(); });
}

void HVRandomLoginView::proposeName() {
    Params params;
    params.setField("z", context_.vale.appID());
    std::weak_ptr<ui::View> weak = weak_from_this();
    context_.transport.postScrambledPath(
        path::kOneClickRegister, params,
        [weak](std::optional<nlohmann::json> reply) {
            auto self = lockAs<HVRandomLoginView>(weak);
            // A vanished page or any value of "z" other than 1 ends here, and a reply without text
            // in "b" changes nothing either, so the name field then keeps what it holds.
            if (!self || integerOf(replyMember(reply, "z")) != 1) return;
            if (auto name = textForState(replyMember(reply, "b"))) self->first_->setText(*name);
        },
        [](std::optional<TransportError>) {});
}

std::optional<std::string> HVRandomLoginView::isOK() {
    // The same order as on the phone page, agreement first, then the fields from top to bottom;
    // name and password both need at least 6 UTF-16 units.
    if (!protocol_->selected()) return "请确认用户协议";
    if (utf16Length(first_->text()) < 6) return "用户名不少于6位";
    if (utf16Length(second_->text()) < 6) return "密码不能少于6位";
    return std::nullopt;
}

void HVRandomLoginView::showOrHidePwd() {
    // Selected means the password is readable. The field follows the eye's new state, so this line
    // has to come first.
    eye_->setSelected(!eye_->selected());
    second_->setSecureTextEntry(!eye_->selected());
}

HVQuickLoginView::HVQuickLoginView(LoginPageContext context) : View(ui::Rect{{0, 0}, {300, 50}}), context_(context) {
    setAccessibilityId("hv.login.quickPage");
    auto b = ui::makeView<ui::Button>(bounds());
    b->setAccessibilityId("hv.login.quick");
    b->setTitle("盒子一键登录");
    b->setTitleColor(colorWithHexString(kFormAccent));
    b->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { doBtnClick(); });
    addSubview(b);
}

void HVQuickLoginView::doBtnClick() {
    const Settings& settings = context_.transport.settings();
    auto& app = context_.services.application();
    // A bare scheme name gets its "://", so the hand-over is an address the opener can route.
    const std::string& configured = settings.boxAppScheme;
    const std::string scheme = configured.find(':') == std::string::npos ? configured + "://" : configured;
    const std::string game = urlEncodedString(context_.vale.gameID().value_or("")).value_or("");
    const std::string boxUrl = scheme + "quickLogin&" + game;
    // The box app's scheme is the only one besides the web's that the hand-over may open.
    const std::string schemeName = scheme.substr(0, scheme.find(':'));
    // The array only views schemeName, so that string must stay alive and unchanged through both
    // calls below.
    const std::array<std::string_view, 1> box = {schemeName};
    if (!schemeName.empty() && app.canOpenURL(boxUrl, box)) {
        app.openURL(boxUrl, box);
        // Only a hand-over to the box app is announced; the welcome page opened below does not
        // count as a started quick login.
        if (quickLoginOpened) quickLoginOpened();
        return;
    }
    const std::string channel = urlEncodedString(context_.vale.chanelid().value_or("")).value_or("");
    // Reached when no box scheme is configured or the app cannot be opened. The query is appended
    // with its own question mark, so the configured page address must not already carry one;
    // without a channel the value after "ag=" is empty.
    app.openURL(settings.boxWelcomePage + "?ag=" + channel);
}

}  // namespace hv
