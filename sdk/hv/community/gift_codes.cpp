// The gift page: its categories, the list of packs, claiming and copying codes.
#include "sdk/hv/community/gift_codes.h"

#include "sdk/hv/community/welfare_tab.h"

#include "sdk/hv/core/endpoints.h"
#include "sdk/hv/core/request_support.h"
#include "sdk/hv/ui/hex_color.h"
#include "sdk/hv/ui/toast.h"
#include "sdk/hv/ui/card_shadow.h"

#include "platform/ui/application.h"

namespace hv {

namespace ui = platform::ui;

namespace {

// Lists gift packs by category and lets the user claim a pack or copy the code of a claimed one.
// Opening the page, choosing another category and a successful claim all lead to loadData; its
// reply goes to showPacks, which refills dataSource, sizes the table and reloads it. cellForRow
// then passes each record to a cell through setDic, and the cell's button copies or claims
// depending on claimed(). Replies hold the page and the cells weakly, and a generation number
// drops a list that a newer request has overtaken.
constexpr const char* kCategoryTitles[] = {"通用礼包", "VIP礼包", "充值礼包"};

}  // namespace

// The label widths and the button's x are provisional. layoutSubviews sets them from the real
// width and keeps each label's origin and height.
HVGiftCell::HVGiftCell(AccountListContext context) : TableViewCell(kReuseId), context_(std::move(context)) {
    setAccessibilityId("hv.gift.row");
    nameL_ = addLabel(*this, {{15, 14}, {250, 22}}, 16, colorWithHexString("#333333"), "hv.gift.row.name");
    showL_ = addLabel(*this, {{15, 46}, {250, 20}}, 13, colorWithHexString("#666666"), "hv.gift.row.show");
    timeL_ = addLabel(*this, {{15, 76}, {250, 20}}, 12, colorWithHexString("#999999"), "hv.gift.row.time");
    btn_ = ui::makeView<ui::Button>(ui::Rect{{0, 45}, {64, 30}});
    btn_->setAccessibilityId("hv.gift.row.button");
    btn_->setFont("PingFang SC", 14);
    btn_->setCornerRadius(15);
    addSubview(btn_);
}

void HVGiftCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = bounds().size.width;
    // 79 is the button's 64 points and a 15-point margin. At width 320 the button starts at 241
    // and the labels, 210 wide from x 15, end at 225, which leaves a gap of 16.
    btn_->setFrame({{std::max(0.0, width - 79), 45}, {64, 30}});
    for (ui::Label* label : {nameL_.get(), showL_.get(), timeL_.get()})
        label->setFrame({label->frame().origin, {std::max(0.0, width - 110), label->frame().size.height}});
}

// Cells are reused, so both branches set the same texts and colours; one set in a single branch
// would keep the value of the row shown before.
void HVGiftCell::setDic(nlohmann::json dic) {
    dic_ = std::move(dic);
    // The cell is owned by now, so its action can hold it weakly.
    btn_->removeAllTargets();
    // Without the removal above, each reuse would add another action and a single tap would claim
    // or copy several times.
    btn_->addTarget(ui::ControlEvent::TouchUpInside, [weak = weak_from_this()](ui::Control&) {
        if (auto self = weak.lock()) static_cast<HVGiftCell&>(*self).doBtnClick();
    });
    nameL_->setText(shownText(member(dic_, "name")));
    if (claimed()) {
        btn_->setTitle("复制");
        // White would not read on the light grey.
        btn_->setTitleColor(colorWithHexString("#333333"));
        btn_->setBackgroundColor(colorWithHexString("#CCCCCC"));
        showL_->setText("礼包码：" + textOf(member(dic_, "code")));
        timeL_->setText(shownText(member(dic_, "card_context")));
    } else {
        btn_->setTitle("领取");
        btn_->setTitleColor(ui::Color::white());
        btn_->setBackgroundColor(colorWithHexString(HVSuWelfareVC::kAccent));
        timeL_->setText("有效期至：" + textOf(member(dic_, "end_time")));
        showL_->setText(shownText(member(dic_, "excerpt")));
    }
}

void HVGiftCell::describe(nlohmann::json& out) const {
    TableViewCell::describe(out);
    out["claimed"] = claimed();
}

