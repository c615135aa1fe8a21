// The bind, unbind and real-name forms of the user centre.
#include "sdk/hv/usercenter/phone_forms.h"

#include "sdk/hv/core/endpoints.h"
#include "sdk/hv/core/log_description.h"
#include "sdk/hv/core/request_support.h"
#include "sdk/hv/ui/form_buttons.h"
#include "sdk/hv/ui/real_name_form.h"
#include "sdk/hv/ui/text_length.h"
#include "sdk/hv/ui/toast.h"

#include "platform/ui/application.h"
#include "platform/ui/attributed_text.h"
#include "platform/ui/label.h"

namespace hv {

namespace ui = platform::ui;

namespace {

// Three forms are laid out with fixed frames, check their fields, send a request and act on the
// reply. Each stands on a cover view and leaves by taking that cover off the page. The two phone
// forms share the code request and read the raw reply themselves, while the real-name form gets a
// decoded result and can also fill in a waiting login. Replies hold the form weakly, so one that
// arrives after the form is gone does nothing. On success the owner's block runs first and the
// form closes after it; on failure a toast appears and the form stays open.
std::shared_ptr<ui::TextField> formField(ui::AppServices& services, const std::string& id, const char* placeholder, double y,
                                     double width = 260) {
    auto f = std::make_shared<ui::TextField>(services.keyboard());
    f->setFrame({{20, y}, {width, 36}});
    f->setAccessibilityId(id);
    f->setPlaceholder(placeholder);
    return f;
}

// The frame is fixed to stand beside a code field at y = 96 with width 150: that field ends at x =
// 170, the button starts at 180 and ends at 280, level with the full-width fields. A form that
// uses it has to keep its code field on that row.
std::shared_ptr<CountdownButton> codeButton(ui::AppServices& services, const std::string& id) {
    auto b = std::make_shared<CountdownButton>(services);
    b->setFrame({{180, 96}, {100, 36}});
    b->setAccessibilityId(id);
    return b;
}

// Where a form's title stands: across its top, left of the close button.
ui::Rect titleFrame() { return {{20, 12}, {230, 26}}; }

// The code request both phone forms send: a toast either way, the countdown on success.
template <typename Form>
void requestCode(Form& form, AccountRequests& requests, const OptionalText& number, const OptionalText& name,
                 const char* type) {
    // Both callers disable the button before they come here, so each outcome has to deal with it:
    // success starts the countdown, failure resets the button. When the form is already gone, the
    // cast of an empty pointer stays empty and the callback returns.
    std::weak_ptr<ui::View> weak = form.weak_from_this();
    requests.getSdkCode(
        number, name, std::string(type),
        [weak](const BaseResponse& reply) {
            auto self = std::static_pointer_cast<Form>(weak.lock());
            if (!self) return;
            CXRMessage::showMessage(self->context().services, textForState(reply.mesage), *self);
            self->codeBtn().startCountdown();
        },
        [weak](const Field& message) {
            auto self = std::static_pointer_cast<Form>(weak.lock());
            if (!self) return;
            CXRMessage::showMessage(self->context().services, textForState(message), *self);
            self->codeBtn().reset();
        });
}

// Leaves the cover: the cover goes from the page, the form from the cover.
void leaveCover(ui::View& form) {
    // Taking the cover away may release the last references to the cover and, through it, to the
    // form. This one keeps the form valid for the second removal and until the function returns.
    auto self = form.shared_from_this();
    if (ui::View* cover = form.superview()) cover->removeFromSuperview();
    form.removeFromSuperview();
}

// The pointer is to the base View, so each callback casts it back to its own form type after
// locking. It has to be taken from a form already owned by a shared_ptr, which is why the commit
// methods ask for it and the constructors do not.
template <typename Form>
auto weakForm(Form& form) {
    return std::weak_ptr<ui::View>(form.weak_from_this());
}

}  // namespace

// Keeps the first 3 UTF-16 units and those from the eighth on, with four stars between:
// "ABCDEFGHIJK" becomes "ABC****HIJK". With 7 units or fewer there is no tail, so "ABCDE" becomes
// "ABC****", and an empty number gives only the stars.
std::string maskedPhoneNumber(std::string_view number) {
    const std::u16string units = ui::toUtf16(number);
    const std::u16string head = units.substr(0, std::min<size_t>(3, units.size()));
    const std::u16string tail = units.size() > 7 ? units.substr(7) : std::u16string();
    return ui::toUtf8(head) + "****" + ui::toUtf8(tail);
}

// Builds every control up front, so the other methods use the fields and the code button without
// null checks. The argument is moved into context_ first, so everything after that must read
// context_, not context. Control handlers capture this because the controls belong to the form;
// only the network replies need a weak pointer.
HVSuBangView::HVSuBangView(PhoneFormContext context)
    : View(ui::Rect{{0, 0}, {300, 220}}), context_(std::move(context)) {
    setAccessibilityId(std::string(kId));
    setBackgroundColor(ui::Color::white());
    setCornerRadius(8);
    auto& services = context_.services;
    addSubview(formTitle(services, "hv.bindPhone.title", "绑定手机", titleFrame()));
    numF_ = formField(services, "hv.bindPhone.phone", "请输入手机号", 50);
    codeF_ = formField(services, "hv.bindPhone.code", "请输入验证码", 96, 150);
    addSubview(numF_);
    addSubview(codeF_);
    // The comma chain runs in order: this field gives up the focus before the code field takes it,
    // and the handler answers true.
    numF_->shouldReturn = [this](ui::TextField& f) { return f.resignFirstResponder(), codeF_->becomeFirstResponder(), true; };
    codeF_->shouldReturn = [](ui::TextField& f) { return f.resignFirstResponder(), true; };
    codeBtn_ = codeButton(services, "hv.bindPhone.sendCode");
    codeBtn_->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { doSendCode(); });
    addSubview(codeBtn_);
    auto commit = formActionButton("hv.bindPhone.commit", "确定绑定", {{20, 156}, {260, 40}});
    commit->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { doCommit(); });
    addSubview(commit);
    auto close = formCloseButton("hv.bindPhone.close", {{260, 8}, {32, 32}});
    close->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { doClose(); });
    addSubview(close);
    touchHandler = [&services](ui::View&, ui::TouchPhase phase, ui::Point) {
        // Only the start of a touch ends editing; moves and releases are ignored.
        if (phase == ui::TouchPhase::Began) services.keyboard().endEditing();
    };
}

