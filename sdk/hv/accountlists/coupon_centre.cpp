// The coupon centre: the whole list in one reply, taking one coupon or all of them.
#include "sdk/hv/accountlists/coupon_centre.h"

#include "sdk/hv/accountlists/my_coupons.h"
#include "sdk/hv/core/endpoints.h"
#include "sdk/hv/core/request_support.h"
#include "sdk/hv/ui/sdk_image.h"

#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"

namespace hv {

namespace ui = platform::ui;

// The card and the picture share one frame, and both must exist before showArtOrCard gets them.
// The labels start with empty frames because their places depend on the row's width, which
// layoutSubviews reads.
HVSuCouponCell::HVSuCouponCell(ui::AppServices& services) : TableViewCell(kReuseId) {
    setAccessibilityId("hv.coupons.row");
    setSelectionStyle(ui::CellSelectionStyle::None);
    card_ = addArtCard(*this, {{12, 5}, {351, 100}});
    bgPic_ = ui::makeView<ui::ImageView>(ui::Rect{{12, 5}, {351, 100}});
    bgPic_->setAccessibilityId("hv.coupons.row.bg");
    // The inset of 179 is wider than the 111-point stub, so the whole stub lies within the part
    // that does not stretch.
    bgPic_->setImage(services.images(), sdkImageName(services, "hv_su_couponCellBg.png"), ui::Insets{0, 36, 0, 179});
    addSubview(bgPic_);
    showArtOrCard(*bgPic_, *card_);
    moneyL_ = addLabel(*this, {}, 26, ui::Color::hex(0xFF5A3C), "hv.coupons.row.money");
    manL_ = addLabel(*this, {}, 11, ui::Color::hex(0xFF5A3C), "hv.coupons.row.threshold");
    showL_ = addLabel(*this, {}, 14, ui::Color::hex(0x333333), "hv.coupons.row.game");
    timeL_ = addLabel(*this, {}, 11, ui::Color::hex(0x999999), "hv.coupons.row.time");
    moneyL_->setAlignment(ui::TextAlignment::Center);
    manL_->setAlignment(ui::TextAlignment::Center);
}

// Every frame is derived from the row's width. At 375 points the band runs from 12 to 363 and the
// stub starts at 252: the amount sits at 262 with a width of 91, and the words run from 28 to 242,
// 10 points short of the stub. In a very narrow row the band and body widths stop at zero.
void HVSuCouponCell::layoutSubviews() {
    const ui::Rect band{{12, 5}, {std::max(0.0, bounds().size.width - 24), 100}};
    card_->setFrame(band);
    bgPic_->setFrame(band);
    // The art's stub is its right 111 points, in the cap the insets keep: the amount stays on it
    // and the words on the body, which alone widens.
    const double stub = band.maxX() - kStubWidth, body = std::max(0.0, stub - band.minX() - 26);
    moneyL_->setFrame({{stub + 10, 20}, {kStubWidth - 20, 36}});
    manL_->setFrame({{stub + 10, 62}, {kStubWidth - 20, 20}});
    showL_->setFrame({{band.minX() + 16, 22}, {body, 22}});
    timeL_->setFrame({{band.minX() + 16, 62}, {body, 20}});
}

// Writes all four labels on each call, so a reused cell keeps no text from its last coupon. A
// pay_money of 100 reads "满100元可用".
void HVSuCouponCell::setModel(const HVSuCouponModel& model) {
    model_ = model;
    moneyL_->setText(textOf(model.coupon_money));
    manL_->setText("满" + textOf(model.pay_money) + "元可用");
    showL_->setText("适用于《" + textOf(model.gamename) + "》");
    timeL_->setText(shownText(model.time));
}

// Builds the navigation button, the table's callbacks and the two bands, then starts the first
// load last, when the table can already make and size its rows. The bands get their places in
// viewWillLayoutSubviews.
void HVSuCouponVC::viewDidLoad() {
    AccountListPage::viewDidLoad();
    navTitleL().setText("抵扣券领取");
    navTitleL().sizeToFit(context().services.fonts());
    auto holder = ui::makeView<ui::View>(navBtn().bounds());
    holder->addSubview(std::static_pointer_cast<ui::View>(navBtn_));
    updateNavigationItem([&](ui::NavigationItem& item) { item.rightView = holder; });
    tableView().setBackgroundColor(ui::Color::rgb(245, 245, 245));
    ui::AppServices& services = context().services;
    tableView().registerCell(HVSuCouponCell::kReuseId,
                             [&services](const std::string&) { return std::make_shared<HVSuCouponCell>(services); });
    // A taken coupon stays in dataSource and gets a height of zero instead of being removed. A row
    // number therefore equals its index in the data, which takeCouponAt and cellForRow rely on.
    tableView().delegate.heightForRow = [this](ui::TableView&, ui::IndexPath path) {
        return isTaken(static_cast<size_t>(path.row)) ? 0.0 : kRowHeight;
    };
    tableView().delegate.didSelectRow = [this](ui::TableView&, ui::IndexPath path) { takeCouponAt(path.row); };

    // The bands above and below the list: taking all, and the box app.
    topBand_ = ui::makeView<ui::View>(ui::Rect{});
    topBand_->setAccessibilityId("hv.coupons.top");
    topBand_->setBackgroundColor(ui::Color::white());
    auto all = ui::makeView<ui::Button>(ui::Rect{{0, 0}, {100, 32}});
    all->setAccessibilityId("hv.coupons.takeAll");
    all->setTitle("一键领取");
    all->setTitleColor(ui::Color::white());
    all->setBackgroundColor(ui::Color::hex(0x6137E7));
    all->setFont("PingFang SC", 14);
    all->addTarget(ui::ControlEvent::TouchUpInside,
                   guardedAction<HVSuCouponVC>([](HVSuCouponVC& self) { self.getAllCoupons(); }));
    // The button goes in before the title because viewWillLayoutSubviews finds them as the band's
    // first and last subviews. A view added before, after or in another order would receive the
    // wrong frame.
    topBand_->addSubview(all);
    addLabel(*topBand_, {{16, 0}, {200, 32}}, 14, ui::Color::hex(0x333333), "hv.coupons.top.title")
        ->setText("可领取的抵扣券");
    bottomBand_ = ui::makeView<ui::View>(ui::Rect{});
    bottomBand_->setAccessibilityId("hv.coupons.bottom");
    bottomBand_->setBackgroundColor(ui::Color::white());
    auto box = ui::makeView<ui::Button>(ui::Rect{{0, 0}, {240, 40}});
    box->setAccessibilityId("hv.coupons.box");
    box->setTitle("前往盒子领取更多福利");
    box->setTitleColor(ui::Color::hex(0x6137E7));
    box->setFont("PingFang SC", 15);
    box->addTarget(ui::ControlEvent::TouchUpInside,
                   guardedAction<HVSuCouponVC>([](HVSuCouponVC& self) { self.goToBox(); }));
    // Has to stay the band's first subview, as layout reaches it through front().
    bottomBand_->addSubview(box);
    view()->addSubview(topBand_);
    view()->addSubview(bottomBand_);
    tableViewDidTriggerHeaderRefresh();
}

// The list gets what the two bands leave. With a bar of 64, a height of 812 and a bottom inset of
// 34, the top is 131, the bottom band 106 and the list 575 points; a screen too short for both
// bands gives the list a height of zero.
void HVSuCouponVC::viewWillLayoutSubviews() {
    AccountListPage::viewWillLayoutSubviews();
    const ui::Size size = view()->bounds().size;
    // The band of 67 under the bar; the box app's band of 72 over the home indicator's strip.
    const double bar = barHeight(), top = bar + 67;
    const ui::Window* window = view()->window();
    // The view has no window until it is on screen, so the inset is added only when there is one
    // to ask; without it the band is a plain 72 points.
    const double bottom = 72 + (homeIndicator() && window ? context().services.application().windows().safeInsets(*window).bottom : 0);
    tableView().setFrame({{0, top}, {size.width, std::max(0.0, size.height - top - bottom)}});
    topBand_->setFrame({{0, bar}, {size.width, top - bar}});
    // Beside a screen's cutout the band's title and button keep out of its side strips.
    const ui::Insets sides = ui::unsafeSides(*topBand_);
    // The 116 is the button's width of 100 plus a margin of 16. Both views are 32 high, so in the
    // 67-point band they sit 17.5 points from its top.
    topBand_->subviews().front()->setFrame({{size.width - sides.right - 116, (top - bar - 32) / 2}, {100, 32}});
    topBand_->subviews().back()->setFrame({{sides.left + 16, (top - bar - 32) / 2}, {200, 32}});
    bottomBand_->setFrame({{0, size.height - bottom}, {size.width, bottom}});
    bottomBand_->subviews().front()->setFrame({{(size.width - 240) / 2, 16}, {240, 40}});
}

// Creates the button on the first call only. viewDidLoad calls it for the holder's size before
// handing navBtn_ over, which would still be null otherwise.
ui::Button& HVSuCouponVC::navBtn() {
    if (navBtn_) return *navBtn_;
    navBtn_ = ui::makeView<ui::Button>(ui::Rect{{0, 0}, {80, 25}});
    navBtn_->setAccessibilityId("hv.coupons.mine");
    navBtn_->setTitle("我的抵扣券");
    navBtn_->setTitleColor(darkGray());
    navBtn_->setFont("PingFang SC", 14);
    navBtn_->addTarget(ui::ControlEvent::TouchUpInside,
                       guardedAction<HVSuCouponVC>([](HVSuCouponVC& self) { self.goToMyCouponVC(); }));
    return *navBtn_;
}

void HVSuCouponVC::goToMyCouponVC() {
    if (auto* nav = navigationController()) nav->pushViewController(std::make_shared<HVSuMyCouponVC>(context()), true);
}

// A row past the end counts as not taken, so false does not prove that the row exists;
// takeCouponAt and cellForRow test the bounds themselves.
bool HVSuCouponVC::isTaken(size_t row) const {
    return row < dataSource.size() && flagOf(member(dataSource[row], "is_get"));
}

std::shared_ptr<ui::TableViewCell> HVSuCouponVC::cellForRow(ui::IndexPath path) {
    auto cell = std::static_pointer_cast<HVSuCouponCell>(tableView().dequeueReusableCell(HVSuCouponCell::kReuseId));
    const auto row = static_cast<size_t>(path.row);
    if (row >= dataSource.size()) return cell;
    if (isTaken(row)) {
        // Hidden as well as zero points high, and returned without a model, so nothing of the cell
        // shows outside its empty row.
        cell->setHidden(true);
        return cell;
    }
    // A reused cell may have been hidden for a taken coupon, so it has to be shown again
    // explicitly.
    cell->setHidden(false);
    cell->setModel(HVSuCouponModel::fromJson(dataSource[row]));
    return cell;
}

void HVSuCouponVC::tableViewDidTriggerHeaderRefresh() {
    ShareVale& vale = context().vale;
    Params params;
    params.setField("username", vale.userName()).setField("type", std::string("ios"));
    params.setField("cpsId", vale.chanelid()).setField("gid", vale.gameID());
    auto weak = weak_from_this();
    context().transport.postForm(
        path::kCouponsOnOffer, params,
        guarded<HVSuCouponVC>(
            weak,
            [](HVSuCouponVC& self, const nlohmann::json& reply) {
                if (integerOf(member(reply, "a")) != 1) {
                    self.toast(textForState(member(reply, "b")));
                    return;
                }
                // The whole list is one page.
                self.finishPageLoad(true, self.cappedPage({memberIn(reply, "c", "data"), 1, 1}, true));
            }),
        guarded<HVSuCouponVC>(weak, [](HVSuCouponVC& self, const TransportError&) {
            self.tableViewDidFinishTriggerHeader(true, false);
        }));
}

// Asks for one coupon and marks its row once the server agrees. A row outside the list or already
// taken sends nothing. The row and cid are captured by value because the list can change before
// the reply comes.
void HVSuCouponVC::takeCouponAt(int row) {
    if (row < 0 || static_cast<size_t>(row) >= dataSource.size() || isTaken(static_cast<size_t>(row))) return;
    const Field cid = member(dataSource[static_cast<size_t>(row)], "cid");
    Params params;
    // The request carries cid as a number: a numeric one goes out as it came, anything else passes
    // through integerOf. The original is kept for finding the row later, since JSON text "42" and
    // the number 42 do not compare equal.
    params.setValue("cid", cid && cid->is_number() ? *cid : nlohmann::json(integerOf(cid)));
    params.setField("username", context().vale.userName());
    auto weak = weak_from_this();
    context().transport.postScrambledPath(
        path::kTakeCoupon, params,
        guarded<HVSuCouponVC>(weak,
                              [row, cid](HVSuCouponVC& self, const std::optional<nlohmann::json>& reply) {
                                  if (integerOf(replyMember(reply, "a")) != 1) {
                                      self.toast(textForState(replyMember(reply, "b")));
                                      return;
                                  }
                                  self.toast(std::string("领取成功"));
                                  // The list may have been reloaded meanwhile: the row is the one with the same coupon.
                                  auto index = static_cast<size_t>(row);
                                  // Tries the old position first and searches from the start only
                                  // if another coupon is there now. If the coupon tapped at row 3
                                  // has moved to row 1, the loop stops at 1.
                                  if (index >= self.dataSource.size() || member(self.dataSource[index], "cid") != cid) {
                                      index = 0;
                                      while (index < self.dataSource.size() &&
                                             member(self.dataSource[index], "cid") != cid)
                                          ++index;
                                      // The coupon was taken but is no longer listed, so there is
                                      // no row to update.
                                      if (index == self.dataSource.size()) return;
                                  }
                                  // isTaken reads this same field, so reloading the row gives it
                                  // zero height and a hidden cell. No element is removed, and the
                                  // other rows keep their indexes.
                                  self.dataSource[index]["is_get"] = "1";
                                  const ui::IndexPath paths[] = {{0, static_cast<int>(index)}};
                                  self.tableView().reloadRows(paths);
                              }),
        guarded<HVSuCouponVC>(weak, [](HVSuCouponVC& self, const std::optional<TransportError>&) {
            // The row is left unmarked, so the player can tap it again.
            self.toast(std::string("服务器错误"));
        }));
}

// Names only the game and the player, not the coupons on screen. A refusal or a transport failure
// shows a toast and leaves the list as it was.
void HVSuCouponVC::getAllCoupons() {
    Params params;
    params.setField("gid", context().vale.gameID()).setField("username", context().vale.userName());
    auto weak = weak_from_this();
    context().transport.postScrambledPath(
        path::kTakeAllCoupons, params,
        guarded<HVSuCouponVC>(weak,
                              [](HVSuCouponVC& self, const std::optional<nlohmann::json>& reply) {
                                  if (integerOf(replyMember(reply, "a")) != 1) {
                                      self.toast(textForState(replyMember(reply, "b")));
                                      return;
                                  }
                                  self.toast(std::string("领取成功"));
                                  // Success empties the list locally without asking for it again.
                                  // The table must reload straight after, or it would go on
                                  // showing rows whose data is gone.
                                  self.dataSource.clear();
                                  self.tableView().reloadData();
                              }),
        guarded<HVSuCouponVC>(weak, [](HVSuCouponVC& self, const std::optional<TransportError>&) {
            self.toast(std::string("服务器错误"));
        }));
}

}  // namespace hv
