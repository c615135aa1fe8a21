// The cashier: opening, pay ways, amounts, coupons and the pay actions.
#include "sdk/hv/pay/cashier.h"

#include "sdk/hv/core/endpoints.h"
#include "sdk/hv/pay/pay_label.h"
#include "sdk/hv/ui/home_indicator.h"
#include "sdk/hv/core/string_helpers.h"
#include "sdk/hv/pay/money.h"
#include "sdk/hv/pay/pay_ways.h"
#include "sdk/hv/ui/sdk_image.h"
#include "sdk/hv/ui/toast.h"

#include "platform/ui/application.h"
#include "platform/ui/hud.h"
#include "platform/ui/navigation_controller.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace hv {

namespace ui = platform::ui;

namespace {

// Each pattern must take exactly one double. snprintf cuts the result to the 63 characters that
// fit before the terminator, which is ample for amounts and discounts: "%.2f" with 0.85 gives
// "0.85".
std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// A missing amount reads "(null)元" instead of being left blank, so the label shows that no amount
// could be worked out.
std::string yuanText(const OptionalText& amount) { return amount.value_or("(null)") + "元"; }

// The amount goes in as yuan text and platformCoinsText does the conversion. A missing amount is
// passed on as empty text, so unlike yuanText this one never writes "(null)" itself.
std::string coinsText(const OptionalText& amount) { return platformCoinsText(amount.value_or("")) + "平台币"; }

// Text that strtod cannot read counts as 0 and so as not negative. Callers therefore check that
// the text is a decimal before they rely on this answer.
bool negativeValue(const std::string& amount) { return std::strtod(amount.c_str(), nullptr) < 0; }


}  // namespace

// Order of work: refuse if a page is already up, fill the shared pending order, check the amount,
// then build and present. The early checks come first because the pending order is shared with a
// cashier that may still be open.
std::shared_ptr<HVNewPayVC> HVNewPayVC::loadToPayVC(PayContext context, const Order& order, PendingOrder::Success success,
                                                    PendingOrder::Failed failed) {
    ui::Application& app = context.services.application();
    ui::Window* key = app.keyWindow();
    auto root = key ? app.rootViewController(*key) : nullptr;
    // With a cashier (or another page) over the game this order could not be shown, and taking the
    // pending order would have the open cashier pay it for this caller: it does not open.
    if (root && root->presentedViewController()) {
        context.log("a page is open over the game: the cashier for " + order.money.value_or("(null)") + "元 does not open");
        return nullptr;
    }
    // From here on the previous order's values and blocks are overwritten. The three amounts start
    // equal; initUI later works the discount into realMoney, and applyCoupon changes both
    // couponMoney and realMoney.
    PendingOrder& pending = context.pending;
    pending.roleId = order.roleId;
    pending.serverId = order.serverId;
    pending.money = order.money;
    pending.realMoney = order.money;
    pending.couponMoney = order.money;
    pending.cpExtend = order.cpExtend;
    pending.productName = order.productName;
    pending.productDesc = order.productDesc;
    // Payment requests may take copies of the blocks past the cashier's end: all copies of one
    // order answer it once.
    auto answered = std::make_shared<bool>(false);
    // The flag is set by the exchange before the caller's block runs, so a block that leads back
    // here finds the order already answered. Both wrappers share one flag through the shared
    // pointer, and copying them copies the pointer: a success heard first also silences every copy
    // of the failure block.
    pending.success = [answered, success = std::move(success)](const std::string& message, const std::string& amount) {
        if (!std::exchange(*answered, true) && success) success(message, amount);
    };
    pending.failed = [answered, failed = std::move(failed)](const std::string& message, const std::string& code,
                                                             const std::string& amount) {
        if (!std::exchange(*answered, true) && failed) failed(message, code, amount);
    };
    if (!isWellFormedAmount(order.money)) {
        CXRMessage::showMessage(context.services, std::string("金额格式异常"));
        return nullptr;
    }
    if (auto button = context.button.lock()) button->hide();
    if (!root) return nullptr;
    // The context is moved away here, so whatever is needed from it (the root controller, the
    // floating button, the pending order) has to be used before this line.
    auto cashier = std::make_shared<HVNewPayVC>(std::move(context));
    auto nav = std::make_shared<HVBaseNav>(cashier);
    nav->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
    root->present(nav, true);
    return cashier;
}