void HVSuBangView::describe(nlohmann::json& out) const {
    View::describe(out);
    out["counting"] = codeBtn_->counting();
}

// The toast is placed in the form itself, so it goes away with the form. A missing message shows
// nothing.
void HVSuBangView::toast(const std::optional<std::string>& message) {
    CXRMessage::showMessage(context_.services, message, *this);
}

void HVSuBangView::doSendCode() {
    // Disabled before the request goes out, so a second tap cannot send another while the first is
    // pending; requestCode's callbacks take the button on from here.
    codeBtn_->setEnabled(false);
    requestCode(*this, context_.requests, numF_->text(), std::string(), "4");
}

// Gives the text of the first failed check, phone before code, or nothing when the form may be
// sent. The phone must be exactly 11 UTF-16 units long; the code only has to be present.
std::optional<std::string> HVSuBangView::isOK() {
    if (utf16Length(numF_->text()) != 11) return "请输入正确的手机号";
    if (codeF_->text().empty()) return "请输入验证码";
    return std::nullopt;
}

void HVSuBangView::doCommit() {
    if (auto failure = isOK()) {
        toast(failure);
        return;
    }
    context_.services.keyboard().endEditing();
    // The number as sent: the player may edit the field before the reply.
    const std::string number = numF_->text();
    Params params;
    params.setField("username", context_.vale.userName()).setField("tel", number).setField("newcode", codeF_->text());
    params.setField("cpsId", context_.vale.chanelid()).setField("appid", context_.vale.appID());
    auto weak = weakForm(*this);
    context_.transport.postScrambledPath(
        path::kBindPhone, params,
        [weak, number](std::optional<nlohmann::json> reply) {
            auto self = std::static_pointer_cast<HVSuBangView>(weak.lock());
            if (!self) return;
            // Success is "a" equal to 1. Any other value shows the text from "b" and keeps what
            // was typed, so the player can correct it and try again.
            if (integerOf(replyMember(reply, "a")) != 1) {
                self->toast(textForState(replyMember(reply, "b")));
                return;
            }
            // Runs before doClose, while the form is still on its page, and hands out only the
            // masked number. The locked self keeps the form alive even if the block takes it off
            // the page.
            if (self->backBlock) self->backBlock(maskedPhoneNumber(number));
            self->doClose();
        },
        [weak](std::optional<TransportError>) {
            if (auto self = std::static_pointer_cast<HVSuBangView>(weak.lock())) self->toast(std::string(kServerErrorText));
        });
}

