// The own-coupons page: two tabs of the coupons the player holds, paged.
#include "sdk/hv/accountlists/my_coupons.h"

#include "sdk/hv/core/endpoints.h"
#include "sdk/hv/core/page_text.h"
#include "sdk/hv/ui/hex_color.h"
#include "sdk/hv/ui/sdk_image.h"

#include "platform/ui/animation.h"
#include "platform/ui/application.h"

namespace hv {

namespace ui = platform::ui;

namespace {

// Lists held coupons under two tabs and paints each row's background to match the tab it was
// loaded for. A tab tap stores the wanted flag in status_ and starts a header load, which sends
// it; when that page arrives the flag is copied to rowsStatus_, and cellForRow hands this one to
// the cells. topView() builds the tab strip on its first call, and with it indicator_ and nowBtn_,
// so it has to run before code that uses those two.
const ui::Insets kCouponArtCaps{0, 226, 0, 18};

}  // namespace

HVSuMyCouponCell::HVSuMyCouponCell(ui::AppServices& services) : TableViewCell(kReuseId), services_(services) {
    setAccessibilityId("hv.myCoupons.row");
    setSelectionStyle(ui::CellSelectionStyle::None);
    card_ = addArtCard(*this, {{12, 5}, {351, 90}});
    bgPic_ = ui::makeView<ui::ImageView>(ui::Rect{{12, 5}, {351, 90}});
    bgPic_->setAccessibilityId("hv.myCoupons.row.bg");
    addSubview(bgPic_);
    moneyL_ = addLabel(*this, {{24, 16}, {100, 36}}, 28, ui::Color::hex(0xFF5A3C), "hv.myCoupons.row.money");
    manL_ = addLabel(*this, {{24, 58}, {100, 20}}, 11, ui::Color::hex(0x959697), "hv.myCoupons.row.threshold");
    showL_ = addLabel(*this, {{135, 14}, {200, 22}}, 15, ui::Color::hex(0x333333), "hv.myCoupons.row.rule");
    nameL_ = addLabel(*this, {{135, 40}, {200, 18}}, 12, ui::Color::hex(0x959697), "hv.myCoupons.row.game");
    timeL_ = addLabel(*this, {{135, 62}, {200, 18}}, 11, ui::Color::hex(0x959697), "hv.myCoupons.row.time");
}

void HVSuMyCouponCell::layoutSubviews() {
    // Keeps a 12-point margin on both sides: a 375-point row gives a band of 351, the width set in
    // the constructor. The card and the art share the band, so either can serve as the background.
    const ui::Rect band{{12, 5}, {std::max(0.0, bounds().size.width - 24), 90}};
    card_->setFrame(band);
    bgPic_->setFrame(band);
}

// With coupon_money 6 and pay_money 30 the row reads ¥6, 满30可用 and 满30减6. The background is left
// to setStatus, because its flag comes from the tab and not from the entry.
void HVSuMyCouponCell::setModel(const HVSuCouponModel& model) {
    model_ = model;
    ui::TextAttributes sign;
    sign.fontSize = 20;
    moneyL_->setAttributedText(getPriceAttribute("¥" + textOf(model.coupon_money), sign));
    manL_->setText("满" + textOf(model.pay_money) + "可用");
    showL_->setText("满" + textOf(model.pay_money) + "减" + textOf(model.coupon_money));
    nameL_->setText(textOf(model.gamename) + "可用");
    timeL_->setText(textOf(model.end_time) + "到期");
}

void HVSuMyCouponCell::setStatus(const std::string& status) {
    status_ = status;
    const nlohmann::json flag = status;
    const char* art = boolOfValue(&flag) ? kUsableArt : kUnusableArt;
    bgPic_->setImage(services_.images(), sdkImageName(services_, art), kCouponArtCaps);
    showArtOrCard(*bgPic_, *card_);
}

void HVSuMyCouponVC::viewDidLoad() {
    AccountListPage::viewDidLoad();
    navTitleL().setText("我的抵扣券");
    navTitleL().sizeToFit(context().services.fonts());
    // Has to agree with the tab that topView() starts as selected, as the first load sends this
    // flag.
    status_ = "1";
    view()->addSubview(std::static_pointer_cast<ui::View>(topView().shared_from_this()));
    tableView().setBackgroundColor(ui::Color::rgb(245, 245, 245));
    tableView().setRowHeight(kRowHeight);
    ui::AppServices& services = context().services;
    tableView().registerCell(HVSuMyCouponCell::kReuseId,
                             [&services](const std::string&) { return std::make_shared<HVSuMyCouponCell>(services); });
    tableViewDidTriggerHeaderRefresh();
}

void HVSuMyCouponVC::viewWillLayoutSubviews() {
    AccountListPage::viewWillLayoutSubviews();
    const ui::Size size = view()->bounds().size;
    ui::View& strip = topView();
    strip.setFrame({{0, barHeight()}, {size.width, 45}});
    const double half = size.width / 2;
    for (int tag : {kUsableTag, kUnusableTag})
        if (ui::View* button = strip.viewWithTag(tag))
            button->setFrame({{tag == kUsableTag ? 0 : half, 0}, {half, 45}});
    // The tabs may just have moved, so the indicator is centred again on the selected one: at a
    // width of 375 its x is 93.75 for the first tab and 281.25 for the second. Its vertical place
    // in the strip stays.
    if (nowBtn_) indicator_->setCenter({nowBtn_->center().x, indicator_->center().y});
    const double top = strip.frame().origin.y + strip.frame().size.height;
    tableView().setFrame({{0, top}, {size.width, std::max(0.0, size.height - top)}});
}

ui::View& HVSuMyCouponVC::topView() {
    if (topView_) return *topView_;
    const double width = view()->bounds().size.width;
    topView_ = ui::makeView<ui::View>(ui::Rect{{0, barHeight()}, {width, 45}});
    topView_->setAccessibilityId("hv.myCoupons.tabs");
    topView_->setBackgroundColor(ui::Color::white());
    indicator_ = ui::makeView<ui::View>(ui::Rect{{0, 42}, {40, 3}});
    indicator_->setAccessibilityId("hv.myCoupons.indicator");
    indicator_->setBackgroundColor(colorWithHexString("#4958A7"));
    const char* titles[] = {"可用", "不可用"};
    for (int i = 0; i < 2; ++i) {
        auto button = ui::makeView<ui::Button>(ui::Rect{{i * width / 2, 0}, {width / 2, 45}});
        // Gives 10 and 11, the tags by which the layout finds the buttons and btnClick tells the
        // tabs apart.
        button->setTag(kUsableTag + i);
        button->setAccessibilityId(i == 0 ? "hv.myCoupons.usable" : "hv.myCoupons.unusable");
        button->setTitle(titles[i]);
        button->setTitleColor(colorWithHexString("#959697"));
        button->setTitleColor(colorWithHexString("#4958A7"), ui::kControlDisabled);
        button->setFont(context().services.systemFontName(), 15);
        button->addTarget(ui::ControlEvent::TouchUpInside, [this, weak = weak_from_this()](ui::Control& sender) {
            if (weak.lock()) btnClick(static_cast<ui::Button&>(sender));
        });
        topView_->addSubview(button);
        if (i == 0) {
            // The selected tab is the disabled one: that gives it the colour set for
            // kControlDisabled above, and btnClick enables it again when the other tab is chosen.
            button->setEnabled(false);
            button->setFont(context().services.systemFontName(), 16);
            indicator_->setCenter({button->center().x, indicator_->center().y});
            nowBtn_ = button.get();
        }
    }
    topView_->addSubview(indicator_);
    return *topView_;
}

void HVSuMyCouponVC::btnClick(ui::Button& sender) {
    if (&sender == nowBtn_) return;
    sender.setEnabled(false);
    // Kept before nowBtn_ changes, as the old tab still has to be enabled and its font taken from
    // 16 back to 15. The animation block captures these locals by reference, so it must run within
    // the animate call.
    ui::Button* previous = nowBtn_;
    if (previous) previous->setEnabled(true);
    const std::string font = context().services.systemFontName();
    context().services.application().animator().animate(0.25, [&] {
        sender.setFont(font, 16);
        if (previous) previous->setFont(font, 15);
        indicator_->setCenter({sender.center().x, indicator_->center().y});
    });
    nowBtn_ = &sender;
    // Set before the refresh, because load() reads status_ for the request.
    status_ = sender.tag() == kUsableTag ? "1" : "0";
    tableViewDidTriggerHeaderRefresh();
}

std::shared_ptr<ui::TableViewCell> HVSuMyCouponVC::cellForRow(ui::IndexPath path) {
    auto cell = std::static_pointer_cast<HVSuMyCouponCell>(tableView().dequeueReusableCell(HVSuMyCouponCell::kReuseId));
    const auto row = static_cast<size_t>(path.row);
    if (row < dataSource.size()) cell->setModel(HVSuCouponModel::fromJson(dataSource[row]));
    // Uses rowsStatus_, not status_: after a tap on the second tab status_ is already "0" while
    // the first tab's rows are still listed, and those must keep the usable background.
    cell->setStatus(rowsStatus_);
    return cell;
}

// The flag is copied into sent when the request is made, since another tap may change status_
// before the reply. A footer load leaves rowsStatus_ alone; only a header load moves it to the
// flag that was sent.
void HVSuMyCouponVC::load(bool isHeader) {
    Params params = accountParams();
    params.setField("status", status_);
    loadListPage(
        path::kMyCoupons, std::move(params), isHeader,
        [](const nlohmann::json& reply, bool) {
            return std::optional<ListReply>(
                ListReply{member(reply, "lists"), member(reply, "now_page"), member(reply, "total_page")});
        },
        [this, sent = status_, isHeader] {
            // The rows keep the tab they were asked for until the next tab's rows arrive.
            if (isHeader) rowsStatus_ = sent;
        });
}

}  // namespace hv
