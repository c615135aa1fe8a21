// The platform-coin top-up page.
#include "sdk/hv/pay/top_up_page.h"

#include "sdk/hv/core/endpoints.h"
#include "sdk/hv/pay/money.h"
#include "sdk/hv/pay/pay_label.h"
#include "sdk/hv/ui/card_shadow.h"
#include "sdk/hv/ui/hex_color.h"
#include "sdk/hv/ui/sdk_image.h"
#include "sdk/hv/ui/toast.h"

#include "platform/ui/application.h"
#include "platform/ui/hud.h"
#include "platform/ui/navigation_controller.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace hv {

namespace ui = platform::ui;

namespace {

// Takes a top-up from the choice of amount and way to a refreshed balance. Loading builds the
// views and sets the starting choice; frames follow in the layout pass. priceBtn_ holds the chosen
// preset, or null while the typed amount counts, and nowBtn_ holds the way. doPay turns both into
// an order request, whose reply goes to the payment bridge or to a web page. A successful app
// payment or the web page's callback then leads through paySuccess to doCheckPtb. Work that
// finishes later holds the page weakly and does nothing once it is gone.
const ui::Color kUnselectedBorder = ui::Color::rgb(220, 220, 220);

ui::Color selectedBorder() { return colorWithHexString("#6137E7"); }

}  // namespace

// The parameter has been moved from by the time requests_ is set up, so that reads context_, which
// must stay declared before it.
HVSuPtbVC::HVSuPtbVC(PayContext context) : context_(std::move(context)), requests_(context_.requests) {}

// The lookup is dereferenced unchecked, so build() must have run and the tag must be 10 to 15.
ui::Button& HVSuPtbVC::priceButton(int tag) { return *static_cast<ui::Button*>(priceView_->viewWithTag(tag)); }

// Both ways share one handler, which tells them apart by the button's address.
std::shared_ptr<ui::Button> HVSuPtbVC::wayButton(ui::Rect frame, const char* id, const char* title) {
    auto button = ui::makeView<ui::Button>(frame);
    button->setAccessibilityId(id);
    button->setTitle(title);
    button->setTitleColor(ui::Color::black());
    button->addTarget(ui::ControlEvent::TouchUpInside,
                      [this](ui::Control& control) { payTypeBtnClick(static_cast<ui::Button&>(control)); });
    return button;
}

void HVSuPtbVC::build() {
    ui::AppServices& services = context_.services;
    view()->setBackgroundColor(ui::Color::rgb(245, 245, 245));
    view()->touchHandler = [this](ui::View&, ui::TouchPhase phase, ui::Point) {
        if (phase == ui::TouchPhase::Began) endEditing();
    };
    iconView_ = ui::makeView<ui::ImageView>(ui::Rect{{15, 80}, {50, 50}});
    iconView_->setAccessibilityId("hv.topUp.avatar");
    nameL_ = payLabel(services, {}, "hv.topUp.name", 16, ui::Color::black());
    ptbL_ = payLabel(services, {}, "hv.topUp.balance", 14, selectedBorder());
    for (const auto& part : std::initializer_list<std::shared_ptr<ui::View>>{iconView_, nameL_, ptbL_}) view()->addSubview(part);

    moneyView_ = std::make_shared<ui::View>();
    moneyView_->setBackgroundColor(ui::Color::white());
    view()->addSubview(moneyView_);
    priceView_ = std::make_shared<ui::View>();
    moneyView_->addSubview(priceView_);
    // The tag carries the index into pricesArr: tag 12 is index 2, "50". The count of six is
    // repeated in the layout, the starting borders and the index checks, so a change to the
    // presets must reach them all.
    for (int i = 0; i < 6; ++i) {
        auto preset = std::make_shared<ui::Button>();
        preset->setTag(kFirstPriceTag + i);
        preset->setAccessibilityId("hv.topUp.price." + pricesArr[static_cast<size_t>(i)]);
        preset->setTitle(pricesArr[static_cast<size_t>(i)] + "元");
        preset->setTitleColor(ui::Color::black());
        preset->setBorderWidth(1);
        preset->setCornerRadius(4);
        preset->addTarget(ui::ControlEvent::TouchUpInside,
                          [this](ui::Control& control) { doSelectedPriceBtn(static_cast<ui::Button&>(control)); });
        priceView_->addSubview(preset);
    }
    priceF_ = std::make_shared<ui::TextField>(services.keyboard());
    priceF_->setAccessibilityId("hv.topUp.amount");
    priceF_->setPlaceholder("其他金额");
    // Starting to type gives up the preset. The null priceBtn_ is what makes doPay read the field;
    // money_ keeps its former amount until then.
    priceF_->didBeginEditing = [this](ui::TextInputView&) {
        if (priceBtn_) priceBtn_->setBorderColor(kUnselectedBorder);
        priceBtn_ = nullptr;
    };
    priceF_->shouldReturn = [](ui::TextField& field) {
        field.resignFirstResponder();
        return true;
    };
    moneyView_->addSubview(priceF_);

    aliView_ = std::make_shared<ui::View>();
    wxView_ = std::make_shared<ui::View>();
    for (const auto& panel : {aliView_, wxView_}) {
        panel->setBackgroundColor(ui::Color::white());
        view()->addSubview(panel);
    }
    // Created with empty frames, since the page's final size is not known here; layoutPanels
    // places them.
    alipayBtn_ = wayButton({}, "hv.topUp.alipay", "支付宝");
    wxBtn_ = wayButton({}, "hv.topUp.wx", "微信支付");
    alipayIcon_ = std::make_shared<ui::ImageView>();
    alipayIcon_->setAccessibilityId("hv.topUp.alipayMark");
    wxIcon_ = std::make_shared<ui::ImageView>();
    wxIcon_->setAccessibilityId("hv.topUp.wxMark");
    aliView_->addSubview(alipayBtn_);
    aliView_->addSubview(alipayIcon_);
    wxView_->addSubview(wxBtn_);
    wxView_->addSubview(wxIcon_);
    // The marks must start out matching the way initUI preselects, because payTypeBtnClick, which
    // swaps them, is not called for that first choice.
    alipayIcon_->setImage(services.images(), sdkImageName(services, "hol_pay_btnSelectedBg.png"));
    wxIcon_->setImage(services.images(), sdkImageName(services, "hol_pay_btnNormalBg.png"));

    payBtn_ = std::make_shared<ui::Button>();
    payBtn_->setAccessibilityId("hv.topUp.pay");
    payBtn_->setTitle("立即充值");
    payBtn_->setTitleColor(ui::Color::white());
    payBtn_->setBackgroundColor(selectedBorder(), ui::kControlNormal);
    payBtn_->setCornerRadius(5);
    payBtn_->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { doPay(); });
    view()->addSubview(payBtn_);
}

