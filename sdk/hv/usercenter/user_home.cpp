// The user centre's home page.
#include "sdk/hv/usercenter/user_home.h"

#include "sdk/hv/ui/card_shadow.h"
#include "sdk/hv/usercenter/sub_accounts.h"
#include "sdk/hv/usercenter/user_centre_tab_bar.h"

#include "sdk/hv/accountlists/bills.h"
#include "sdk/hv/accountlists/bookings.h"
#include "sdk/hv/accountlists/coupon_centre.h"
#include "sdk/hv/accountlists/messages.h"
#include "sdk/hv/core/endpoints.h"
#include "sdk/hv/core/page_text.h"
#include "sdk/hv/core/request_support.h"
#include "sdk/hv/ui/hex_color.h"
#include "sdk/hv/ui/image_title_spacing.h"
#include "sdk/hv/ui/sdk_image.h"
#include "sdk/hv/ui/toast.h"

#include "platform/ui/application.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/navigation_controller.h"

#include <algorithm>
#include <array>
#include <functional>

namespace hv {

namespace ui = platform::ui;

namespace {

// The page is laid out in fixed coordinates on a 375-point width. A card's 345 points leave 15 on
// either side.
constexpr double kWidth = 375;
constexpr double kCardWidth = 345;
// The last card ends at 582 + 150 = 732, which leaves 18 points below it. Adding or growing a card
// means raising this too, or the end cannot be scrolled to.
constexpr double kContentHeight = 750;
// The rows' names, which the forms they open show as their titles.
constexpr const char* kRealNameRow = "实名认证";
constexpr const char* kPasswordRow = "修改密码";
const ui::Color kDarkGrey = ui::Color::hex(0x555555);
const ui::Color kLightGrey = ui::Color::hex(0x999999);

// The parent view keeps the label alive; the returned pointer is for callers that set its text or
// store it in a field for later updates.
std::shared_ptr<ui::Label> homeLabel(ui::View& on, const std::string& id, const ui::Rect& frame, double size = 14,
                                 ui::Color color = ui::Color::hex(0x333333)) {
    auto l = ui::makeView<ui::Label>(frame);
    l->setAccessibilityId(id);
    l->setStyle({.fontSize = size, .color = color});
    on.addSubview(l);
    return l;
}

// Children are placed in the card's own coordinates, so a card can move vertically without
// touching its contents.
std::shared_ptr<ui::View> card(ui::View& on, const std::string& id, double y, double height) {
    auto v = ui::makeView<ui::View>(ui::Rect{{15, y}, {kCardWidth, height}});
    v->setAccessibilityId(id);
    v->setBackgroundColor(ui::Color::white());
    on.addSubview(v);
    return v;
}

// A transparent button over a row or a column of a card.
std::shared_ptr<ui::Button> tapArea(ui::View& on, const std::string& id, const ui::Rect& frame,
                                    std::function<void()> action) {
    auto b = ui::makeView<ui::Button>(frame);
    b->setAccessibilityId(id);
    // The action is called without a check, and calling an empty std::function throws, so callers
    // must pass a real one.
    b->addTarget(ui::ControlEvent::TouchUpInside, [action = std::move(action)](ui::Control&) { action(); });
    on.addSubview(b);
    return b;
}

// Reads one value of the account object nested under "uinfo" in the home reply.
std::string uinfoText(const nlohmann::json& dic, std::string_view key) {
    return textOf(member(member(dic, "uinfo"), key));
}

}  // namespace

HVSuUserVC::HVSuUserVC(UserCentreContext context) : context_(std::move(context)) { setTitle("我的"); }

PhoneFormContext HVSuUserVC::formContext() const {
    return {context_.services, context_.vale, context_.requests, context_.transport, context_.log};
}

// Wraps a member function or a lambda taking the page; std::invoke accepts both. The views that
// store these actions belong to the page, so the weak pointer avoids a cycle and turns a late call
// into nothing. It cannot be used from the constructor, where no shared_ptr owns the page yet.
template <typename F>
std::function<void()> HVSuUserVC::whileAlive(F action) {
    return [weak = std::weak_ptr<ui::ViewController>(weak_from_this()), action] {
        if (auto page = std::static_pointer_cast<HVSuUserVC>(weak.lock())) std::invoke(action, *page);
    };
}

void HVSuUserVC::loadView() {
    ViewController::loadView();
    view()->setBackgroundColor(ui::Color::hex(0xF5F5F5));
    view()->setAccessibilityId("hv.home");
    buildCards();
}

// Builds every view once and stores those that change later. Texts that depend on the account stay
// blank here until setUpUI fills them from a reply, and the shortcut buttons get their tap action
// only in viewDidLayoutSubviews.
void HVSuUserVC::buildCards() {
    scrollView_ = std::make_shared<ui::ScrollView>();
    scrollView_->setAccessibilityId("hv.home.scroll");
    scrollView_->setFrame(view()->bounds());
    view()->addSubview(scrollView_);
    onePic_ = ui::makeView<ui::ImageView>(ui::Rect{{0, 0}, {kWidth, 160}});
    onePic_->setAccessibilityId("hv.home.onePic");
    // Added before the content view so that the purple header lies behind the cards.
    scrollView_->addSubview(onePic_);
    // The cards keep a phone's width, centred on wider screens.
    contentView_ = ui::makeView<ui::View>(ui::Rect{{0, 0}, {kWidth, kContentHeight}});
    contentView_->setAccessibilityId("hv.home.content");
    scrollView_->addSubview(contentView_);
    ui::View& content = *contentView_;
    auto back = tapArea(content, "hv.home.back", {{10, 28}, {30, 30}}, whileAlive(&HVSuUserVC::goBack));
    // The bars' dark arrow, drawn white like the title on the purple header.
    auto arrow = ui::makeView<ui::ImageView>(ui::Rect{{3, 3}, {24, 24}});
    arrow->setAccessibilityId("hv.home.back.arrow");
    arrow->setImage(context_.services.images(), sdkImageName(context_.services, "HV_nav_back.png"));
    arrow->setContentMode(ui::ContentMode::AspectFit);
    // A template image takes its colour from the tint, which is what lets the dark arrow file
    // appear white.
    arrow->setRendersAsTemplate(true);
    arrow->setTintColor(ui::Color::white());
    // The arrow covers the middle 24 of the button's 30 points; without this it could take the
    // taps meant for the button.
    arrow->setUserInteractionEnabled(false);
    back->addSubview(arrow);
    auto title = homeLabel(content, "hv.home.title", {{0, 28}, {kWidth, 30}}, 17, ui::Color::white());
    title->setAlignment(ui::TextAlignment::Center);
    title->setText("我的");
    // The title spans the full width at the back button's height and is added after it, so it
    // would otherwise lie over the button and catch its taps.
    title->setUserInteractionEnabled(false);

    userView_ = card(content, "hv.home.user", 74, 170);
    ui::View& user = *userView_;
    iconView_ = ui::makeView<ui::ImageView>(ui::Rect{{15, 15}, {60, 60}});
    iconView_->setAccessibilityId("hv.home.avatar");
    // Half of the 60-point side, which makes the avatar a circle.
    iconView_->setCornerRadius(30);
    user.addSubview(iconView_);
    nickL_ = homeLabel(user, "hv.home.nickname", {{85, 15}, {180, 22}}, 16);
    vipPic_ = ui::makeView<ui::ImageView>(ui::Rect{{85, 42}, {50, 18}});
    vipPic_->setAccessibilityId("hv.home.vip");
    user.addSubview(vipPic_);
    // The base of 80 must match the one in setPayPicLeft, which moves this picture later.
    payPic_ = ui::makeView<ui::ImageView>(ui::Rect{{80 + payPicLeft_, 42}, {50, 18}});
    payPic_->setAccessibilityId("hv.home.title-level");
    // Image views do not take touches by default, and viewDidLoad puts a tap recogniser on this
    // one.
    payPic_->setUserInteractionEnabled(true);
    user.addSubview(payPic_);
    nameL_ = homeLabel(user, "hv.home.account", {{85, 64}, {180, 18}}, 12, kLightGrey);
    // Both buttons share a right edge at 255 + 75 = 330, the card's 345 less its 15-point margin.
    for (auto [id, title, y, action] : {std::tuple{"hv.home.copy", "复制", 60.0, &HVSuUserVC::doCopy},
                                        std::tuple{"hv.home.subAccounts", "小号管理", 15.0, &HVSuUserVC::goToSubNameVC}}) {
        auto button = tapArea(user, id, {{255, y}, {75, 24}}, whileAlive(action));
        button->setTitle(title);
        button->setTitleColor(colorWithHexString("#6137E7"));
        button->setFont({}, 13);
    }
    const std::array<const char*, 3> balanceTitles = {"平台币", "代金券", "星币"};
    const std::array<const char*, 3> balanceIds = {"ptb", "djq", "stars"};
    for (size_t i = 0; i < 3; ++i) {
        // Three columns of 105 points start at 15, 120 and 225 and end at 330, keeping 15 points
        // free on both sides of the card.
        const double x = 15 + static_cast<double>(i) * 105;
        auto value = homeLabel(user, std::string("hv.home.") + balanceIds[i], {{x, 100}, {105, 24}}, 17);
        value->setAlignment(ui::TextAlignment::Center);
        auto name = homeLabel(user, std::string("hv.home.") + balanceIds[i] + ".title", {{x, 126}, {105, 18}}, 12, kLightGrey);
        name->setAlignment(ui::TextAlignment::Center);
        name->setText(balanceTitles[i]);
        (i == 0 ? ptbL_ : i == 1 ? djqL_ : xinL_) = value;
    }
    // The tap areas repeat the column positions of the loop above and are added after the labels,
    // so they lie on top. Their span from 96 to 150 takes in both the value and its caption; a
    // change to the columns has to be made here as well.
    tapArea(user, "hv.home.ptb.open", {{15, 96}, {105, 54}}, whileAlive(&HVSuUserVC::goToPtbVc));
    tapArea(user, "hv.home.djq.open", {{120, 96}, {105, 54}}, whileAlive(&HVSuUserVC::goToBillVc));
    tapArea(user, "hv.home.stars.open", {{225, 96}, {105, 54}}, whileAlive(&HVSuUserVC::goToStarsVc));

    couponView_ = card(content, "hv.home.coupons", 256, 60);
    homeLabel(*couponView_, "hv.home.coupons.title", {{15, 18}, {100, 24}}, 15)->setText("我的优惠券");
    couponMoneyL_ = homeLabel(*couponView_, "hv.home.couponMoney", {{150, 12}, {100, 36}}, 20, ui::Color::hex(0xFF5A3C));
    couponNumL_ = homeLabel(*couponView_, "hv.home.couponCount", {{260, 18}, {70, 24}}, 13, kLightGrey);
    tapArea(*couponView_, "hv.home.coupons.open", {{0, 0}, {kCardWidth, 60}}, whileAlive(&HVSuUserVC::goToCouponVc));

    btnsView_ = card(content, "hv.home.shortcuts", 328, 80);
    const std::array<const char*, 4> shortcutTitles = {"游戏盒子", "我的消息", "智能客服", "我的预约"};
    const std::array<const char*, 4> shortcutImages = {"hv_su_box.png", "hv_su_msg.png", "hv_su_chat.png",
                                                       "hv_su_order.png"};
    // Four buttons of 86.25 points fill the card's 345. A button's place in the arrays gives its
    // tag, and goToOtherVC picks the page by tag, so reordering the titles alone would make them
    // open the wrong pages.
    for (int i = 0; i < 4; ++i) {
        auto b = ui::makeView<ui::Button>(ui::Rect{{i * 86.25, 8}, {86.25, 64}});
        b->setAccessibilityId("hv.home.shortcut." + std::to_string(kBoxTag + i));
        b->setTag(kBoxTag + i);
        b->setTitle(shortcutTitles[static_cast<size_t>(i)]);
        b->setTitleColor(ui::Color::hex(0x333333));
        b->setFont({}, 12);
        b->setImage(context_.services.images(), sdkImageName(context_.services, shortcutImages[static_cast<size_t>(i)]));
        btnsView_->addSubview(b);
    }
    // Sits over the second button, messages, whose left edge is at 86.25; the badge starts 52
    // points further in, at 138.25.
    msgNumL_ = homeLabel(*btnsView_, "hv.home.unread", {{86.25 + 52, 6}, {22, 16}}, 10, ui::Color::white());
    msgNumL_->setBackgroundColor(ui::Color::hex(0xFF3B30));
    msgNumL_->setCornerRadius(8);
    msgNumL_->setAlignment(ui::TextAlignment::Center);
    // Lets a tap on the badge reach the messages button beneath it.
    msgNumL_->setUserInteractionEnabled(false);
    // Stays hidden until a reply reports at least one unread message.
    msgNumL_->setHidden(true);

    // Three rows of 50 points fill the card, so the tap areas start at 0, 50 and 100 and leave no
    // gap between them.
    infoView_ = card(content, "hv.home.info", 420, 150);
    // Has no text yet: setIsBang words this row as either binding or changing the number.
    mobileTitleL_ = homeLabel(*infoView_, "hv.home.phone.title", {{15, 13}, {150, 24}}, 15);
    mobileL_ = homeLabel(*infoView_, "hv.home.phone", {{170, 13}, {160, 24}}, 14, kLightGrey);
    mobileL_->setAlignment(ui::TextAlignment::Right);
    tapArea(*infoView_, "hv.home.phone.open", {{0, 0}, {kCardWidth, 50}}, whileAlive(&HVSuUserVC::showBangView));
    homeLabel(*infoView_, "hv.home.realName.title", {{15, 63}, {150, 24}}, 15)->setText(kRealNameRow);
    rzL_ = homeLabel(*infoView_, "hv.home.realName", {{170, 63}, {160, 24}}, 14, kLightGrey);
    rzL_->setAlignment(ui::TextAlignment::Right);
    tapArea(*infoView_, "hv.home.realName.open", {{0, 50}, {kCardWidth, 50}}, whileAlive(&HVSuUserVC::goToRz));
    homeLabel(*infoView_, "hv.home.password.title", {{15, 113}, {150, 24}}, 15)->setText(kPasswordRow);
    tapArea(*infoView_, "hv.home.password.open", {{0, 100}, {kCardWidth, 50}}, whileAlive(&HVSuUserVC::showForgetView));

    setView_ = card(content, "hv.home.settings", 582, 150);
    homeLabel(*setView_, "hv.home.autoLogin.title", {{15, 13}, {200, 24}}, 15)->setText("自动登录");
    autoLoginBtn_ = ui::makeView<ui::Button>(ui::Rect{{280, 10}, {50, 30}});
    autoLoginBtn_->setAccessibilityId("hv.home.autoLogin");
    autoLoginBtn_->setImage(context_.services.images(), sdkImageName(context_.services, "hv_switch_off.png"));
    // The second picture belongs to the selected state, so the handlers only flip that state and
    // the switch redraws itself.
    autoLoginBtn_->setImage(context_.services.images(), sdkImageName(context_.services, "hv_switch_on.png"),
                            ui::kControlSelected);
    setView_->addSubview(autoLoginBtn_);
    homeLabel(*setView_, "hv.home.suspend.title", {{15, 63}, {200, 24}}, 15)->setText("显示悬浮窗");
    suspendStatusBtn_ = ui::makeView<ui::Button>(ui::Rect{{280, 60}, {50, 30}});
    suspendStatusBtn_->setAccessibilityId("hv.home.suspend");
    suspendStatusBtn_->setImage(context_.services.images(), sdkImageName(context_.services, "hv_switch_off.png"));
    suspendStatusBtn_->setImage(context_.services.images(), sdkImageName(context_.services, "hv_switch_on.png"),
                                ui::kControlSelected);
    // Selected means shown; the page never reads the switch back from the shared state.
    suspendStatusBtn_->setSelected(true);
    setView_->addSubview(suspendStatusBtn_);
    versionL_ = homeLabel(*setView_, "hv.home.version", {{15, 113}, {150, 24}}, 13, kLightGrey);
    auto logout = tapArea(*setView_, "hv.home.logout", {{230, 108}, {100, 34}}, whileAlive(&HVSuUserVC::doLogout));
    logout->setTitle("退出登录");
    logout->setTitleColor(ui::Color::hex(0xFF3B30));

    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // whileAlive passes only the page, and this handler also needs the button that was tapped, so
    // the weak check is written out here.
    autoLoginBtn_->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
        if (auto page = std::static_pointer_cast<HVSuUserVC>(weak.lock()))
            page->doAutoLoginBtnClick(static_cast<ui::Button&>(sender));
    });
    suspendStatusBtn_->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
        if (auto page = std::static_pointer_cast<HVSuUserVC>(weak.lock()))
            page->doShowOrHideSuspenBtn(static_cast<ui::Button&>(sender));
    });
}