// The base class reads context.services before the context is moved, and context_ is declared
// ahead of requests_, so requests_ is built from the stored copy. The four empty pointers of each
// row are filled by buildRows, and height takes its default of 50: every way counts as offered
// until a reply says otherwise. The table's order is the order on screen.
HVNewPayVC::HVNewPayVC(PayContext context)
    : HVBaseVC(context.services), context_(std::move(context)), requests_(context_.requests),
      // Each way by its own name: the two WeChat web ways and the two Alipay ways apart.
      rows_{{{kWx, "微信支付", "微信H5", "hol_pay_wx.png", {}, {}, {}, {}},
             {kAlipay, "支付宝支付", "支付宝H5", "hol_pay_zfb.png", {}, {}, {}, {}},
             {kPtb, "平台币支付", "平台币", "hol_pay_ptb.png", {}, {}, {}, {}},
             {kDjq, "代金券支付", "代金券支付", "hol_pay_djq.png", {}, {}, {}, {}},
             {kGFAlipay, "支付宝APP支付", "支付宝APP", "hol_pay_zfbApp.png", {}, {}, {}, {}},
             {kGFWx, "官方微信支付", "官方微信H5", "hol_pay_gfWx.png", {}, {}, {}, {}},
             {kXin, "星币支付", "星币支付", "hol_pay_xin.png", {}, {}, {}, {}}}} {}

// The view holding the cover has its own reference to it and may live longer than this page, so
// dropping coverView_ alone could leave the cover on screen.
HVNewPayVC::~HVNewPayVC() {
    if (coverView_) coverView_->removeFromSuperview();
}

// Works only once a shared pointer owns the cashier, so it must not be called from the
// constructor. The blocks handed to requests and pages hold this weak pointer, so that a slow
// reply does not keep a closed cashier alive.
std::weak_ptr<HVNewPayVC> HVNewPayVC::weakSelf() {
    return std::static_pointer_cast<HVNewPayVC>(shared_from_this());
}

// Looks up by style number, not by position: kXin is 10 but sits seventh. The table is a fixed
// array, so the pointer stays good for the cashier's life. A number with no row, such as 0, gives
// null.
HVNewPayVC::Row* HVNewPayVC::row(unsigned style) {
    for (Row& r : rows_)
        if (r.style == style) return &r;
    return nullptr;
}

const HVNewPayVC::Row* HVNewPayVC::row(unsigned style) const {
    for (const Row& r : rows_)
        if (r.style == style) return &r;
    return nullptr;
}

std::optional<double> HVNewPayVC::rowHeight(unsigned style) const {
    const Row* r = row(style);
    return r ? std::optional<double>(r->height) : std::nullopt;
}

ui::Button* HVNewPayVC::mark(unsigned style) const {
    const Row* r = row(style);
    return r ? r->mark.get() : nullptr;
}

// The order of the steps matters: layoutPage sets frames on the labels, the rows and the pay
// button, so all of them must exist first, and initUI writes into the same labels. loadNewData
// comes last because its reply hides rows and moves the mark.
void HVNewPayVC::viewDidLoad() {
    HVBaseVC::viewDidLoad();
    infoLeft_ = sideMargin(services_, context_.vale(), 15, 30);
    SetBarTitleViewWithTitle("充值中心", sdkImageNamed(services_, "hol_pay_titleIcon"));
    view()->setBackgroundColor(ui::Color::rgb(245, 245, 245));
    // The order, its amount and the chosen coupon's saving, stands apart from the pay ways and
    // never scrolls: whatever way is chosen, the player sees what they pay.
    infoView_ = ui::makeView<ui::View>(ui::Rect{{0, 0}, {view()->bounds().size.width, kInfoHeight}});
    infoView_->setAccessibilityId("hv.cashier.order");
    infoView_->setBackgroundColor(ui::Color::white());
    view()->addSubview(infoView_);
    productNameL_ = payLabel(services_, {}, "hv.cashier.product", 16, ui::Color::black());
    realMoneyL_ = payLabel(services_, {}, "hv.cashier.realMoney", 26, ui::Color::hex(0xFF5A3C));
    discountL_ = payLabel(services_, {}, "hv.cashier.discount", 14, ui::Color::hex(0xFF5A3C));
    moneyL_ = payLabel(services_, {}, "hv.cashier.money", 13, ui::Color::rgb(150, 150, 150));
    for (const auto& part : {productNameL_, realMoneyL_, discountL_, moneyL_}) infoView_->addSubview(part);
    couponsBtn_ = ui::makeView<ui::Button>(ui::Rect{});
    couponsBtn_->setAccessibilityId("hv.cashier.coupons");
    couponsBtn_->setTitle("选择优惠券");
    couponsBtn_->setTitleColor(ui::Color::hex(0x6137E7));
    couponsBtn_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    // The cashier owns the button and the button owns this block, so a shared pointer captured
    // here would be a cycle that keeps both alive.
    couponsBtn_->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { goToCoupons(); });
    infoView_->addSubview(couponsBtn_);

    scrollView_ = ui::makeView<ui::ScrollView>(ui::Rect{});
    scrollView_->setAccessibilityId("hv.cashier.scroll");
    view()->addSubview(scrollView_);
    buildRows();
    payBtn_ = ui::makeView<ui::Button>(ui::Rect{});
    payBtn_->setAccessibilityId("hv.cashier.pay");
    payBtn_->setTitle("立即支付");
    payBtn_->setTitleColor(ui::Color::white());
    payBtn_->setBackgroundColor(ui::Color::hex(0x6137E7), ui::kControlNormal);
    payBtn_->setBackgroundColor(ui::Color::rgb(170, 170, 170), ui::kControlDisabled);
    payBtn_->setCornerRadius(5);
    payBtn_->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { doPay(); });
    view()->addSubview(payBtn_);
    layoutPage();

    // The discount is unknown until the pay ways arrive. With 1 the page first shows the full
    // amount, and payWayReply runs initUI again with the real figure.
    discount_ = 1.0f;
    initUI();
    loadNewData();
}

