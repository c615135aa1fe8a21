// The game-booking pages and their cell.
#include "sdk/hv/accountlists/bookings.h"

#include "sdk/hv/core/endpoints.h"
#include "sdk/hv/ui/hex_color.h"
#include "sdk/hv/ui/sdk_image.h"

#include "platform/ui/navigation_controller.h"

#include <algorithm>

namespace hv {

namespace ui = platform::ui;

namespace {

// Where the welfare tags start and the gap between two.
constexpr double kTagsLeft = 85;
constexpr double kTagGap = 6;

}  // namespace

// The values fill the struct by position, so their order must match the declaration of the fields.
// All of them have the same type, which means a swapped pair would still compile and show up only
// as wrong text in the row.
HVSuOrderModel HVSuOrderModel::fromJson(const nlohmann::json& entry) {
    return {member(entry, "id"),       member(entry, "pic1"),         member(entry, "welfare"),
            member(entry, "booking"),  member(entry, "box_discount"), member(entry, "downloadnum"),
            member(entry, "gamesize"), member(entry, "gamename"),     member(entry, "fuli")};
}

// Keeps a reference to the services, which must outlive the cell: setModel needs them for images
// and layoutSubviews for fonts. Tags and discount start hidden until a model brings text for them.
HVSuOrderCell::HVSuOrderCell(ui::AppServices& services) : TableViewCell(kReuseId), services_(services) {
    setAccessibilityId("hv.bookings.row");
    iconView_ = ui::makeView<ui::ImageView>(ui::Rect{{15, 15}, {60, 60}});
    iconView_->setAccessibilityId("hv.bookings.row.icon");
    // A game's picture of another shape keeps its own, cut at the rounded box's edges.
    iconView_->setContentMode(ui::ContentMode::AspectFill);
    iconView_->setCornerRadius(10);
    iconView_->setClipsToBounds(true);
    addSubview(iconView_);
    nameL_ = addLabel(*this, {{85, 12}, {200, 22}}, 15, colorWithHexString("#333333"), "hv.bookings.row.name");
    showL_ = addLabel(*this, {{85, 36}, {270, 18}}, 11, colorWithHexString("#999999"), "hv.bookings.row.facts");
    for (int i = 0; i < kTagLabels; ++i) {
        // These starting places, 70 points apart at 85, 155 and 225, are provisional;
        // layoutSubviews sets the shown tags again from their measured text.
        auto tag = addLabel(*this, {{kTagsLeft + i * 70, 60}, {64, 18}}, 10, colorWithHexString("#6137E7"),
                            "hv.bookings.row.fuli" + std::to_string(i));
        // The tag labels have no member of their own. setModel and layoutSubviews look them up by
        // the view tags 10 to 12 and use the result without a null test, so each number in that
        // range needs its label.
        tag->setTag(kFirstTagLabel + i);
        tag->setBackgroundColor(colorWithHexString("#EFEBFD"));
        tag->setHidden(true);
    }
    tagL_ = addLabel(*this, {{295, 0}, {80, 20}}, 10, ui::Color::white(), "hv.bookings.row.discount");
    tagL_->setBackgroundColor(colorWithHexString("#FF5A3C"));
    tagL_->setHidden(true);
}

// Cells are reused, so each call sets every label again and hides the tags this game lacks;
// otherwise they would linger from the row shown before.
void HVSuOrderCell::setModel(const HVSuOrderModel& model) {
    model_ = model;
    // get<std::string>() throws on a JSON value of another type, hence the is_string test. A
    // missing or non-string picture is passed on as an empty address together with the
    // placeholder's name.
    services_.remoteImages().setImageWithURL(
        *iconView_, model.pic1 && model.pic1->is_string() ? model.pic1->get<std::string>() : "",
        sdkImageName(services_, kPlaceholderArt));
    nameL_->setText(shownText(model.gamename));
    showL_->setText(textOf(model.welfare) + " " + textOf(model.gamesize) + " " + textOf(model.downloadnum) + "人在玩");
    const bool hasTags = model.fuli && model.fuli->is_array();
    for (int i = 0; i < kTagLabels; ++i) {
        auto* label = static_cast<ui::Label*>(viewWithTag(kFirstTagLabel + i));
        const auto index = static_cast<size_t>(i);
        // Entries past the third are ignored and labels without an entry are hidden: a game with
        // two tags fills labels 10 and 11 and hides 12. A "fuli" that is not an array counts as no
        // tags.
        if (hasTags && index < model.fuli->size()) {
            const nlohmann::json& entry = (*model.fuli)[index];
            label->setHidden(false);
            label->setText(" " + textOf(entry) + " ");
            // Tag frames depend on the text, so new text needs a new layout pass even when the
            // row's size has not changed.
            setNeedsLayout();
        } else {
            label->setText("");
            label->setHidden(true);
        }
    }
    const std::string discount = shownText(model.box_discount);
    if (!discount.empty()) {
        tagL_->setHidden(false);
        tagL_->setText("  " + discount + "  ");
        tagL_->setCornerRadius(7);
        tagL_->setMaskedCorners(ui::kCornerTopRight | ui::kCornerBottomLeft);
        setNeedsLayout();
    } else {
        tagL_->setHidden(true);
        tagL_->setText("");
    }
}

// Measures the text that setModel left in the labels. Tags 40 and 30 points wide start at 85 and
// 131, and a third would start at 167. The width is cut to what remains of the row, down to zero,
// so a long tag is shortened instead of running past the edge.
void HVSuOrderCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    // Each welfare tag is as wide as its text, the next one a gap after it, none past the row.
    double x = kTagsLeft;
    for (int i = 0; i < kTagLabels; ++i) {
        auto* label = static_cast<ui::Label*>(viewWithTag(kFirstTagLabel + i));
        // A hidden tag is skipped before x advances, so it takes up no space and leaves no gap.
        if (label->hidden()) continue;
        const double width = std::min(label->sizeThatFits(services_.fonts(), 0).width, std::max(0.0, bounds().size.width - x));
        label->setFrame({{x, 60}, {width, 18}});
        x += width + kTagGap;
    }
    if (tagL_->hidden()) return;
    const double width = tagL_->sizeThatFits(services_.fonts(), 0).width;
    tagL_->setFrame({{bounds().size.width - width, 0}, {width, 20}});
}