// Runs on every layout pass and works from the current size alone, so a rotation simply places
// everything again.
void HVSuPtbVC::layoutPanels() {
    const ui::Size size = view()->bounds().size;
    // The page keeps inside the screen's safe area: its sides stay clear of a cutout.
    ui::Insets safe;
    // The insets belong to a window, so the default ones stand until the page is in one.
    if (ui::Window* window = view()->window()) safe = context_.services.application().windows().safeInsets(*window);
    const double left = safe.left, width = std::max(0.0, size.width - safe.left - safe.right);
    // Below a notch the navigation bar is taller than the 64 points the panels were placed under.
    const ui::NavigationController* nav = navigationController();
    // A bar of 88 points gives 24, which moves the avatar's top from 80 to 104; without a
    // navigation controller nothing shifts.
    const double down = nav ? nav->barHeight() - ui::NavigationController::kBarHeight : 0;
    // A landscape screen is too short for one column: the amounts go left, the ways and the pay
    // button right, all above the bottom edge.
    const bool twoColumns = size.width > size.height;
    // Two columns share the width less two outer margins and a gap of 10 each. For 844 points with
    // insets of 44, width is 756 and column 363; the right column starts at 427 and ends at 790,
    // 10 short of the inset.
    const double column = twoColumns ? (width - 30) / 2 : width - 20;
    const double right = left + (twoColumns ? 20 + column : 10);
    iconView_->setFrame({{left + 15, down + 80}, {50, 50}});
    nameL_->setFrame({{left + 75, down + 80}, {column - 65, 24}});
    ptbL_->setFrame({{left + 75, down + 106}, {column - 65, 24}});
    moneyView_->setFrame({{left + 10, down + 140}, {column, 170}});
    priceView_->setFrame({{10, 10}, {column - 20, 100}});
    // Three cells and two gaps of 10 fill the price view: a column of 355 gives cells of 105.
    // Index 4 then falls in the second row's middle cell, at x 115 and y 55.
    const double cell = (column - 20 - 20) / 3;
    for (int i = 0; i < 6; ++i)
        priceButton(kFirstPriceTag + i).setFrame({{(cell + 10) * (i % 3), 55.0 * (i / 3)}, {cell, 45}});
    priceF_->setFrame({{10, 120}, {column - 20, 40}});

    // Upright, 320 is 10 below the amount card, which ends at 140 + 170 = 310. In landscape the
    // ways start level with the avatar.
    const double waysTop = down + (twoColumns ? 80 : 320);
    const double wayWidth = (column - 10) / 2;
    aliView_->setFrame({{right, waysTop}, {wayWidth, 50}});
    wxView_->setFrame({{right + wayWidth + 10, waysTop}, {wayWidth, 50}});
    const ui::Rect panel{{0, 0}, {wayWidth, 50}};
    alipayBtn_->setFrame(panel);
    wxBtn_->setFrame(panel);
    alipayIcon_->setFrame({{wayWidth - 28, 14}, {22, 22}});
    wxIcon_->setFrame({{wayWidth - 28, 14}, {22, 22}});
    // In landscape the button ends at 265 + 45 = 310, flush with the bottom of the amount card;
    // upright it sits 20 below the ways.
    payBtn_->setFrame({{right, down + (twoColumns ? 265.0 : 390.0)}, {column, 45}});
}