void HVNewPayVC::viewWillLayoutSubviews() {
    HVBaseVC::viewWillLayoutSubviews();
    layoutPage();
}

// Works out every frame from the current size, so it can run any number of times: once while
// loading and again on each layout pass. It needs the views made in viewDidLoad, and ends in
// layoutRows because the scroll view's width feeds the content size.
void HVNewPayVC::layoutPage() {
    const ui::Size size = view()->bounds().size;
    // The navigation bar lies over the page and insets no scroll view: the page starts below it.
    const ui::NavigationController* nav = navigationController();
    const double top = nav ? nav->barHeight() : ui::NavigationController::kBarHeight;
    const double bottom = size.height - ui::unsafeEnds(*view()).bottom;
    const ui::Insets sides = ui::unsafeSides(*view());
    // Standing up, the order lies across the top and the pay button across the bottom; lying
    // down, both on a column of their own beside the pay ways.
    const bool beside = size.width > size.height;
    // The column grows by the left unsafe side so its content keeps its width, but takes at most
    // half the screen. On 844 by 390 with 44 unsafe at the left it is min(344, 422) = 344; on a
    // width of 600 it would be 300.
    const double column = beside ? std::floor(std::min(kInfoColumn + sides.left, size.width / 2)) : size.width;
    const double left = infoLeft_ + sides.left;
    // The right unsafe side counts only when the block reaches the screen's right edge. With a
    // margin of 15, a 390 wide upright screen gives 390 - 15 - 15 = 360; the 344 column above,
    // starting at 59, gives 344 - 59 - 15 = 270.
    const double infoWidth = std::max(0.0, column - left - infoLeft_ - (beside ? 0 : sides.right));
    infoView_->setFrame({{0, top}, {column, beside ? size.height - top : kInfoHeight}});
    productNameL_->setFrame({{left, 10}, {infoWidth, 24}});
    realMoneyL_->setFrame({{left, 40}, {160, 34}});
    // The discount takes what is left beside the 160 wide amount, up to 110: a block 360 wide
    // gives 110, one 200 wide gives 40, and one under 160 gives 0 rather than a negative width.
    discountL_->setFrame({{left + 160, 46}, {std::max(0.0, std::min(110.0, infoWidth - 160)), 24}});
    moneyL_->setFrame({{left, 78}, {160, 20}});
    couponsBtn_->setFrame({{left, 106}, {infoWidth, 34}});
    payBtn_->setFrame({{left, bottom - 55}, {infoWidth, 45}});
    const double rowsTop = beside ? top : top + kInfoHeight + 10;
    const double rowsLeft = beside ? column + 10 : 0;
    // Standing up, the rows stop 60 above the safe bottom, 5 clear of the pay button that starts
    // at 55. Lying down, the button is in the other column and the rows may run to the bottom.
    scrollView_->setFrame({{rowsLeft, rowsTop}, {size.width - rowsLeft, std::max(0.0, (beside ? bottom : bottom - 60) - rowsTop)}});
    const double width = scrollView_->bounds().size.width;
    const double rowLeft = beside ? 15 : infoLeft_ + sides.left, rowRight = infoLeft_ + sides.right;
    for (Row& r : rows_) {
        // Only the width is set here; position and height belong to layoutRows, which has the
        // offered ways.
        r.view->setFrame({{0, r.view->frame().minY()}, {width, r.view->frame().size.height}});
        r.icon->setFrame({{rowLeft, (kRowHeight - kIconSide) / 2}, {kIconSide, kIconSide}});
        r.title->setFrame({{rowLeft + 40, 13}, {110, 24}});
        r.mark->setFrame({{width - rowRight - 22, 14}, {22, 22}});
    }
    const double balanceX = rowLeft + 150;
    for (auto* balance : {remainPtbL_.get(), remainDjqL_.get(), remainXinL_.get()})
        balance->setFrame({{balanceX, 15}, {std::max(0.0, width - balanceX - rowRight - 30), 20}});
    layoutRows();
}