// Relies on loadView having built the cards, since it fills views through their fields.
void HVSuUserVC::viewDidLoad() {
    ViewController::viewDidLoad();
    scrollView_->setFrame(view()->bounds());
    versionL_->setText(std::string(kSdkVersionText));
    onePic_->setImage(imageWithColor(colorWithHexString(kAccent)), "#6036E7");
    // The stored setting is the negative one: isNotAutoLogin false means the switch shows on.
    autoLoginBtn_->setSelected(!context_.vale.isNotAutoLogin());
    payPic_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        [weak = std::weak_ptr<ui::ViewController>(weak_from_this())](ui::GestureRecognizer&) {
            if (auto page = std::static_pointer_cast<HVSuUserVC>(weak.lock())) page->goToWebVc();
        }));
    loadData();
}

// The appearance that finds isFirst_ false only sets it, because viewDidLoad has just sent the
// request. Later ones reload, so balances, binding state and the unread count are refreshed after
// coming back from a pushed page.
void HVSuUserVC::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // The page draws its own back arrow and title, which the navigation bar would double.
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, animated);
    if (isFirst_)
        loadData();
    else
        isFirst_ = true;
}

void HVSuUserVC::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    // The bar is shared by the whole stack, so it is brought back for the page that follows.
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

// Frames are recomputed at every layout pass, while shadows and tap actions are added only on the
// first.
void HVSuUserVC::viewDidLayoutSubviews() {
    ViewController::viewDidLayoutSubviews();
    const ui::Rect bounds = view()->bounds();
    scrollView_->setFrame(bounds);
    // Never narrower than the cards' design: on a 320-point screen the content stays 375 wide and
    // scrolls sideways, and on a 768-point one the cards start at (768 - 375) / 2 = 196.5.
    const double width = std::max(bounds.size.width, kWidth);
    // Below a notch the header's back arrow and title come down with the navigation bars, past
    // the 20 points of a status bar, and the purple header grows to keep the cards on it.
    const double down = std::max(0.0, ui::unsafeEnds(*view()).top - 20);
    onePic_->setFrame({{0, 0}, {width, 160 + down}});
    contentView_->setFrame({{(width - kWidth) / 2, down}, {kWidth, kContentHeight}});
    scrollView_->setContentSize({width, kContentHeight + down});
    // Without this guard each further layout pass would add another tap action to the shortcuts,
    // and one tap would open its page several times.
    if (isLayout_) return;
    isLayout_ = true;
    setShadowWithCornerRadius(*userView_, 10, 3, {0, 2});
    for (const auto& v : {couponView_, btnsView_, infoView_, setView_}) setShadowWithRadius(*v, 10);
    for (const auto& sub : btnsView_->subviews()) {
        auto* button = dynamic_cast<ui::Button*>(sub.get());
        // Passes over the unread badge, which is a label and fails the cast, and any button whose
        // tag is outside the shortcut range.
        if (!button || button->tag() < kBoxTag || button->tag() > kBookingsTag) continue;
        std::weak_ptr<ui::ViewController> weak = weak_from_this();
        button->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
            if (auto page = std::static_pointer_cast<HVSuUserVC>(weak.lock())) page->goToOtherVC(sender.tag());
        });
        layoutButtonWithEdgeInsetsStyle(*button, context_.services.fonts(), 0, 4);
    }
}

