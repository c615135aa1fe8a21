// The real-name form and the login notice.
#include "sdk/hv/login/real_name_view.h"

#include "sdk/hv/core/reply_values.h"
#include "sdk/hv/core/request_support.h"
#include "sdk/hv/ui/form_buttons.h"
#include "sdk/hv/ui/real_name_form.h"
#include "sdk/hv/ui/hex_color.h"
#include "sdk/hv/ui/toast.h"

#include "platform/ui/application.h"
#include "platform/ui/label.h"

#include <array>

#include <algorithm>

namespace hv {

namespace ui = platform::ui;

// Shows the real-name form and the login notice. The form checks its two fields, posts them
// through the account requests, records the verified status in the shared values and the login
// data, then runs the host's block and takes itself away. A waiting flag and a round number decide
// whether a reply still counts. The notice is a separate page: one function decides whether it is
// due, and its button only tells the host, which closes it.
HVLoginRzView::HVLoginRzView(ui::AppServices& services, ShareVale& vale, AccountRequests& requests)
    : View(ui::Rect{{0, 0}, {330, 260}}), services_(services), vale_(vale), requests_(requests) {
    setAccessibilityId(std::string(kId));
    setBackgroundColor(ui::Color::white());
    setCornerRadius(8);
    titleL_ = formTitle(services, "hv.realName.title", "", {{15, 17}, {300, 26}});
    addSubview(titleL_);
    auto makeField = [&](const char* id, const char* placeholder, double y) {
        auto f = std::make_shared<ui::TextField>(services.keyboard());
        f->setFrame({{15, y}, {300, 40}});
        f->setAccessibilityId(id);
        f->setPlaceholder(placeholder);
        addSubview(f);
        return f;
    };
    nameF_ = makeField("hv.realName.name", "请输入真实姓名", 60);
    codeF_ = makeField("hv.realName.idNumber", "请输入身份证号", 110);
    // Return in the name field moves on to the number field; return there puts the keyboard away.
    nameF_->shouldReturn = [this](ui::TextField&) { return codeF_->becomeFirstResponder(), true; };
    codeF_->shouldReturn = [](ui::TextField& f) { return f.resignFirstResponder(), true; };
    auto makeButton = [&](const char* id, const char* title, const ui::Rect& frame, std::function<void()> action) {
        auto b = ui::makeView<ui::Button>(frame);
        b->setAccessibilityId(id);
        b->setTitle(title);
        b->addTarget(ui::ControlEvent::TouchUpInside, [action = std::move(action)](ui::Control&) { action(); });
        addSubview(b);
        return b;
    };
    closeBtn_ = makeButton("hv.realName.close", "关闭", {{15, 200}, {142.5, 40}}, [this] { doClose(); });
    closeBtn_->setBorderWidth(1);
    closeBtn_->setBorderColor(colorWithHexString("#999999"));
    closeBtn_->setTitleColor(colorWithHexString("#999999"));
    rzBtn_ = makeButton("hv.realName.verify", "立即认证", {{157.5, 200}, {157.5, 40}}, [this] { doCommit(); });
    rzBtn_->setBackgroundColor(colorWithHexString("#6137E7"));
    rzBtn_->setTitleColor(ui::Color::white());
    // No member keeps this button, since nothing changes it later; the form holds it as a subview.
    makeButton("hv.realName.detail", "防沉迷系统详情", {{15, 160}, {150, 30}}, [this] { showDetail(); })
        ->setTitleColor(colorWithHexString("#6137E7"));
    // The box page of the login reply, where the player receives what verifying earns.
    receiveBtn_ = makeButton("hv.realName.receive", "去盒子领取", {{165, 160}, {150, 30}}, [this] { doReceive(); });
    receiveBtn_->setTitleColor(colorWithHexString("#6137E7"));
    showReceive();
    // A touch that begins on the form itself ends editing.
    touchHandler = [&services](ui::View&, ui::TouchPhase phase, ui::Point) {
        if (phase == ui::TouchPhase::Began) services.keyboard().endEditing();
    };
}

void HVLoginRzView::setLoginData(LoginResult data) {
    loginData_ = std::move(data);
    closeBtn_->setHidden(loginData_->isMustRZ);
    showReceive();
    rzBtnLeft_ = loginData_->isMustRZ ? 15 : 157.5;
    layoutSubviews();
}

void HVLoginRzView::layoutSubviews() {
    // The card may be narrower than the form was drawn for: the fields and the verify button end
    // 15 points inside whatever width it has.
    const double width = bounds().size.width;
    // Only the widths change; origins and heights stay as built. The clamp keeps a card narrower
    // than 30 points from giving a negative width.
    for (const auto& part : std::initializer_list<std::shared_ptr<ui::View>>{titleL_, nameF_, codeF_})
        part->setFrame({part->frame().origin, {std::max(0.0, width - 30), part->frame().size.height}});
    rzBtn_->setFrame({{rzBtnLeft_, 200}, {std::max(0.0, width - 15 - rzBtnLeft_), 40}});
}

// Returns the first problem found, or nothing when the form may be sent. Only emptiness is tested
// here; whether the name and number match is left to the server.
std::optional<std::string> HVLoginRzView::isOK() {
    if (nameF_->text().empty()) return "请输入姓名";
    if (codeF_->text().empty()) return "请输入身份证号";
    return std::nullopt;
}

void HVLoginRzView::doCommit() {
    // A second tap while the verification is out would run the login road twice.
    if (waiting_) return;
    if (auto failure = isOK()) {
        CXRMessage::showMessage(services_, failure, *this);
        return;
    }
    waiting_ = true;
    // The number tells two requests apart when the form was closed and used again. If round 1 is
    // still out when round 2 starts, the reply to round 1 finds round_ at 2 and is dropped.
    const std::uint64_t round = ++round_;
    std::weak_ptr<ui::View> weak = weak_from_this();
    // Only the reply of the round the form still waits for goes on; a closed or left form is done.
    auto takeRound = [weak, round]() -> std::shared_ptr<HVLoginRzView> {
        auto self = std::static_pointer_cast<HVLoginRzView>(weak.lock());
        if (!self || !self->waiting_ || self->round_ != round) return nullptr;
        // Clearing the flag lets a reply be taken once and opens the form for another try after a
        // failure.
        self->waiting_ = false;
        return self;
    };
    requests_.postRealName(
        nameF_->text(), codeF_->text(),
        [weak, takeRound](const RzResult& reply) {
            // The server has verified the player even when the form was closed meanwhile.
            if (auto form = std::static_pointer_cast<HVLoginRzView>(weak.lock())) form->vale_.setIsRz(reply.rzStatus);
            // The returned pointer keeps the form alive to the end of this handler, even if the
            // host lets go of it inside rzBlock.
            auto self = takeRound();
            if (!self) return;
            // The login data is updated before rzBlock runs, so a host that reads it there sees
            // the new status. It is absent when setLoginData was never called.
            if (self->loginData_) {
                self->loginData_->isMustRZ = reply.isMustRZ;
                self->loginData_->lmitTime = reply.lmitTime;
                self->loginData_->rzStatus = reply.rzStatus;
            }
            if (self->rzBlock) self->rzBlock();
            self->leave();
        },
        [takeRound](const Field& message) {
            if (auto self = takeRound()) CXRMessage::showMessage(self->services_, textForState(message), *self);
        });
}

// Used after a successful verification. It passes no block on, because the reply handler has
// already run rzBlock.
void HVLoginRzView::leave() {
    waiting_ = false;
    leaveRealNameForm(*this, *nameF_, *codeF_, isShowCover);
}

// Clearing the flag makes a reply still on its way stale for the form, though a success is still
// recorded in the shared values.
void HVLoginRzView::doClose() {
    waiting_ = false;
    closeRealNameForm(*this, *nameF_, *codeF_, isShowCover, rzBlock);
}

void HVLoginRzView::showDetail() {
    if (goToDetail) goToDetail();
}

void HVLoginRzView::showReceive() { receiveBtn_->setHidden(!vale_.iosWapBoxUrl || vale_.iosWapBoxUrl->empty()); }

void HVLoginRzView::doReceive() {
    if (vale_.iosWapBoxUrl) services_.application().openURL(*vale_.iosWapBoxUrl);
}

// Status 1 shows the notice every time. With another status, id 7 stays hidden while "7" is stored
// and shows again once the id becomes 8. The id is turned into text first because the stored one
// is text.
bool shouldShowNotice(const GetNotice& notice, const OptionalText& storedId) {
    if (!notice.content || notice.content->is_null()) return false;
    return leadingInteger(notice.status) == 1 || storedId != textForState(notice.noticeId);
}

namespace {

// The dimmed screen under the notice: it keeps the card centred on whatever size it is given.
class NoticeBackdrop : public ui::View {
public:
    using View::View;
    std::shared_ptr<ui::View> card;