// Makes the views of all seven rows, also of ways that are later hidden, so a row can be marked or
// measured whether it is offered or not. Widths stay 0 until layoutPage runs.
void HVNewPayVC::buildRows() {
    for (Row& r : rows_) {
        r.view = ui::makeView<ui::Button>(ui::Rect{{0, 0}, {0, kRowHeight}});
        r.view->setAccessibilityId("hv.cashier.row." + std::to_string(r.style));
        r.view->setBackgroundColor(ui::Color::white(), ui::kControlNormal);
        const unsigned style = r.style;
        r.view->addTarget(ui::ControlEvent::TouchUpInside, [this, style](ui::Control&) { rowAction(style); });
        r.icon = ui::makeView<ui::ImageView>(ui::Rect{});
        r.icon->setAccessibilityId("hv.cashier.icon." + std::to_string(r.style));
        r.icon->setImage(services_.images(), sdkImageName(services_, r.iconName));
        r.icon->setContentMode(ui::ContentMode::AspectFit);
        // The icon, title, mark and balance let touches through, so a tap anywhere on the row
        // reaches the row's own button and its rowAction.
        r.icon->setUserInteractionEnabled(false);
        r.view->addSubview(r.icon);
        r.title = payLabel(services_, {}, "hv.cashier.rowTitle." + std::to_string(r.style), 15, ui::Color::black());
        r.title->setText(r.titleText);
        r.title->setUserInteractionEnabled(false);
        r.view->addSubview(r.title);
        r.mark = ui::makeView<ui::Button>(ui::Rect{});
        r.mark->setAccessibilityId("hv.cashier.mark." + std::to_string(r.style));
        r.mark->setImage(services_.images(), sdkImageName(services_, "hol_pay_btnNormalBg.png"), ui::kControlNormal);
        r.mark->setImage(services_.images(), sdkImageName(services_, "hol_pay_btnSelectedBg.png"), ui::kControlSelected);
        r.mark->setUserInteractionEnabled(false);
        r.view->addSubview(r.mark);
        scrollView_->addSubview(r.view);
    }
    remainPtbL_ = payLabel(services_, {}, "hv.cashier.remainPtb", 12, ui::Color::rgb(150, 150, 150));
    remainDjqL_ = payLabel(services_, {}, "hv.cashier.remainDjq", 12, ui::Color::rgb(150, 150, 150));
    remainXinL_ = payLabel(services_, {}, "hv.cashier.remainXin", 12, ui::Color::rgb(150, 150, 150));
    // The lookups need no null check: the constructor lists each of these styles, and the loop
    // above has just made their views.
    row(kPtb)->view->addSubview(remainPtbL_);
    row(kDjq)->view->addSubview(remainDjqL_);
    row(kXin)->view->addSubview(remainXinL_);
    for (auto* balance : {remainPtbL_.get(), remainDjqL_.get(), remainXinL_.get()}) balance->setUserInteractionEnabled(false);
}

// Stacks the rows from the top with a gap of 1 between them. A row of height 0 is hidden and takes
// no space: heights 50, 50, 0, 50 start at 0, 51, 102 and 102, for a content height of 153. Run it
// after any change of a row's height.
void HVNewPayVC::layoutRows() {
    double y = 0;
    for (Row& r : rows_) {
        ui::Rect frame = r.view->frame();
        frame.origin.y = y;
        frame.size.height = r.height;
        r.view->setFrame(frame);
        r.view->setHidden(r.height <= 0);
        y += r.height > 0 ? r.height + 1 : 0;
    }
    scrollView_->setContentSize({scrollView_->bounds().size.width, y});
}

// Six decimals drop the noise of the float before the text enters decimal arithmetic: 0.85 is
// stored as slightly more than 0.85, but the text is "0.850000".
std::string HVNewPayVC::discountText() const { return format("%f", discount_); }

// Starts again from the order's amount and the current discount, so it must run after discount_ is
// set. An order of 100 at 0.85 gets a realMoney of 85.
void HVNewPayVC::initUI() {
    PendingOrder& pending = context_.pending;
    productNameL_->setText(pending.productName.value_or(""));
    pending.realMoney = calculateMoney(pending.money.value_or(""), discountText(), "*");
    ui::TextAttributes struck;
    struck.strikethrough = true;
    moneyL_->setAttributedText(ui::AttributedString(yuanText(pending.money), struck));
    showAmountToPay(yuanText(pending.realMoney));
    // The discount is written in tenths of the price: 0.85 reads 8.5 and 1 reads 10.0.
    discountL_->setText(format("（%.1f折）", discount_ * 10.0));
}

void HVNewPayVC::showAmountToPay(const std::string& text) {
    realMoneyL_->setText(text);
    // The order's amount struck through tells of a saving: beside the same amount (star coins and
    // vouchers pay no discount, and an order may have none) it would claim one that is not there.
    // The order's amount as the cashier writes amounts (6.00 reads 6).
    const auto money = calculateMoney(context_.pending.money.value_or(""), "1", "*");
    // An amount in platform coins ends in another unit, so it never equals the yuan text and the
    // order's amount stays visible beside it.
    moneyL_->setHidden(text == yuanText(money));
}