void HVSuUserVC::toast(const std::string& message) {
    CXRMessage::showMessage(context_.services, message, *view());
}

// Asks for the account's home data, using the identifiers held in the shared state at the time of
// the call. Both callbacks hold the page weakly, so a reply that arrives after it is gone is
// dropped.
void HVSuUserVC::loadData() {
    Params params;
    params.setField("username", context_.vale.userName()).setField("appid", context_.vale.appID());
    params.setField("gid", context_.vale.gameID()).setField("cpsId", context_.vale.chanelid());
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    context_.transport.postScrambledPath(
        path::kUserCentreHome, params,
        [weak](std::optional<nlohmann::json> reply) {
            auto page = std::static_pointer_cast<HVSuUserVC>(weak.lock());
            if (!page) return;
            // Only a value of 1 in "a" counts as success. Otherwise the text in "b" is shown, if
            // there is one, and the page keeps what it displayed before.
            if (integerOf(replyMember(reply, "a")) != 1) {
                if (auto message = textForState(replyMember(reply, "b"))) page->toast(*message);
                return;
            }
            const Field data = replyMember(reply, "c");
            // Data that is missing or not an object is replaced by an empty object, so the lookups
            // in setUpUI still have an object to work on.
            page->setDic(data && data->is_object() ? *data : nlohmann::json::object());
        },
        [weak](std::optional<TransportError>) {
            if (auto page = std::static_pointer_cast<HVSuUserVC>(weak.lock())) page->toast(kServerErrorText);
        });
}