// Acts on the record held at the moment of the tap: a claimed pack is handled locally and returns
// before any request is built.
void HVGiftCell::doBtnClick() {
    ui::AppServices& services = context_.services;
    if (claimed()) {
        services.pasteboard().setString(shownText(member(dic_, "code")));
        // The call captures only the services, not the cell, so they have to outlive the delay.
        copyToast_ = platform::DelayedCall(services.application().loop(), kCopyToastDelay, [&services] {
            CXRMessage::showMessage(services, std::string("复制成功"));
        });
        return;
    }
    Params params;
    params.setValue("cardid", member(dic_, "id").value_or(nullptr)).setField("username", context_.vale.userName());
    std::weak_ptr<ui::View> weak = weak_from_this();
    // The reply handlers do not read dic_, so it does no harm if the cell shows another pack by
    // the time the answer comes. If the cell is gone, neither the toast nor the reload happens.
    context_.transport.postScrambledPath(
        path::kClaimGiftCode, params,
        [weak](const std::optional<nlohmann::json>& reply) {
            auto self = std::static_pointer_cast<HVGiftCell>(weak.lock());
            if (!self) return;
            CXRMessage::showMessage(self->context_.services, textForState(replyMember(reply, "b")));
            // The cell does not mark itself as claimed. Any "a" other than 0 reloads the list, and
            // the pack's new state comes from the server.
            if (integerOf(replyMember(reply, "a")) != 0 && self->doRefrsh) self->doRefrsh();
        },
        [weak](const std::optional<TransportError>&) {
            if (auto self = std::static_pointer_cast<HVGiftCell>(weak.lock()))
                CXRMessage::showMessage(self->context_.services, std::string("服务器错误"));
        });
}

// The order counts: the categories and nowBtn_ have to be set before loadData reads the chosen
// tag, and the cell class has to be registered before rows are dequeued.
void HVGiftVC::viewDidLoad() {
    AccountListPage::viewDidLoad();
    view()->setBackgroundColor(ui::Color::clear());
    giftView_ = ui::makeView<ui::View>(ui::Rect{});
    giftView_->setAccessibilityId("hv.gift.box");
    giftView_->setBackgroundColor(ui::Color::white());
    view()->addSubview(giftView_);
    btnsView_ = ui::makeView<ui::View>(ui::Rect{});
    btnsView_->setAccessibilityId("hv.gift.categories");
    giftView_->addSubview(btnsView_);
    // Tags follow the order of kCategoryTitles, and loadData subtracts the first tag again, so a
    // title's position (0, 1 or 2) is what the server gets as "lx". Reordering the titles changes
    // which list each button asks for.
    int tag = kFirstCategoryTag;
    for (const char* title : kCategoryTitles) {
        auto button = ui::makeView<ui::Button>(ui::Rect{});
        button->setTag(tag);
        button->setAccessibilityId("hv.gift.category." + std::to_string(tag - kFirstCategoryTag));
        button->setTitle(title);
        button->setFont("PingFang SC", 14);
        button->setTitleColor(colorWithHexString("#333333"));
        button->setTitleColor(ui::Color::white(), ui::kControlSelected);
        button->setCornerRadius(14);
        // The page owns the buttons, so a strong pointer here would keep the page alive through
        // its own button.
        button->addTarget(ui::ControlEvent::TouchUpInside, [weak = weak_from_this()](ui::Control& tapped) {
            if (auto self = std::static_pointer_cast<HVGiftVC>(weak.lock()))
                self->doBtnClick(static_cast<ui::Button&>(tapped));
        });
        btnsView_->addSubview(button);
        categories_.push_back(button);
        ++tag;
    }
    // The first category is in force when the page opens.
    oneBtn().setSelected(true);
    // Being selected only switches the title to white; the background is set by hand, here as in
    // doBtnClick.
    oneBtn().setBackgroundColor(colorWithHexString(HVSuWelfareVC::kAccent));
    nowBtn_ = categories_.front();
    // The table becomes a child of the box, so layoutBox gives its frame in the box's coordinates.
    giftView_->addSubview(std::static_pointer_cast<ui::View>(tableView().shared_from_this()));
    tableView().setAccessibilityId("hv.gift.table");
    AccountListContext list = context();
    // The factory captures a copy of the context instead of the page, which avoids a cycle through
    // the table.
    tableView().registerCell(HVGiftCell::kReuseId,
                             [list](const std::string&) { return std::make_shared<HVGiftCell>(list); });
    tableView().setRowHeight(kRowHeight);
    loadData();
}

void HVGiftVC::viewWillLayoutSubviews() {
    AccountListPage::viewWillLayoutSubviews();
    layoutBox();
}