// Each outcome first takes the loading sign down, then leaves some way chosen, so doPay has a case
// to run. If the cashier is gone when the reply lands, neither block does anything.
void HVNewPayVC::loadNewData() {
    ui::LoadingHud::show(*view(), &services_.application().loop());
    ShareVale& vale = context_.vale();
    Params params;
    params.setField("zz", vale.userName())
        .setField("z", vale.appID())
        .setField("b", vale.gameID())
        .setField("bb", vale.chanelid())
        .setField("os", std::string("ios"));
    std::weak_ptr<HVNewPayVC> weak = weakSelf();
    context_.requests.transport.postScrambledPath(
        path::kPayWays, params,
        [weak](std::optional<nlohmann::json> reply) {
            auto self = weak.lock();
            if (!self) return;
            ui::LoadingHud::hide(*self->view());
            if (integerOf(replyMember(reply, "code")) != 1) {
                CXRMessage::showMessage(self->services_, textForState(replyMember(reply, "msg")), *self->view());
                // A refused list leaves the cashier as an unreachable one does: its pay button is never dead.
                self->setPayStyle(kAlipay);
                return;
            }
            self->payWayReply(*reply);
        },
        [weak](std::optional<TransportError>) {
            auto self = weak.lock();
            if (!self) return;
            ui::LoadingHud::hide(*self->view());
            // No reply means no row was hidden: all seven ways stay on screen, with Alipay's web
            // way chosen.
            self->setPayStyle(kAlipay);
        });
}

// The discount has to be stored before initUI, which turns it into realMoney, and initUI has to
// run before setPayStyle, which shows that amount for the first chosen way.
void HVNewPayVC::payWayReply(const nlohmann::json& reply) {
    const PayWayOffer offer = readPayWays(reply);
    firstSelected_ = offer.firstSelected;
    remainPtbL_->setText(format("（余额:%.f平台币）", offer.ptb));
    remainDjqL_->setText(format("（余额:%.2f元）", offer.djq));
    remainXinL_->setText(format("（余额:%.2f元）", offer.xingbi));
    discount_ = offer.discount;
    // The flag picks the order address in goToAlipayAppPay. It is taken over only with an offered
    // way; otherwise it keeps its value, false at the start. The WeChat flag below works alike.
    if (offer.offered[kGFAlipay]) isAlipayTwo_ = offer.isAlipayTwo;
    if (offer.offered[kGFWx]) isWxpayTwo_ = offer.isWxpayTwo;
    // The offer is indexed by style number, not by the row's place: the seventh row, kXin, reads
    // entry 10.
    for (Row& r : rows_)
        if (!offer.offered[r.style]) r.height = 0;
    layoutRows();
    initUI();
    setPayStyle(firstSelected_);
}

// payStyle_ is what doPay goes by, the mark is only what the player sees. A style without a row is
// stored all the same: the old mark stays, and doPay has no case for it.
void HVNewPayVC::setPayStyle(unsigned style) {
    payStyle_ = style;
    if (Row* r = row(style)) setPayViewWithPayStyle(style, *r->mark);
}

// Writes the amount for the style already chosen. applyCoupon needs this because
// setPayViewWithPayStyle returns early for a mark that is already selected.
void HVNewPayVC::showRealMoney() {
    const PendingOrder& pending = context_.pending;
    if (payStyle_ == kPtb)
        showAmountToPay(coinsText(pending.realMoney));
    else if (payStyle_ == kDjq || payStyle_ == kXin)
        showAmountToPay(yuanText(pending.couponMoney));
    else
        showAmountToPay(yuanText(pending.realMoney));
}

// Keeps one mark selected at a time and shows the amount that way will charge. Vouchers and star
// coins pay couponMoney, without discount; the rest pay realMoney. For an order of 100 with a
// coupon of 20 and a discount of 0.85 that is 80 against 68. Keep the choice in step with
// showRealMoney and the goTo methods, or the page shows one amount and sends another.
void HVNewPayVC::setPayViewWithPayStyle(unsigned style, ui::Button& mark) {
    if (mark.selected()) return;
    const std::string discountShown = format("（%.1f折）", discount_ * 10.0);
    const PendingOrder& pending = context_.pending;
    if (style == kPtb) {
        showAmountToPay(coinsText(pending.realMoney));
        discountL_->setText(discountShown);
    } else if (style == kDjq || style == kXin) {
        showAmountToPay(yuanText(pending.couponMoney));
        discountL_->setText("");
    } else {
        showAmountToPay(yuanText(pending.realMoney));
        discountL_->setText(discountShown);
    }
    mark.setSelected(true);
    if (selectedIconBtn_ && selectedIconBtn_ != &mark) selectedIconBtn_->setSelected(false);
    // A plain pointer is enough for the marks passed by setPayStyle: rows_ owns them as long as
    // the cashier lives.
    selectedIconBtn_ = &mark;
}