// The reply has to be stored before the redraw, because setUpUI and the setters it calls read from
// dic_.
void HVSuUserVC::setDic(nlohmann::json data) {
    dic_ = std::move(data);
    setUpUI();
}

// Keeps the offset and the picture's frame in step; only the horizontal position changes.
void HVSuUserVC::setPayPicLeft(double left) {
    payPicLeft_ = left;
    ui::Rect frame = payPic_->frame();
    frame.origin.x = 80 + left;
    payPic_->setFrame(frame);
}

// Redraws everything that depends on the account from dic_, and so also overwrites what the page
// changed by itself since the last reply, such as a lowered unread count.
void HVSuUserVC::setUpUI() {
    const Field uinfo = member(dic_, "uinfo");
    auto& remote = context_.services.remoteImages();
    remote.setImageWithURL(*iconView_, uinfoText(dic_, "avatar"), sdkImageName(context_.services, "hv_noPic.png"));
    // A missing picture and an empty address are treated alike: the VIP picture is hidden and the
    // level picture moves to its position for standing alone.
    const std::string vip = textForState(member(uinfo, "vippic")).value_or("");
    if (!vip.empty()) {
        vipPic_->setHidden(false);
        setPayPicLeft(kPayPicBesideVip);
        remote.setImageWithURL(*vipPic_, vip, "");
    } else {
        vipPic_->setHidden(true);
        setPayPicLeft(kPayPicAlone);
    }
    remote.setImageWithURL(*payPic_, textForState(member(uinfo, "paypic")).value_or(""), "");
    const std::string nick = textForState(member(uinfo, "nicename")).value_or("");
    // An account without a nickname shows this placeholder word instead of a blank line.
    nickL_->setText(nick.empty() ? "昵称" : nick);
    nameL_->setText("账号：" + uinfoText(dic_, "user_login"));
    ptbL_->setText(uinfoText(dic_, "money"));
    djqL_->setText(uinfoText(dic_, "djq"));
    xinL_->setText(uinfoText(dic_, "starcoin"));
    // Sets the row's texts and the flag that decides which form the row opens.
    setIsBang(flagOf(member(uinfo, "ismobile")));
    setIsRz(flagOf(member(uinfo, "id_card")));
    const Field coupon = member(dic_, "coupon");
    ui::TextAttributes first;
    first.fontSize = 14;
    couponMoneyL_->setAttributedText(getPriceAttribute("￥" + textOf(member(coupon, "money")), first));
    couponNumL_->setText("共" + textOf(member(coupon, "count")) + "张");
    const Field unread = member(uinfo, "weidu");
    // Zero or less hides the badge; from 1 upwards it shows the count as text.
    if (integerOf(unread) < 1) {
        msgNumL_->setHidden(true);
    } else {
        msgNumL_->setHidden(false);
        msgNumL_->setText(textOf(unread));
    }
}