    void layoutSubviews() override {
        // A layout pass may come before viewDidLoad has set the card.
        if (!card) return;
        const ui::Size size = bounds().size, cardSize{HVNoticeVC::kCardWidth, HVNoticeVC::kCardHeight};
        // On a screen of 800 by 600 the card of 320 by 300 lands at 240, 150.
        card->setFrame({{(size.width - cardSize.width) / 2, (size.height - cardSize.height) / 2}, cardSize});
    }
};

}  // namespace

void HVNoticeVC::loadView() {
    const ui::Rect screen = services_.application().windows().screen().bounds;
    // The root view must be a NoticeBackdrop, because viewDidLoad casts it to that type without a
    // check.
    installView(ui::makeView<NoticeBackdrop>(screen));
}

void HVNoticeVC::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setAccessibilityId("hv.notice");
    view()->setBackgroundColor({0, 0, 0, 0.3});
    // A white card over the dimmed game: the title, the notice's text and the button that closes it.
    card_ = ui::makeView<ui::View>(ui::Rect{{0, 0}, {kCardWidth, kCardHeight}});
    card_->setAccessibilityId("hv.notice.card");
    card_->setBackgroundColor(ui::Color::white());
    card_->setCornerRadius(8);
    view()->addSubview(card_);
    static_cast<NoticeBackdrop&>(*view()).card = card_;
    auto title = ui::makeView<ui::Label>(ui::Rect{{0, 12}, {kCardWidth, 24}});
    title->setAccessibilityId("hv.notice.title");
    title->setText("公告");
    title->setStyle({.fontName = services_.systemFontName(), .fontSize = 17, .bold = true, .color = colorWithHexString("#333333"),
                     .alignment = ui::TextAlignment::Center});
    card_->addSubview(title);
    textView_ = std::make_shared<ui::TextView>(services_.keyboard());
    textView_->setAccessibilityId("hv.notice.text");
    textView_->setEditable(false);
    // The text area is 192 high and ends at 236, which leaves 9 points above the button at 245.
    textView_->setFrame({{15, 44}, {kCardWidth - 30, kCardHeight - 44 - 64}});
    textView_->setFont(services_.systemFontName(), 14);
    textView_->setTextColor(colorWithHexString("#333333"));
    card_->addSubview(textView_);
    auto close = formActionButton("hv.notice.close", "我知道了", {{15, kCardHeight - 55}, {kCardWidth - 30, 40}});
    close->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { doCloseBtnClick(); });
    card_->addSubview(close);
}

// The page does not take itself down; it hands itself to the block, and without a block the tap
// does nothing.
void HVNoticeVC::doCloseBtnClick() {
    if (noticeHiddenBlock) noticeHiddenBlock(*this);
}

}  // namespace hv