void HVNewPayVC::goToCoupons() {
    auto coupons = std::make_shared<HVCouponsVC>(context_);
    // The chooser gets the order's full amount, not what an earlier coupon left of it.
    coupons->money = context_.pending.money.value_or("");
    std::weak_ptr<HVNewPayVC> weak = weakSelf();
    coupons->couponsBlock = [weak](const HVCouponsModel& coupon) {
        if (auto self = weak.lock()) self->applyCoupon(coupon);
    };
    coupons->setModalPresentationStyle(ui::ModalPresentationStyle::Custom);
    coupons->setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
    present(coupons, true);
}

// Counts from the order's amount each time, so a second coupon replaces the first instead of
// adding to it. Nothing is stored before the amount proves to be a decimal, so a rejected coupon
// leaves the earlier one and its amounts in place.
void HVNewPayVC::applyCoupon(const HVCouponsModel& coupon) {
    PendingOrder& pending = context_.pending;
    const auto remaining = calculateMoney(pending.money.value_or(""), coupon.coupon_money, "-");
    if (!remaining) {
        context_.log("coupon amount not a decimal: " + coupon.coupon_money);
        return;
    }
    pending.couponId = coupon.cid;
    couponsBtn_->setTitle("满" + coupon.pay_money + "减" + coupon.coupon_money);
    // A coupon worth more than the order brings the price down to 0, not below: 6 less 30 is -24
    // and is stored as "0".
    pending.couponMoney = negativeValue(*remaining) ? std::string("0") : *remaining;
    // The discount applies to what the coupon leaves: (100 - 20) * 0.85 = 68, not 100 * 0.85 - 20
    // = 65.
    const auto real = calculateMoney(*remaining, discountText(), "*");
    pending.realMoney = !real || negativeValue(*real) ? std::string("0") : *real;
    showRealMoney();
}

// A tap on a row only chooses the way; no request goes out until the pay button runs doPay.
void HVNewPayVC::rowAction(unsigned style) {
    switch (style) {
        case kWx: doWXPay(); break;
        case kAlipay: doAlipay(); break;
        case kPtb: doPtbPay(); break;
        case kDjq: doDjqPay(); break;
        case kGFAlipay: doGFAlipay(); break;
        case kGFWx: doGFWxPay(); break;
        case kXin: doStarsPay(); break;
        default: break;
    }
}

void HVNewPayVC::doWXPay() { context_.log(row(kWx)->logLine), setPayStyle(kWx); }
void HVNewPayVC::doAlipay() { context_.log(row(kAlipay)->logLine), setPayStyle(kAlipay); }
void HVNewPayVC::doPtbPay() { context_.log(row(kPtb)->logLine), setPayStyle(kPtb); }
void HVNewPayVC::doDjqPay() { context_.log(row(kDjq)->logLine), setPayStyle(kDjq); }
void HVNewPayVC::doGFAlipay() { context_.log(row(kGFAlipay)->logLine), setPayStyle(kGFAlipay); }
void HVNewPayVC::doGFWxPay() { context_.log(row(kGFWx)->logLine), setPayStyle(kGFWx); }
void HVNewPayVC::doStarsPay() { context_.log(row(kXin)->logLine), setPayStyle(kXin); }

// Before the pay ways are answered payStyle_ is 0, which matches no case, so the button does
// nothing yet.
void HVNewPayVC::doPay() {
    switch (payStyle_) {
        case kWx: goToPayWithType("wx", "微信支付"); break;
        case kAlipay: goToPayWithType("zfb", "支付宝支付"); break;
        case kPtb: goToPtbPay(); break;
        case kDjq: goToDjqPay(); break;
        case kGFAlipay: goToAlipayAppPay(); break;
        case kGFWx: goToGFWxPay(); break;
        case kXin: goToXinPay(); break;
        default: break;
    }
}

// Holds what all ways share. money and realMoney are left to each caller, because the ways differ
// in unit and in whether the discount counts. The order number is made from the clock at each
// call, so a new attempt asks for a new one.
PayOrder HVNewPayVC::baseOrder() const {
    const PendingOrder& pending = context_.pending;
    PayOrder order;
    order.roleId = pending.roleId;
    order.serverId = pending.serverId;
    order.productName = pending.productName;
    order.productDesc = pending.productDesc;
    order.cpExtend = pending.cpExtend;
    order.cid = pending.couponId;
    order.discount = format("%.2f", discount_);
    order.orderNumber = getOrderNumber(services_.wallClock());
    return order;
}

// A refusal leaves the cashier open for another way: the order has no outcome yet, so the caller
// hears nothing until it is paid or the cashier closes.
void HVNewPayVC::orderFailed(const Field& message) {
    payBtn_->setEnabled(true);
    CXRMessage::showMessage(services_, textForState(message), *view());
    context_.log("order refused, the cashier stays open: " + textForState(message).value_or(""));
}