// Called for each reply and after a form succeeds. The bound number is taken from dic_, so a
// caller with a newer number has to write it after this call.
void HVSuUserVC::setIsBang(bool bound) {
    isBang_ = bound;
    if (bound) {
        mobileTitleL_->setText("更换手机号");
        mobileL_->setText(uinfoText(dic_, "mobile"));
        mobileL_->setTextColor(kDarkGrey);
    } else {
        mobileTitleL_->setText("手机绑定");
        // showForgetView compares the label with this exact text to detect an account without a
        // phone, so both places must be changed together.
        mobileL_->setText("去绑定");
        mobileL_->setTextColor(kLightGrey);
    }
}

// Besides the row's text and colour this keeps the flag that makes goToRz ignore taps once the
// player is verified.
void HVSuUserVC::setIsRz(bool verified) {
    isRz_ = verified;
    rzL_->setText(verified ? "已认证" : "未认证");
    rzL_->setTextColor(verified ? kDarkGrey : kLightGrey);
}

// Called through the messages page's refreshBlock. The count is read back from the label, its only
// store on this page: "3" becomes "2", and going from 1 to 0 hides the badge. The next reply
// replaces the result.
void HVSuUserVC::lowerUnreadBadge() {
    const std::int64_t n = leadingInteger(msgNumL_->text());
    msgNumL_->setText(std::to_string(n - 1));
    if (n == 1) msgNumL_->setHidden(true);
}

