// The bills page: ledgers, sides and filters, the log requests and the row cell.
#include "sdk/hv/accountlists/bills.h"

#include "sdk/hv/core/endpoints.h"
#include "sdk/hv/core/request_support.h"
#include "sdk/hv/ui/hex_color.h"
#include "sdk/hv/ui/sdk_image.h"

#include "platform/ui/application.h"

#include <algorithm>

namespace hv {

namespace ui = platform::ui;

namespace {

// The amount's box and its gap to the row's right edge: in a 343-point row it spans 212 to 332.
constexpr double kMoneyWidth = 120;
constexpr double kMoneyRightMargin = 11;

}  // namespace

HVSuBillCell::HVSuBillCell() : TableViewCell(kReuseId) {
    setAccessibilityId("hv.bills.row");
    setSelectionStyle(ui::CellSelectionStyle::None);
    timeL_ = addLabel(*this, {{12, 4}, {200, 18}}, 12, colorWithHexString("#999999"), "hv.bills.row.time");
    extL_ = addLabel(*this, {{12, 23}, {200, 18}}, 13, colorWithHexString("#333333"), "hv.bills.row.remark");
    numL_ = addLabel(*this, {{212, 0}, {120, 45}}, 15, colorWithHexString("#6137E7"), "hv.bills.row.money");
    numL_->setAlignment(ui::TextAlignment::Right);
}

// The amount is placed first because the text width is read back from its left edge. In a
// 343-point row the amount starts at 343 - 11 - 120 = 212, which leaves 200 for the time and
// remark. In a row narrower than 143 points the text width stops at zero instead of going
// negative.
void HVSuBillCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = bounds().size.width;
    numL_->setFrame({{width - kMoneyRightMargin - kMoneyWidth, 0}, {kMoneyWidth, 45}});
    // The time and remark take what the amount leaves, the width of a landscape row too.
    const double textWidth = std::max(0.0, numL_->frame().minX() - 12);
    timeL_->setFrame({{12, 4}, {textWidth, 18}});
    extL_->setFrame({{12, 23}, {textWidth, 18}});
}

// Keeps the whole row because setIsGet reads the amount from it, so this must run first. The
// amount label is not touched here: a reused cell shows its previous amount until setIsGet
// follows.
void HVSuBillCell::setDic(const nlohmann::json& row) {
    dic_ = row;
    timeL_->setText(shownText(member(row, "time")));
    extL_->setText(shownText(member(row, "remark")));
}

void HVSuBillCell::setIsGet(bool isGet) {
    isGet_ = isGet;
    // A row sent without an amount shows none: a bare sign or "(null)" would read as a value.
    const std::string money = shownText(member(dic_, "money"));
    numL_->setText(money.empty() ? std::string() : std::string(isGet ? "+" : "-") + money);
}

// Fixes the request path and filter names of both sides for the page's lifetime. Read the context
// through context() from here on, as the parameter has been moved into the base.
HVSuBillVC::HVSuBillVC(AccountListContext context, Ledger ledger)
    : AccountListPage(std::move(context)), ledger_(ledger) {
    switch (ledger_) {
        case Ledger::PlatformCoins:
            income_ = {path::kPtbReceived, {}};
            spending_ = {path::kPtbSpent, {}};
            break;
        case Ledger::Vouchers:
            // The order of the names is part of the request: didSelectOption sends the option's
            // position plus one, so "金币兑换" at index 1 goes out as screen 2. Reordering or
            // inserting a name changes what the later ones ask for.
            income_ = {path::kVouchersReceived, {"后台代充", "金币兑换", "渠道代充"}};
            spending_ = {path::kVouchersSpent, {"游戏充值", "代理撤回"}};
            break;
        case Ledger::StarCoins:
            income_ = {path::kStarCoinsReceived, {"后台发放", "金币兑换"}};
            spending_ = {path::kStarCoinsSpent, {}};
            break;
    }
}

// Builds the dropdown on the first call and returns the same one afterwards. viewDidLoad asks for
// it only when the income side has filters, so menu_ can stay null, and layout and side switching
// test it before use.
DropdownMenu& HVSuBillVC::menu() {
    if (menu_) return *menu_;
    DropdownMenu::Style style;
    style.title.fontName = context().services.systemFontName();
    style.title.fontSize = 12;
    style.title.bold = true;
    style.title.color = darkGray();
    style.titleLeftInset = 15;
    style.arrowImageName = sdkImageName(context().services, "hv_tab_autoArrow.png");
    style.option.fontName = context().services.systemFontName();
    style.option.fontSize = 12;
    style.option.color = darkGray();
    style.option.alignment = ui::TextAlignment::Center;
    menu_ = std::make_shared<DropdownMenu>(context().services, ui::Rect{{0, 0}, {100, 30}}, style);
    menu_->setBackgroundColor(ui::Color::clear());
    menu_->setTitle("后台代充");
    // These callbacks read menuArr_ when they are called, so switching sides only has to replace
    // the array; the menu needs no new wiring.
    menu_->dataSource.numberOfOptions = [this] { return static_cast<int>(menuArr_.size()); };
    menu_->dataSource.heightOfOption = [](int) { return kOptionHeight; };
    menu_->dataSource.titleOfOption = [this](int index) {
        // The sign is tested before the cast, since a negative index would turn into a huge
        // size_t. An index outside the array gives an empty title.
        return index >= 0 && static_cast<size_t>(index) < menuArr_.size() ? menuArr_[static_cast<size_t>(index)]
                                                                          : std::string();
    };
    menu_->didSelectOption = [this](int index, const std::string&) { didSelectOption(index); };
    return *menu_;
}