void HVSuPtbVC::viewDidLoad() {
    ViewController::viewDidLoad();
    // Has to come before initUI, which uses the views made here without checking them.
    build();
    initUI();
}

void HVSuPtbVC::initUI() {
    ui::AppServices& services = context_.services;
    setTitle("平台币充值");
    updateNavigationItem([](ui::NavigationItem& item) { item.title = "平台币充值"; });
    for (int tag = kFirstPriceTag; tag < kFirstPriceTag + 6; ++tag)
        priceButton(tag).setBorderColor(tag == kFirstPriceTag ? selectedBorder() : kUnselectedBorder);
    // dataDic is read here, once, so the opener must fill it before the view loads; later changes
    // to it are not shown.
    const Field avatar = member(dataDic, "avatar");
    services.remoteImages().setImageWithURL(*iconView_, avatar && avatar->is_string() ? avatar->get<std::string>() : "",
                                            sdkImageName(services, "hv_noPic.png"));
    nameL_->setText(context_.vale().userName().value_or("(null)"));
    ptbL_->setText(textOf(member(dataDic, "money")));
    nowBtn_ = alipayBtn_.get();
    alipayBtn_->setSelected(true);
    // money_, priceBtn_ and the highlighted border must name the same preset, here the first one,
    // "10".
    money_ = pricesArr[0];
    priceBtn_ = &priceButton(kFirstPriceTag);
    // No payment has been made yet; this is called for the balance request it posts.
    paySuccess();
}

void HVSuPtbVC::viewWillLayoutSubviews() {
    ViewController::viewWillLayoutSubviews();
    layoutPanels();
    // Layout passes repeat, but the shadows are set up just once, after the cards have received
    // their first frames.
    if (isLayout_) return;
    isLayout_ = true;
    for (const auto& card : {moneyView_, aliView_, wxView_}) setShadowWithCornerRadius(*card, 5, 5, {0, 0});
}

void HVSuPtbVC::endEditing() { context_.services.keyboard().endEditing(); }

void HVSuPtbVC::doSelectedPriceBtn(ui::Button& button) {
    if (priceF_->isFirstResponder()) priceF_->resignFirstResponder();
    // A typed amount is cleared so that the field cannot show one sum while the preset is charged.
    if (!priceF_->text().empty()) priceF_->setText("");
    // Without this return, tapping the chosen preset again would highlight it and then grey it as
    // the former choice.
    if (priceBtn_ == &button) return;
    button.setBorderColor(selectedBorder());
    if (priceBtn_) priceBtn_->setBorderColor(kUnselectedBorder);
    priceBtn_ = &button;
    const int index = button.tag() - kFirstPriceTag;
    if (index >= 0 && index < 6) money_ = pricesArr[static_cast<size_t>(index)];
}

void HVSuPtbVC::payTypeBtnClick(ui::Button& button) {
    // Tapping the current way again would otherwise select it and at once deselect it as the
    // former one.
    if (nowBtn_ == &button) return;
    button.setSelected(true);
    if (nowBtn_) nowBtn_->setSelected(false);
    ui::AppServices& services = context_.services;
    const bool alipay = &button == alipayBtn_.get();
    alipayIcon_->setImage(services.images(), sdkImageName(services, alipay ? "hol_pay_btnSelectedBg.png" : "hol_pay_btnNormalBg.png"));
    wxIcon_->setImage(services.images(), sdkImageName(services, alipay ? "hol_pay_btnNormalBg.png" : "hol_pay_btnSelectedBg.png"));
    nowBtn_ = &button;
}

void HVSuPtbVC::showMessage(const std::optional<std::string>& message) {
    CXRMessage::showMessage(context_.services, message, *view());
}