void HVSuUserVC::goBack() { closeUserCentre(*this, context_); }

// The meeting point of two logouts, the button here and the sub-accounts page. In the user centre
// the block leads to the tab bar's logoutStep.
void HVSuUserVC::doLogout() {
    if (logoutBlock) logoutBlock();
}

// The account name is put on the pasteboard at once; only the confirming message waits. The weak
// pointer lets the page go away during that delay.
void HVSuUserVC::doCopy() {
    context_.services.pasteboard().setString(uinfoText(dic_, "user_login"));
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    copyToast_ = platform::DelayedCall(context_.services.application().loop(), kCopyToastDelay, [weak] {
        if (auto page = std::static_pointer_cast<HVSuUserVC>(weak.lock())) page->toast("账号复制成功");
    });
}

// Flips the switch first and then stores its inverse, so a switch turned on saves isNotAutoLogin
// as false.
void HVSuUserVC::doAutoLoginBtnClick(ui::Button& sender) {
    sender.setSelected(!sender.selected());
    context_.vale.setIsNotAutoLogin(!sender.selected());
}

// Turning the switch off needs a confirmation, so it stays selected until the alert is answered;
// turning it on is immediate.
void HVSuUserVC::doShowOrHideSuspenBtn(ui::Button& sender) {
    if (sender.selected()) {
        doShowAlterWarnUser();
        return;
    }
    sender.setSelected(true);
}