// Creates the views without final frames, which viewWillLayoutSubviews sets, and opens on the
// income side. The first refresh comes last because load reads url_ and nowBtn_, and the cell
// class must be registered before rows are dequeued.
void HVSuBillVC::viewDidLoad() {
    AccountListPage::viewDidLoad();
    view()->setBackgroundColor(ui::Color::rgb(250, 250, 250));

    // The type buttons with their indicator, then the bar that holds the balance's name and the filter.
    typeBar_ = ui::makeView<ui::View>(ui::Rect{});
    typeBar_->setAccessibilityId("hv.bills.sides");
    typeBar_->setBackgroundColor(ui::Color::white());
    const char* titles[] = {"收入", "支出"};
    for (int i = 0; i < 2; ++i) {
        auto button = ui::makeView<ui::Button>(ui::Rect{});
        button->setAccessibilityId(i == 0 ? "hv.bills.income" : "hv.bills.spending");
        button->setTitle(titles[i]);
        button->setTitleColor(colorWithHexString("#333333"));
        button->setFont(context().services.systemFontName(), 15);
        // The weak pointer is tested before the page is touched, so a tap delivered after the page
        // is gone does nothing.
        button->addTarget(ui::ControlEvent::TouchUpInside, [this, weak = weak_from_this()](ui::Control& sender) {
            if (weak.lock()) doTypeBtnClick(static_cast<ui::Button&>(sender));
        });
        typeBar_->addSubview(button);
        (i == 0 ? oneBtn_ : twoBtn_) = button;
    }
    indicator_ = ui::makeView<ui::View>(ui::Rect{{0, 0}, {30, 3}});
    indicator_->setAccessibilityId("hv.bills.indicator");
    indicator_->setBackgroundColor(colorWithHexString("#6137E7"));
    typeBar_->addSubview(indicator_);
    bgView_ = ui::makeView<ui::View>(ui::Rect{});
    bgView_->setAccessibilityId("hv.bills.bar");
    showL_ = addLabel(*bgView_, {}, 13, colorWithHexString("#999999"), "hv.bills.kind");
    showL_->setAlignment(ui::TextAlignment::Right);
    view()->addSubview(typeBar_);
    view()->addSubview(bgView_);

    switch (ledger_) {
        case Ledger::PlatformCoins:
            showL_->setText("平台币");
            navTitleL().setText("平台币明细");
            break;
        case Ledger::Vouchers:
            showL_->setText("代金券");
            navTitleL().setText("代金券明细");
            break;
        case Ledger::StarCoins:
            showL_->setText("星币");
            navTitleL().setText("星币明细");
            break;
    }
    menuArr_ = income_.filters;
    url_ = std::string(income_.path);
    navTitleL().sizeToFit(context().services.fonts());
    // A plain pointer to a button that oneBtn_ owns. The chosen side is not stored anywhere else:
    // doTypeBtnClick and load find it by comparing this address with oneBtn_.
    nowBtn_ = oneBtn_.get();
    // Platform coins have no income filters, so on that ledger the dropdown is not built here and
    // the bar holds only the balance's name.
    if (!menuArr_.empty()) {
        menu().setTitle(menuArr_.front());
        bgView_->addSubview(menu_);
    }
    tableView().setBackgroundColor(ui::Color::clear());
    tableView().registerCell(HVSuBillCell::kReuseId,
                             [](const std::string&) { return std::make_shared<HVSuBillCell>(); });
    tableView().setRowHeight(kRowHeight);
    tableViewDidTriggerHeaderRefresh();
}

