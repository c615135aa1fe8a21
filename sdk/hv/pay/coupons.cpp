// The coupon chooser.
#include "sdk/hv/pay/coupons.h"

#include "sdk/hv/core/endpoints.h"
#include "sdk/hv/core/request_support.h"
#include "sdk/hv/pay/money.h"
#include "sdk/hv/pay/pay_label.h"
#include "sdk/hv/ui/home_indicator.h"

#include "platform/ui/application.h"
#include "platform/ui/label.h"

#include <algorithm>

namespace hv {

namespace ui = platform::ui;

// Lists the player's coupons for an order amount and hands the chosen one back. viewDidLoad builds
// the card and its table, then calls loadData, whose reply is parsed into dataSource_ before the
// table reloads. The table's callbacks read dataSource_ by row and fill reused cells through
// setModel. A tap runs from the cell's btnClick through its couponsBlock to choose, which calls
// the page's own couponsBlock and dismisses. The page's money has to be set before the view loads,
// because the request carries it.
HVCouponsModel HVCouponsModel::initWithDictionary(const nlohmann::json& entry) {
    HVCouponsModel model;
    if (!entry.is_object()) return model;
    model.gamename = member(entry, "gamename");
    model.coupon_name = member(entry, "coupon_name");
    model.av_time = member(entry, "av_time");
    model.av = member(entry, "av");
    model.gid = member(entry, "gid");
    model.cid = textForState(member(entry, "cid")).value_or("");
    model.pay_money = textForState(member(entry, "pay_money")).value_or("");
    model.coupon_money = textForState(member(entry, "coupon_money")).value_or("");
    return model;
}

bool HVCouponsModel::usable() const {
    // An av of "1", a cid of "12" and a coupon_money of "5" pass; a coupon_money of "5元" fails, as
    // Money::parse takes no unit. The minimum in pay_money is not tested here, only displayed.
    return isTextOne(av) && !cid.empty() && Money::parse(coupon_money).has_value();
}

HVCouponsCell::HVCouponsCell(ui::AppServices& services) : TableViewCell(kIdentifier), services_(services) {
    setBackgroundColor(ui::Color::clear());
    setSelectionStyle(ui::CellSelectionStyle::None);
    setAccessibilityId("hv.coupons.row");
    // A starting width only: layoutSubviews sets the real one. The button's 262 below is this 330
    // less 68, the same distance layoutSubviews keeps.
    bgView_ = ui::makeView<ui::View>(ui::Rect{{10, 5}, {330, 90}});
    bgView_->setBackgroundColor(ui::Color::white());
    bgView_->setCornerRadius(5);
    bgView_->setClipsToBounds(true);
    addSubview(bgView_);
    couponsL_ =
        payLabel(services, {{10, 10}, {90, 40}}, "hv.coupons.amount", kAmountFontSize, ui::Color::rgb(255, 80, 60));
    moneyL_ = payLabel(services, {{10, 55}, {90, 20}}, "hv.coupons.minimum", kMinimumFontSize,
                       ui::Color::rgb(120, 120, 120));
    nameL_ = payLabel(services, {{105, 10}, {150, 22}}, "hv.coupons.name", 15, ui::Color::black());
    showL_ = payLabel(services, {{105, 34}, {150, 18}}, "hv.coupons.scope", 12, ui::Color::rgb(97, 55, 231));
    timeL_ = payLabel(services, {{105, 56}, {150, 18}}, "hv.coupons.time", 11, ui::Color::rgb(150, 150, 150));
    for (const auto& part : {couponsL_, moneyL_, nameL_, showL_, timeL_}) bgView_->addSubview(part);
    btn_ = ui::makeView<ui::Button>(ui::Rect{{262, 28}, {60, 34}});
    btn_->setAccessibilityId("hv.coupons.choose");
    btn_->setTitle("使用");
    btn_->setTitleColor(ui::Color::white());
    btn_->setCornerRadius(5);
    btn_->setClipsToBounds(true);
    btn_->setBackgroundColor(ui::Color::rgb(48, 146, 246), ui::kControlNormal);
    // The face of a coupon that fails usable(): setModel disables the button, and the row stays in
    // the list.
    btn_->setBackgroundColor(ui::Color::rgb(170, 170, 170), ui::kControlDisabled);
    btn_->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { btnClick(); });
    bgView_->addSubview(btn_);
}