// The confirm button's own action clears the switch, and the alert's common handler then copies
// that state into the shared setting. Cancelling changes neither.
void HVSuUserVC::doShowAlterWarnUser() {
    platform::Alert alert;
    alert.title = "温馨提示";
    alert.message = "确定关闭悬浮窗？关闭后需要重新启动游戏才能显示悬浮窗";
    alert.buttons.push_back({"确定", platform::AlertButtonStyle::Default, whileAlive([](HVSuUserVC& p) { p.suspendStatusBtn_->setSelected(false); })});
    alert.buttons.push_back({"取消", platform::AlertButtonStyle::Cancel, {}});
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    alert.onButton = [weak](const platform::AlertAnswer& answer) {
        auto page = std::static_pointer_cast<HVSuUserVC>(weak.lock());
        // Index 0 is the confirm button because it is added first; swapping the two buttons would
        // reverse the meaning of the answer.
        if (!page || answer.buttonIndex != 0) return;
        // Reads the switch rather than assuming the answer, so the confirm action must have run by
        // now: unselected then gives isHideSuspend true.
        page->context_.vale.isHideSuspend = !page->suspendStatusBtn_->selected();
    };
    context_.services.alerts().present(std::move(alert));
}

// Without a navigation stack around the page nothing is pushed and the new page is simply
// released.
void HVSuUserVC::push(std::shared_ptr<ui::ViewController> page) {
    if (auto* nav = navigationController()) nav->pushViewController(std::move(page), true);
}

void HVSuUserVC::goToWebVc() {
    auto page = std::make_shared<HVSuWebVC>(context_.webContext());
    page->name = "用户头衔等级说明";
    page->url = context_.transport.addressFor("Agreement/tx");
    page->isShowSuperVc = true;
    push(std::move(page));
}

// Takes the tag that buildCards gave the shortcut. Since only tags from kBoxTag to kBookingsTag
// are wired, the default case serves the bookings button.
void HVSuUserVC::goToOtherVC(int tag) {
    switch (tag) {
    case kBoxTag:
        // With no box address in the shared state the tap does nothing.
        if (context_.vale.iosWapBoxUrl) {
            const std::array<std::string_view, 3> allowed = {"http", "https", context_.boxAppScheme};
            // The third entry counts only when the context names an app scheme; otherwise the span
            // stops after "http" and "https", and the blank entry is not passed on as an allowed
            // scheme.
            const size_t schemes = context_.boxAppScheme.empty() ? 2 : 3;
            context_.services.application().openURL(*context_.vale.iosWapBoxUrl, std::span(allowed.data(), schemes));
        }
        return;
    case kMessagesTag: {
        auto page = std::make_shared<HVUserMsgVC>(context_.listContext());
        // Lets the messages page lower the badge while it is on top, without keeping this page
        // alive.
        page->refreshBlock = whileAlive(&HVSuUserVC::lowerUnreadBadge);
        push(std::move(page));
        return;
    }
    case kChatTag: {
        auto page = std::make_shared<HVSuWebVC>(context_.webContext());
        page->name = "智能客服";
        page->url = context_.serviceChatAddress;
        page->isShowSuperVc = true;
        push(std::move(page));
        return;
    }
    default:
        push(std::make_shared<HVSuOrderVC>(context_.listContext()));
    }
}

void HVSuUserVC::goToCouponVc() { push(std::make_shared<HVSuCouponVC>(context_.listContext())); }
// The three balance columns open the same bill page; the ledger argument alone decides which
// currency it lists.
void HVSuUserVC::goToPtbVc() {
    push(std::make_shared<HVSuBillVC>(context_.listContext(), HVSuBillVC::Ledger::PlatformCoins));
}
void HVSuUserVC::goToBillVc() {
    push(std::make_shared<HVSuBillVC>(context_.listContext(), HVSuBillVC::Ledger::Vouchers));
}
void HVSuUserVC::goToStarsVc() {
    push(std::make_shared<HVSuBillVC>(context_.listContext(), HVSuBillVC::Ledger::StarCoins));
}

void HVSuUserVC::goToSubNameVC() {
    auto page = std::make_shared<HVSuSubNameVC>(context_);
    page->iconUrl = uinfoText(dic_, "avatar");
    // A logout on the sub-accounts page runs through doLogout here, so it takes the same path as
    // the button on this page.
    page->logoutBlock = whileAlive(&HVSuUserVC::doLogout);
    push(std::move(page));
}

// Falls back to the page's own view when it is not inside a tab bar. The cover is both sized from
// this view and added to it, so the two uses must agree.
ui::View& HVSuUserVC::coverHost() {
    // The whole user centre, its tab bar too: a form on the cover blocks every tab.
    if (ui::TabBarController* tabs = tabBarController()) return *tabs->view();
    return *view();
}

// Made at first use and kept. Its size is taken from the host at that moment, so the host should
// already be laid out.
ui::View& HVSuUserVC::coverView() {
    if (!coverView_) {
        coverView_ = ui::makeView<ui::View>(coverHost().bounds());
        coverView_->setAccessibilityId("hv.home.cover");
        coverView_->setBackgroundColor({0, 0, 0, 0.2});
    }
    return *coverView_;
}

