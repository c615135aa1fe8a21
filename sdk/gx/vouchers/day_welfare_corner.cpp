// The daily-welfare pages' shared part.
#include "sdk/gx/vouchers/day_welfare_corner.h"

#include "sdk/gx/core/data_format.h"
#include "sdk/gx/views/common_gift_view.h"
#include "sdk/gx/vouchers/exchange_view.h"
#include "sdk/gx/vouchers/voucher_common_cell.h"
#include "sdk/gx/vouchers/voucher_list_popups.h"
#include "sdk/gx/vouchers/voucher_pop_view.h"
#include "sdk/gx/vouchers/voucher_recommend_cell.h"
#include "sdk/gx/vouchers/voucher_rule_view.h"

#include <nlohmann/json.hpp>

namespace gx {

using platform::ui::Color;
using platform::ui::makeView;

namespace {

// Builds and drives the day track, the game table and the pop-ups of the voucher page. build must
// run once before bind, since bind and the replies use its views without checking them. bind
// stores the model, sets the day buttons, empties the table and sends two requests, whose replies
// fill listArray_ and the qualification labels. The table reads its rows straight from listArray_,
// so a change to the list is followed by a reload. Replies hold the page weakly or strongly,
// because the page owns this object and they reach it through a bare this.
const Color kCaptionColour = Color::rgb(122, 91, 64);
// Day buttons take tags 10 to 13 from left to right, so the fourth one carries kVoucherDayTag.
// Changing the first tag or the number of buttons means changing the other tag too.
constexpr int kFirstDayTag = 10;
constexpr int kVoucherDayTag = 13;

// A missing value becomes an empty string, because the requests here are given plain strings.
std::string text(const Text& value) { return value.value_or(""); }

}  // namespace

DayWelfareCorner::DayWelfareCorner(const GXPageKit& kit, DayWelfareLayout layout, Host host)
    : kit_(kit), layout_(layout), host_(std::move(host)) {}

// The order of the addSubview calls is the stacking order, later views lying on top. The owner is
// stored first because the row callbacks set up further down copy it when the table asks for
// cells.
void DayWelfareCorner::build(platform::ui::View& content, std::weak_ptr<platform::ui::View> owner) {
    owner_ = std::move(owner);
    const GXViewKit& view = kit_.view;

    searchField_ = kit_.keyboard ? std::make_shared<platform::ui::TextField>(*kit_.keyboard)
                                 : std::make_shared<platform::ui::TextField>();
    searchField_->setFrame(D(layout_.searchField));
    searchField_->keyboardKind = platform::ui::KeyboardKind::Default;
    searchField_->setBackgroundImage(view.images, "GXFUNSDK.bundle/gifts/voucher_bg_search");
    platform::ui::TextAttributes placeholder;
    placeholder.fontName = "FZLanTingKanHei-R-GBK";
    placeholder.fontSize = D(9);
    placeholder.color = kCaptionColour;
    searchField_->setAttributedPlaceholder(platform::ui::AttributedString("请输入游戏名称", placeholder));
    searchField_->setFont("FZLanTingKanHei-R-GBK", D(9));
    searchField_->setLeftPadding(8);
    searchField_->setAccessibilityId("gx.daywelfare.search.field");

    // The page owns the buttons and this corner, so the corner outlives their actions.
    searchBtn_ = smallButton(view, D(layout_.searchBtn), "查 找", D(12));
    searchBtn_->setAccessibilityId("gx.daywelfare.search");
    searchBtn_->addTarget(platform::ui::ControlEvent::TouchUpInside, [this](auto&) { searchBtnClick(); });
    recordBtn_ = smallButton(view, D(layout_.recordBtn), "申请记录", D(14));
    recordBtn_->setAccessibilityId("gx.daywelfare.records");
    recordBtn_->addTarget(platform::ui::ControlEvent::TouchUpInside, [this](auto&) { recordBtnClick(); });
    voucherRuleBtn_ = smallButton(view, D(layout_.voucherRuleBtn), "代金券规则", D(14));
    voucherRuleBtn_->setAccessibilityId("gx.daywelfare.rules");
    voucherRuleBtn_->addTarget(platform::ui::ControlEvent::TouchUpInside, [this](auto&) { voucherRuleClick(); });

    progressBg_ = makeView<platform::ui::ImageView>(D(layout_.progressBg));
    progressBg_->setImage(view.images, "GXFUNSDK.bundle/gifts/voucher_gift_progressbg.png");
    progressBg_->setAccessibilityId("gx.daywelfare.progress");
    // The fill's frame is relative to the track it is added to, so it starts at 0, 0. It is 265
    // units wide until bind lets the day buttons report a width.
    progressImg_ = makeView<platform::ui::ImageView>({0, 0, D(265), D(12)});
    progressImg_->setImage(view.images, "GXFUNSDK.bundle/gifts/voucher_gift_progress.png");
    progressImg_->setAccessibilityId("gx.daywelfare.progress.fill");
    progressBg_->addSubview(progressImg_);

    content.addSubview(searchField_);
    content.addSubview(searchBtn_);
    content.addSubview(recordBtn_);
    content.addSubview(voucherRuleBtn_);
    content.addSubview(progressBg_);

    // Emptying the list first keeps it at the four buttons made below, which bind counts by index.
    numsArray_.clear();
    for (int i = 0; i < 4; ++i) {
        // Buttons stand 82 units apart and are 58 wide, which leaves a gap of 24. With the
        // landscape dayX of 85 they start at 85, 167, 249 and 331.
        auto day = makeView<GXDayChildBtn>({D(layout_.dayX + 82.0 * i), D(layout_.dayY), D(58), D(50)}, view);
        day->setUserInteractionEnabled(false);
        day->setTag(kFirstDayTag + i);
        day->setAccessibilityId("gx.daywelfare.day." + std::to_string(i));
        // The button stores this action, so it captures a bare pointer to itself; a shared_ptr
        // would make the button keep itself alive.
        GXDayChildBtn* raw = day.get();
        day->addTarget(platform::ui::ControlEvent::TouchUpInside, [this, raw](auto&) { subBtnClick(*raw); });
        content.addSubview(day);
        numsArray_.push_back(day);
    }

    subLabel_ = makeView<platform::ui::Label>(D(layout_.subLabel));
    subLabel_->setText("兑换资格：");
    subLabel_->setAlignment(platform::ui::TextAlignment::Right);
    subLabel_->setFont("FZLanTingHeiS-H-GB", D(7));
    subLabel_->setTextColor(kCaptionColour);
    // Both qualification labels stay hidden until the records reply reaches setQualification.
    subLabel_->setHidden(true);
    subLabel_->setAccessibilityId("gx.daywelfare.qualification.caption");
    exchangeCountLabel_ = makeView<platform::ui::Label>(D(layout_.exchangeCountLabel));
    exchangeCountLabel_->setAlignment(platform::ui::TextAlignment::Left);
    exchangeCountLabel_->setFont("FZLanTingHeiS-H-GB", D(10));
    exchangeCountLabel_->setTextColor(kCaptionColour);
    exchangeCountLabel_->setHidden(true);
    exchangeCountLabel_->setAccessibilityId("gx.daywelfare.qualification");
    content.addSubview(subLabel_);
    content.addSubview(exchangeCountLabel_);

    voucherBg_ = makeView<platform::ui::ImageView>(D(layout_.voucherBg));
    voucherBg_->setImage(view.images, layout_.voucherBgArt);
    voucherBg_->setUserInteractionEnabled(true);
    voucherBg_->setAccessibilityId("gx.daywelfare.list");
    content.addSubview(voucherBg_);

    // The table's height is taken from the background's scaled frame. In landscape that is 187 -
    // 34 = 153 units from a top of 30, which leaves 4 units below the table.
    tableView_ = voucherTable({0, D(layout_.tableTop), D(layout_.tableWidth), voucherBg_->frame().size.height - D(34)},
                              D(78));
    tableView_->setAccessibilityId("gx.daywelfare.table");
    // The kit is captured by value, so making a cell doesn't depend on the local reference, which
    // is gone when build returns.
    tableView_->registerCell(GXVoucherRecommendCell::kReuseIdentifier, [view](const std::string&) {
        return std::make_shared<GXVoucherRecommendCell>(view);
    });
    tableView_->registerCell(GXVoucherCommonCell::kReuseIdentifier,
                             [view](const std::string&) { return std::make_shared<GXVoucherCommonCell>(view); });
    tableView_->dataSource.numberOfRows = [this](auto&, int) { return numberOfRows(); };
    tableView_->dataSource.cellForRow = [this](platform::ui::TableView& table, platform::ui::IndexPath path) {
        return cellForRow(table, path.row);
    };
    // Row 0 is the taller recommendation row; the rows after it hold one game each.
    tableView_->delegate.heightForRow = [this](auto&, platform::ui::IndexPath path) {
        return path.row == 0 ? D(130) : D(66);
    };
    voucherBg_->addSubview(tableView_);
}

// The first r games share row 0 and each later game has its own row. With r = 4, up to 4 games
// give 1 row, 5 games give 2 and 10 games give 10 - 3 = 7. Row 0 exists even for an empty list.
// The early test also keeps the unsigned subtraction from wrapping.
int DayWelfareCorner::numberOfRows() const {
    const std::size_t n = listArray_.size();
    const std::size_t r = layout_.recommended;
    return n < r + 1 ? 1 : static_cast<int>(n - (r - 1));
}

// The inverse of numberOfRows, and the two must change together. With r = 4, row 1 gives index 4 -
// 1 + 1 = 4, the fifth game, and with 10 games the last row, 6, gives index 9. A row past the end
// gives nothing.
std::optional<std::size_t> DayWelfareCorner::gameOfRow(int row) const {
    if (row <= 0) return std::nullopt;
    const std::size_t index = layout_.recommended - 1 + static_cast<std::size_t>(row);
    if (index >= listArray_.size()) return std::nullopt;
    return index;
}

std::shared_ptr<platform::ui::TableViewCell> DayWelfareCorner::cellForRow(platform::ui::TableView& table, int row) {
    // Cells keep this block, so it holds the page weakly: a strong reference would form a cycle
    // through the table and its cells. It does nothing once the page has gone.
    const auto toExchange = [owner = owner_, this](const GXJHVoucherListModel& game) {
        if (owner.lock()) toExchangeWithModel(game);
    };
    if (row == 0) {
        auto cell = std::dynamic_pointer_cast<GXVoucherRecommendCell>(
            table.dequeueReusableCell(GXVoucherRecommendCell::kReuseIdentifier));
        if (!cell) return cell;
        // A short list fills only part of the row: 2 games give a span of 2, and none gives an
        // empty span. The span borrows from listArray_ and doesn't own the games.
        const std::size_t count = std::min(listArray_.size(), layout_.recommended);
        cell->binData(std::span<const GXJHVoucherListModel>(listArray_.data(), count));
        cell->cellBlock = toExchange;
        return cell;
    }
    auto cell =
        std::dynamic_pointer_cast<GXVoucherCommonCell>(table.dequeueReusableCell(GXVoucherCommonCell::kReuseIdentifier));
    const auto game = gameOfRow(row);
    // A row without a game returns its cell unbound, so listArray_ is never indexed out of range.
    if (!cell || !game) return cell;
    cell->binData(listArray_[*game]);
    cell->cellBlock = toExchange;
    return cell;
}

void DayWelfareCorner::bind(const GXJHPropsModel& model) {
    // The model is kept because setQualification and subBtnClick read its get_nums after bind has
    // returned. A model without menu_info counts as 0.
    model_ = model;
    const std::int64_t g = model.menu_info ? model.menu_info->get_nums : 0;
    for (std::size_t i = 0; i < numsArray_.size(); ++i) {
        // The block is set before getNumsStauts is called, so a width reported during that call
        // already reaches the bar.
        numsArray_[i]->getProgressBlocks = [owner = owner_, this](double width) {
            if (owner.lock()) progressImg_->setFrame({0, 0, D(width), D(12)});
        };
        numsArray_[i]->getNumsStauts(g, model.day_gift_get, i);
    }
    // The rows follow the list at once, so no row asks for a game that went.
    listArray_.clear();
    tableView_->reloadData();

    const SuperRoleModel& role = host_.userInfo();
    host_.viewModel().getList(
        "", text(role.platform_id),
        [owner = owner_, this](const std::vector<GXJHVoucherListModel>& games) {
            if (!owner.lock()) return;
            // An empty reply leaves the list as it stands, while the reload runs either way.
            if (!games.empty()) listArray_ = games;
            tableView_->reloadData();
        },
        {});
    // The records reply holds the page until it has run.
    host_.viewModel().loadGameShiftVoucher(
        text(role.game_id), text(role.service_id), text(role.role_id),
        [page = owner_.lock(), this](const std::vector<GXJHVoucherListModel>& records) {
            if (page) setQualification(records);
        },
        {});
}

// With no records and fewer than 3 days the labels are hidden. With no records and g = 3 the count
// reads X1; with one record or more it reads X0, whatever g is.
void DayWelfareCorner::setQualification(const std::vector<GXJHVoucherListModel>& records) {
    kit_.client.log("result" + std::to_string(records.size()));
    const std::int64_t g = model_ && model_->menu_info ? model_->menu_info->get_nums : 0;
    if (records.empty() && g < 3) {
        subLabel_->setHidden(true);
        exchangeCountLabel_->setHidden(true);
        return;
    }
    subLabel_->setHidden(false);
    exchangeCountLabel_->setHidden(false);
    platform::ui::AttributedString count("");
    count.append(iconText(kit_.view, "GXFUNSDK.bundle/gifts/voucher_count_bg", {0, D(-5), D(27), D(16)},
                          records.empty() ? "X1" : "X0"));
    exchangeCountLabel_->setAttributedText(count);
    // This comes after the text and the hidden flags are set, so the page can place labels that
    // are already in their final state.
    if (host_.qualificationShown) host_.qualificationShown();
}

// The fourth button, tag 13, opens the pop-up and claims nothing while g is 2 or less; from 3 on
// it claims like the others. This is the same threshold as in setQualification.
void DayWelfareCorner::subBtnClick(const GXDayChildBtn& button) {
    const std::int64_t g = model_ && model_->menu_info ? model_->menu_info->get_nums : 0;
    if (button.tag() == kVoucherDayTag && g <= 2) {
        std::make_shared<GXVoucherPopView>(kit_.view)->show();
        return;
    }
    platform::RunLoop* loop = &kit_.view.loop;
    // The claim holds the page until it has run; posts may answer off the main thread.
    host_.viewModel().dayGiftImageGet(
        "9", host_.userInfo(),
        [page = owner_.lock(), loop, this](const std::vector<Items>& items) {
            loop->post([page, items, this] {
                // The page is null if the owner had already gone when the claim was sent.
                // Otherwise this strong reference keeps the corner valid until the posted block is
                // done.
                if (!page) return;
                host_.sendEvent(GXSubviewEventRefresh, "9");
                auto reward = std::make_shared<GXCommonGiftView>(kit_.view);
                reward->binData(items);
                reward->show();
                host_.sendEvent(GXSubviewEventRefresh, "9");
            });
        },
        {});
}

void DayWelfareCorner::endEditing() { searchField_->resignFirstResponder(); }

void DayWelfareCorner::showDayGiftTaken(platform::ui::Button& gift) const {
    gift.setUserInteractionEnabled(false);
    gift.setBackgroundImage(kit_.view.images, "GXFUNSDK.bundle/mall/img_float_giftgeted");
    gift.setFrame(D(layout_.takenGift));
    // The button may not be in a view yet, and then there is nothing to reorder.
    if (gift.superview()) gift.superview()->bringSubviewToFront(gift);
}

void DayWelfareCorner::searchBtnClick() {
    endEditing();
    const std::string name = searchField_->text();
    // A blank name stops here with a message and sends no request.
    if (isBlankString(name)) {
        kit_.client.show("请输入游戏名称");
        return;
    }
    host_.viewModel().getList(
        name, text(host_.userInfo().platform_id),
        [owner = owner_, this](const std::vector<GXJHVoucherListModel>& games) {
            if (!owner.lock()) return;
            // Search results go only to the pop-up; listArray_ and the table under it stay
            // unchanged.
            auto result = std::make_shared<GXSearResultView>(kit_.view);
            result->bindListData(games);
            // The pop-up may outlast the page, so its block checks the owner again when a game is
            // picked.
            result->viewreBlock = [owner, this](const GXJHVoucherListModel& game) {
                if (owner.lock()) toExchangeWithModel(game);
            };
            result->show();
        },
        {});
}

void DayWelfareCorner::recordBtnClick() {
    const SuperRoleModel& role = host_.userInfo();
    host_.viewModel().loadGameShiftVoucher(
        text(role.game_id), text(role.service_id), text(role.role_id),
        [view = kit_.view](const std::vector<GXJHVoucherListModel>& records) {
            auto list = std::make_shared<GXRecordListView>(view);
            list->bindListData(records);
            list->show();
        },
        {});
}

void DayWelfareCorner::voucherRuleClick() { std::make_shared<GXJHVoucherRuleView>(kit_.view)->show(); }

// The dialog gets its game and role before it is shown, as its requests are made from them. The
// block runs after a successful exchange, just before the dialog closes, and asks for a refresh of
// menu 10, not of this page's menu 9.
void DayWelfareCorner::toExchangeWithModel(const GXJHVoucherListModel& game) {
    auto dialog = std::make_shared<GXJHExchangeView>(kit_);
    dialog->postData(game, host_.userInfo());
    dialog->closeBlock = [owner = owner_, this] {
        if (owner.lock()) host_.sendEvent(GXSubviewEventRefresh, "10");
    };
    dialog->show();
}

}  // namespace gx