// The row's card follows the list's width, its button at the card's right end.
void HVCouponsCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    // The card keeps 10 points free on each side. A list 320 wide gives a card of 300 with the
    // button from 232 to 292, 8 short of the card's edge; the clamps keep a very narrow list from
    // producing negative sizes.
    const double width = std::max(0.0, bounds().size.width - 20);
    bgView_->setFrame({{10, 5}, {width, 90}});
    btn_->setFrame({{std::max(0.0, width - 68), 28}, {60, 34}});
}

// Cells are reused while scrolling, so every label and the button state are set on each call,
// blanks included; a skipped one would still show the previous coupon.
void HVCouponsCell::setModel(const HVCouponsModel& model) {
    model_ = model;
    btn_->setEnabled(model.usable());
    // A part the server left out stays blank.
    auto shown = [](const std::string& value, const char* before, const char* after) {
        // A minimum of "30" reads "满30元可用", while an empty one gives an empty label and not the
        // bare words around it.
        return value.empty() ? std::string() : before + value + after;
    };
    nameL_->setText(textForState(model.coupon_name).value_or(""));
    couponsL_->setText(shown(model.coupon_money, "", "元"));
    moneyL_->setText(shown(model.pay_money, "满", "元可用"));
    timeL_->setText(shown(textForState(model.av_time).value_or(""), "有效期:", ""));
    // The money is read whole: a long amount takes a smaller face rather than an ellipsis.
    ui::fitFontSize(*couponsL_, services_.fonts(), kAmountFontSize, kAmountFontSize / 2);
    // Fitting depends on the text, so it follows the setText calls. The amount may shrink from 22
    // to 11, the minimum from 12 to 8.
    ui::fitFontSize(*moneyL_, services_.fonts(), kMinimumFontSize, kMinimumFontSize * 2 / 3);
    // A gid that reads as 0 marks a general coupon, any other number one with a restricted scope.
    showL_->setText(integerOf(model.gid) == 0 ? "通用券" : "专用券");
    // The layer's own colour, beneath the per-state ones set up above.
    btn_->setBackgroundColor(ui::Color::rgb(40, 144, 249));
}

void HVCouponsCell::btnClick() {
    // Calls a copy, so the function stays alive even if the handler replaces couponsBlock on this
    // row.
    if (auto block = couponsBlock) block(model_);
}

void HVCouponsCell::describe(nlohmann::json& out) const {
    TableViewCell::describe(out);
    out["cid"] = model_.cid;
    out["usable"] = model_.usable();
}