// The form is made at the first tap and reused afterwards. The page owns it, so its callback holds
// the page weakly to avoid a cycle.
HVSuBangView& HVSuUserVC::bangView() {
    if (!bangView_) {
        bangView_ = std::make_shared<HVSuBangView>(formContext());
        bangView_->setCenter(coverView().center());
        bangView_->backBlock = [weak = std::weak_ptr<ui::ViewController>(weak_from_this())](const std::string& masked) {
            auto page = std::static_pointer_cast<HVSuUserVC>(weak.lock());
            if (!page) return;
            page->toast("绑定成功");
            page->setIsBang(true);
            // Has to follow setIsBang, which writes the number from the last reply; that reply
            // dates from before the binding, so the new masked number replaces it here.
            page->mobileL_->setText(masked);
        };
    }
    return *bangView_;
}

// The counterpart of bangView for an account that already has a phone. Success puts the row back
// to unbound, so the next tap opens the binding form.
HVSuJieView& HVSuUserVC::jieView() {
    if (!jieView_) {
        jieView_ = std::make_shared<HVSuJieView>(formContext());
        jieView_->setCenter(coverView().center());
        jieView_->backBlock = [weak = std::weak_ptr<ui::ViewController>(weak_from_this())] {
            auto page = std::static_pointer_cast<HVSuUserVC>(weak.lock());
            if (!page) return;
            page->toast("解绑成功");
            page->setIsBang(false);
        };
    }
    return *jieView_;
}

HVSuForgetView& HVSuUserVC::forgetView() {
    if (!forgetView_) {
        forgetView_ = std::make_shared<HVSuForgetView>(context_.services, context_.requests, context_.transport);
        forgetView_->setCenter(coverView().center());
        // The form shows the name of the row that opened it as its title.
        forgetView_->setName(kPasswordRow);
        forgetView_->isShowCover = true;
    }
    return *forgetView_;
}

HVLoginRzView& HVSuUserVC::rzView() {
    if (!rzView_) {
        rzView_ = std::make_shared<HVLoginRzView>(context_.services, context_.vale, context_.requests);
        const ui::Size cover = coverView().bounds().size;
        // A subview's centre is given in its parent's coordinates, so half the cover's size puts
        // the form in the middle.
        rzView_->setCenter({cover.width / 2, cover.height / 2});
        rzView_->setName(kRealNameRow);
        rzView_->isShowCover = true;
        rzView_->rzBlock = [weak = std::weak_ptr<ui::ViewController>(weak_from_this())] {
            auto page = std::static_pointer_cast<HVSuUserVC>(weak.lock());
            if (!page) return;
            page->toast("认证成功");
            // Marks the player as verified at once, without waiting for the next reply, and goToRz
            // ignores the row from then on.
            page->setIsRz(true);
        };
        rzView_->goToDetail = whileAlive(&HVSuUserVC::goToDetailWebVc);
    }
    return *rzView_;
}

// Sized from the real-name form so that it covers it exactly; calling rzView() here also creates
// that form if it does not exist yet.
HVLoginWebView& HVSuUserVC::webView() {
    if (!webView_) webView_ = HVLoginWebView::create(context_.services, rzView().bounds(), context_.log);
    return *webView_;
}

// The form goes onto the cover first and the cover onto the host second. The first line also
// creates the cover, which is why the second can use the field directly.
void HVSuUserVC::showOnCover(ui::View& form) {
    coverView().addSubview(form.shared_from_this());
    coverHost().addSubview(coverView_);
}

// The same row serves both cases: a bound phone opens the unbinding form, an unbound one the
// binding form.
void HVSuUserVC::showBangView() {
    if (isBang_)
        showOnCover(jieView());
    else
        showOnCover(bangView());
}

// A verified player has nothing left to fill in, so the row does not react.
void HVSuUserVC::goToRz() {
    if (isRz_) return;
    showOnCover(rzView());
}

// The phone label serves as the test: its unbound wording means there is no number yet, and the
// player is told to bind one first.
void HVSuUserVC::showForgetView() {
    if (mobileL_->text() == "去绑定") {
        toast("请先绑定手机号");
        return;
    }
    showOnCover(forgetView());
}

// Adds the page on top of the real-name form rather than on the cover, so the form stays in place
// underneath it.
void HVSuUserVC::goToDetailWebVc() {
    HVLoginWebView& web = webView();
    web.setName("防沉迷系统详情");
    web.setUrl(context_.transport.addressFor("Agreement/Information2"));
    web.setIsShowMore(false);
    rzView().addSubview(web.shared_from_this());
}

}  // namespace hv