// The pending order keeps its blocks, so another way can still be tried and answer the caller.
void HVNewPayVC::balanceFailed(const Field& message, const Field& code) {
    CXRMessage::showMessage(services_, textForState(message), *view());
    payBtn_->setEnabled(true);
    context_.log("balance payment refused (" + textForState(code).value_or("") +
                 "), the cashier stays open: " + textForState(message).value_or(""));
}

// The blocks are taken out of the pending order before the caller's one runs, so nothing the
// caller does from there can reach them again. The amount told is the order's own: 100, even where
// 68 was paid.
void HVNewPayVC::answerPaid(const std::string& message) {
    PendingOrder& pending = context_.pending;
    const auto success = std::exchange(pending.success, {});
    pending.failed = {};
    if (success) success(message, pending.money.value_or(""));
}

void HVNewPayVC::answerFailed(const std::string& message, const std::string& code) {
    PendingOrder& pending = context_.pending;
    const auto failed = std::exchange(pending.failed, {});
    pending.success = {};
    if (failed) failed(message, code, pending.money.value_or(""));
}

void HVNewPayVC::OrderAnswer::paid(const std::string& message) const {
    if (success) success(message, amount);
}

void HVNewPayVC::OrderAnswer::refused(const std::string& message, const std::string& code) const {
    if (failed) failed(message, code, amount);
}

// Call this before sending, so that a reply finds the request counted however soon it comes. The
// blocks and the amount are copied because the shared pending order may describe another order by
// the time the reply arrives; the copies still share the answered flag.
HVNewPayVC::OrderAnswer HVNewPayVC::sendPayment() {
    payBtn_->setEnabled(false);
    ++paymentsUnderWay_;
    const PendingOrder& pending = context_.pending;
    return {pending.success, pending.failed, pending.money.value_or("")};
}

// Call it exactly once per reply: a missed call leaves the count above 0, and popAction would then
// wait for a reply instead of reporting the cancellation. The count drops even when the cashier
// has closed but still exists; the caller gets null in both cases and falls back on its
// OrderAnswer.
std::shared_ptr<HVNewPayVC> HVNewPayVC::landed(const std::weak_ptr<HVNewPayVC>& weak) {
    auto self = weak.lock();
    if (!self) return nullptr;
    --self->paymentsUnderWay_;
    return self->closed_ ? nullptr : self;
}

void HVNewPayVC::pushWebPay(const Field& url, bool official, const std::string& title) {
    if (!navigationController()) return;
    auto page = std::make_shared<HVWebPayVC>(WebPayContext{services_, context_.requests.transport.settings().refererOrigin,
                                                           context_.paymentAppScheme, context_.requests.log});
    page->url = textForState(url).value_or("");
    page->isGFWXH5 = official;
    page->setTitle(title);
    // Weak, so that the pushed page's block does not hold the cashier.
    std::weak_ptr<HVNewPayVC> weak = weakSelf();
    page->webViewCallBack = [weak](HVWebPayVC& shown) {
        if (auto self = weak.lock()) self->webReturn(shown);
    };
    navigationController()->pushViewController(page, true);
}

// An order reply after the cashier closed opens nothing: an order that needs no payment is paid,
// a refused one failed, and one waiting for a payment the player left ends cancelled.
PayRequests::NoPaymentNeeded HVNewPayVC::noPaymentBlock(const OrderAnswer& answer) {
    return [weak = weakSelf(), answer] {
        if (auto self = landed(weak)) self->payBtn_->setEnabled(true), self->payWithFree();
        else answer.paid("支付成功");
    };
}

PayRequests::MessageFailure HVNewPayVC::orderFailedBlock(const OrderAnswer& answer) {
    return [weak = weakSelf(), answer](const Field& message) {
        if (auto self = landed(weak)) self->orderFailed(message);
        else answer.refused(kOrderFailedMessage, kOrderFailedCode);
    };
}

void HVNewPayVC::goToPayWithType(const std::string& type, const std::string& title) {
    const OrderAnswer answer = sendPayment();
    PayOrder order = baseOrder();
    order.money = context_.pending.money;
    order.realMoney = context_.pending.realMoney;
    order.payType = type;
    requests_.doH5Pay(
        order,
        [weak = weakSelf(), answer, title](const NotifyServer& reply) {
            // The reply only gives the page to pay on; no money has moved yet. With the cashier
            // gone the order therefore ends as cancelled, not as paid.
            if (auto self = landed(weak)) self->pushWebPay(reply.url, false, title);
            else answer.cancelled();
        },
        noPaymentBlock(answer), orderFailedBlock(answer));
}