// Stacks the page from the top: the type buttons (44 points), the filter bar (40), a gap of 5,
// then the list. With a bar height of 64 they start at 64, 108 and 153.
void HVSuBillVC::viewWillLayoutSubviews() {
    AccountListPage::viewWillLayoutSubviews();
    const ui::Size size = view()->bounds().size;
    const double bar = barHeight();
    typeBar_->setFrame({{0, bar}, {size.width, 44}});
    oneBtn_->setFrame({{0, 0}, {size.width / 2, 44}});
    twoBtn_->setFrame({{size.width / 2, 0}, {size.width / 2, 44}});
    bgView_->setFrame({{0, bar + 44}, {size.width, 40}});
    // Beside a screen's cutout the filter and the balance's name keep out of its side strips.
    const ui::Insets sides = ui::unsafeSides(*bgView_);
    if (menu_) menu_->setFrame({{sides.left, 5}, {100, 30}});
    // The 216 is the label's width of 200 plus a margin of 16; as the text is right-aligned, it
    // ends 16 points before the side strip.
    showL_->setFrame({{size.width - sides.right - 216, 0}, {200, 40}});
    // Must follow the button frames above, since the indicator takes its x from the chosen
    // button's centre and would otherwise keep the old width's position.
    centreIndicator();
    const double top = bgView_->frame().origin.y + bgView_->frame().size.height + 5;
    tableView().setFrame({{16, top}, {std::max(0.0, size.width - 32), std::max(0.0, size.height - top)}});
}

// Only the centre moves; the 30 by 3 size stays. The y is 44 - 1.5 = 42.5, which rests the
// indicator on the lower edge of the type bar. Button and indicator are both subviews of typeBar_,
// so their centres share one coordinate system.
void HVSuBillVC::centreIndicator() {
    if (!nowBtn_) return;
    indicator_->setCenter({nowBtn_->center().x, 44 - indicator_->bounds().size.height / 2});
}

// Switches the side and reloads from the first page; a tap on the side already chosen sends
// nothing. The button, path, filters and flag_ are all set before the refresh because load reads
// them at once. rowsIncome_ is left alone here, so rows still on screen keep their sign.
void HVSuBillVC::doTypeBtnClick(ui::Button& button) {
    if (&button == nowBtn_) return;
    nowBtn_ = &button;
    centreIndicator();
    const bool income = &button == oneBtn_.get();
    const Side& chosen = side(income);
    bool showMenu = false;
    switch (ledger_) {
        case Ledger::PlatformCoins:
            break;
        case Ledger::Vouchers:
            showMenu = true;
            menuArr_ = chosen.filters;
            break;
        case Ledger::StarCoins:
            // The spending side has no filter; the list keeps the income filters for when it comes back.
            showMenu = income;
            menuArr_ = income_.filters;
            break;
    }
    if (menu_) {
        // A list left open would belong to the side just left, so it is closed before the menu is
        // shown or hidden for the new one.
        menu_->close();
        menu_->setHidden(!showMenu);
    }
    url_ = std::string(chosen.path);
    // The test keeps front() off an empty array, and on the platform coin ledger it also keeps
    // menu() from building a dropdown that has no options.
    if (!menuArr_.empty()) menu().setTitle(menuArr_.front());
    // A filter position does not carry over between sides: the third voucher income filter has no
    // counterpart among the two spending filters. The new side starts at its first option,
    // matching the title just set.
    flag_ = 1;
    tableViewDidTriggerHeaderRefresh();
}

void HVSuBillVC::didSelectOption(int index) {
    flag_ = index + 1;
    tableViewDidTriggerHeaderRefresh();
}

// setDic comes before setIsGet, which reads the stored row. The sign comes from rowsIncome_ and
// not from the chosen button, which may already have moved on. A row index past the data gets a
// null JSON value instead of reading outside the array.
std::shared_ptr<ui::TableViewCell> HVSuBillVC::cellForRow(ui::IndexPath path) {
    auto cell = std::static_pointer_cast<HVSuBillCell>(tableView().dequeueReusableCell(HVSuBillCell::kReuseId));
    const auto row = static_cast<size_t>(path.row);
    cell->setDic(row < dataSource.size() ? dataSource[row] : nlohmann::json());
    cell->setIsGet(rowsIncome_);
    return cell;
}

void HVSuBillVC::load(bool isHeader) {
    Params params;
    params.setField("username", context().vale.userName()).setField("appid", context().vale.appID());
    params.setField("type", std::string("ios")).setValue("screen", flag_);
    // Taken when the request starts and captured by value, so tapping the other button while it
    // runs cannot change the sign given to its rows.
    const bool income = nowBtn_ == oneBtn_.get();
    auto weak = weak_from_this();
    loadListPage(
        url_, std::move(params), isHeader,
        [weak](const nlohmann::json& reply, bool header) -> std::optional<ListReply> {
            auto self = std::static_pointer_cast<HVSuBillVC>(weak.lock());
            // Only a header reply has its "a" checked; any value but 1 shows the text for "b" and
            // yields no page. A footer reply goes straight on to its paging fields. The toast
            // needs the page, so it is skipped once the page is gone.
            if (header && integerOf(member(reply, "a")) != 1) {
                if (self) self->toast(textForState(member(reply, "b")));
                return std::nullopt;
            }
            return ListReply{memberIn(reply, "c", "lists"), memberIn(reply, "c", "now_page"),
                             memberIn(reply, "c", "total_page")};
        },
        [this, income, isHeader] {
            if (isHeader) rowsIncome_ = income;
        });
}

}  // namespace hv