// Serves both the close button and a successful bind. The fields are emptied first, so a form
// object that is shown again starts blank.
void HVSuBangView::doClose() {
    numF_->setText("");
    codeF_->setText("");
    leaveCover(*this);
}

// Built like the bind form, with a prompt where the phone field would be. The code field stays at
// y = 96 because codeButton's frame is fixed to that row; the commit button follows at 146, ending
// 14 points above the bottom edge.
HVSuJieView::HVSuJieView(PhoneFormContext context)
    : View(ui::Rect{{0, 0}, {300, 200}}), context_(std::move(context)) {
    setAccessibilityId(std::string(kId));
    setBackgroundColor(ui::Color::white());
    setCornerRadius(8);
    auto& services = context_.services;
    addSubview(formTitle(services, "hv.unbindPhone.title", "解除绑定", titleFrame()));
    // Where the code goes: the account's bound phone, whose number the player does not type here.
    auto prompt = ui::makeView<ui::Label>(ui::Rect{{20, 50}, {260, 36}});
    prompt->setAccessibilityId("hv.unbindPhone.prompt");
    prompt->setText("验证码将发送至当前绑定的手机");
    prompt->setStyle({.fontName = services.systemFontName(), .fontSize = 14, .color = ui::Color::hex(0x999999)});
    addSubview(prompt);
    codeF_ = formField(services, "hv.unbindPhone.code", "请输入验证码", 96, 150);
    codeF_->shouldReturn = [](ui::TextField& f) { return f.resignFirstResponder(), true; };
    addSubview(codeF_);
    codeBtn_ = codeButton(services, "hv.unbindPhone.sendCode");
    codeBtn_->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { doGetCode(); });
    addSubview(codeBtn_);
    auto commit = formActionButton("hv.unbindPhone.commit", "确定解绑", {{20, 146}, {260, 40}});
    commit->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { doCommit(); });
    addSubview(commit);
    auto close = formCloseButton("hv.unbindPhone.close", {{260, 8}, {32, 32}});
    close->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { doClose(); });
    addSubview(close);
    touchHandler = [&services](ui::View&, ui::TouchPhase phase, ui::Point) {
        if (phase == ui::TouchPhase::Began) services.keyboard().endEditing();
    };
}

void HVSuJieView::describe(nlohmann::json& out) const {
    View::describe(out);
    out["counting"] = codeBtn_->counting();
}

void HVSuJieView::toast(const std::optional<std::string>& message) {
    CXRMessage::showMessage(context_.services, message, *this);
}

void HVSuJieView::doGetCode() {
    codeBtn_->setEnabled(false);
    // No number: the code goes to the phone bound to the account.
    requestCode(*this, context_.requests, std::string(), context_.vale.userName(), "7");
}

// Only the code is checked and sent with the account's name; no phone number goes along, since
// this form has no field for one.
void HVSuJieView::doCommit() {
    if (codeF_->text().empty()) {
        toast(std::string("请输入验证码"));
        return;
    }
    context_.services.keyboard().endEditing();
    Params params;
    params.setField("code", codeF_->text()).setField("username", context_.vale.userName());
    params.setField("cpsId", context_.vale.chanelid()).setField("appid", context_.vale.appID());
    auto weak = weakForm(*this);
    context_.transport.postScrambledPath(
        path::kUnbindPhone, params,
        [weak](std::optional<nlohmann::json> reply) {
            auto self = std::static_pointer_cast<HVSuJieView>(weak.lock());
            if (!self) return;
            // Logged before the result is judged, so refused replies are recorded too, and through
            // describeReplyForLog instead of as raw JSON. The log function is optional.
            if (self->context_.log) self->context_.log("结果 = " + describeReplyForLog(reply));
            if (integerOf(replyMember(reply, "a")) != 1) {
                self->toast(textForState(replyMember(reply, "b")));
                return;
            }
            // Unlike the bind form's block, this one gets no argument: after an unbind there is no
            // number to show.
            if (self->backBlock) self->backBlock();
            self->doClose();
        },
        [weak](std::optional<TransportError>) {
            if (auto self = std::static_pointer_cast<HVSuJieView>(weak.lock())) self->toast(std::string(kServerErrorText));
        });
}