// path_ is a view that does not own its characters, so the path passed in must stay alive as long
// as the page. The title is copied into the page's own string.
BookingListPage::BookingListPage(AccountListContext context, std::string_view path, std::string title)
    : AccountListPage(std::move(context)), path_(path), title_(std::move(title)) {}

// The first refresh comes last, once the cell class and row height are in place. The cell factory
// captures only the services, not the page.
void BookingListPage::viewDidLoad() {
    AccountListPage::viewDidLoad();
    navTitleL().setText(title_);
    navTitleL().sizeToFit(context().services.fonts());
    tableView().setRowHeight(kRowHeight);
    ui::AppServices& services = context().services;
    tableView().registerCell(HVSuOrderCell::kReuseId,
                             [&services](const std::string&) { return std::make_shared<HVSuOrderCell>(services); });
    // Every row leads to the same page of the box app.
    tableView().delegate.didSelectRow = [this](ui::TableView&, ui::IndexPath) { openBoxPage(); };
    tableViewDidTriggerHeaderRefresh();
}

void BookingListPage::viewWillLayoutSubviews() {
    AccountListPage::viewWillLayoutSubviews();
    const ui::Size size = view()->bounds().size;
    const double bar = barHeight();
    tableView().setFrame({{0, bar}, {size.width, std::max(0.0, size.height - bar)}});
}

std::shared_ptr<ui::TableViewCell> BookingListPage::cellForRow(ui::IndexPath path) {
    auto cell = std::static_pointer_cast<HVSuOrderCell>(tableView().dequeueReusableCell(HVSuOrderCell::kReuseId));
    const auto row = static_cast<size_t>(path.row);
    // A row index past the data skips the model, so the cell comes back with whatever it already
    // held.
    if (row < dataSource.size()) cell->setModel(HVSuOrderModel::fromJson(dataSource[row]));
    return cell;
}

// Both booking pages send the same fields and differ only in path_. The list and its page numbers
// are read from the top level of the reply, not from inside "c" as on the bills page, and no
// status is checked, so a page is always handed back.
void BookingListPage::load(bool isHeader) {
    Params params;
    params.setField("username", context().vale.userName()).setField("type", std::string("ios"));
    params.setField("cpsId", context().vale.chanelid());
    loadListPage(path_, std::move(params), isHeader, [](const nlohmann::json& reply, bool) {
        return std::optional<ListReply>(
            ListReply{member(reply, "lists"), member(reply, "now_page"), member(reply, "total_page")});
    });
}

HVSuOrderVC::HVSuOrderVC(AccountListContext context)
    : BookingListPage(std::move(context), path::kBookings, "游戏预约") {}

// The base has already started the first load when the button is added. navBtn() must be called
// before navBtn_ is used, because that call creates it; here it also gives the holder its size.
void HVSuOrderVC::viewDidLoad() {
    BookingListPage::viewDidLoad();
    auto holder = ui::makeView<ui::View>(navBtn().bounds());
    holder->addSubview(navBtn_);
    updateNavigationItem([&](ui::NavigationItem& item) { item.rightView = holder; });
}

ui::Button& HVSuOrderVC::navBtn() {
    if (navBtn_) return *navBtn_;
    navBtn_ = ui::makeView<ui::Button>(ui::Rect{{0, 0}, {80, 25}});
    navBtn_->setAccessibilityId("hv.bookings.mine");
    navBtn_->setTitle("我的预约");
    navBtn_->setFont(context().services.systemFontName(), 14);
    navBtn_->setTitleColor(colorWithHexString("#333333"));
    navBtn_->addTarget(ui::ControlEvent::TouchUpInside,
                       guardedAction<HVSuOrderVC>([](HVSuOrderVC& self) { self.goToMyOrderVc(); }));
    return *navBtn_;
}

// Without a navigation controller the tap does nothing. Each tap pushes a new page, which loads
// its own list.
void HVSuOrderVC::goToMyOrderVc() {
    if (auto* nav = navigationController()) nav->pushViewController(std::make_shared<HVSuMyOrderVC>(context()), true);
}

HVSuMyOrderVC::HVSuMyOrderVC(AccountListContext context)
    : BookingListPage(std::move(context), path::kMyBookings, "我的预约") {}

}  // namespace hv