void HVNewPayVC::goToGFWxPay() {
    const OrderAnswer answer = sendPayment();
    PayOrder order = baseOrder();
    order.money = context_.pending.money;
    order.realMoney = context_.pending.realMoney;
    requests_.doWxPay(
        order, isWxpayTwo_ ? path::kWxOrderOther : path::kWxOrder,
        [weak = weakSelf(), answer](const NotifyServer& reply) {
            if (auto self = landed(weak)) self->pushWebPay(reply.url, true, "微信支付");
            else answer.cancelled();
        },
        noPaymentBlock(answer), orderFailedBlock(answer));
}

void HVNewPayVC::goToAlipayAppPay() {
    const OrderAnswer answer = sendPayment();
    PayOrder order = baseOrder();
    order.money = context_.pending.money;
    order.realMoney = context_.pending.realMoney;
    std::weak_ptr<HVNewPayVC> weak = weakSelf();
    requests_.doAlipayAppPay(
        order, isAlipayTwo_ ? path::kAlipayAppOrderOther : path::kAlipayAppOrder,
        [weak, answer](const AlipayInfo& info) {
            auto self = landed(weak);
            if (!self) {
                answer.cancelled();
                return;
            }
            HVPayPlug& plug = self->context_.plug;
            // doPay takes nothing but the result block, so the order's info and the way must be in
            // the plug before it starts.
            plug.alipayInfo = info;
            plug.payWay = 0;
            // The plug keeps the block while the payment app is in front; a weak pointer stops it
            // from holding the cashier open.
            std::weak_ptr<HVNewPayVC> back = self;
            plug.doPay([back](unsigned way, const std::string& status, const std::optional<PayError>& error) {
                if (auto cashier = back.lock()) cashier->appPaymentResult(way, status, error);
            });
        },
        noPaymentBlock(answer), orderFailedBlock(answer));
}

// Shared by the three balance ways, which differ only in the request method and the amounts in the
// order. There is no page or app in between: the reply itself settles the payment.
void HVNewPayVC::balancePay(
    void (PayRequests::*pay)(const PayOrder&, std::function<void(const BalancePayResult&)>, PayRequests::CodeFailure),
    PayOrder order) {
    const OrderAnswer answer = sendPayment();
    (requests_.*pay)(
        order,
        [weak = weakSelf(), answer](const BalancePayResult& reply) {
            auto self = landed(weak);
            // Taken from the balance: paid, whether the player waited on the cashier or left it.
            answer.paid(textForState(reply.mesage).value_or(""));
            if (self) self->popAction();
        },
        [weak = weakSelf(), answer](const Field& message, const Field& code) {
            if (auto self = landed(weak)) self->balanceFailed(message, code);
            else answer.refused(textForState(message).value_or(""), textForState(code).value_or(""));
        });
}

void HVNewPayVC::goToPtbPay() {
    PayOrder order = baseOrder();
    // This way alone is charged in platform coins, so both amounts are converted; the discount is
    // already in realMoney.
    order.money = platformCoinsText(context_.pending.money.value_or(""));
    order.realMoney = platformCoinsText(context_.pending.realMoney.value_or(""));
    balancePay(&PayRequests::doPtbPay, std::move(order));
}

void HVNewPayVC::goToDjqPay() {
    PayOrder order = baseOrder();
    order.money = context_.pending.money;
    // The coupon counts here but the discount does not, matching the amount shown for this way.
    // goToXinPay does the same.
    order.realMoney = context_.pending.couponMoney;
    balancePay(&PayRequests::doDjqPay, std::move(order));
}

void HVNewPayVC::goToXinPay() {
    PayOrder order = baseOrder();
    order.money = context_.pending.money;
    order.realMoney = context_.pending.couponMoney;
    balancePay(&PayRequests::doStarsPay, std::move(order));
}

void HVNewPayVC::popAction() {
    // Held until the end because closing the page may release its last other owner while this
    // method is still running.
    auto self = shared_from_this();
    // Closed before any outcome: the order ends unpaid, and its caller hears so once; with a
    // payment request still waiting, its reply tells how the order ends.
    if (paymentsUnderWay_ > 0)
        context_.log("the cashier closed with a payment under way: its reply answers the order");
    else
        answerFailed(kCancelledMessage, kCancelledCode);
    // From here landed() gives null, so replies still on their way go to the OrderAnswer instead
    // of to this page.
    closed_ = true;
    hiddenLeftBtn();
    ui::LoadingHud::hide(*view());
    // loadToPayVC hid the floating button; it comes back only if it still exists and the setting
    // does not keep it hidden.
    if (auto button = context_.button.lock(); button && !context_.vale().isHideSuspend) button->show();
    PendingOrder& pending = context_.pending;
    // The coupon and the amounts worked out from it go with the cashier, so they cannot carry over
    // into the next order. The base class closes the page last, once the state is settled.
    pending.realMoney.reset();
    pending.couponMoney.reset();
    pending.couponId.reset();
    HVBaseVC::popAction();
}

}  // namespace hv