void HVCouponsVC::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::rgb(0, 0, 0, 0.4));
    const ui::Size size = view()->bounds().size;
    // The margin, and never into the strips a notched screen keeps clear.
    const ui::Insets safe = context_.services.application().windows().screen().safeInsets;
    // The widest of the three is used on both sides, which keeps the card centred. With a margin
    // of 10 and a left inset of 44 on a page 812 wide, left_ is 44 and the card 724.
    left_ = std::max({sideMargin(context_.services, context_.vale(), 10, 40), safe.left, safe.right});
    const double width = std::max(0.0, size.width - 2 * left_);
    // Takes 70% of the height with 15% above it, so it is centred vertically too: on a page 400
    // high it runs from 60 to 340.
    couponsView_ = ui::makeView<ui::View>(ui::Rect{{left_, size.height * 0.15}, {width, size.height * 0.7}});
    couponsView_->setAccessibilityId("hv.coupons.card");
    couponsView_->setBackgroundColor(ui::Color::rgb(245, 245, 245));
    couponsView_->setCornerRadius(5);
    couponsView_->setClipsToBounds(true);
    view()->addSubview(couponsView_);

    // Centred on the card, the cancel button's width kept clear on both sides.
    auto title = payLabel(context_.services, {{54, 0}, {std::max(0.0, width - 108), 44}}, "hv.coupons.title", 17,
                          ui::Color::black());
    title->setAlignment(ui::TextAlignment::Center);
    title->setText("选择优惠券");
    couponsView_->addSubview(title);
    auto cancel = ui::makeView<ui::Button>(ui::Rect{{width - 54, 5}, {50, 34}});
    cancel->setAccessibilityId("hv.coupons.cancel");
    cancel->setTitle("取消");
    cancel->setTitleColor(ui::Color::rgb(97, 55, 231));
    cancel->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { doCancel(); });
    couponsView_->addSubview(cancel);
    auto box = ui::makeView<ui::Button>(ui::Rect{{0, couponsView_->bounds().size.height - 44}, {width, 44}});
    box->setAccessibilityId("hv.coupons.box");
    box->setTitle("去盒子领取更多优惠券");
    box->setTitleColor(ui::Color::white());
    box->setBackgroundColor(ui::Color::rgb(97, 55, 231), ui::kControlNormal);
    box->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { goToGameBox(); });

    // Starts below the 44-point title strip and reaches the card's bottom, so its last 44 points
    // lie behind the box button.
    tableView_ = ui::makeView<ui::TableView>(ui::Rect{{0, 44}, {width, couponsView_->bounds().size.height - 44}});
    tableView_->setAccessibilityId("hv.coupons.list");
    tableView_->setBackgroundColor(ui::Color::clear());
    tableView_->setSeparatorStyle(ui::SeparatorStyle::None);
    tableView_->setRowHeight(kRowHeight);
    ui::AppServices* services = &context_.services;
    tableView_->registerCell(HVCouponsCell::kIdentifier, [services](const std::string&) { return std::make_shared<HVCouponsCell>(*services); });
    // The box button covers 44 points; 50 lets the last row scroll clear of it with 6 to spare.
    tableView_->setContentInset(ui::Insets{0, 0, 50, 0});
    tableView_->dataSource.numberOfRows = [this](ui::TableView&, int) { return static_cast<int>(dataSource_.size()); };
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    tableView_->dataSource.cellForRow = [this, weak](ui::TableView& table, ui::IndexPath path) {
        auto cell = std::dynamic_pointer_cast<HVCouponsCell>(table.dequeueReusableCell(HVCouponsCell::kIdentifier));
        // A row past the end of dataSource_ gets its cell back unfilled instead of reading outside
        // the vector.
        if (!cell || static_cast<size_t>(path.row) >= dataSource_.size()) return std::shared_ptr<ui::TableViewCell>(cell);
        cell->setModel(dataSource_[static_cast<size_t>(path.row)]);
        // Set again on each fill, next to the model it reports. The page holds the table and the
        // table its cells, so a strong reference to the page here would close a cycle.
        cell->couponsBlock = [weak](const HVCouponsModel& coupon) {
            if (auto self = weak.lock()) static_cast<HVCouponsVC&>(*self).choose(coupon);
        };
        return std::shared_ptr<ui::TableViewCell>(cell);
    };
    couponsView_->addSubview(tableView_);
    // Added after the table so that it is drawn over the rows and gets the touches there.
    couponsView_->addSubview(box);
    // Comes last, when the table that the reply reloads is in place.
    loadData();
}

// Asks for the coupons that go with this user, game and order amount. Replies are appended to
// dataSource_, which is not cleared here, so a second call adds to the rows already present.
void HVCouponsVC::loadData() {
    ShareVale& vale = context_.vale();
    Params params;
    params.setField("z", vale.userName())
        .setField("b", vale.appID())
        .setField("e", vale.gameID())
        .setField("f", vale.chanelid())
        .setField("mm", money);
    Transport& transport = context_.requests.transport;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    transport.postScrambled(
        transport.addressFor(path::kOrderCoupons), params,
        [weak](std::optional<nlohmann::json> reply) {
            auto self = std::static_pointer_cast<HVCouponsVC>(weak.lock());
            // Without a code of 1 the list stays as it was, and a failed request likewise changes
            // nothing and shows no message.
            if (!self || integerOf(replyMember(reply, "code")) != 1) return;
            const Field data = replyMember(reply, "data");
            if (!data || !data->is_array()) return;
            for (const auto& entry : *data) {
                // The cap counts all the rows held, not the entries read; entries that are no
                // objects are skipped without using up a place.
                if (self->dataSource_.size() >= kMaxCoupons) break;
                if (!entry.is_object()) continue;
                self->dataSource_.push_back(HVCouponsModel::initWithDictionary(entry));
            }
            if (self->tableView_) self->tableView_->reloadData();
        },
        [](std::optional<TransportError>) {});
}

// Leaves without calling couponsBlock, so the opener gets no coupon from this way out.
void HVCouponsVC::goToGameBox() {
    context_.openBoxAddress();
    dismiss(true);
}

void HVCouponsVC::doCancel() { dismiss(true); }

void HVCouponsVC::choose(const HVCouponsModel& coupon) {
    // Copied first, because the block may clear or replace couponsBlock while it runs.
    auto block = couponsBlock;
    if (!block) return;
    // The block may let the page go: keep it for the dismissal.
    auto self = shared_from_this();
    // Runs before the dismissal, so the opener has the coupon by the time the page starts to
    // leave.
    block(coupon);
    dismiss(true);
}

}  // namespace hv