void HVSuJieView::doClose() {
    codeF_->setText("");
    leaveCover(*this);
}

// The form serves two cases: on its own, with a close button, or during a login, once setLoginData
// has been called. closeBtn_ is kept as a member for that reason, while the commit button stays
// local.
HVSuRzView::HVSuRzView(PhoneFormContext context)
    : View(ui::Rect{{0, 0}, {300, 220}}), context_(std::move(context)) {
    setAccessibilityId(std::string(kId));
    setBackgroundColor(ui::Color::white());
    setCornerRadius(8);
    auto& services = context_.services;
    addSubview(formTitle(services, "hv.suRealName.title", "实名认证", titleFrame()));
    nameF_ = formField(services, "hv.suRealName.name", "请输入真实姓名", 50);
    codeF_ = formField(services, "hv.suRealName.idNumber", "请输入身份证号", 96);
    addSubview(nameF_);
    addSubview(codeF_);
    nameF_->shouldReturn = [this](ui::TextField& f) { return f.resignFirstResponder(), codeF_->becomeFirstResponder(), true; };
    codeF_->shouldReturn = [](ui::TextField& f) { return f.resignFirstResponder(), true; };
    auto commit = formActionButton("hv.suRealName.commit", "立即认证", {{20, 156}, {260, 40}});
    commit->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { doCommit(); });
    addSubview(commit);
    closeBtn_ = formCloseButton("hv.suRealName.close", {{260, 8}, {32, 32}});
    closeBtn_->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { doClose(); });
    addSubview(closeBtn_);
    touchHandler = [&services](ui::View&, ui::TouchPhase phase, ui::Point) {
        if (phase == ui::TouchPhase::Began) services.keyboard().endEditing();
    };
}

void HVSuRzView::describe(nlohmann::json& out) const {
    View::describe(out);
    out["isShowCover"] = isShowCover;
    out["forLogin"] = loginData_.has_value();
}

// Keeps the login result until the real-name reply can complete it, and hides the close button, so
// during a login the form offers no button to leave without a successful check.
void HVSuRzView::setLoginData(LoginResult data) {
    loginData_ = std::move(data);
    closeBtn_->setHidden(true);
}

// Checks only that both fields are filled, the name first; whether they are right is left to the
// reply.
std::optional<std::string> HVSuRzView::isOK() {
    if (nameF_->text().empty()) return "请输入姓名";
    if (codeF_->text().empty()) return "请输入身份证号";
    return std::nullopt;
}

void HVSuRzView::doCommit() {
    if (auto failure = isOK()) {
        CXRMessage::showMessage(context_.services, failure, *this);
        return;
    }
    auto weak = weakForm(*this);
    context_.requests.postRealName(
        nameF_->text(), codeF_->text(),
        [weak](const RzResult& reply) {
            auto self = std::static_pointer_cast<HVSuRzView>(weak.lock());
            if (!self) return;
            // The order matters: the stored state and the waiting login result are updated before
            // rzBlock runs, so a block that reads either sees the new values. Only three members
            // of the login result are replaced; the others stay as setLoginData received them.
            self->context_.vale.setIsRz(reply.rzStatus);
            if (self->loginData_) {
                self->loginData_->isMustRZ = reply.isMustRZ;
                self->loginData_->lmitTime = reply.lmitTime;
                self->loginData_->rzStatus = reply.rzStatus;
            }
            if (self->rzBlock) self->rzBlock();
            self->leave();
        },
        [weak](const Field& message) {
            if (auto self = std::static_pointer_cast<HVSuRzView>(weak.lock()))
                CXRMessage::showMessage(self->context_.services, textForState(message), *self);
        });
}

// The way out after success. doCommit has already run rzBlock, so it is not passed on here.
void HVSuRzView::leave() { leaveRealNameForm(*this, *nameF_, *codeF_, isShowCover); }

// The way out by the close button. No commit has run rzBlock on this path, so the block is handed
// to the shared helper.
void HVSuRzView::doClose() { closeRealNameForm(*this, *nameF_, *codeF_, isShowCover, rzBlock); }

}  // namespace hv