// Runs on each layout pass and also from showPacks, as the table's height depends on the number of
// packs. A 320 by 400 view without insets gives a box of 288 by 376.
void HVGiftVC::layoutBox() {
    const ui::Size size = view()->bounds().size;
    // Beside a screen's cutout the box keeps its 16 points from the safe area's edges.
    const ui::Insets sides = ui::unsafeSides(*view());
    const double boxWidth = std::max(0.0, size.width - 32 - sides.left - sides.right);
    giftView_->setFrame({{16 + sides.left, 12}, {boxWidth, std::max(0.0, size.height - 24)}});
    setShadowWithRadius(*giftView_, 10);
    btnsView_->setFrame({{0, 10}, {boxWidth, 28}});
    // Ten points stay free at each end: a 288-point box gives (288 - 20) / 3, about 89.3 per
    // category, of which the button takes all but 4 points on each side.
    const double w = (boxWidth - 20) / static_cast<double>(categories_.size());
    for (size_t i = 0; i < categories_.size(); ++i)
        categories_[i]->setFrame({{10 + w * static_cast<double>(i) + 4, 0}, {std::max(0.0, w - 8), 28}});
    // The table is as tall as its rows until it reaches the room under the category strip, 376 -
    // 48 = 328 in a 376-point box.
    const double tableHeight = std::min(tableViewH, std::max(0.0, giftView_->bounds().size.height - 48));
    tableView().setFrame({{0, 48}, {boxWidth, tableHeight}});
}

// A tap on the category already in force returns early and sends no request. Otherwise nowBtn_ has
// to change before loadData, which takes the category from it.
void HVGiftVC::doBtnClick(ui::Button& button) {
    auto now = nowBtn_.lock();
    if (now.get() == &button) return;
    button.setBackgroundColor(colorWithHexString(HVSuWelfareVC::kAccent));
    button.setSelected(true);
    if (now) {
        now->setBackgroundColor(ui::Color::clear());
        now->setSelected(false);
    }
    nowBtn_ = std::static_pointer_cast<ui::Button>(button.shared_from_this());
    loadData();
}

void HVGiftVC::loadData() {
    ShareVale& vale = context().vale;
    const ui::Button* now = nowBtn();
    Params params;
    params.setField("appid", vale.appID())
        .setField("gid", vale.gameID())
        .setField("username", vale.userName())
        .setValue("lx", (now ? now->tag() : kFirstCategoryTag) - kFirstCategoryTag);
    // If request 5 is followed by request 6, a late reply to 5 no longer matches generation_ and
    // is dropped, so it cannot replace the newer list.
    const std::uint64_t generation = ++generation_;
    auto weak = weak_from_this();
    context().transport.postForm(
        path::kGiftCodes, params,
        guarded<HVGiftVC>(weak,
                          [generation](HVGiftVC& self, const nlohmann::json& reply) {
                              if (generation != self.generation_) return self.log("gift list of another category dropped");
                              self.showPacks(reply);
                          }),
        guarded<HVGiftVC>(weak, [](HVGiftVC& self, const TransportError&) { self.toast(std::string("服务器错误")); }));
}

void HVGiftVC::showPacks(const nlohmann::json& reply) {
    // Cleared before the reply is checked, so a reply that is not an array leaves an empty table
    // of height 0 instead of the former category's packs.
    dataSource.clear();
    // The list is the bare array; anything else lists nothing.
    if (!reply.is_array()) log("gift list reply is not an array: no packs");
    else
        for (const auto& pack : reply) {
            // Counts the packs kept so far; elements that are not objects are skipped and do not
            // use up the limit.
            if (dataSource.size() == kMaxRowsPerReply) {
                log("gift list reply past " + std::to_string(kMaxRowsPerReply) + " packs: the rest dropped");
                break;
            }
            if (pack.is_object()) dataSource.push_back(pack);
        }
    tableViewH = static_cast<double>(dataSource.size()) * kRowHeight;
    // The table makes cells for its frame as it reloads: size it first.
    layoutBox();
    tableView().reloadData();
}

std::shared_ptr<ui::TableViewCell> HVGiftVC::cellForRow(ui::IndexPath path) {
    auto cell = std::static_pointer_cast<HVGiftCell>(tableView().dequeueReusableCell(HVGiftCell::kReuseId));
    const auto row = static_cast<size_t>(path.row);
    // A row beyond the records leaves the cell's content as it was dequeued instead of reading
    // past the end.
    if (row < dataSource.size()) cell->setDic(dataSource[row]);
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // Set on every dequeue, for new and reused cells alike. The page is held weakly because it
    // owns the table, whose cells keep this callback.
    cell->doRefrsh = [weak] {
        if (auto self = std::static_pointer_cast<HVGiftVC>(weak.lock())) self->loadData();
    };
    return cell;
}

}  // namespace hv
