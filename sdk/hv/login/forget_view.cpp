// The password reset view.
#include "sdk/hv/login/forget_view.h"

#include "sdk/hv/core/endpoints.h"
#include "sdk/hv/core/reply_values.h"
#include "sdk/hv/ui/form_buttons.h"
#include "sdk/hv/ui/text_length.h"
#include "sdk/hv/ui/toast.h"

#include "platform/ui/application.h"
#include "platform/ui/attributed_text.h"
#include "platform/ui/button.h"

namespace hv {

namespace ui = platform::ui;

namespace {

// Lays out a phone, a new password and a code field and drives the password reset from them.
// doSendCode() asks for the text message; doCommit() runs isOK(), posts the three values and, when
// the reply's "a" is 1, schedules doClose(), which the close button also calls. Replies can arrive
// after the view is gone, so their blocks hold it weakly and do nothing once it has been
// destroyed.
std::shared_ptr<ui::TextField> field(ui::AppServices& services, const char* id, const char* placeholder, double y) {
    auto f = std::make_shared<ui::TextField>(services.keyboard());
    f->setFrame({{20, y}, {260, 36}});
    f->setAccessibilityId(id);
    f->setPlaceholder(placeholder);
    return f;
}

// Where the password's eye stands.
constexpr double kEyeLeft = 250;

}  // namespace

HVSuForgetView::HVSuForgetView(ui::AppServices& services, AccountRequests& requests, Transport& transport)
    : View(ui::Rect{{0, 0}, {300, 260}}), services_(services), requests_(requests), transport_(transport) {
    setAccessibilityId(std::string(kId));
    setBackgroundColor(ui::Color::white());
    setCornerRadius(8);
    titleL_ = formTitle(services, "hv.forget.title", "", {{20, 12}, {230, 26}});
    addSubview(titleL_);
    numF_ = field(services, "hv.forget.phone", "请输入手机号", 50);
    pwdF_ = field(services, "hv.forget.password", "请输入新密码", 96);
    pwdF_->setSecureTextEntry(true);
    // The field ends where its eye begins, so typed text never runs under it.
    pwdF_->setFrame({{20, 96}, {kEyeLeft - 4 - 20, 36}});
    codeF_ = field(services, "hv.forget.code", "请输入验证码", 142);
    codeF_->setFrame({{20, 142}, {150, 36}});
    for (const auto& f : {numF_, pwdF_, codeF_}) addSubview(f);
    // The return key moves on: phone, password, code; the code field only closes the keyboard.
    numF_->shouldReturn = [this](ui::TextField&) { return pwdF_->becomeFirstResponder(), true; };
    pwdF_->shouldReturn = [this](ui::TextField&) { return codeF_->becomeFirstResponder(), true; };
    codeF_->shouldReturn = [](ui::TextField& f) { return f.resignFirstResponder(), true; };

    codeBtn_ = std::make_shared<CountdownButton>(services);
    codeBtn_->setFrame({{180, 142}, {100, 36}});
    codeBtn_->setAccessibilityId("hv.forget.sendCode");
    codeBtn_->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { doSendCode(); });
    addSubview(codeBtn_);

    eyeBtn_ = passwordEyeButton(services, "hv.forget.eye", {{kEyeLeft, 96}, {30, 36}});
    eyeBtn_->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { showPwdOrHide(); });
    addSubview(eyeBtn_);
    auto commit = formActionButton("hv.forget.commit", "确定", {{20, 200}, {260, 40}});
    commit->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { doCommit(); });
    addSubview(commit);
    auto close = formCloseButton("hv.forget.close", {{260, 8}, {32, 32}});
    close->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { doClose(); });
    addSubview(close);
    touchHandler = [&services](ui::View&, ui::TouchPhase phase, ui::Point) {
        if (phase == ui::TouchPhase::Began) services.keyboard().endEditing();
    };
}

void HVSuForgetView::toast(const std::optional<std::string>& message) { CXRMessage::showMessage(services_, message, *this); }

void HVSuForgetView::doSendCode() {
    std::weak_ptr<ui::View> weak = weak_from_this();
    requests_.getSdkCode(
        numF_->text(), std::string(), std::string("5"),
        [weak](const BaseResponse& reply) {
            auto self = std::static_pointer_cast<HVSuForgetView>(weak.lock());
            if (!self) return;
            self->toast(textForState(reply.mesage));
            // The countdown starts when the server accepts the request, not at the tap, so a
            // refused request does not make the player wait through one.
            self->codeBtn_->startCountdown();
        },
        [weak](const Field& message) {
            auto self = std::static_pointer_cast<HVSuForgetView>(weak.lock());
            if (!self) return;
            self->toast(textForState(message));
            self->codeBtn_->reset();
        });
}

// Checks run in the order the fields stand, so the toast names the topmost problem. Lengths are
// UTF-16 units: the phone needs exactly 11, a password of 5 fails and one of 6 passes, and the
// code only has to be present.
std::optional<std::string> HVSuForgetView::isOK() {
    if (utf16Length(numF_->text()) != 11) return "请输入正确的手机号";
    if (utf16Length(pwdF_->text()) < 6) return "密码不少于6位";
    if (codeF_->text().empty()) return "请输入验证码";
    return std::nullopt;
}

void HVSuForgetView::doCommit() {
    if (auto failure = isOK()) {
        toast(failure);
        return;
    }
    Params params;
    params.setField("phone", numF_->text()).setField("yzm", codeF_->text()).setField("password", pwdF_->text());
    std::weak_ptr<ui::View> weak = weak_from_this();
    transport_.postScrambledPath(
        path::kForgetPassword, params,
        [weak](std::optional<nlohmann::json> reply) {
            auto self = std::static_pointer_cast<HVSuForgetView>(weak.lock());
            if (!self) return;
            // The server's text in "b" is shown for success and refusal alike; "a" alone decides
            // whether the form closes. After a refusal the fields keep their text for another try.
            self->toast(textForState(replyMember(reply, "b")));
            if (integerOf(replyMember(reply, "a")) != 1) return;
            // The toast is laid on this view and would vanish with it, so closing waits
            // kCloseDelay, half a second. The view is held weakly again because it may be
            // destroyed during that wait.
            self->close_ = platform::DelayedCall(self->services_.application().loop(), kCloseDelay, [weak] {
                if (auto view = std::static_pointer_cast<HVSuForgetView>(weak.lock())) view->doClose();
            });
        },
        [weak](std::optional<TransportError>) {
            if (auto self = std::static_pointer_cast<HVSuForgetView>(weak.lock())) self->toast(std::string("服务器错误"));
        });
}

void HVSuForgetView::showPwdOrHide() {
    eyeBtn_->setSelected(!eyeBtn_->selected());
    // The eye is flipped first and the field takes the opposite of it: selected shows the
    // password, unselected hides it. Deriving one from the other keeps the two in step.
    pwdF_->setSecureTextEntry(!eyeBtn_->selected());
}

void HVSuForgetView::doClose() {
    // The superview may hold the last reference: keep this view until the call returns.
    auto self = shared_from_this();
    // HVPwdLoginView keeps its form and shows the same one again, so the text is emptied here;
    // otherwise the old phone, password and code would reappear.
    numF_->setText("");
    pwdF_->setText("");
    codeF_->setText("");
    // The cover goes first, while superview() still leads to it; after this view has left its
    // parent the cover could no longer be reached.
    if (isShowCover && superview()) superview()->removeFromSuperview();
    removeFromSuperview();
}

}  // namespace hv