void HVSuPtbVC::doPay() {
    endEditing();
    if (priceBtn_) {
        const int index = priceBtn_->tag() - kFirstPriceTag;
        if (index >= 0 && index < 6) money_ = pricesArr[static_cast<size_t>(index)];
    } else {
        const std::string typed = priceF_->text();
        // Digits and "." only is not enough: "1.2.3" and "." are not amounts.
        if (!isWellFormedAmount(typed)) {
            showMessage(std::string("请输入有效金额"));
            return;
        }
        char text[64];
        // A typed amount is sent with one decimal: "20" becomes "20.0" and "12.34" becomes "12.3".
        // The largest float has 39 digits before the point, so 64 bytes hold any value.
        std::snprintf(text, sizeof text, "%.1f", std::strtof(typed.c_str(), nullptr));
        money_ = text;
    }
    // Shown only once the amount is accepted, so the early return above leaves no spinner behind;
    // the reply handlers below hide it.
    ui::LoadingHud::show(*view(), &context_.services.application().loop());
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    const auto page = [weak] { return std::static_pointer_cast<HVSuPtbVC>(weak.lock()); };
    const auto failed = [page](const Field& message) {
        if (auto self = page()) {
            ui::LoadingHud::hide(*self->view());
            self->showMessage(textForState(message));
        }
    };
    if (nowBtn_ == alipayBtn_.get()) {
        requests_.doBuyPtbByAlipay(
            money_,
            [page](const AlipayInfo& info) {
                auto self = page();
                if (!self) return;
                ui::LoadingHud::hide(*self->view());
                HVPayPlug& plug = self->context_.plug;
                // The plug is shared beyond this page, so payWay is set each time: doPay starts
                // the app payment only for 0. The order must be in place before that call too.
                plug.payWay = 0;
                plug.alipayInfo = info;
                // The plug keeps its block after the payment ends, so a strong pointer here would
                // keep a closed page alive.
                std::weak_ptr<ui::ViewController> back = self;
                plug.doPay([back](unsigned, const std::string& status, const std::optional<PayError>&) {
                    auto shown = std::static_pointer_cast<HVSuPtbVC>(back.lock());
                    if (!shown) return;
                    shown->showMessage(status);
                    // This text is the one setAlipayResultDic passes for status "9000"; the two
                    // must change together, or a paid top-up no longer refreshes the balance.
                    if (status == "充值成功") shown->paySuccess();
                });
            },
            failed);
        return;
    }
    requests_.doBuyPtbByWx(
        money_,
        [page](const NotifyServer& reply) {
            auto self = page();
            if (!self) return;
            ui::LoadingHud::hide(*self->view());
            auto web = std::make_shared<HVWebPayVC>(WebPayContext{
                self->context_.services, self->context_.requests.transport.settings().refererOrigin,
                self->context_.paymentAppScheme, self->context_.requests.log});
            web->url = textForState(reply.url).value_or("");
            web->isGFWXH5 = true;
            web->setTitle("微信支付");
            std::weak_ptr<ui::ViewController> back = self;
            // The web page arrives as an argument rather than a capture, because it stores this
            // block and would otherwise own itself.
            web->webViewCallBack = [back](HVWebPayVC& shown) {
                // Popped only while it is on top, as the pop would otherwise remove a different
                // page.
                if (ui::NavigationController* nav = shown.navigationController(); nav && nav->topViewController() == &shown)
                    nav->popViewController(true);
                // The callback does not say whether the payment went through, so the balance is
                // asked for either way.
                if (auto topUp = std::static_pointer_cast<HVSuPtbVC>(back.lock())) topUp->paySuccess();
            };
            if (ui::NavigationController* nav = self->navigationController()) nav->pushViewController(web, true);
        },
        failed);
}

void HVSuPtbVC::paySuccess() {
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // Posted so that the request starts after the current call, such as viewDidLoad, has returned.
    context_.services.application().loop().post([weak] {
        if (auto self = std::static_pointer_cast<HVSuPtbVC>(weak.lock())) self->doCheckPtb();
    });
}

void HVSuPtbVC::doCheckPtb() {
    ShareVale& vale = context_.vale();
    Params params;
    params.setField("z", vale.appID()).setField("b", vale.userName());
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // A failed request is passed over silently, leaving the balance on screen as it was.
    context_.requests.transport.postScrambledPath(
        path::kPtbBalance, params,
        [weak](std::optional<nlohmann::json> reply) {
            auto self = std::static_pointer_cast<HVSuPtbVC>(weak.lock());
            // A reply whose "z" is not 1 changes neither the label nor the opener's copy of the
            // balance.
            if (!self || integerOf(replyMember(reply, "z")) != 1) return;
            const std::string balance = textForState(replyMember(reply, "b")).value_or("");
            self->ptbL_->setText(balance);
            if (auto block = self->doRefreshBlock) block(balance);
        },
        [](std::optional<TransportError>) {});
}

}  // namespace hv
